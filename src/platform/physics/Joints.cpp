/*
 * Enters a joint with the PhysicsSystem on enable and takes it out on disable or destruction; the
 * Bullet constraint itself is built in a later fixed step.
 */
#include "platform/core/Object.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/internal/PhysicsWorld.h"

namespace rl {

Joint::~Joint() {
  // System teardown nulls rec_ but leaves system_ set, so rec_ is tested first.
  if (rec_ && system_) system_->Unregister(*this);
}

void Joint::OnEnable() { Physics::Install(world()).Register(*this); }

void Joint::OnDisable() {
  if (system_) system_->Unregister(*this);
}

float HingeJoint::angle() const {
  const detail::JointRec* j = rec_.p;
  if (!j || !j->constraint) return 0;
  return static_cast<btHingeConstraint*>(j->constraint.get())->getHingeAngle() * Mathf::Rad2Deg;
}

}  // namespace rl

namespace rl {
bool Joint::isLinked() const noexcept { return rec_ && rec_->constraint; }
}  // namespace rl
