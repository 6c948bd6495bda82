/*
 * Appends each event with its frame number to a deque trimmed from the front, while the free
 * functions look up the current World's sink on each call.
 */
#include "platform/ads/AnalyticsSink.h"

#include <algorithm>

#include "platform/core/Time.h"

namespace rl {

AnalyticsSink* AnalyticsSink::Current() noexcept {
  World* w = World::Current();
  return w ? w->GetSystem<AnalyticsSink>() : nullptr;
}

void AnalyticsSink::LogEvent(std::string_view name) {
  // Trimming follows the push and treats a capacity of 0 as 1, so the event just added is kept.
  events_.push_back({std::string(name), std::nullopt, Time::frameCount()});
  while (events_.size() > std::max<size_t>(capacity, 1)) events_.pop_front();
}

void AnalyticsSink::LogEvent(std::string_view name, double value) {
  events_.push_back({std::string(name), value, Time::frameCount()});
  while (events_.size() > std::max<size_t>(capacity, 1)) events_.pop_front();
}

// Counts only events still held; trimmed ones no longer add to the result.
int AnalyticsSink::Count(std::string_view name) const {
  return int(
      std::count_if(events_.begin(), events_.end(), [&](const AnalyticsEvent& e) { return e.name == name; }));
}

namespace Analytics {
void LogEvent(std::string_view name) {
  if (AnalyticsSink* s = AnalyticsSink::Current()) s->LogEvent(name);
}
void LogEvent(std::string_view name, double value) {
  if (AnalyticsSink* s = AnalyticsSink::Current()) s->LogEvent(name, value);
}
}  // namespace Analytics

}  // namespace rl
