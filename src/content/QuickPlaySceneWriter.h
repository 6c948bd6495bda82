// QuickPlaySceneWriter: writes the quick-play race scene (assets/scenes/Completeplayer.json) from a
// career circuit: the circuit's race scene (track, scenery, sky, race screen, sounds, cameras) with
// the quick-play layer over it. `MainMenuController` dresses it from the quick-play menu's choices:
// three environments (only the first, the circuit's own dressing with its drifting clouds, is ever
// switched on), five levels (level 1 rides from the starting grid, levels 2 to 4 from start points
// a quarter, half and three quarters of the lap on, each with its start arch; level 0, the choice
// before any is stored, holds a race on the grid with the first bike), and the two bikes that can be
// placed: each a race of its own (the player's bike, the field's grid and the race manager) that is
// moved to the level's start point and switched on. A chase camera (`Cameracontroller`) follows the
// player's bike as a second view beside the race's own, the pause card pauses, restarts and goes
// back to "MainMenu" through the controller, and the race pays no career reward.
//
// Used by tools/trackgen; pure text out, deterministic. `circuitAsset` is the definition's path
// under assets/.
#pragma once

#include <string>

#include "content/CircuitDefinition.h"

namespace redline::content {

inline constexpr const char* kQuickPlayScene = "Completeplayer";
// The quick-play bikes, by stored "selectedBike": the garage's bike templates under PlayerVehicles/.
inline constexpr const char* kQuickPlayBikes[] = {"Roadster", "Streetfighter"};

std::string WriteQuickPlayScene(const CircuitDefinition& def, const std::string& circuitAsset);

}  // namespace redline::content
