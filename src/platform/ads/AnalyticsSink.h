// AnalyticsSink: where the game's named events ("App Open", "complete_lvl_1", …) end up. It sends
// nothing anywhere and stores nothing on disk; it keeps the last `capacity` events in memory so
// tests (and a debug overlay) can read what the game reported.
//
// Created by world.AddSystem<rl::AnalyticsSink>(); game code calls the free functions, which do
// nothing when the World has no sink.
//
//   rl::Analytics::LogEvent("complete_lvl_" + std::to_string(level + 1));
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/World.h"

namespace rl {

struct AnalyticsEvent {
  std::string name;
  std::optional<double> value;
  int64_t frame = 0;
};

class AnalyticsSink : public System {
 public:
  static AnalyticsSink* Current() noexcept;

  void LogEvent(std::string_view name);
  void LogEvent(std::string_view name, double value);
  const std::deque<AnalyticsEvent>& events() const noexcept { return events_; }
  int Count(std::string_view name) const;
  void Clear() { events_.clear(); }
  size_t capacity = 4096;  // oldest events are dropped beyond this

 private:
  std::deque<AnalyticsEvent> events_;
};

namespace Analytics {
void LogEvent(std::string_view name);
void LogEvent(std::string_view name, double value);
}  // namespace Analytics

}  // namespace rl
