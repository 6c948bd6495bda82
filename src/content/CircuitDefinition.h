// CircuitDefinition and CircuitPath: a race circuit as drawn (a closed ring of control points with
// heights, road widths and corner kinds) and the smooth centre line the road is built along.
//
// Definitions live in assets/content/circuits/<Scene>.json; the track generator (tools/trackgen)
// and the CircuitBuilder component both read them, so the scene file and the meshes built at load
// always describe the same road. CircuitPath is a plain value: built once from a definition, then
// only read.
//
// Units and frame: metres, world frame (left-handed, Y up, +Z forward, +X right). The centre line is
// a closed centripetal Catmull-Rom curve through the control points, resampled every `spacing`
// metres of arc length; distance 0 is the first control point (the start/finish line), and the
// route runs in control-point order. Curvature is 1/radius in 1/m, positive when the road turns
// right.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Math.h"

namespace redline::content {

enum class CornerKind { Straight, Sweeper, Hairpin, Chicane };

struct ControlPoint {
  rl::Vector3 position{0, 0, 0};  // x, height, z
  float width = 12;               // asphalt width, metres
  CornerKind kind = CornerKind::Straight;
};

// The look of a circuit's surroundings (colours in sRGB 0…1).
struct CircuitTheme {
  rl::Color grass{0.30f, 0.52f, 0.20f};
  rl::Color dirt{0.47f, 0.36f, 0.24f};
  rl::Color sand{0.80f, 0.71f, 0.50f};
  rl::Color paddock{0.32f, 0.32f, 0.34f};
  rl::Color foliage{0.16f, 0.40f, 0.14f};
  rl::Color barrier{0.15f, 0.30f, 0.75f};
  rl::Color skyTop{0.25f, 0.50f, 0.88f};
  rl::Color skyHorizon{0.72f, 0.84f, 0.96f};
  float treeDensity = 0.55f;  // 0…1
  float hills = 22;           // metres of rolling relief away from the road
  float sunHeading = 35;      // degrees
  float sunPitch = 50;        // degrees above the horizon
};

struct CircuitDefinition {
  std::string name;        // the scene's name: "GameScene1"
  std::string title;       // shown to the player: "Harbour Ring"
  float targetLength = 0;  // metres; the drawing is scaled in x/z to this lap length (0: as drawn)
  uint32_t seed = 1;       // scenery placement
  float kerbWidth = 1.2f;
  float runOffWidth = 7;  // gravel/grass strip beyond the kerbs, widened outside tight corners
  float barrierHeight = 1.1f;
  CircuitTheme theme;
  std::vector<ControlPoint> points;
};

// What a definition may hold: every loop over the centre line and every buffer built from it stays
// bounded (a lap of at most 20 km sampled every 2 m; the terrain and scenery cover its extent).
inline constexpr size_t kMaxControlPoints = 2000;
inline constexpr double kMaxCoordinate = 20000;  // metres from the origin, x and z
inline constexpr double kMaxHeight = 5000;       // metres
inline constexpr double kMinPointGap = 1;        // metres across the ground between neighbours
inline constexpr double kMinLapLength = 200, kMaxLapLength = 20000;  // metres

// Reads a definition from JSON; false with `error` naming the field at fault.
bool ParseCircuit(const nlohmann::json& j, CircuitDefinition& out, std::string& error);
// Reads a circuit file; `error` names the file (with the line and column of malformed JSON).
bool LoadCircuit(const std::filesystem::path& file, CircuitDefinition& out, std::string& error);
// What is wrong with a circuit file ("" when it loads), named by `label` (its path under assets/).
std::string CircuitFileFault(const std::filesystem::path& file, const std::string& label);

struct PathSample {
  rl::Vector3 position{0, 0, 0};  // centre of the road surface
  rl::Vector3 forward{0, 0, 1};   // unit, along the route (includes the slope)
  rl::Vector3 right{1, 0, 0};     // unit, horizontal
  float distance = 0;             // metres from the start line
  float width = 12;               // asphalt width
  float curvature = 0;            // 1/m, positive turning right
  float runOffLeft = 7, runOffRight = 7;
};

class CircuitPath {
 public:
  CircuitPath() = default;
  // Builds the centre line of a definition (scaled to its target length). A definition that
  // ParseCircuit refuses gives an empty path (no samples, length 0).
  explicit CircuitPath(const CircuitDefinition& def, float spacing = 2.0f);

  const std::vector<PathSample>& samples() const noexcept { return samples_; }
  float length() const noexcept { return length_; }
  float spacing() const noexcept { return spacing_; }
  // The sample nearest to a route distance (wrapped round the lap).
  const PathSample& At(float distance) const;
  // Position interpolated at a route distance (wrapped).
  rl::Vector3 PositionAt(float distance) const;
  // Half the full road corridor (asphalt + kerb + run-off) on the wider side at a sample.
  float CorridorHalfWidth(const PathSample& s, float kerbWidth) const;
  // The smallest distance between two parts of the centre line more than `along` metres apart on
  // the route: a circuit that crosses or touches itself has a small value.
  float MinimumSelfClearance(float along = 120.0f) const;
  // Tightest radius (metres) within `window` metres after each sample; for corner speeds.
  float MinRadiusAhead(size_t index, float window) const;

 private:
  std::vector<PathSample> samples_;
  float length_ = 0;
  float spacing_ = 2;
};

// Safe speed through a bend of this radius (km/h), for brake-zone target speeds.
float CornerSpeedKmh(float radius);

}  // namespace redline::content
