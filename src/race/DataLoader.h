// DataLoader: configures the race from the career before anything is spawned (race framework,
// namespace Zelvo). It picks the player's bike template from the stored bike choice, takes the
// stored player name, and sets the race manager's laps, racers, AI difficulty, race type and
// first-place reward from the stored career level; this level table is the career's difficulty
// curve.
//
// One per race scene, added by the scene (or a test). The race manager calls LoadRacePreferences
// once, during its own creation. Bike templates load through rl::Resources from
// `ResourceFolder` + name ("PlayerVehicles/SportBike").
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace Zelvo {

class DataLoader : public rl::Component {
 public:
  std::string ResourceFolder = "PlayerVehicles/";
  std::vector<std::string> BikeNames;  // by stored bike index ("CurrentBike")

  bool WantsUpdate() const override { return false; }

  void LoadRacePreferences();

  // One row of the career's level table.
  struct LevelSettings {
    int totalRacers;  // the player included
    int firstPlaceReward;
  };
  // The row of level index 0…39; false (nothing to apply) outside that range.
  static bool LevelRow(int level, LevelSettings& out);
};

}  // namespace Zelvo
