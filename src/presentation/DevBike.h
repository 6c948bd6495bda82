// DevBike: a complete player bike built in code, to develop and test with until the real bike
// templates arrive. BuildDevBike makes the whole tree in the current World: the root (tag and
// layer "Player") with a Rigidbody, a body box, BikeControl, PlayerSpeedManager and BikeAnimation;
// axles and visible wheels (each wheel with a sphere for crashes), the chassis (MainBody) with the
// handlebar, grips, foot pegs and a one-body ragdoll rider with an Animator; brake light, engine
// loops and one-shot sounds (synthesised), boost and tyre particles, a wheel-dust template, a crash
// ray point and three alternative camera points.
//
// The bike stands with its wheels on the ground when `groundPoint` is on the ground (its root sits
// kRideHeight above it); it faces the rotation's +Z. Units: metres, kilograms.
//
// DevBikeAssembly does the same on its own object when it wakes, so that a template file
// ("PlayerVehicles/Roadster") can hold nothing but it and its handling (DevBikeTuning): the race
// manager instantiates the template and the copy assembles itself.
#pragma once

#include <memory>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/data/Reflection.h"

namespace redline::racing {
class BikeControl;
}  // namespace redline::racing
namespace redline::presentation {

class BikeAnimation;

inline constexpr float kDevBikeRideHeight = 0.85f;
inline constexpr float kDevBikeMass = 400.0f;

// The handling of one bike: what its body, BikeControl, wheel colliders and engine sound are given
// when it is built. The defaults are the development bike's tuning (the garage's first bike, the
// Roadster); a template sets only what makes its bike different. The forward speed limit is not
// here: it comes from the bike's stored speed upgrade every race.
// Units: kilograms, metres (the body's local frame), degrees, revolutions per minute, Hz.
struct DevBikeTuning {
  float mass = kDevBikeMass;              // the body's mass
  float drag = 0.02f;                     // the body's linear drag
  rl::Vector3 centreOfMass{0, -0.6f, 0};  // while riding (BikeSetting.shiftCentre); lower sits steadier
  float wheelWeight = 20;                 // each wheel's mass: its spin inertia under torque and brakes
  float springs = 35000;                  // suspension spring and damper of both wheels
  float dampers = 4000;
  float bikePower = 120;  // torque factor without and with the boost
  float shiftPower = 150;
  float brakePower = 8000;                             // brake torque
  std::vector<float> gears{-10, 9, 6, 4.5f, 3, 2.5f};  // ratios, reverse first; the last is top gear
  float shiftUpRPM = 4000;                             // the automatic gearbox's change points
  float shiftDownRPM = 1500;
  float idleRPM = 700;
  float torqueBand = 250;    // revolutions per band of the engine's torque curve
                             // (BikeControl.efficiencyTableStep): wider revs higher
  float maxSteerAngle = 30;  // front wheel at full lock; also the speed divisor of
                             // the steering reduction (larger: quicker at speed)
  float maxTurn = 1.5f;      // body lean per degree of handlebar
  float stiffness = 2;       // tyre grip of both wheels
  float slipBrake = 3;       // rear slip aimed at when braking under throttle
  float maxWheelie = 40;     // largest wheelie angle and its rate while boosting
  float speedWheelie = 30;
  float engineNote = 40;  // Hz of the idle loop; the low and high loops are 1.5 and
                          // 2.25 times it

  bool operator==(const DevBikeTuning&) const = default;
};

struct DevBikeOptions {
  bool rider = true;    // the rider with its Animator, IK points and BikeAnimation
  bool effects = true;  // lights, sounds, particles and the wheel-dust template
  DevBikeTuning tuning;
};

// The rider's animation: the four parameters the rider component drives ("speed", "right",
// "grounded", "IsNotGameStarted") and one riding pose. Shared; made once.
std::shared_ptr<const rl::AnimatorController> DevRiderController();

// Builds the bike on `root` (which becomes its root: components and children are added to it).
void AssembleDevBike(rl::GameObject& root, const DevBikeOptions& options = {});
// Creates a new root at the ground point and builds the bike on it.
rl::GameObject& BuildDevBike(rl::World& world, const rl::Vector3& groundPoint,
                             const rl::Quaternion& rotation = rl::Quat::identity,
                             const DevBikeOptions& options = {});

class DevBikeAssembly : public rl::Component {
 public:
  bool rider = true;
  bool effects = true;
  DevBikeTuning tuning;  // "tuning" in a template: the fields that differ from the default bike

  void Awake() override;
  bool WantsUpdate() const override { return false; }
};

void RegisterDevBikeAssembly(rl::TypeRegistry& registry);

}  // namespace redline::presentation
