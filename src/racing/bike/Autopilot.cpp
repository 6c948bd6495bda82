#include "racing/bike/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "racing/bike/BikeCamera.h"
#include "racing/bike/BikeControl.h"

using namespace rl;

namespace {
constexpr float kBrakeDecel = 5.0f;  // m/s² the rider counts on when braking for a bend
constexpr float kSampleStep = 4.0f;  // metres between the route samples of the bend search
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

float Autopilot::SafeSpeed(Zelvo::WaypointCircuit& route, float v) {
  const float horizon = std::min(20.0f + v * v / (2 * kBrakeDecel), 150.0f);
  float safe = 1e9f;
  Vector3 prev = route.GetRoutePoint(progress_).direction;
  for (float s = kSampleStep; s <= horizon; s += kSampleStep) {
    const Vector3 dir = route.GetRoutePoint(progress_ + s).direction;
    const float turn = std::acos(Mathf::Clamp(Vec3::Dot(prev, dir), -1.0f, 1.0f));
    prev = dir;
    if (turn < 1e-4f) continue;
    const float radius = kSampleStep / turn;
    const float bend = std::sqrt(cornerGrip * 9.81f * radius);
    // The speed from which braking now reaches `bend` at that sample.
    safe = std::min(safe, std::sqrt(bend * bend + 2 * kBrakeDecel * std::max(s - 6.0f, 0.0f)));
  }
  return std::max(safe, 6.0f);
}

void Autopilot::Update() {
  if (!circuit) circuit = world().FindObjectOfType<Zelvo::WaypointCircuit>();
  if (!camera_) camera_ = world().FindObjectOfType<BikeCamera>();
  if (!bike_) bike_ = GetComponent<BikeControl>();
  BikeCamera* cam = camera_.get();
  BikeControl* bike = bike_.get();
  if (!circuit || !cam || !bike || circuit->numPoints < 2) return;
  const float dt = Time::deltaTime();

  const Transform& t = transform();
  const Vector3 at = t.position();
  FindPlace(at);
  const float v = bike->speed / 2.7f;

  // Steering: pure pursuit towards a point ahead on the route, turned into the handlebar input
  // the controller expects (full lock shrinks with speed above a speed figure of maxSteerAngle).
  const float ahead = lookAhead + 0.5f * v;
  const Vector3 goal = circuit->GetRoutePosition(progress_ + ahead);
  const Vector3 local = t.InverseTransformPoint(goal);
  const float alpha = std::atan2(local.x, std::max(local.z, 0.1f));
  const float wheelbase = 1.5f;
  const float wanted = std::atan(2 * wheelbase * std::sin(alpha) / std::max(glm::length(local), 1.0f)) * Mathf::Rad2Deg;
  const float maxAngle = std::max(bike->bikeSetting.maxSteerAngle, 1.0f);
  const float lock = maxAngle / Mathf::Clamp(bike->speed / maxAngle, 1.0f, maxAngle);
  float steer = Mathf::Clamp(wanted / lock, -1.0f, 1.0f);

  targetSpeed_ = SafeSpeed(*circuit, v);
  float throttle = v < targetSpeed_ ? 1.0f : 0.0f;
  float brake = v > targetSpeed_ + 1.5f ? -1.0f : 0.0f;

  // Stuck against something: back off for a moment, steering the other way.
  if (reverseTime_ > 0) {
    reverseTime_ -= dt;
    throttle = 0;
    brake = -1;
    steer = -steer;
  } else if (bike->activeControl && !bike->crash && v < 0.5f) {
    stuckTime_ += dt;
    if (stuckTime_ > 2) {
      stuckTime_ = 0;
      reverseTime_ = 1.5f;
    }
  } else {
    stuckTime_ = 0;
  }

  cam->BikeAccelForward(throttle);
  cam->BikeAccelBack(throttle > 0 ? 0.0f : brake);
  cam->BikeSteer(steer);
  cam->BikeHandBrake(false);
  cam->BikeShift(false);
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
