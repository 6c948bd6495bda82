// WaypointCircuit: a track's closed route, a uniform Catmull-Rom curve through an ordered ring of
// waypoints, sampled by distance along the route (metres, world frame). Racers follow it through
// their ProgressTracker; the AI steers towards points on it.
//
// One per track, added by the scene; the waypoints (`waypointList.items`) are scene data. Points and
// distances are cached when the circuit is created (Awake), before any component starts, so move no
// waypoint after that. A route distance wraps round the closed route (negative distances too).
//
//   rl::Vector3 p = circuit->GetRoutePosition(progress + 20);
//   Zelvo::RoutePoint rp = circuit->GetRoutePoint(progress);   // rp.direction is a unit vector
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace Zelvo {

class WaypointCircuit;

// A place on the route and the route's unit direction there.
struct RoutePoint {
  rl::Vector3 position{0, 0, 0};
  rl::Vector3 direction{0, 0, 1};
};

// The waypoints in racing order; the route closes from the last back to the first.
struct WaypointList {
  rl::Handle<WaypointCircuit> circuit;
  std::vector<rl::Handle<rl::Transform>> items;
};

class WaypointCircuit : public rl::Component {
 public:
  WaypointList waypointList;
  std::vector<float> distances;     // N+1 cumulative distances; [N] is the closed route's length
  int numPoints = 0;                // N
  std::vector<rl::Vector3> points;  // N+1 positions; [N] repeats waypoint 0
  float Length = 0;                 // filled by the first lookup

  // The most recent lookup (overwritten by every lookup).
  int p0n = 0, p1n = 0, p2n = 0, p3n = 0;
  float i = 0;
  rl::Vector3 P0{0, 0, 0}, P1{0, 0, 0}, P2{0, 0, 0}, P3{0, 0, 0};

  // Editor drawing only.
  bool showPath = true;
  float pathSmoothness = 100;
  rl::Color pathColor = rl::Color::Yellow();

  void Awake() override;
  bool WantsUpdate() const override { return false; }

  RoutePoint GetRoutePoint(float dist);
  rl::Vector3 GetRoutePosition(float dist);

 private:
  void CachePositionsAndDistances();
  // The entry of `distances` the last lookup found: lookups along a route come close together.
  size_t lastEntry_ = 0;
};

}  // namespace Zelvo
