// Rigidbody: puts a GameObject (and the colliders of its hierarchy) under the physics simulation.
//
// Created with GameObject::AddComponent<Rigidbody>() (or the scene loader); the object owns it.
// While enabled on an active object it is a body in the World's PhysicsSystem (installed on
// demand), stepped once per fixed step (0.02 s). Its colliders are the enabled colliders on its
// object and below, except those under another Rigidbody; with none it still falls, collides
// with nothing, and has a unit inertia.
//
// Units: metres, kilograms, seconds, m/s, rad/s; forces in newtons, torques in N·m. Vectors are
// world frame unless the name says Relative (the body's own axes). The pose is the object's
// origin; the centre of mass is an offset from it in local space (by default the volume-weighted
// centre of the colliders).
//
// The tunable fields below are plain members and take effect at the next physics step (or at
// once when a force or velocity call needs them). Dynamic bodies write their pose to the
// Transform after each step; moving the Transform yourself teleports the body. With
// `interpolation`, frames between steps show the pose blended between the last two steps while
// the body keeps its true pose (position()/rotation()). A kinematic body follows its Transform
// (posed by animation) or MovePosition/MoveRotation, pushes dynamic bodies and is not pushed.
//
// Constraints: FreezePosition* lock motion along the world axes; FreezeRotation* lock rotation
// about the body's own axes (a bike with FreezeRotationZ never rolls about its own forward axis,
// whatever its heading).
//
// Fast bodies: each collider shape of a dynamic body whose centre could cross a surface's plane in
// one step (a box when its motion along one of its own axes exceeds its half extent there, a
// sphere or capsule when it moves farther than its radius, any other shape when it moves farther
// than its bounds reach along its motion; each shape on its own motion, turn included) sweeps
// from the old pose to the new one, and the body stops where the first of them meets a surface:
// a centimetre into it along its normal, so the next step resolves the impact as a contact, with
// its speed in the collision callbacks; a body whose shapes sit off its centre of mass turns back
// by the same share. So a bike at 80 m/s stops at a road or wall instead of passing through it,
// whatever `collisionDetectionMode` says (the field is kept for scene data).
// Slower bodies never pay for the sweep. Bodies linked by joints sweep as one group, ignore each
// other, and all stop at the same share of their step; a group held by the world or by a
// kinematic member is not swept.
//
// Hierarchies: a dynamic body nested under another keeps its own simulated pose (poses are
// written parents first); moving a parent from game code carries its children along.
//
//   auto& rb = bike.AddComponent<rl::Rigidbody>();
//   rb.mass = 180;  rb.constraints = rl::RigidbodyConstraints::FreezeRotationZ;
//   rb.AddForce({0, 0, 500});                        // in FixedUpdate
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsFwd.h"

namespace rl {

enum class ForceMode {
  Force,           // N, applied over the step (Δv = F·dt/m)
  Acceleration,    // m/s², applied over the step, mass ignored
  Impulse,         // N·s, at once (Δv = J/m)
  VelocityChange,  // m/s, at once, mass ignored
};

enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };
enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };

enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return RigidbodyConstraints(int(a) | int(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (int(set) & int(flag)) != 0;
}

class Rigidbody : public Component {
 public:
  Rigidbody() = default;
  Rigidbody(const Rigidbody&) = default;
  ~Rigidbody() override;

  // ---- tunable fields ----
  float mass = 1.0f;
  float drag = 0.0f;                // 1/s: linear velocity loses drag·dt of itself each step
  float angularDrag = 0.05f;        // 1/s, the same for angular velocity
  float maxAngularVelocity = 7.0f;  // rad/s
  bool useGravity = true;
  bool isKinematic = false;
  RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;
  CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;

  // ---- state ----
  Vector3 velocity() const;
  void set_velocity(const Vector3& v);
  Vector3 angularVelocity() const;  // rad/s, world axes
  void set_angularVelocity(const Vector3& w);
  // The body's true pose (not the interpolated Transform). Setting teleports. A MovePosition or
  // MoveRotation waiting for the next step is not included, so a move relative to this pose made
  // every frame (rotation() * delta) applies once per step, however many frames pass between steps.
  Vector3 position() const;
  void set_position(const Vector3& p);
  Quaternion rotation() const;
  void set_rotation(const Quaternion& q);

  Vector3 centerOfMass() const;  // local space
  void set_centerOfMass(const Vector3& local);
  void ResetCenterOfMass();  // back to the colliders' centre
  Vector3 worldCenterOfMass() const;
  Vector3 inertiaTensor() const;  // kg·m², diagonal along the body's axes
  void set_inertiaTensor(const Vector3& diagonal);
  void ResetInertiaTensor();

  // ---- forces ----
  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);
  Vector3 GetPointVelocity(const Vector3& worldPoint) const;
  Vector3 GetRelativePointVelocity(const Vector3& localPoint) const;

  // Kinematic bodies move there during the next step (pushing what is in the way); dynamic bodies
  // are placed there before the next step.
  void MovePosition(const Vector3& position);
  void MoveRotation(const Quaternion& rotation);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;
  bool WantsUpdate() const override { return false; }

 private:
  friend class PhysicsSystem;
  friend struct detail::BodyRec;
  detail::Detached<detail::BodyRec> rec_;
  detail::Detached<PhysicsSystem> system_;
  // Values set while the body is not in a simulation; applied when it joins one.
  Vector3 pendingVelocity_{0, 0, 0};
  Vector3 pendingAngularVelocity_{0, 0, 0};
  Vector3 centerOfMass_{0, 0, 0};
  Vector3 inertiaTensor_{1, 1, 1};
  bool centerOfMassSet_ = false;
  bool inertiaTensorSet_ = false;
};

}  // namespace rl
