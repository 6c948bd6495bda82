#include "platform/anim/AnimationSystem.h"

#include "platform/anim/Animator.h"
#include "platform/core/Object.h"

namespace rl {

void AnimationSystem::OnAnimate() {
  World* world = World::Current();
  if (!world) return;
  animators_.clear();
  world->ForEachComponent([&](Component& c) {
    if (auto* a = dynamic_cast<Animator*>(&c); a && a->isActiveAndEnabled() && !c.gameObject().isTemplate())
      animators_.push_back(a);
  });
  const double dt = world->clock().deltaTime;
  for (Animator* a : animators_) {
    Handle<Animator> h(a);
    a->UpdateStateMachine(dt);
    a->WritePose();
    a->ForEachListener([](Component& c) { c.OnAnimatorIK(0); });
    // A callback may have disabled or destroyed the animator (a crash turning the rider to a ragdoll).
    if (!h || !h->isActiveAndEnabled()) continue;
    a->SolveIK();
    a->ForEachListener([](Component& c) { c.OnAfterAnimation(); });
  }
}

}  // namespace rl
