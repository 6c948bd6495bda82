// ProceduralModel: a low-poly model built in code when its object wakes — bikes, riders, helmets,
// trees, grandstands (with a cheering crowd), spectators, the start gantry, nitro pads and
// checkpoint arches — drawn with vertex colours so one material serves them all.
//
// Placed by scene or template files (or AddComponent before the object wakes); it adds a
// MeshFilter and MeshRenderer to its own object in Awake (a grandstand's crowd goes on a child
// "Crowd" object that bobs while cheering). Identical models share one mesh. Units: metres in the
// object's local frame, +Z forward, origin on the ground (a bike: between its wheels).
//
// Kinds: "SportBike" (`look` 0…4: race fairing, naked, tourer, supermoto, café racer), "Rider"
// (`look` 1: bare-headed, for a helmet model of its own), "Helmet" (`look` 0…4: round, racing,
// motocross, aero, open-face), "Tree", "Grandstand" (`size` = length, `count` = spectators),
// "Spectator", "Gantry"
// (`size` = span between the posts), "NitroPad", "CheckpointGate" (`size` = span).
#pragma once

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

namespace redline::content {

class ProceduralModel : public rl::Component {
 public:
  std::string kind = "SportBike";
  int look = 0;
  rl::Color primaryColor{0.85f, 0.1f, 0.1f, 1};
  rl::Color secondaryColor{0.95f, 0.95f, 0.95f, 1};
  rl::Color accentColor{0.1f, 0.1f, 0.1f, 1};
  float size = 1;
  int count = 0;
  int seed = 1;
  bool castShadows = true;

  void Awake() override;
  bool WantsUpdate() const override { return false; }

  // Builds (or reuses) the mesh for these settings; null for an unknown kind.
  static std::shared_ptr<rl::Mesh> BuildMesh(const ProceduralModel& settings);
  // The crowd mesh of a grandstand (empty for other kinds).
  static std::shared_ptr<rl::Mesh> BuildCrowd(const ProceduralModel& settings);
};

// Makes a grandstand's crowd bounce and sway while it cheers; ~1 m of travel, seconds of game time.
class CrowdCheer : public rl::Component {
 public:
  float amplitude = 0.12f;  // metres
  float rate = 2.2f;        // bounces per second
  float phase = 0;          // seconds

  void Update() override;

 private:
  double t_ = 0;
};

// Colour schemes of the five bike looks (primary, secondary, accent), for opponents and garage.
struct BikeScheme {
  rl::Color primary, secondary, accent;
};
BikeScheme BikeLookScheme(int look);

}  // namespace redline::content
