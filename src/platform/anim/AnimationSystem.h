// AnimationSystem: runs every Animator once per frame, after LateUpdate (see Animator.h for the
// steps). Add it once to the World: world.AddSystem<rl::AnimationSystem>(). Animators in a World
// without it never move. Time is the frame's scaled game time.
#pragma once

#include <vector>

#include "platform/core/World.h"

namespace rl {

class Animator;

class AnimationSystem : public System {
 public:
  void OnAnimate() override;

 private:
  std::vector<Animator*> animators_;  // scratch, refilled each frame
  // Every Animator of the World (templates left out), in creation order; found again only when
  // the World's component list changed.
  std::vector<Animator*> known_;
  const World* knownWorld_ = nullptr;
  uint64_t knownVersion_ = 0;
};

}  // namespace rl
