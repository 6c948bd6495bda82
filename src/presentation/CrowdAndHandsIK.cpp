/*
 * The two IK components write goal weights and targets to their Animator on each IK pass, sharing
 * Pin for a goal that has a target object. AnimationController works on timed calls instead:
 * Schedule queues one Step per list entry, and the Step that reaches the end of the list queues
 * the next round.
 */
#include "presentation/CrowdAndHandsIK.h"

#include <string>

#include "platform/core/Log.h"

using namespace rl;

namespace redline::presentation {

namespace {
// A weight of 1 puts the limb fully on the target, in both position and rotation.
void Pin(Animator& a, AvatarIKGoal g, const Transform& t) {
  a.SetIKPositionWeight(g, 1);
  a.SetIKRotationWeight(g, 1);
  a.SetIKPosition(g, t.position());
  a.SetIKRotation(g, t.rotation());
}
}  // namespace

// ---------------------------------------------------------------- IKforHands

void IKforHands::Start() { animator = GetComponent<Animator>(); }

// Switching ikActive off has to clear the weights, or the limbs would keep the last ones set.
// While it is on, a goal with no target object is left untouched.
void IKforHands::OnAnimatorIK(int /*layerIndex*/) {
  Animator* a = animator.get();
  if (!a) return;
  if (!ikActive) {
    for (AvatarIKGoal g :
         {AvatarIKGoal::RightHand, AvatarIKGoal::LeftHand, AvatarIKGoal::LeftFoot, AvatarIKGoal::RightFoot}) {
      a->SetIKPositionWeight(g, 0);
      a->SetIKRotationWeight(g, 0);
    }
    a->SetLookAtWeight(0);
    return;
  }
  if (Transform* t = lookObj.get()) {
    a->SetLookAtWeight(1);
    a->SetLookAtPosition(t->position());
  }
  if (Transform* t = rightHandObj.get()) Pin(*a, AvatarIKGoal::RightHand, *t);
  if (Transform* t = LeftHand.get()) Pin(*a, AvatarIKGoal::LeftHand, *t);
  if (Transform* t = IkleftLeg.get()) Pin(*a, AvatarIKGoal::LeftFoot, *t);
  if (Transform* t = IkrightLeg.get()) Pin(*a, AvatarIKGoal::RightFoot, *t);
}

// ---------------------------------------------------------------- CheerGirl

void CheerGirl::Start() { animator = GetComponent<Animator>(); }

// Only the hands of IKPoints are read; its foot handles have no effect here.
void CheerGirl::OnAnimatorIK(int /*layerIndex*/) {
  Animator* a = animator.get();
  if (!a) return;
  if (!ikActive) {
    Log("Setting IK Positions...else ");
    for (AvatarIKGoal g : {AvatarIKGoal::RightHand, AvatarIKGoal::LeftHand}) {
      a->SetIKPositionWeight(g, 0);
      a->SetIKRotationWeight(g, 0);
    }
    return;
  }
  Log("Setting IK Positions... ");
  for (AvatarIKGoal g : {AvatarIKGoal::RightHand, AvatarIKGoal::LeftHand}) {
    a->SetIKPositionWeight(g, 1);
    a->SetIKRotationWeight(g, 1);
  }
  if (Transform* t = IKPoints.leftHand.get()) Pin(*a, AvatarIKGoal::LeftHand, *t);
  if (Transform* t = IKPoints.rightHand.get()) Pin(*a, AvatarIKGoal::RightHand, *t);
}

// ---------------------------------------------------------------- AnimationController

void AnimationController::Start() {
  for (const Handle<Animator>& h : MyAnimator)
    if (Animator* a = h.get()) a->set_enabled(false);
  Schedule(5);
}

// The delays count from the moment of the call, so the first Step has no delay. With three
// entries, a spacing of 5 gives 0, 5 and 10 seconds. An empty list queues nothing, and the cycle
// ends.
void AnimationController::Schedule(float spacing) {
  for (size_t i = 0; i < MyAnimator.size(); ++i) Invoke("Step", float(i) * spacing, [this] { Step(); });
}

void AnimationController::Step() {
  const int count = int(MyAnimator.size());
  if (count == 0) return;
  // An index left out of range (the list changed) starts the cycle again.
  if (currentAnimationIndex < 0 || currentAnimationIndex >= count) currentAnimationIndex = 0;
  const int k = currentAnimationIndex;
  if (Animator* a = MyAnimator[size_t(k)].get()) {
    a->set_enabled(true);
    // The list index is also the argument to Play, so the order of the list decides what each
    // Animator plays.
    a->Play(k);
  }
  // Entry 0 has no entry before it, so its step switches none off.
  if (k != 0)
    if (Animator* prev = MyAnimator[size_t(k - 1)].get()) prev->set_enabled(false);
  currentAnimationIndex = k + 1;
  // The next round is queued only by the step that finishes this one, so rounds do not overlap
  // while the list keeps its length. The index is reset first, and the log below then shows 0.
  if (currentAnimationIndex >= count) {
    if (Animator* last = MyAnimator[size_t(count - 1)].get()) {
      last->set_enabled(false);
      last->set_enabled(true);
    }
    currentAnimationIndex = 0;
    Schedule(2);
  }
  Log(std::to_string(currentAnimationIndex) + "  " + std::to_string(count));
}

}  // namespace redline::presentation
