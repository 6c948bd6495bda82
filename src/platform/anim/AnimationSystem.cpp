/*
 * Takes the enabled Animators one at a time through state machine, pose, IK callbacks, IK solving
 * and final callbacks. The list behind this is rebuilt when the World or its component version
 * changes.
 */
#include "platform/anim/AnimationSystem.h"

#include "platform/anim/Animator.h"
#include "platform/core/Object.h"

namespace rl {

void AnimationSystem::OnAnimate() {
  World* world = World::Current();
  if (!world) return;
  if (world != knownWorld_ || world->componentsVersion() != knownVersion_) {
    known_.clear();
    world->ForEachComponent([&](Component& c) {
      if (auto* a = FastCast<Animator>(&c); a && !c.gameObject().isTemplate()) known_.push_back(a);
    });
    knownWorld_ = world;
    knownVersion_ = world->componentsVersion();
  }
  animators_.clear();
  for (Animator* a : known_)
    if (a->isActiveAndEnabled()) animators_.push_back(a);
  const double dt = world->clock().deltaTime;
  for (Animator* a : animators_) {
    // The handle tests false once the animator is destroyed, which the raw pointer cannot show.
    Handle<Animator> h(a);
    a->UpdateStateMachine(dt);
    a->WritePose();
    // Listeners set their goals here, after the pose is written and before SolveIK reads them.
    a->ForEachListener([](Component& c) { c.OnAnimatorIK(0); });
    // A callback may have disabled or destroyed the animator (a crash turning the rider to a ragdoll).
    if (!h || !h->isActiveAndEnabled()) continue;
    a->SolveIK();
    a->ForEachListener([](Component& c) { c.OnAfterAnimation(); });
  }
}

}  // namespace rl
