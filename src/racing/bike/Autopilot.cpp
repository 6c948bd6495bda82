#include "racing/bike/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "racing/Statistics.h"
#include "racing/bike/BikeCamera.h"
#include "racing/bike/BikeControl.h"

using namespace rl;

namespace redline::racing {

namespace {
constexpr float kBendStep = 2.0f;        // metres between the curvature samples of the route
constexpr float kBendSpan = 24.0f;       // half the chord a curvature sample is measured over (a long
                                         // chord reads a wiggle of the route that the line straightens
                                         // as no bend; a true circle reads the same at any chord)
constexpr float kMaxHorizon = 700.0f;    // metres: the furthest the bend search looks
constexpr float kReaction = 0.25f;       // seconds between seeing a bend and braking for it
constexpr float kMinSpeed = 6.0f;        // m/s: no bend asks for less
constexpr float kRivalsEvery = 2.0f;     // seconds between look-ups of the field
constexpr float kCoastThrottle = 0.05f;  // throttle held while coasting
constexpr float kRollOffSteer = 0.4f;    // steering input above which it rolls off the throttle
constexpr float kRollOffSpeed = 15.0f;   // m/s from which it does
constexpr float kTrimRate = 0.5f;        // 1/s: how fast the line error moves the aim point
constexpr float kTrimMax = 4.0f;         // metres the aim point moves at most

// Right of a route direction in the horizontal plane (left-handed, Y up: +Z forward, +X right).
Vector3 RightOf(const Vector3& dir) {
  const Vector3 r(dir.z, 0, -dir.x);
  const float len = std::sqrt(r.x * r.x + r.z * r.z);
  return len > 1e-5f ? r / len : Vector3(1, 0, 0);
}
}  // namespace

void Autopilot::FindPlace(const Vector3& at) {
  Zelvo::WaypointCircuit& route = *circuit;
  const float length = route.distances.empty() ? 0.0f : route.distances.back();
  if (length <= 0) return;
  if (!placed_) {
    // First look: the nearest route sample of the whole lap.
    float best = 1e30f;
    for (float s = 0; s < length; s += 1.0f) {
      const float d = Vec3::SqrMagnitude(route.GetRoutePosition(s) - at);
      if (d < best) {
        best = d;
        progress_ = s;
      }
    }
    placed_ = true;
    return;
  }
  // Then move along the route while the bike is past the route point (or back while behind it).
  for (int k = 0; k < 64; ++k) {
    const Zelvo::RoutePoint rp = route.GetRoutePoint(progress_);
    const float ahead = Vec3::Dot(at - rp.position, rp.direction);
    if (ahead > 0.5f)
      progress_ += std::min(ahead, 5.0f);
    else if (ahead < -0.5f)
      progress_ += std::max(ahead, -5.0f);
    else
      break;
  }
}

// The route's curvature, once: the circle through three points kBendSpan apart, in the horizontal
// plane (a crest is no bend).
void Autopilot::BuildBends(Zelvo::WaypointCircuit& route) {
  routeLength_ = route.distances.empty() ? 0.0f : route.distances.back();
  curvature_.clear();
  if (routeLength_ <= 0) return;
  const int n = std::max(1, int(routeLength_ / kBendStep));
  curvature_.resize(size_t(n));
  auto flat = [](Vector3 p) { return Vector3(p.x, 0, p.z); };
  for (int k = 0; k < n; ++k) {
    const float s = float(k) * kBendStep;
    const Vector3 a = flat(route.GetRoutePosition(s - kBendSpan));
    const Vector3 b = flat(route.GetRoutePosition(s));
    const Vector3 c = flat(route.GetRoutePosition(s + kBendSpan));
    const float ab = glm::length(b - a), bc = glm::length(c - b), ca = glm::length(a - c);
    const float twiceArea = std::fabs(glm::cross(b - a, c - a).y);
    const float denom = ab * bc * ca;
    curvature_[size_t(k)] = denom > 1e-6f ? 2 * twiceArea / denom : 0.0f;
  }
}

float Autopilot::BendSpeed(float distance) const {
  const int n = int(curvature_.size());
  float s = distance - std::floor(distance / routeLength_) * routeLength_;
  const int k = std::clamp(int(s / kBendStep), 0, n - 1);
  const float curv = curvature_[size_t(k)];
  if (curv < 1e-4f) return 1e9f;
  return std::sqrt(bendGrip_ * 9.81f / curv);
}

float Autopilot::SafeSpeed(float v) const {
  if (curvature_.empty()) return 1e9f;
  const float decel = std::max(brakeDecel, 0.5f);
  const float horizon = std::min(30.0f + v * kReaction + v * v / (2 * decel), kMaxHorizon);
  const float lost = v * kReaction + 2.0f;  // travelled before the brakes bite
  float safe = BendSpeed(progress_);
  for (float s = kBendStep; s <= horizon; s += kBendStep) {
    const float bend = BendSpeed(progress_ + s);
    if (bend > 1e8f) continue;
    // The speed from which braking after the reaction reaches `bend` at that sample.
    safe = std::min(safe, std::sqrt(bend * bend + 2 * decel * std::max(s - lost, 0.0f)));
  }
  return std::max(safe, kMinSpeed);
}

void Autopilot::Traffic(Zelvo::WaypointCircuit& route, const Vector3& at, float v, float dt, float& limit) {
  rivalsAge_ += dt;
  if (rivalsAge_ > kRivalsEvery) {
    rivalsAge_ = 0;
    rivals_.clear();
    for (Zelvo::Statistics* s : world().FindObjectsOfType<Zelvo::Statistics>()) {
      if (&s->gameObject() == &gameObject() || s->gameObject().isTemplate()) continue;
      if (Rigidbody* rb = s->GetComponent<Rigidbody>()) rivals_.push_back(rb);
    }
  }
  const Zelvo::RoutePoint here = route.GetRoutePoint(progress_);
  const Vector3 right = RightOf(here.direction);
  const float myLateral = Vec3::Dot(at - here.position, right);
  const float lookFor = 6.0f + 1.5f * v;
  bool blocked = false;
  float nearest = 1e9f, blockerLateral = 0, blockerSpeed = 0;
  float leftRoom = 1e9f, rightRoom = 1e9f;  // distance ahead of the nearest racer on each side
  for (const Handle<Rigidbody>& h : rivals_) {
    const Rigidbody* rb = h.get();
    if (!rb || !rb->gameObject().activeInHierarchy()) continue;
    const Vector3 rel = rb->position() - at;
    const float along = Vec3::Dot(rel, here.direction);
    if (along < -3.0f || along > lookFor) continue;
    const float lateral = Vec3::Dot(rb->position() - here.position, right);
    const float speed = Vec3::Dot(rb->velocity(), here.direction);
    // Only a racer we close on (or one alongside) is in the way.
    if (along > 2.0f && speed > v + 1.0f) continue;
    if (lateral > offset_)
      rightRoom = std::min(rightRoom, along);
    else
      leftRoom = std::min(leftRoom, along);
    if (along > 0 && std::fabs(lateral - wantedOffset_) < passOffset * 0.75f && along < nearest) {
      nearest = along;
      blockerLateral = lateral;
      blockerSpeed = speed;
      blocked = true;
    }
  }
  if (blocked) {
    // Pass on the side that leaves the rider nearer its own line, while the road has room there.
    const float toLeft = blockerLateral - passOffset, toRight = blockerLateral + passOffset;
    const bool leftFits = toLeft >= -maxOffset, rightFits = toRight <= maxOffset;
    if (leftFits && (!rightFits || std::fabs(toLeft - myLateral) <= std::fabs(toRight - myLateral)))
      wantedOffset_ = toLeft;
    else if (rightFits)
      wantedOffset_ = toRight;
    else
      limit = std::min(limit, std::max(blockerSpeed, kMinSpeed));
  } else if (leftRoom > 8.0f && rightRoom > 8.0f) {
    // Clear: drift back to the centre of the road.
    wantedOffset_ = Mathf::MoveTowards(wantedOffset_, 0, 1.0f * dt);
  }
  wantedOffset_ = std::clamp(wantedOffset_, -maxOffset, maxOffset);
  offset_ = Mathf::MoveTowards(offset_, wantedOffset_, 3.0f * dt);
}

void Autopilot::Update() {
  if (!circuit) circuit = world().FindObjectOfType<Zelvo::WaypointCircuit>();
  if (!camera_) camera_ = world().FindObjectOfType<BikeCamera>();
  if (!bike_) bike_ = GetComponent<BikeControl>();
  BikeCamera* cam = camera_.get();
  BikeControl* bike = bike_.get();
  if (!circuit || !cam || !bike || circuit->numPoints < 2) return;
  Zelvo::WaypointCircuit& route = *circuit;
  if (curvature_.empty() || routeLength_ != (route.distances.empty() ? 0.0f : route.distances.back()))
    BuildBends(route);
  const float dt = Time::deltaTime();

  const Transform& t = transform();
  const Vector3 at = t.position();
  FindPlace(at);
  const float v = bike->speed / 2.7f;
  // The tyres' peak sideways grip is their curve's peak times the bike's stiffness and its
  // handling grip (both tyres have the same curve and, rolling, the same stiffness).
  const WheelCollider* front = bike->wheels[0].collider.get();
  const float peak = front ? front->sidewaysFriction.extremumValue : 1.0f;
  bendGrip_ = cornerGrip > 0 ? cornerGrip
                             : gripShare * peak * bike->bikeSetting.stiffness * bike->bikeSetting.sideGrip;

  float limit = SafeSpeed(v);
  if (trustSpeed > 0) limit = std::min(limit, trustSpeed);
  Traffic(route, at, v, dt, limit);
  targetSpeed_ = limit;

  // Steering: pure pursuit towards a point ahead on the chosen line, turned into the handlebar
  // input the controller expects (full lock shrinks with speed above a speed figure of
  // maxSteerAngle).
  // At speed the tyres' slip needs more lock than the geometry gives, and the bike would settle
  // wide of its line in a long bend: the aim point moves inside by the error summed over time.
  const Zelvo::RoutePoint here = route.GetRoutePoint(progress_);
  const float wide = Vec3::Dot(at - here.position, RightOf(here.direction)) - offset_;
  if (bike->crash || reverseTime_ > 0 || !bike->activeControl)
    trim_ = 0;
  else
    trim_ = std::clamp(trim_ - kTrimRate * wide * dt, -kTrimMax, kTrimMax);
  const float ahead = lookAhead + 0.5f * v;
  const Zelvo::RoutePoint aim = route.GetRoutePoint(progress_ + ahead);
  const Vector3 goal = aim.position + RightOf(aim.direction) * (offset_ + trim_);
  const Vector3 local = t.InverseTransformPoint(goal);
  const float alpha = std::atan2(local.x, std::max(local.z, 0.1f));
  const float wheelbase = 1.5f;
  const float wanted =
      std::atan(2 * wheelbase * std::sin(alpha) / std::max(glm::length(local), 1.0f)) * Mathf::Rad2Deg;
  const float maxAngle = std::max(bike->bikeSetting.maxSteerAngle, 1.0f);
  const float lock = maxAngle / Mathf::Clamp(bike->speed / maxAngle, 1.0f, maxAngle);
  float steer = Mathf::Clamp(wanted / lock, -1.0f, 1.0f);

  // Above the aim it coasts on a touch of throttle (the controller's rev limit then cuts the drive)
  // rather than closing it, which sets the standing brake; it brakes only when well above it.
  float brake = v > targetSpeed_ + 1.5f ? -1.0f : 0.0f;
  float throttle = v < targetSpeed_ ? 1.0f : brake < 0 ? 0.0f : kCoastThrottle;
  // Hard on the throttle the front wheel goes light and the bike runs straight on: while it needs
  // much lock at speed it rolls off until the bike turns.
  if (std::fabs(steer) > kRollOffSteer && v > kRollOffSpeed && throttle > kCoastThrottle)
    throttle = kCoastThrottle;

  // Boost on a straight: well below the bend ahead's speed and the bike's own limit, heading
  // along the road.
  const float limitSpeed = bike->bikeSetting.LimitForwardSpeed / 2.7f;
  boosting_ = useBoost && throttle > 0 && targetSpeed_ > v + 8.0f && v < limitSpeed - 3.0f &&
              std::fabs(steer) < 0.3f && !bike->crash;

  // Stuck against something: back off for a moment, steering the other way.
  if (reverseTime_ > 0) {
    reverseTime_ -= dt;
    throttle = 0;
    brake = -1;
    steer = -steer;
    boosting_ = false;
  } else if (bike->activeControl && !bike->crash && v < 0.5f) {
    stuckTime_ += dt;
    if (stuckTime_ > 2) {
      stuckTime_ = 0;
      reverseTime_ = 1.5f;
    }
  } else {
    stuckTime_ = 0;
  }
  if (progress_ > stallProgress_ + 1.0f || !bike->activeControl || bike->crash) {
    stallProgress_ = std::max(progress_, stallProgress_);
    stallTime_ = 0;
  } else if ((stallTime_ += dt) > 4 && reverseTime_ <= 0) {
    stallTime_ = 0;
    reverseTime_ = 1.5f;
  }

  cam->BikeAccelForward(throttle);
  cam->BikeAccelBack(throttle > 0 ? 0.0f : brake);
  cam->BikeSteer(steer);
  cam->BikeHandBrake(false);
  cam->BikeShift(boosting_);
}

namespace {
// Looks for the player's bike while it has none in hand; once found, only tests the handle.
class AutopilotInstaller final : public System {
 public:
  explicit AutopilotInstaller(World& world) : world_(world) {}
  void OnFrameBegin() override {
    if (bike_) return;
    GameObject* player = world_.FindWithTag("Player");
    if (!player) return;
    BikeControl* control = player->GetComponent<BikeControl>();
    if (!control) return;
    if (!player->GetComponent<Autopilot>()) player->AddComponent<Autopilot>();
    bike_ = control;
  }

 private:
  World& world_;
  Handle<BikeControl> bike_;
};
}  // namespace

void InstallAutopilot(World& world) {
  if (!world.GetSystem<AutopilotInstaller>()) world.AddSystem<AutopilotInstaller>(world);
}

}  // namespace redline::racing
