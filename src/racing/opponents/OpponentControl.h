// OpponentControl: the AI rider of a computer-controlled motorbike. It aims at the progress marker
// the racer's ProgressTracker keeps ahead of it on the route, offset sideways by a slow wander or
// an overtaking offset, and sets the throttle from the speed it wants against the speed it has,
// slowing for bends and spins. Ray sensors find other racers: one straight ahead starts an
// overtake, ones at the sides push the steering away. It backs up when stuck against something,
// asks the race manager for a respawn when stuck too long, takes nitro on nitro pads ("NitroTrigger"
// triggers) by chance and obeys Brakezone volumes. It drives only through the controller's inputs.
//
// One per opponent, on the bike's root object beside Zelvo::Statistics and the
// Zelvo::Motorbike_Controller (scene data or a template). The race manager calls SetDifficulty.
// Speeds are in the controller's speed unit; angles in degrees; distances in metres; times in
// seconds of game time. Sensor rays are world-frame casts from the bike's position.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/physics/Collision.h"
#include "race/AiDifficulty.h"

namespace rl {
class Collider;
}

namespace Zelvo {

class Statistics;
class Motorbike_Controller;
class CarController;  // the race framework's four-wheeled car (extras): never present on bikes

enum class AiState { FollowingPath = 0, Overtaking = 1 };

class OpponentControl : public rl::Component {
 public:
  AiDifficulty difficulty = AiDifficulty::Meduim;
  AiState aiState = AiState::FollowingPath;
  rl::Handle<Statistics> stats;
  rl::Handle<CarController> car_controller;
  rl::Handle<Motorbike_Controller> bike_controller;
  float accelerationSensitivity = 1;
  float accelerationWander = 0.1f;
  float accelerationFluctationRate = 0.5f;
  float brakeSensitivity = 1;
  float steerSensitivity = 0.01f;
  float avoidanceSensitivity = 0.1f;
  float maxWanderDistance = 3;
  float wanderRate = 0.1f;
  float cautionSpeed = 0.3f;
  float overtakeStrength = 1.5f;
  float nitroProbability = 0.5f;
  float cautionAngle = 45;
  float cautionAmount = 30;
  float maxOvertakeTime = 5;
  bool randomBehaviour = true;
  float forwardDistance = 18;
  float forwardLateralDistance = 1.5f;
  float sidewayDistance = 2.5f;
  float angleDistance = 8;
  float sensorHeight = 0;
  float respawnTime = 10;
  rl::Handle<rl::Transform> target;
  rl::Handle<rl::Transform> overtakeTarget;
  rl::Vector3 offsetTargetPos{0, 0, 0};
  rl::Vector3 steerVector{0, 0, 0};
  float newSteer = 0;
  float avoidanceSteer = 0;
  float avoidOffset = 0;
  float randomValue = 0;
  float requiredSpeed = 0;
  float aproachingAngle = 0;
  float spinningAngle = 0;
  float cautionRequired = 0;
  float throttleSensitvity = 0;
  float throttle = 0;
  float targetAngle = 0;
  float stuckTimer = 0;
  float reverseTimer = 0;
  float topSpeed = 0;
  float currentSpeed = 0;
  float brakeSpeed = 50;
  float overtakeCounter = 0;
  bool overtakeNow = false;
  bool reverse = false;
  // Backing up from the same spot again (within a few metres of the last reverse's start): the
  // bike backs out on full lock, always to the same side, so each try leaves it further turned and
  // it rides past what blocked it instead of into it once more (straight back and forth it rammed
  // a wall across the line for good).
  int reversesHere = 0;
  rl::Vector3 lastReverseStart{0, 0, 0};
  bool somethingFront = false, somethingLeft = false, somethingRight = false;
  bool brakezone = false;

  // ---- lifecycle ----
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void OnCollisionEnter(const rl::Collision& collision) override;
  void OnTriggerEnter(rl::Collider& other) override;
  void OnTriggerStay(rl::Collider& other) override;
  void OnTriggerExit(rl::Collider& other) override;

  // ---- operations ----
  void SetDifficulty(AiDifficulty level);
  void FeedInput(float motor, float brake, float steer);
  void EndOvertake();
  void RespawnRacer();
  rl::Coroutine AttemptOvertake();
  rl::Coroutine Reverse();
  rl::Coroutine UseNitro(float duration);

  // ---- one physics step / frame's steps (FixedUpdate and Update run them; callable alone) ----
  void Navigate();
  void Sensors();
  void StuckCheck(float dt);
  // A nitro pad was entered: `draw` is the 0…1 chance drawn for it.
  void NitroPad(float draw);
  // Starts the overtake routine unless one is under way.
  void StartOvertake();

 private:
  rl::CoroutineHandle overtakeRoutine_;
};

}  // namespace Zelvo
