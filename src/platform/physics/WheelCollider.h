// WheelCollider: a ray-cast wheel with suspension and tyre friction, acting on the Rigidbody it is
// attached to (the nearest enabled Rigidbody on its object or above).
//
// Created with AddComponent<WheelCollider>() on a "holder" object under the vehicle body; the
// object owns it. While enabled on an active object it registers with the PhysicsSystem and runs
// once per physics step, before the Bullet step; a disabled wheel applies nothing. It has no
// Bullet shape: the body's own colliders keep it off the ground when the suspension bottoms out.
// Sizes are metres and ignore the holder's scale.
//
// Frame: the holder's axes. The suspension runs along the holder's down axis; the wheel rolls
// towards the holder's forward (+Z) turned by `steerAngle` degrees about the holder's up (+Y;
// positive steers right, towards +X); its spin axis is the holder's right (+X).
//
// The model, each step of dt:
//   Suspension. A ray leaves the wheel's top point `center` (holder local) along down, length
//   suspensionDistance + radius (a static box collider is met by an exact slab test). Travel from full
//   extension: compression c = suspensionDistance − (hitDistance − radius), clamped at 0 (it can exceed
//   suspensionDistance only as far as the ray starts). The spring is unloaded at c0 = targetPosition ×
//   suspensionDistance (targetPosition 0 = full extension, 1 = full compression). Load Fz = max(0, spring·(c
//   − c0) + damper·ċ) newtons, ċ = rate of compression: −(u·n)/(up·n), u the velocity of the wheel's top
//   point relative to the ground and n the ground's normal (travel along the road is no compression, whatever
//   the body's pitch; up·n counts at least 0.2). A face steeper than 70° to the holder's up or to the world's
//   (against gravity): up·n < 0.34, a barrier's side, is no ground: the wheel is in the air and the body's
//   colliders meet it. At rest under a load L the spring sits at c − c0 = L / spring. Fz pushes the body
//   along the holder's up. Directions at the contact. forwardDir = the wheel's rolling direction projected on
//   the ground plane; sidewaysDir = normal × forwardDir (the wheel's right). v = contact velocity relative to
//   the ground, vx = v·forwardDir, vy = v·sidewaysDir.
//   Slip (signs: braking positive, wheelspin negative, skidding right positive).
//     forwardSlip  = (vx − ω·radius) / max(|vx|, |ω·radius|, 0.1 m/s), in −1…1: 1 = locked wheel
//                    sliding forward, −1 = spinning on the spot, 0 = rolling.
//     sidewaysSlip = atan2(vy, max(|vx|, 0.5 m/s)), radians in −π/2…π/2 (the slip angle, eased at
//                    walking pace so that a parked tyre is not reported as sliding).
//   Tyre forces. Each curve gives a coefficient f(|slip|) (WheelFrictionCurve::Evaluate); the
//   forward force is −sign(forwardSlip)·f·Fz along forwardDir (so it pulls when the wheel spins
//   faster than it rolls, drags when braking) and the side force −sign(sidewaysSlip)·f·Fz along
//   sidewaysDir. Neither force exceeds what would cancel its slip velocity within the step for
//   the wheel's share of the body (mass Fz/g, less what the body gives way by turning about its
//   centre of mass): static grip without overshoot. Together they stay within the larger available
//   one (friction circle). Both act on the body at the contact point raised by
//   forceAppPointDistance along up.
//   Spin. ω (rad/s, positive rolling forward), inertia I = mass·radius²/2 (kg·m²):
//     ω += dt·(motorTorque − wheelDampingRate·ω)/I; brakeTorque then slows ω towards 0 by up to
//     dt·brakeTorque/I (never reversing it); slip is taken from this ω; the road term
//     −dt·Fx·radius/I follows, never carrying ω past rolling speed vx/radius; what is left of the
//     brake holds ω against it (a locked wheel stays at 0). rpm = ω·60/2π. Off the ground only
//     motor, damping and brake act.
//   A dynamic ground body receives the opposite of the force.
// With no slip the driving force is motorTorque/radius: under a motor torque T and a resistance
// R(v), top speed is where R(v) = T/radius (less wheelDampingRate·ω/radius).
#pragma once

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/physics/Collider.h"

namespace rl {

// A spring: rate in N/m, damper in N·s/m, targetPosition 0…1 along the travel.
struct JointSpring {
  float spring = 0;
  float damper = 0;
  float targetPosition = 0;
};

// The four-point slip curve. From (0, 0) rising to (extremumSlip, extremumValue) as
// value·t·(2 − t), t = slip/extremumSlip; then easing (smoothstep) to (asymptoteSlip,
// asymptoteValue) and flat beyond; everything times stiffness. Values are friction coefficients
// (force = value × load).
struct WheelFrictionCurve {
  float extremumSlip = 0.4f;
  float extremumValue = 1.0f;
  float asymptoteSlip = 0.8f;
  float asymptoteValue = 0.5f;
  float stiffness = 1.0f;

  float Evaluate(float slip) const;  // uses |slip|
};

struct WheelHit {
  Handle<Collider> collider;
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 0, 0};
  Vector3 forwardDir{0, 0, 0};
  Vector3 sidewaysDir{0, 0, 0};
  float force = 0;  // suspension load Fz, newtons
  float forwardSlip = 0;
  float sidewaysSlip = 0;
};

class WheelCollider : public Collider {
 public:
  WheelCollider() : Collider(Kind::Wheel) {}

  Vector3 center{0, 0, 0};  // holder local: the wheel centre at full compression
  float radius = 0.5f;
  float mass = 20.0f;
  float wheelDampingRate = 0.25f;  // N·m per rad/s
  float suspensionDistance = 0.3f;
  float forceAppPointDistance = 0.0f;
  JointSpring suspensionSpring{35000.0f, 4500.0f, 0.5f};
  WheelFrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
  WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
  float motorTorque = 0;  // N·m, positive drives forward
  float brakeTorque = 0;  // N·m, >= 0
  float steerAngle = 0;   // degrees about the holder's up

  float rpm() const noexcept { return omega_ * 9.5492966f; }
  bool isGrounded() const noexcept { return grounded_; }
  // Fills hit and returns true on the ground; clears it and returns false off it.
  bool GetGroundHit(WheelHit& hit) const;
  // The visible wheel's centre and rotation (steer and spin included), from the holder's
  // current Transform (so interpolated bodies show smooth wheels).
  void GetWorldPose(Vector3& position, Quaternion& rotation) const;
  // Suspension travel from full extension, metres (0 … suspensionDistance, more when bottomed).
  float compression() const noexcept { return compression_; }
  // Spin in rad/s (positive rolling forward); settable to spin a wheel up or reset it.
  float angularVelocity() const noexcept { return omega_; }
  void set_angularVelocity(float w) noexcept { omega_ = w; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsSystem;
  friend struct detail::BodyRec;
  // One physics step (called by the PhysicsSystem).
  void Step(PhysicsSystem& system, float dt);
  // The holder's pose on its body as the body is now and the ray this step casts (world frame,
  // from `origin` down along `up` for `length`). False without a body that can carry it.
  struct MountPose {
    Quaternion holder{1, 0, 0, 0};
    Vector3 origin{0, 0, 0}, up{0, 1, 0};
    float length = 0;
  };
  bool Mount(MountPose& pose) const;
  // Works out this step's mount once, for the step's ray gathering and the step itself.
  bool PrepareMount() {
    mountReady_ = Mount(mount_);
    return mountReady_;
  }
  MountPose mount_;
  bool mountReady_ = false;
  void ClearContact();

  float omega_ = 0;
  float spinAngle_ = 0;  // degrees
  float compression_ = 0;
  bool grounded_ = false;
  WheelHit hit_;
};

}  // namespace rl
