// Motorbike_Controller: the race framework's motorbike, ridden by the computer-controlled
// opponents (OpponentControl writes its inputs). It turns throttle, brake and steering inputs and a
// nitro switch into forces on a two-wheeled Rigidbody: the rear wheel drives and brakes, the front
// wheel steers, the body never rolls (the visible lean is a rotation of `chassis` computed from the
// turn rate). Around the drive it adds a speed limiter, a sound gearbox, downforce, a steering
// helper, rear traction, slipstreaming behind other racers and a nitro reserve.
//
// One per opponent, on the bike's root object beside its Rigidbody; the two WheelColliders (each
// with a Zelvo::Wheels effect component) sit on holder objects below it. Scene data or code sets
// the references; Start derives the gear table, the cached top speed and the nitro top speed from
// `topSpeed`, after the object's EnemySpeedHandler (when it has one) has drawn the level's top
// speed, whichever of the two starts first. Its engine, nitro and crash sounds (and its wheels'
// skid sounds) stay silent while the sound-effects switch is off (SoundXYZ::IsSoundMuted), as the
// player's bike does.
//
// Units: every speed figure (topSpeed, currentSpeed, speedLimit, gearSpeeds, nitroTopSpeed) is in
// `_speedUnit`: physics speed in m/s × 2.237 (MPH) or × 3.6 (KPH). Forces in newtons, torques in
// N·m, angles in degrees, times in seconds of game time; velocityDir is in the bike's local frame.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/ParticleSystem.h"

namespace Zelvo {

class Wheels;

enum class SpeedUnit { MPH = 0, KPH = 1 };

class Motorbike_Controller : public rl::Component {
 public:
  SpeedUnit _speedUnit = SpeedUnit::MPH;
  rl::Handle<rl::Transform> frontWheelTransform, rearWheelTransform;
  std::vector<rl::Handle<rl::Transform>> wheeltransformList;
  rl::Handle<rl::WheelCollider> frontWheelCollider, rearWheelCollider;
  std::vector<rl::Handle<rl::WheelCollider>> wheelcolliderList;
  std::vector<rl::Handle<Wheels>> wheelsComponent;
  float forwardSlipLimit = 0.4f;
  float sidewaySlipLimit = 0.35f;
  float engineTorque = 1000;
  float brakeTorque = 1000;
  float maxSteerAngle = 30;
  float topSpeed = 150;
  float boost = 2000;
  float currentSpeed = 0;
  float currentSteerAngle = 0;
  float brakeForce = 8000;
  int numberOfGears = 6;
  int currentGear = 0;
  std::vector<float> gearSpeeds;
  rl::Handle<rl::Rigidbody> rigid;
  rl::Vector3 centerOfMass{0, 0, 0};
  float downforce = 100;
  float leanAmount = 60;
  float maxLeanAngle = 40;
  float leanDamping = 2.5f;
  float steerHelper = 0.5f;
  float traction = 0.5f;
  float lean = 0;
  rl::Handle<rl::AudioSource> engineAudioSource, nitroAudioSource;
  std::shared_ptr<rl::AudioClip> engineSound, nitroSound;
  std::vector<std::shared_ptr<rl::AudioClip>> crashSounds;
  bool controllable = true;
  bool reversing = false;
  bool enableSlipstream = false;
  bool enableNitro = false;
  bool usingNitro = false;
  rl::Handle<rl::Transform> chassis;
  rl::Handle<rl::Transform> handlebars;
  rl::Handle<rl::GameObject> brakelightGroup;
  float speedLimit = 0;
  rl::Vector3 velocityDir{0, 0, 0};
  float currentRotation = 0;
  float topspeedCache = 0;
  float slipstreamRayHeight = 0;
  float slipstreamRayLength = 20;
  float slipstreamStrength = 2.5f;
  float nitroStrength = 5;
  float nitroRegenerationRate = 0.1f;
  float nitroDepletionRate = 0.25f;
  float nitroCapacity = 1;
  float nitroAddedSpeed = 20;
  float nitroTopSpeed = 0;
  rl::Handle<rl::GameObject> nitroGroup;
  float motorInput = 0;
  float brakeInput = 0;
  float steerInput = 0;

  // ---- lifecycle ----
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const rl::Collision& collision) override;

  // ---- start-up, in order (Start runs them; callable on their own) ----
  void SetupBody();
  void SetupWheels();
  void SetupGears();
  void SetupSounds();
  void SetupMisc();

  // ---- one frame's steps, in the order Update runs them ----
  void GearChange();
  void EngineSound();
  void WheelSkidFlags();
  void WheelVisuals(float dt);
  // currentSpeed from a physics velocity (m/s): converted and rounded, halves to even.
  void MeasureSpeed(const rl::Vector3& velocity);

  // ---- one physics step's steps, in the order FixedUpdate runs them ----
  void KeepUpright();
  void Ride(float dt);
  void Drive();
  void Steering();
  void Brake();
  void SteeringHelper();
  void Traction();
  void ReverseState();
  void Boost();
  void Slipstream();
  void Nitro(float dt);
  void SpeedLimiter();
  void Downforce();
  void Lean(float dt);

  // The hard-contact sound for an impact of `relativeSpeed` m/s at the given contact points, played
  // by the race's sound manager (Zelvo::SoundManager); none without one or while the sound-effects
  // switch is off.
  void CrashSound(float relativeSpeed, std::span<const rl::ContactPoint> contacts);

  // Speed figure (in `_speedUnit`) of a physics speed in m/s, and back.
  float ToSpeedUnit(float metresPerSecond) const noexcept;
  float ToMetresPerSecond(float figure) const noexcept;
  // The gear table entry at `index`, held inside the table (0 for an empty table).
  float GearSpeed(int index) const noexcept;

 private:
  float wheelSpin_[2] = {0, 0};  // visible wheels' spin about the axle, degrees
  std::vector<rl::Handle<rl::ParticleSystem>> nitroEmitters_;
  bool started_ = false;
};

}  // namespace Zelvo
