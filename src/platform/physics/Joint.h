// Joint: the base of the constraints that link a Rigidbody to another (or to the world).
//
// Added to the object of a Rigidbody (AddComponent<HingeJoint>() …) and owned by it. While
// enabled on an active object, and once both bodies are simulated, the PhysicsSystem links the
// bodies as they stand at that moment: `anchor` (local to this object, metres) is the shared
// point and `axis` (local) the main axis. `connectedBody` null links to the world; once a body
// it named is destroyed the joint stays unlinked (it does not fall back to the world). The two
// linked bodies do not collide with each other unless `enableCollision`.
//
// Ragdolls: give each bone a Rigidbody, CapsuleCollider and CharacterJoint (or HingeJoint) to
// its parent bone; while the bodies are kinematic the animation poses them, switching isKinematic
// off lets the joints hold the rider together. Bones may be flat or nested like the skeleton.
//
// Holding together: bodies linked by joints form a group. Islands with joints get 30 solver
// passes; after each step a joint whose two anchor points lie more than 5 mm apart moves its
// outer body (counted from the world, or from the group's kinematic or heaviest body) back onto
// the anchor, so a rider landing hard never comes apart by more than that. A fast group is
// swept as one (see Rigidbody.h) and stops as one.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsFwd.h"

namespace rl {

class Joint : public Component {
 public:
  Joint(const Joint&) = default;
  ~Joint() override;

  Handle<Rigidbody> connectedBody;
  Vector3 anchor{0, 0, 0};
  Vector3 axis{1, 0, 0};
  bool enableCollision = false;

  // True while the constraint exists in the simulation.
  bool isLinked() const noexcept;

  void OnEnable() override;
  void OnDisable() override;
  bool WantsUpdate() const override { return false; }

 protected:
  Joint() = default;

 protected:
  friend class PhysicsSystem;
  detail::Detached<detail::JointRec> rec_;
  detail::Detached<PhysicsSystem> system_;
};

}  // namespace rl
