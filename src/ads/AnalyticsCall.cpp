#include "ads/AnalyticsCall.h"

#include "platform/ads/AnalyticsSink.h"

namespace redline::ads {

namespace {

std::string Numbered(std::string_view prefix, int number) {
  std::string event(prefix);
  event += std::to_string(number);
  return event;
}

}  // namespace

void AnalyticsCall::Awake() {
  // A second live instance leaves the handle alone, so callers keep reaching the first one.
  if (!analyticsEventsFirebase) analyticsEventsFirebase = this;
}

void AnalyticsCall::Start() {
  // Only the run's logger (the splash's, kept across scene loads with the ad wrapper) reports the
  // app opening; the copies in later scenes would report it again at every race.
  if (analyticsEventsFirebase == this) LogEvent(std::string(kAppOpen));
}

void AnalyticsCall::LogEvent(const std::string& evntName) { rl::Analytics::LogEvent(evntName); }

std::string AnalyticsCall::CompleteLevel(int levelIndex) { return Numbered("complete_lvl_", levelIndex + 1); }
std::string AnalyticsCall::FailLevel(int levelIndex) { return Numbered("fail_lvl_", levelIndex); }
std::string AnalyticsCall::UnlockBike(int bikeIndex) { return Numbered("unlock_bike_", bikeIndex + 1); }
std::string AnalyticsCall::SelectedBike(int bikeIndex) { return Numbered("selected_bike_", bikeIndex + 1); }
std::string AnalyticsCall::UnlockCharacter(int riderIndex) {
  return Numbered("unlock_character_", riderIndex + 1);
}
std::string AnalyticsCall::UnlockHelmet(int helmetIndex) { return Numbered("unlock_hlmt_", helmetIndex + 1); }

RL_COMPONENT(AnalyticsCall) { f.Operation("LogEvent", &AnalyticsCall::LogEvent); }

}  // namespace redline::ads
