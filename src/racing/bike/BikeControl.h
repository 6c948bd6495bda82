// BikeControl: the player's motorbike. It sits on the bike's root object beside its Rigidbody and
// turns the player's inputs into torques and steering on two wheel colliders (front steers, rear
// drives), with an engine following the rear wheel through a gearbox, a power-shift boost, a
// wheelie while boosting, a visual lean and the reaction to a crash. Its presentation (brake
// lights, surface effects, visible suspension, engine sound) runs inside its physics step.
//
// Inputs come from BikeControlMode: 0 on-screen buttons (through BikeCamera's hooks, which write
// accelFwd/accelBack/steerAmount/brake/shift), 1 device tilt, 3 keyboard. Nothing is read while
// activeControl is clear (the race manager sets it at "GO!"). The rider component (BikeAnimation)
// sets and clears `crash`; the speed-limit component writes bikeSetting.LimitForwardSpeed.
//
// `speed` is the body's speed in m/s times 2.7; angles are degrees; frame time is the physics
// step inside FixedUpdate and the frame time in Update.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/data/Reflection.h"
#include "platform/input/Input.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"

namespace redline::racing {

class WheelSkidmarks;

enum class ControlMode { simple = 1, touch = 2, Tilt = 3 };

struct ConnectWheel {
  rl::Handle<rl::Transform> wheelFront, wheelBack;  // the visible wheels
  rl::Handle<rl::Transform> AxleFront, AxleBack;    // the visible axles the suspension moves
};

struct WheelSetting {
  float Radius = 0.3f;    // metres
  float Weight = 1000;    // wheel mass
  float Distance = 0.2f;  // suspension travel, metres (also the axle's travel either side)
};

struct BikeWheels {
  ConnectWheel wheels;
  WheelSetting setting;
};

struct BikeLights {
  std::vector<rl::Handle<rl::Light>> brakeLights;
};

struct BikeSounds {
  rl::Handle<rl::AudioSource> IdleEngine, LowEngine, HighEngine;  // engine loops
  rl::Handle<rl::AudioSource> lowCrash, nitro, switchGear;
};

struct BikeParticles {
  rl::Handle<rl::GameObject> brakeParticlePrefab;  // per-wheel effect template; none: no effects
  rl::Handle<rl::ParticleSystem> shiftParticle1, shiftParticle2;
};

// One ground surface of the surface table. The clips are files under assets/ (loaded once, at the
// bike's start-up, into brakeClip / groundClip; code may set those directly).
struct HitGround {
  std::string tag;
  bool grounded = false;  // the rolling effect also runs on this surface above speed 5
  rl::AssetRef brakeSound;
  rl::AssetRef groundSound;
  rl::Color brakeColor = rl::Color::White();
  std::shared_ptr<rl::AudioClip> brakeClip;
  std::shared_ptr<rl::AudioClip> groundClip;
};

struct BikeSetting {
  bool showNormalGizmos = false;
  std::vector<HitGround> hitGround;
  rl::Handle<rl::GameObject> bikerMan;
  std::vector<rl::Handle<rl::Transform>> cameraSwitchView;
  rl::Handle<rl::Transform> MainBody;
  rl::Handle<rl::Transform> bikeSteer;
  float maxWheelie = 40;
  float speedWheelie = 30;
  float slipBrake = 3;
  float springs = 35000;
  float dampers = 4000;
  float bikePower = 120;
  float shiftPower = 150;
  float brakePower = 8000;
  rl::Vector3 shiftCentre{0, -0.6f, 0};
  float maxSteerAngle = 30;
  float maxTurn = 1.5f;
  float shiftDownRPM = 1500;
  float shiftUpRPM = 4000;
  float idleRPM = 700;
  float stiffness = 1;
  // Sideways grip of both tyres on top of `stiffness` (the garage's handling upgrades raise it).
  float sideGrip = 1;
  bool automaticGear = true;
  std::vector<float> gears{-10, 9, 6, 4.5f, 3, 2.5f};
  float LimitBackwardSpeed = 60;
  float LimitForwardSpeed = 220;
};

struct WheelComponent {
  rl::Handle<rl::Transform> wheel;
  rl::Handle<rl::Transform> axle;
  rl::Handle<rl::WheelCollider> collider;
  rl::Vector3 startPos{0, 0, 0};
  float rotation = 0;
  float maxSteer = 0;
  bool drive = false;
  float pos_y = 0;
};

class BikeControl : public rl::Component {
 public:
  ControlMode controlMode = ControlMode::simple;
  bool activeControl = false;
  int BikeControlMode = 0;
  BikeWheels bikeWheels;
  BikeLights bikeLights;
  BikeSounds bikeSounds;
  BikeParticles bikeParticles;
  std::array<rl::Handle<rl::GameObject>, 4> Particle{};
  BikeSetting bikeSetting;
  rl::Quaternion SteerRotation{1, 0, 0, 0};
  bool grounded = true;
  float MotorRotation = 0;
  rl::Handle<rl::GameObject> TireParticles;
  bool crash = false;
  float steer = 0;
  bool brake = false;
  float slip = 0;
  bool Backward = false;
  float steer2 = 0;
  float accel = 0;
  bool shifmotor = false;
  float curTorque = 100;
  float powerShift = 100;
  bool shift = false;
  float flipRotate = 0;
  float speed = 0;
  std::vector<float> efficiencyTable{0.6f, 0.65f, 0.7f, 0.75f, 0.8f, 0.85f, 0.9f,  1,    1,    0.95f, 0.8f,
                                     0.7f, 0.6f,  0.5f, 0.45f, 0.4f, 0.36f, 0.33f, 0.3f, 0.2f, 0.1f,  0.05f};
  float efficiencyTableStep = 250;
  float shiftDelay = 0;
  float Pitch = 0;
  float PitchDelay = 0;
  float shiftTime = 0;
  int currentGear = 0;
  bool NeutralGear = true;
  float motorRPM = 0;
  float wantedRPM = 0;
  float w_rotate = 0;
  rl::Handle<rl::Rigidbody> myRigidbody;
  bool shifting = false;
  float Wheelie = 0;
  rl::Quaternion deltaRotation1{1, 0, 0, 0}, deltaRotation2{1, 0, 0, 0};
  float accelFwd = 0;
  float accelBack = 0;
  float steerAmount = 0;
  std::array<WheelComponent, 2> wheels{};

  // The sound-effects switch of the menu's sound handler (SoundXYZ::IsSoundMuted), read at every
  // use. The game points it at that flag; unset, sounds are on.
  static const bool* soundMuted;
  static bool Muted() noexcept { return soundMuted && *soundMuted; }

  // Keys of the manual gearbox. The game's keys are page up / page down; rl::KeyCode has none, so
  // these stand in for them.
  static constexpr rl::KeyCode kShiftUpKey = rl::KeyCode::X;
  static constexpr rl::KeyCode kShiftDownKey = rl::KeyCode::Z;
  // Anti-lock brakes: above this speed figure a grounded wheel's brake torque is at most
  // kAntiLockShare of its tyre's peak forward grip times its load and radius, and none while
  // the wheel slides beyond kAntiLockSlip of the slip at that peak.
  static constexpr float kAntiLockSpeed = 5;
  static constexpr float kAntiLockShare = 0.8f;
  static constexpr float kAntiLockSlip = 1.0f;
  // A vehicle that passed through the crashed bike meets it again once their centres are this
  // far apart (metres) after the bike was righted: nearer, they could still overlap.
  static constexpr float kPassApart = 4.0f;

  void ShiftUp();
  void ShiftDown();
  // Sets bikeSetting.sideGrip and gives the front tyre its new sideways stiffness at once (the
  // rear tyre's grip is worked out every physics step).
  void SetSideGrip(float grip);
  WheelComponent SetWheelComponent(rl::Transform* wheel, rl::Transform* axle, bool drive, float maxSteer,
                                   float pos_y);

  void Awake() override;
  void FixedUpdate() override;
  void Update() override;
  void OnCollisionEnter(const rl::Collision& collision) override;

 private:
  void ReadInputs(float dt);
  void BrakeLights();
  void AutomaticGearbox();
  void WheelStep(int index, float dt, float& rpmSum, int& rpmCount);
  void Boost(float dt);
  void SurfaceEffect(int index, const rl::WheelHit& hit, float dt);
  void Suspension(int index, const rl::WheelHit& hit);
  void WheelInAir(int index);
  void Drivetrain();
  // Caps a wheel's brake torque at what its tyre holds (speed figure above kAntiLockSpeed).
  void AntiLock(WheelComponent& w);
  void EngineSound();
  void LoadSurfaceClips();
  void LetOthersPass();

  // Per-wheel things found once: the visible wheel's own collider, the skid-mark component on the
  // collider holder, the effect instance's particles and sound.
  struct WheelCache {
    rl::Handle<rl::Collider> solid;
    rl::Handle<WheelSkidmarks> skid;
    rl::Handle<rl::ParticleSystem> effect;
    rl::Handle<rl::AudioSource> effectSound;
  };
  std::array<WheelCache, 2> cache_{};
  // What the physics step wants of the body; applied once at the end of the step, because the
  // physics layer rebuilds the body whenever its centre of mass changes.
  rl::Vector3 wantedCentre_{0, 0, 0};
  bool centreSet_ = false;
  // Bodies of other vehicles passing through this bike or its rider since a crash (ours, theirs).
  struct PassingPair {
    rl::Handle<rl::Rigidbody> ours, theirs;
  };
  std::vector<PassingPair> passing_;
  bool passingCrash_ = false;  // the crash the pairs were made for is still on
};

void RegisterBikeControl(rl::TypeRegistry& registry);

}  // namespace redline::racing
