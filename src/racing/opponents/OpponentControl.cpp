/*
 * Rides a computer-controlled motorbike. Each physics step turns the racer's progress marker into
 * a wanted speed and a steering angle and writes them to the bike controller as inputs; each frame
 * casts the sensor rays and checks whether the bike is stuck. The two loops meet in shared
 * members: the sensors leave avoidanceSteer and somethingFront behind, while the overtake and
 * reverse coroutines hold aiState, avoidOffset and reverse for as long as they run. The physics
 * step does nothing unless Awake found both the statistics and the controller.
 */
#include "racing/opponents/OpponentControl.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "race/RaceManager.h"
#include "racing/Statistics.h"
#include "racing/opponents/Brakezone.h"
#include "racing/opponents/Motorbike_Controller.h"
#include "racing/opponents/SensorRay.h"

namespace Zelvo {

namespace {
int IgnoreCollisionLayer() {
  static const int layer = rl::LayerMask::NameToLayer("IgnoreCollision");
  return layer;
}

// Another racer: not on the "IgnoreCollision" layer, and its topmost parent carries statistics.
bool IsRacer(const rl::GameObject& go) {
  if (go.layer() == IgnoreCollisionLayer()) return false;
  return go.transform().root().gameObject().GetComponent<Statistics>() != nullptr;
}
}  // namespace

// ---- creation and start ----

void OpponentControl::Awake() {
  stats = GetComponent<Statistics>();
  bike_controller = GetComponent<Motorbike_Controller>();
  // A fixed second coordinate for the Perlin noise in Navigate, so that bikes sampling at the same
  // time read different rows and do not wander in step.
  randomValue = rl::Random::Value() * 100;
}

void OpponentControl::Start() {
  SetDifficulty(difficulty);
  // Drawn after the preset, so with randomBehaviour on this wanderRate replaces the one Hard has
  // just picked.
  if (randomBehaviour) {
    wanderRate = rl::Random::Range(0.01f, 0.25f);
    accelerationFluctationRate = rl::Random::Range(0.1f, 1.0f);
  }
}

// Custom returns before the level is stored, so it leaves the tuning and the current difficulty as
// they were.
void OpponentControl::SetDifficulty(AiDifficulty level) {
  switch (level) {
    case AiDifficulty::Custom:
      return;
    case AiDifficulty::Easy:
      accelerationSensitivity = 0.5f;
      brakeSensitivity = 0.5f;
      // The share of the throttle handed over to noise: at 0.5 the throttle is scaled by roughly
      // 0.5 to 1, and at Hard's 0 it is not scaled at all.
      accelerationWander = rl::Random::Range(0.5f, 0.75f);
      nitroProbability = rl::Random::Range(0.0f, 0.25f);
      break;
    case AiDifficulty::Meduim:
      accelerationSensitivity = 0.8f;
      brakeSensitivity = 0.8f;
      accelerationWander = rl::Random::Range(0.1f, 0.25f);
      nitroProbability = rl::Random::Range(0.25f, 0.75f);
      break;
    case AiDifficulty::Hard:
      accelerationSensitivity = 1;
      brakeSensitivity = 1;
      accelerationWander = 0;
      wanderRate = rl::Random::Range(0.01f, 0.1f);
      nitroProbability = rl::Random::Range(0.5f, 1.0f);
      break;
  }
  difficulty = level;
}

// ---- every physics step ----

void OpponentControl::FixedUpdate() {
  if (!stats || !bike_controller) return;
  Navigate();
}

void OpponentControl::Navigate() {
  Motorbike_Controller& bike = *bike_controller;
  const Statistics& racer = *stats;
  currentSpeed = bike.currentSpeed;
  // brakeSpeed keeps the last zone's value after the bike has left it, so a later knockout slows
  // the bike to that value.
  topSpeed = brakezone || racer.knockedOut ? brakeSpeed : bike.topSpeed;

  target = racer.target;
  const rl::Transform* marker = target.get();
  if (!marker) return;  // no progress marker yet: nothing to aim at
  const rl::Transform& self = transform();
  const float time = rl::Time::time();

  // Compares headings, not positions: the marker runs ahead on the route, so its turn away from
  // the bike's heading announces the bend before the bike is in it.
  aproachingAngle = rl::Vec3::Angle(marker->forward(), self.forward());
  const rl::Rigidbody* body = bike.rigid.get();
  spinningAngle = (body ? rl::Vec3::Magnitude(body->angularVelocity()) : 0.0f) * cautionAmount;
  // The worse of bend and spin decides. With the defaults, an angle of 22.5 out of 45 gives a
  // caution of 0.5, and a topSpeed of 100 becomes halfway between 100 and 30, which is 65.
  cautionRequired = rl::Mathf::InverseLerp(0, cautionAngle, std::max(spinningAngle, aproachingAngle));
  requiredSpeed = rl::Mathf::Lerp(topSpeed, topSpeed * cautionSpeed, cautionRequired);

  // Noise of 0 to 1 is stretched to -1 to 1 and then to metres: 0.75 with a maxWanderDistance of 3
  // aims 1.5 m right of the marker. An overtake replaces the wander altogether.
  const float offset =
      aiState == AiState::Overtaking
          ? avoidOffset
          : (rl::Mathf::PerlinNoise(time * wanderRate, randomValue) * 2 - 1) * maxWanderDistance;
  offsetTargetPos = marker->position() + marker->right() * offset;

  throttleSensitvity = requiredSpeed < currentSpeed ? brakeSensitivity : accelerationSensitivity;
  // The clamp makes this nearly an on-off control: at a sensitivity of 0.8 a gap of 1.25 already
  // gives full throttle or full brake.
  throttle = rl::Mathf::Clamp((requiredSpeed - currentSpeed) * throttleSensitvity, -1.0f, 1.0f);
  throttle *= (1 - accelerationWander) +
              rl::Mathf::PerlinNoise(time * accelerationFluctationRate, randomValue) * accelerationWander;

  // In the bike's own frame x is to the right and z ahead. A target at x 3, z 3 lies at 45
  // degrees, which the default steerSensitivity of 0.01 turns into 0.45; a negative currentSpeed
  // flips the sign.
  steerVector = self.InverseTransformPoint(offsetTargetPos);
  targetAngle = std::atan2(steerVector.x, steerVector.z) * rl::Mathf::Rad2Deg;
  newSteer = rl::Mathf::Clamp(targetAngle * steerSensitivity, -1.0f, 1.0f) * rl::Mathf::Sign(currentSpeed);
  FeedInput(throttle, throttle, newSteer);
}

// Motor and brake receive the same signed throttle and each keeps its own half: 0.6 becomes motor
// 0.6 with no brake, -0.4 becomes brake 0.4 with no motor.
void OpponentControl::FeedInput(float motor, float brake, float steer) {
  Motorbike_Controller* bike = bike_controller.get();
  if (!bike) return;
  if (reverse) {
    bike->motorInput = 0;
    bike->brakeInput = 1;
    // A first reverse mirrors the steering, because backing up with the opposite lock swings the
    // nose towards the target. From the second reverse at the same spot on, it is full lock.
    steer = reversesHere >= 2 ? 1.0f : -steer;
  } else {
    bike->motorInput = rl::Mathf::Clamp(motor, 0.0f, 1.0f);
    bike->brakeInput = -rl::Mathf::Clamp(brake, -1.0f, 0.0f);
  }
  // The side sensors' term counts twice: once in the steering value, once more as it is written.
  steer += avoidanceSteer;
  bike->steerInput = steer + avoidanceSteer;
}

// ---- every frame ----

void OpponentControl::Update() {
  // The sensors go first, because StuckCheck reads this frame's somethingFront.
  Sensors();
  StuckCheck(rl::Time::deltaTime());
}

void OpponentControl::Sensors() {
  // Cleared before each cast, so a push or an obstacle lasts only until the next frame's rays;
  // physics steps in between use the latest result.
  avoidanceSteer = 0;
  somethingFront = somethingLeft = somethingRight = false;
  const rl::Transform& self = transform();
  const rl::Vector3 origin = self.position() + rl::Vec3::up * sensorHeight;
  const rl::Vector3 forward = self.forward();
  const rl::Vector3 right = self.right();
  const rl::Vector3 up = self.up();
  struct SideRay {
    float degrees, reach;
    bool rightSide;
  };
  const SideRay sides[] = {{30, angleDistance, true},
                           {-30, angleDistance, false},
                           {90, sidewayDistance, true},
                           {-90, sidewayDistance, false}};
  // Three rays ahead (centre, right, left), then the four side rays: cast together.
  std::array<rl::BatchRay, 7> rays;
  rays[0] = {origin, forward, forwardDistance};
  rays[1] = {origin + right * forwardLateralDistance, forward, forwardDistance};
  rays[2] = {origin - right * forwardLateralDistance, forward, forwardDistance};
  for (size_t i = 0; i < 4; ++i)
    rays[3 + i] = {origin, rl::Quat::AngleAxis(sides[i].degrees, up) * forward, sides[i].reach};
  SensorRaycastBatch(self, rays);
  auto hitRacer = [](const rl::BatchRay& r) { return r.result.gameObject && IsRacer(*r.result.gameObject); };

  // Anything hit ahead counts as an obstacle for StuckCheck, but only a racer on the centre ray
  // starts an overtake. The target is set first, so the routine has it from its first pass.
  if (rays[0].hit) {
    somethingFront = true;
    if (hitRacer(rays[0])) {
      overtakeTarget = rays[0].result.transform;
      StartOvertake();
    }
  }
  if (rays[1].hit) somethingFront = true;
  if (rays[2].hit) somethingFront = true;
  for (size_t i = 0; i < 4; ++i) {
    const SideRay& ray = sides[i];
    if (!rays[3 + i].hit) continue;
    (ray.rightSide ? somethingRight : somethingLeft) = true;
    // Assigned, not summed: with racers on several sides the last hit in table order decides. The
    // default sensitivity of 0.1 gives 0.05 to the left for a racer on the right.
    if (hitRacer(rays[3 + i])) avoidanceSteer = (ray.rightSide ? -0.5f : 0.5f) * avoidanceSensitivity;
  }
}

// Two stages share one timer: after 2 seconds at a speed of 3 or less with something ahead the
// bike backs up, and at respawnTime it is put back on the route.
void OpponentControl::StuckCheck(float dt) {
  RaceManager* race = RaceManager::instance.get();
  const Statistics* racer = stats.get();
  if (!race || !race->raceStarted || !racer || racer->finishedRace || racer->knockedOut) return;
  if (currentSpeed > 3) {
    stuckTimer = 0;
  } else {
    stuckTimer += dt;
    if (stuckTimer >= 2 && !reverse && somethingFront) {
      const rl::Vector3 here = transform().position();
      // The distance is taken from the latest reverse, not the first: stuck again 2 m further on
      // raises the count to 2, while 6 m away starts again at 1.
      reversesHere =
          reversesHere > 0 && rl::Vec3::Distance(here, lastReverseStart) < 4.0f ? reversesHere + 1 : 1;
      lastReverseStart = here;
      StartCoroutine(Reverse());
    }
  }
  if (stuckTimer >= respawnTime) RespawnRacer();
}

void OpponentControl::RespawnRacer() {
  RaceManager* race = RaceManager::instance.get();
  const Statistics* racer = stats.get();
  if (race && racer && racer->lastPassedNode) race->RespawnRacer(gameObject(), *racer->lastPassedNode, 3);
  // Cleared even when no respawn could be requested, so the next attempt waits a full respawnTime
  // instead of coming every frame.
  stuckTimer = 0;
}

// ---- routines ----

void OpponentControl::StartOvertake() {
  // The centre ray can report the same racer frame after frame; without this test each report
  // would replace the running routine.
  if (aiState == AiState::Overtaking) return;
  // One overtake routine at a time: one that is winding down is replaced.
  if (overtakeRoutine_) StopCoroutine(overtakeRoutine_);
  overtakeRoutine_ = StartCoroutine(AttemptOvertake());
}

rl::Coroutine OpponentControl::AttemptOvertake() {
  aiState = AiState::Overtaking;
  overtakeNow = true;
  while (overtakeNow) {
    const rl::Transform& self = transform();
    overtakeCounter += rl::Time::deltaTime();
    if (overtakeCounter > maxOvertakeTime) {
      overtakeNow = false;
      // The time limit ends the attempt even when the other racer no longer exists and the
      // distance tests below are skipped.
      EndOvertake();
    } else if (const rl::Transform* other = overtakeTarget.get()) {
      const rl::Vector3 local = self.InverseTransformPoint(other->position());
      // Passes on the side away from the other racer: one to the right has a positive angle, so
      // the default strength gives an offset of -1.5, left of the marker.
      avoidOffset = -overtakeStrength * rl::Mathf::Sign(std::atan2(local.x, local.z));
    }
    if (const rl::Transform* other = overtakeTarget.get()) {
      const rl::Vector3 toOther = other->position() - self.position();
      const float distance = rl::Vec3::Magnitude(toOther);
      if (rl::Vec3::Angle(self.forward(), toOther) > 90 && distance > 5) EndOvertake();  // passed
      if (distance > 20) EndOvertake();                                                  // out of reach
    }
    co_await rl::NextFrame();
  }
}

void OpponentControl::EndOvertake() {
  aiState = AiState::FollowingPath;
  // The next overtake then gets the whole maxOvertakeTime.
  overtakeCounter = 0;
  // The routine stops with the overtake; left running it would keep ending later overtakes.
  overtakeNow = false;
}

rl::Coroutine OpponentControl::Reverse() {
  reverse = true;
  while (reverse) {
    // Counts 3 seconds of game time across frames; the timer is zeroed on the way out so that the
    // next reverse also lasts its full time.
    if (reverseTimer < 3) {
      reverseTimer += rl::Time::deltaTime();
    } else {
      reverseTimer = 0;
      reverse = false;
    }
    co_await rl::NextFrame();
  }
}

rl::Coroutine OpponentControl::UseNitro(float duration) {
  const Statistics* racer = stats.get();
  if (!isActiveAndEnabled() || (racer && racer->knockedOut)) co_return;
  Motorbike_Controller* bike = bike_controller.get();
  // A pad hit during a burn is ignored, so two routines cannot overlap and the first cannot cut
  // the second short.
  if (!bike || bike->usingNitro) co_return;
  bike->usingNitro = true;
  co_await rl::WaitForSeconds(duration);
  // Looked up again, because the controller may have been destroyed during the wait.
  if (Motorbike_Controller* still = bike_controller.get()) still->usingNitro = false;
}

// ---- contacts and triggers ----

void OpponentControl::OnCollisionEnter(const rl::Collision& collision) {
  rl::GameObject* other = collision.gameObject.get();
  if (!other || !other->transform().root().gameObject().GetComponent<Statistics>()) return;
  const rl::Vector3 toOther = other->transform().position() - transform().position();
  // Only contact with a racer in the forward half starts an overtake; being hit from behind does
  // not.
  if (rl::Vec3::Angle(transform().forward(), toOther) < 90) {
    overtakeTarget = &other->transform();
    StartOvertake();
  }
}

void OpponentControl::NitroPad(float draw) {
  // With a nitroProbability of 0.25, about a quarter of the pads give a burn, each of 5 seconds.
  if (draw <= nitroProbability) StartCoroutine(UseNitro(5));
}

void OpponentControl::OnTriggerEnter(rl::Collider& other) {
  if (other.gameObject().CompareTag("NitroTrigger")) NitroPad(rl::Random::Range(0.0f, 1.0f));
}

// Renewed for as long as the contact lasts, so leaving one of two overlapping zones is made good
// by the other's next call.
void OpponentControl::OnTriggerStay(rl::Collider& other) {
  if (const Brakezone* zone = other.gameObject().GetComponent<Brakezone>()) {
    brakezone = true;
    brakeSpeed = zone->targetSpeed;
  }
}

void OpponentControl::OnTriggerExit(rl::Collider& other) {
  if (other.gameObject().GetComponent<Brakezone>()) brakezone = false;
}

}  // namespace Zelvo
