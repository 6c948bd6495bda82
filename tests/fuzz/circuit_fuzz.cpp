// Fuzz target for circuit files (assets/content/circuits): any bytes are either refused with a
// message or make a centre line the road, terrain and scenery can be built along, in bounded time
// and memory. A circuit the reader takes must give a path with samples.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "content/CircuitDefinition.h"
#include "content/TrackLayout.h"
#include "content/TrackMeshes.h"
#include "platform/core/Log.h"
#include "platform/data/JsonFile.h"

namespace rc = redline::content;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rl::LogCapture quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  nlohmann::json j;
  std::string error;
  if (!rl::ParseJsonText(text, "fuzz.json", j, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  rc::CircuitDefinition def;
  if (!rc::ParseCircuit(j, def, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  const rc::CircuitPath path(def);
  if (path.samples().empty()) std::abort();  // accepted, yet no road could follow it
  for (size_t i = 0; i < path.samples().size(); i += 97) (void)path.MinRadiusAhead(i, 150.0f);
  (void)path.MinimumSelfClearance();
  (void)path.PositionAt(path.length() * 0.5f);
  // The whole road only for laps the size of the shipped ones: the rest is the same code, slower.
  if (path.length() <= 4000.0f) {
    const rc::TrackLayoutPlan plan = rc::PlanLayout(def, path);
    (void)rc::BuildTrackMeshes(def, path, plan);
  }
  return 0;
}
