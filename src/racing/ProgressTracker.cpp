#include "racing/ProgressTracker.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "race/RaceManager.h"
#include "racing/Statistics.h"

namespace Zelvo {

namespace {
constexpr float kAwayFromTheLine = 100;  // metres along the lap from the line, either way
}  // namespace

void ProgressTracker::Awake() {
  target = world().CreateObject("pt").transform();
  circuit = world().FindObjectOfType<WaypointCircuit>();
  _statistics = GetComponent<Statistics>();
  if (_statistics) _statistics->target = target;
}

void ProgressTracker::Start() {
  if (target && _statistics)
    target->gameObject().set_name(_statistics->racerDetails.racerName + " Progress Tracker");
  // A racer that starts out along the lap (a quick-play level's start) is tracked from where it
  // stands: from the line the progress point trailed it by hundreds of metres, and the race told
  // the player "Wrong Way!". Starts near the line (every grid) keep the usual catch-up from 0.
  if (!circuit || progressDistance != 0) return;
  const rl::Vector3 position = transform().position();
  float nearest = 0, best = rl::Vec3::Distance(circuit->GetRoutePosition(0), position);  // fills Length
  if (circuit->Length <= 2 * kAwayFromTheLine) return;
  for (float d = 1; d < circuit->Length; d += 1)
    if (const float gap = rl::Vec3::Distance(circuit->GetRoutePosition(d), position); gap < best) {
      best = gap;
      nearest = d;
    }
  if (nearest > kAwayFromTheLine && nearest < circuit->Length - kAwayFromTheLine) progressDistance = nearest;
}

void ProgressTracker::Update() {
  if (!RaceManager::instance || !circuit || !target) return;
  WaypointCircuit& route = *circuit;
  const rl::Vector3 position = transform().position();

  const float dt = rl::Time::deltaTime();
  if (dt > 0) speed = rl::Mathf::Lerp(speed, rl::Vec3::Magnitude(position - lastPosition) / dt, dt);

  target->set_position(
      route.GetRoutePosition(progressDistance + lookAheadForTargetOffset + lookAheadForTargetFactor * speed));
  target->set_rotation(rl::Quat::LookRotation(
      route.GetRoutePoint(progressDistance + lookAheadForSpeedOffset + lookAheadForSpeedFactor * speed)
          .direction));

  // Move the progress point halfway towards the racer when it is behind it, or back when the racer
  // has fallen well behind it.
  progressPoint = route.GetRoutePoint(progressDistance);
  const rl::Vector3 delta = progressPoint.position - position;
  const float d = rl::Vec3::Dot(delta, progressPoint.direction);
  if (d < 0) {
    progressDistance += rl::Vec3::Magnitude(delta) * 0.5f;
  } else if (d > 5) {
    progressDistance -= rl::Vec3::Magnitude(delta) * 0.5f;
  }
  lastPosition = position;

  const Statistics* stats = _statistics.get();
  if (stats && stats->finishedRace) {
    raceCompletion = 100;
  } else if (stats && stats->knockedOut) {
    // frozen where the racer was knocked out
  } else {
    const float raceLength = route.Length * float(RaceManager::instance->totalLaps);
    // A route of no length (or no laps) has no share to report; keep the last value.
    if (raceLength > 0) raceCompletion = progressDistance / raceLength * 100.0f;
  }
  raceCompletion = rl::Mathf::Round(raceCompletion * 100.0f) / 100.0f;
}

void ProgressTracker::OnDestroy() {
  if (target) world().Destroy(target->gameObject());
}

}  // namespace Zelvo
