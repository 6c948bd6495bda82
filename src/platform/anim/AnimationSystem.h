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
};

}  // namespace rl
