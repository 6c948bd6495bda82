// TrackLayout: where a circuit's race markers and set pieces go — starting grid, finish line,
// checkpoint gates, nitro pads, brake zones, grandstands, start gantry, route waypoints and the
// fixed cameras — worked out from the centre line alone, so the track generator (which writes them
// into the scene file) and the scenery builder (which keeps trees off them) agree.
//
// A plain value made by PlanLayout(); positions in metres, world frame; rotations face along the
// route unless noted. Trigger sizes are full sizes (metres) in the marker's local axes.
#pragma once

#include <vector>

#include "content/CircuitDefinition.h"
#include "platform/core/Math.h"

namespace redline::content {

struct Placement {
  rl::Vector3 position{0, 0, 0};
  rl::Quaternion rotation{1, 0, 0, 0};
  rl::Vector3 size{1, 1, 1};
  float distance = 0;  // along the route, metres
};

struct BrakeZonePlan : Placement {
  float targetSpeed = 50;  // km/h through the corner that follows
  float cornerRadius = 0;  // metres, tightest radius of that corner
};

struct CameraPlan {
  rl::Vector3 position{0, 0, 0};
  rl::Quaternion rotation{1, 0, 0, 0};
  float fieldOfView = 60;
};

struct TrackLayoutPlan {
  std::vector<Placement> waypoints;  // route ring, one every ~20 m
  std::vector<Placement> gridSlots;  // six, just past the line, pole first and furthest ahead
  Placement finishLine;
  std::vector<Placement> checkpoints;  // speed-trap gates
  std::vector<Placement> nitroPads;
  std::vector<BrakeZonePlan> brakeZones;
  std::vector<Placement> grandstands;  // facing the track; size.x = length
  Placement gantry;                    // size.x = span between the posts
  CameraPlan mainCamera, startCamera, endCamera, minimapCamera;
  std::vector<CameraPlan> introShots;  // the fly-by, in order
  rl::Vector3 centre{0, 0, 0};         // middle of the circuit's bounding box
  float extent = 0;                    // half the larger side of that box
};

TrackLayoutPlan PlanLayout(const CircuitDefinition& def, const CircuitPath& path);

// Rotation facing along a route sample (heading only, no slope).
rl::Quaternion RouteRotation(const PathSample& s);

}  // namespace redline::content
