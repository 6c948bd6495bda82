/*
 * Poses a rider through three separate hooks. Update places the seat and eases the gaze target,
 * OnAfterAnimation overwrites the finger rotations, and OnAnimatorIK hands goals and weights to
 * the animator. Awake must run first, because it finds the animator and controller and records the
 * gaze target's resting x.
 */
#include "racing/opponents/IKRacer.h"

#include <algorithm>

#include "platform/anim/HumanBodyBones.h"
#include "platform/core/Time.h"
#include "racing/opponents/Motorbike_Controller.h"

namespace Zelvo {

namespace {
// The node and every node below it, the node first, in hierarchy order.
void Collect(rl::Transform* node, std::vector<rl::Transform*>& out) {
  // A bone the rig does not have gives an empty list, which later reduces the copy to nothing.
  if (!node) return;
  out.push_back(node);
  for (rl::Transform* child : node->children()) Collect(child, out);
}
}  // namespace

void IKRacer::Awake() {
  animator = GetComponent<rl::Animator>();
  const rl::GameObject& vehicle = transform().root().gameObject();
  bike_controller = vehicle.GetComponent<Motorbike_Controller>();
  // Recorded before Gaze first moves the target, since steering is always added to this resting
  // value and so never accumulates.
  if (const rl::Transform* look = driverLookTarget.get()) initialDriverLookX = look->localPosition().x;
}

void IKRacer::Update() {
  Seat();
  Gaze(rl::Time::deltaTime());
}

void IKRacer::Seat() { transform().set_localPosition(seatPosition); }

void IKRacer::Gaze(float dt) {
  if (const Motorbike_Controller* bike = bike_controller.get()) steer = bike->steerInput;
  rl::Transform* look = driverLookTarget.get();
  if (!look) return;
  // A 0.02 s frame closes 6% of the gap. The clamp matters for frames longer than a third of a
  // second, which would otherwise overshoot.
  const float t = rl::Mathf::Clamp(dt * 3, 0.0f, 1.0f);
  rl::Vector3 p = look->localPosition();
  p.x = rl::Mathf::Lerp(p.x, initialDriverLookX + steer, t);
  look->set_localPosition(p);
}

// Copying any earlier would let the animation overwrite the fingers.
void IKRacer::OnAfterAnimation() { CopyFingerPose(); }

void IKRacer::CopyFingerPose() {
  if (!leftHandRef || !rightHandRef) return;
  rl::Animator* rig = animator.get();
  if (!rig) return;
  left_.clear();
  right_.clear();
  leftRef_.clear();
  rightRef_.clear();
  Collect(rig->GetBoneTransform(rl::HumanBodyBones::LeftHand), left_);
  Collect(rig->GetBoneTransform(rl::HumanBodyBones::RightHand), right_);
  Collect(leftHandRef.get(), leftRef_);
  Collect(rightHandRef.get(), rightRef_);
  // The reference hands should mirror the rider's; a shorter list ends the copy instead of
  // reading past it.
  const size_t n = std::min({left_.size(), right_.size(), leftRef_.size(), rightRef_.size()});
  // Index 0 is the hand itself, whose rotation is left alone; only the bones below it are copied.
  // Pairing is by position in the list, so both hierarchies need the same child order.
  for (size_t i = 1; i < n; ++i) {
    left_[i]->set_localRotation(leftRef_[i]->localRotation());
    right_[i]->set_localRotation(rightRef_[i]->localRotation());
  }
}

void IKRacer::OnAnimatorIK(int /*layerIndex*/) {
  rl::Animator* rig = animator.get();
  if (!rig) return;
  if (!enableIK) {
    rig->SetIKPositionWeight(rl::AvatarIKGoal::RightHand, 0);
    rig->SetIKRotationWeight(rl::AvatarIKGoal::RightHand, 0);
    rig->SetLookAtWeight(0);
    return;
  }
  if (const rl::Transform* look = driverLookTarget.get()) {
    rig->SetLookAtWeight(1);
    rig->SetLookAtPosition(look->position());
  }
  auto pull = [rig](rl::AvatarIKGoal goal, const rl::Transform& to) {
    rig->SetIKPositionWeight(goal, 1);
    rig->SetIKRotationWeight(goal, 1);
    rig->SetIKPosition(goal, to.position());
    rig->SetIKRotation(goal, to.rotation());
  };
  // Hands are pulled only as a pair: with one target unset, neither gets a goal. The feet follow
  // the same rule.
  if (rightHandTarget && leftHandTarget) {
    pull(rl::AvatarIKGoal::RightHand, *rightHandTarget);
    pull(rl::AvatarIKGoal::LeftHand, *leftHandTarget);
  }
  if (rightFootTarget && leftFootTarget) {
    pull(rl::AvatarIKGoal::LeftFoot, *leftFootTarget);
    pull(rl::AvatarIKGoal::RightFoot, *rightFootTarget);
  }
}

}  // namespace Zelvo
