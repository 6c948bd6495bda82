// AnalyticsCall: the one sink for the game's named events ("App Open", "complete_lvl_1", …).
// Created by the scene; the first live one is `analyticsEventsFirebase`. LogEvent forwards nothing
// to any service; the event reaches the platform's in-memory AnalyticsSink (when the World has one)
// so it can be inspected. The registered one logs "App Open" when its scene starts: the splash's,
// which rides with the ad wrapper across scene loads, so "App Open" comes once a run.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/data/Reflection.h"

namespace redline::ads {

class AnalyticsCall : public rl::Component {
 public:
  static inline rl::Handle<AnalyticsCall> analyticsEventsFirebase;

  void Awake() override;
  void Start() override;
  bool WantsUpdate() const override { return false; }

  void LogEvent(const std::string& evntName);

  // The event names, spelled once.
  static constexpr std::string_view kAppOpen = "App Open";
  static std::string CompleteLevel(int levelIndex);    // "complete_lvl_" + (index + 1)
  static std::string FailLevel(int levelIndex);        // "fail_lvl_" + index
  static std::string UnlockBike(int bikeIndex);        // "unlock_bike_" + (index + 1)
  static std::string SelectedBike(int bikeIndex);      // "selected_bike_" + (index + 1)
  static std::string UnlockCharacter(int riderIndex);  // "unlock_character_" + (index + 1)
  static std::string UnlockHelmet(int helmetIndex);    // "unlock_hlmt_" + (index + 1)
};

RL_DECLARE_REGISTRATION(AnalyticsCall);

}  // namespace redline::ads
