// RaceSceneWriter: writes a race scene file (assets/scenes/<Scene>.json) from a circuit definition:
// the circuit builder, sky and sun, the route ring for `WaypointCircuit` (its nodes are also the
// path nodes the racers' statistics register), the finish line ("FinishLine"), the speed-trap gates
// ("CheckPoint"), nitro pads ("NitroTrigger"), brake zones, the six grid slots, the grandstands,
// the start gantry with its lights, and the start, end, minimap, main and intro cameras.
//
// Used by tools/trackgen; pure text out, deterministic (numbers rounded to millimetres and
// hundredths of a degree). `circuitAsset` is the definition's path under assets/.
#pragma once

#include <string>

#include "content/CircuitDefinition.h"

namespace redline::content {

std::string WriteRaceScene(const CircuitDefinition& def, const std::string& circuitAsset);

}  // namespace redline::content
