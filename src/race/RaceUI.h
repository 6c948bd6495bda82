// RaceUI: the race scene's interface controller (namespace Zelvo).
//
// NOTE: only the timed race message used by the racing rules is here so far; the panels, standings,
// countdown and reward texts are still to come. Until then ShowRaceInfo keeps each message it is
// given in `raceInfoShown` and writes it to the log.
//
// One per race scene, added by the scene (or a test); publishes itself in `instance` when created.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace Zelvo {

class RaceUI : public rl::Component {
 public:
  static rl::Handle<RaceUI> instance;

  struct RaceInfo {
    std::string info;
    float time = 0;  // seconds of game time on screen
    rl::Color colour;
  };
  std::vector<RaceInfo> raceInfoShown;

  void Awake() override;
  bool WantsUpdate() const override { return false; }

  // Shows `info` on the message line for `time` seconds in `colour`.
  void ShowRaceInfo(const std::string& info, float time, rl::Color colour);
};

}  // namespace Zelvo
