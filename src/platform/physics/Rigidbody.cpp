/*
 * Turns game-side calls on a body into calls on its Bullet rigid body. OnEnable registers the
 * component with the physics system, and the methods then test rec_ to choose a path: with a
 * record they read or change the live body, without one they fall back to the Transform or to
 * stored pending values. Force calls first pass through Live, which brings the tunable fields up
 * to date, and are dropped when there is no record. Moves are only noted in the record, for the
 * next step to carry out.
 */
#include "platform/physics/Rigidbody.h"

#include <cmath>

#include "platform/core/Object.h"
#include "platform/physics/internal/PhysicsWorld.h"

namespace rl {

using namespace detail;

namespace {
// Applies field changes (mass, kinematic, constraints) before a call that depends on them.
btRigidBody* Live(const Rigidbody& rb, BodyRec* rec, PhysicsSystem* sys) {
  // Null tells the force methods that the body is not simulated; the inertia methods call this
  // only for its effect and ignore the result.
  if (!rec || !sys) return nullptr;
  (void)rb;
  sys->impl().ApplySettings(*rec);
  return rec->body.get();
}
}  // namespace

Rigidbody::~Rigidbody() {
  if (rec_ && system_) system_->Unregister(*this);
}

void Rigidbody::OnEnable() { Physics::Install(world()).Register(*this); }

void Rigidbody::OnDisable() {
  if (system_) system_->Unregister(*this);
}

Vector3 Rigidbody::velocity() const {
  return rec_ ? FromBt(rec_->body->getLinearVelocity()) : pendingVelocity_;
}

void Rigidbody::set_velocity(const Vector3& v) {
  // Stored even when a body is live, while velocity() reads the body as long as there is one.
  pendingVelocity_ = v;
  if (!rec_) return;
  rec_->body->setLinearVelocity(ToBt(v));
  // Setting zero leaves a sleeping body asleep.
  if (v != Vector3(0)) rec_->body->activate();
}

Vector3 Rigidbody::angularVelocity() const {
  return rec_ ? FromBt(rec_->body->getAngularVelocity()) : pendingAngularVelocity_;
}

void Rigidbody::set_angularVelocity(const Vector3& w) {
  // The inner max turns a negative limit into 0. With the default limit of 7, (0, 10, 0) becomes
  // (0, 7, 0): the direction is kept and only the length is cut.
  Vector3 clamped = Vec3::ClampMagnitude(w, std::max(maxAngularVelocity, 0.0f));
  pendingAngularVelocity_ = clamped;
  if (!rec_) return;
  rec_->body->setAngularVelocity(ToBt(clamped));
  if (clamped != Vector3(0)) rec_->body->activate();
}

// The simulated pose only: a MovePosition/MoveRotation waiting for the next step is not part of
// it. Game code moves bodies relative to this pose every frame (a roll correction of
// rotation() * delta); reading the waiting move back made those corrections compound once per
// frame, so a run with many short frames between two steps over-turned the body.
// A body put somewhere by its Transform since the last step (a respawn) will be there at the next
// one: that is its pose, not where the last step left it.
Vector3 Rigidbody::position() const {
  if (!rec_ || rec_->Teleported()) return transform().position();
  return rec_->curPos;
}

Quaternion Rigidbody::rotation() const {
  if (!rec_ || rec_->Teleported()) return transform().rotation();
  return rec_->curRot;
}

void Rigidbody::set_position(const Vector3& p) {
  if (!rec_) {
    transform().set_position(p);
    return;
  }
  BodyRec& b = *rec_.p;
  // Both ends of the interpolation blend get the new position; otherwise the body would be shown
  // sliding from the old place to the new one.
  b.curPos = b.prevPos = p;
  // Bullet's transform sits at the centre of mass while p is the object's origin, so the pose has
  // to be converted.
  b.body->setWorldTransform(b.BodyFromPose(p, b.curRot));
  b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
  b.body->activate();
  system_->impl().WritePose(b, p, b.curRot);
}

void Rigidbody::set_rotation(const Quaternion& q) {
  if (!rec_) {
    transform().set_rotation(q);
    return;
  }
  BodyRec& b = *rec_.p;
  // curPos stays, so the body turns about the object's origin and an offset centre of mass swings
  // round with it.
  b.curRot = b.prevRot = q;
  b.body->setWorldTransform(b.BodyFromPose(b.curPos, q));
  b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
  b.body->activate();
  system_->impl().WritePose(b, b.curPos, q);
}

Vector3 Rigidbody::centerOfMass() const { return rec_ ? rec_->com : centerOfMass_; }

void Rigidbody::set_centerOfMass(const Vector3& local) {
  centerOfMass_ = local;
  centerOfMassSet_ = true;
  if (rec_) system_->impl().RebuildBody(*rec_.p);
}

void Rigidbody::ResetCenterOfMass() {
  centerOfMassSet_ = false;
  if (rec_) system_->impl().RebuildBody(*rec_.p);
}

Vector3 Rigidbody::worldCenterOfMass() const {
  if (!rec_) return transform().TransformPoint(centerOfMass_);
  return FromBt(rec_->body->getCenterOfMassPosition());
}

Vector3 Rigidbody::inertiaTensor() const {
  if (!rec_) return inertiaTensor_;
  // Called for its effect: a mass changed since the last step is applied before the tensor is
  // read.
  Live(*this, rec_.p, system_.p);
  return rec_->inertia;
}

void Rigidbody::set_inertiaTensor(const Vector3& diagonal) {
  // Keeps each entry above zero, as a zero has no finite inverse: (0, 2, 3) is stored as
  // (0.000001, 2, 3).
  inertiaTensor_ = glm::max(diagonal, Vector3(1e-6f));
  inertiaTensorSet_ = true;
  Live(*this, rec_.p, system_.p);
}

void Rigidbody::ResetInertiaTensor() {
  inertiaTensorSet_ = false;
  Live(*this, rec_.p, system_.p);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  btRigidBody* b = Live(*this, rec_.p, system_.p);
  // Kinematic bodies have to leave here, since their inverse mass is zero and the modes below
  // divide by it.
  if (!b || rec_->kinematic()) return;
  btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force:
      b->applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      // Dividing by the inverse mass multiplies by the mass: 2 m/s² on 180 kg becomes 360 N, which
      // Bullet turns back into 2 m/s².
      b->applyCentralForce(f / b->getInvMass());
      break;
    case ForceMode::Impulse:
      b->applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      // setLinearVelocity ignores the linear factor, unlike the apply calls, so it is multiplied
      // in here to keep frozen axes still.
      b->setLinearVelocity(b->getLinearVelocity() + f * b->getLinearFactor());
      break;
  }
  if (force != Vector3(0)) b->activate();
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  btRigidBody* b = Live(*this, rec_.p, system_.p);
  if (!b || rec_->kinematic()) return;
  btVector3 t = ToBt(torque);
  // World inertia (R·I·Rᵀ) for the modes that ignore it, so that they mean an angular
  // acceleration or a change of angular velocity.
  auto inertiaTimes = [&](const btVector3& v) {
    const btMatrix3x3& R = b->getWorldTransform().getBasis();
    btVector3 local = v * R;  // Rᵀ·v
    // The inertia is diagonal only in body axes, hence the turn there and back. With inertia (1,
    // 2, 3) and the body turned 90° about Y, world (1, 0, 0) is local (0, 0, 1), scales to (0, 0,
    // 3) and returns as (3, 0, 0). Bullet's own multiplication by the inverse inertia then cancels
    // it.
    btVector3 scaled(local.x() * rec_->inertia.x, local.y() * rec_->inertia.y, local.z() * rec_->inertia.z);
    return R * scaled;
  };
  switch (mode) {
    case ForceMode::Force:
      b->applyTorque(t);
      break;
    case ForceMode::Acceleration:
      b->applyTorque(inertiaTimes(t));
      break;
    case ForceMode::Impulse:
      b->applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      b->applyTorqueImpulse(inertiaTimes(t));
      break;
  }
  if (torque != Vector3(0)) b->activate();
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) {
  AddTorque(rotation() * torque, mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
  btRigidBody* b = Live(*this, rec_.p, system_.p);
  if (!b || rec_->kinematic()) return;
  btVector3 f = ToBt(force);
  // Bullet wants the offset from the centre of mass in world axes; a force applied exactly there
  // gives no turn.
  btVector3 rel = ToBt(worldPoint) - b->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force:
      b->applyForce(f, rel);
      break;
    case ForceMode::Acceleration:
      // Only the linear part becomes independent of mass; the turn still depends on the inertia.
      b->applyForce(f / b->getInvMass(), rel);
      break;
    case ForceMode::Impulse:
      b->applyImpulse(f, rel);
      break;
    case ForceMode::VelocityChange:
      b->applyImpulse(f / b->getInvMass(), rel);
      break;
  }
  if (force != Vector3(0)) b->activate();
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
  // The same rule Bullet applies below, v + ω × r: spinning at (0, 2, 0), a point 1 m along X from
  // the centre moves at (0, 0, -2).
  if (!rec_) return pendingVelocity_ + glm::cross(pendingAngularVelocity_, worldPoint - worldCenterOfMass());
  const btRigidBody& b = *rec_->body;
  // Despite its name, the Bullet call takes an offset in world axes, not body axes.
  return FromBt(b.getVelocityInLocalPoint(ToBt(worldPoint) - b.getCenterOfMassPosition()));
}

Vector3 Rigidbody::GetRelativePointVelocity(const Vector3& localPoint) const {
  // The point is measured from the object's origin in metres, and the object's scale is not
  // applied.
  return GetPointVelocity(position() + rotation() * localPoint);
}

void Rigidbody::MovePosition(const Vector3& p) {
  if (!rec_) {
    transform().set_position(p);
    return;
  }
  // A second call before the step replaces the first: moves to 1 and then 2 end at 2, not 3.
  rec_->hasMovePos = true;
  rec_->moveVersion = transform().version();
  rec_->movePos = p;
}

void Rigidbody::MoveRotation(const Quaternion& q) {
  if (!rec_) {
    transform().set_rotation(q);
    return;
  }
  rec_->hasMoveRot = true;
  rec_->moveVersion = transform().version();
  // Quaternions built from many products drift off unit length, and only a unit one is a pure
  // rotation.
  rec_->moveRot = Quat::Normalize(q);
}

void Rigidbody::Sleep() {
  if (!rec_ || rec_->kinematic()) return;
  btRigidBody& b = *rec_->body;
  // Velocities are cleared first so that a later wake-up starts from rest instead of resuming the
  // old motion.
  b.setLinearVelocity(btVector3(0, 0, 0));
  b.setAngularVelocity(btVector3(0, 0, 0));
  b.setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  // The forced form also activates kinematic bodies, which plain activate() skips.
  if (rec_) rec_->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
  return rec_ && !rec_->kinematic() && rec_->body->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace rl
