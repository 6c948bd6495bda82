// ProgressTracker: follows one racer along the track's WaypointCircuit. It keeps the racer's
// distance along the route (metres, growing across laps), its share of the whole race completed
// (percent, two decimals; the ranking key) and a progress marker object placed ahead of the racer
// on the route, which the racer's Statistics and the AI rider use.
//
// One per racer, on the racer's object (player and opponents). Created with the racer; it creates
// the marker ("pt", renamed "<racer name> Progress Tracker" at start) and destroys it with itself.
// Works only while a RaceManager exists.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "racing/WaypointCircuit.h"

namespace Zelvo {

class Statistics;

class ProgressTracker : public rl::Component {
 public:
  rl::Handle<WaypointCircuit> circuit;
  float lookAheadForTargetOffset = 20;    // metres
  float lookAheadForTargetFactor = 0.1f;  // seconds (metres per m/s)
  float lookAheadForSpeedOffset = 20;     // metres
  float lookAheadForSpeedFactor = 0.5f;   // seconds
  rl::Handle<rl::Transform> target;       // the progress marker, owned
  rl::Handle<Statistics> _statistics;
  float progressDistance = 0;  // metres along the route
  float raceCompletion = 0;    // percent of the whole race
  rl::Vector3 lastPosition{0, 0, 0};
  float speed = 0;  // smoothed, m/s
  RoutePoint progressPoint;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
};

}  // namespace Zelvo
