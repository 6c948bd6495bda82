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
// ("PlayerVehicles/DevBike") can hold nothing but it: the race manager instantiates the template
// and the copy assembles itself.
#pragma once

#include <memory>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/data/Reflection.h"

class BikeControl;
class BikeAnimation;

inline constexpr float kDevBikeRideHeight = 0.85f;
inline constexpr float kDevBikeMass = 400.0f;

struct DevBikeOptions {
  bool rider = true;    // the rider with its Animator, IK points and BikeAnimation
  bool effects = true;  // lights, sounds, particles and the wheel-dust template
};

// The rider's animation: the four parameters the rider component drives ("speed", "right",
// "grounded", "IsNotGameStarted") and one riding pose. Shared; made once.
std::shared_ptr<const rl::AnimatorController> DevRiderController();

// Builds the bike on `root` (which becomes its root: components and children are added to it).
void AssembleDevBike(rl::GameObject& root, const DevBikeOptions& options = {});
// Creates a new root at the ground point and builds the bike on it.
rl::GameObject& BuildDevBike(rl::World& world, const rl::Vector3& groundPoint,
                             const rl::Quaternion& rotation = rl::Quat::identity, const DevBikeOptions& options = {});

class DevBikeAssembly : public rl::Component {
 public:
  bool rider = true;
  bool effects = true;

  void Awake() override;
  bool WantsUpdate() const override { return false; }
};

void RegisterDevBikeAssembly(rl::TypeRegistry& registry);
