// IKforHands, CheerGirl and AnimationController: characters and spectators placed in the scenes.
//
// IKforHands pins a character's hands, feet and gaze to target objects in each IK pass while
// `ikActive`; CheerGirl pins a spectator's two hands. Both find the Animator on their own object
// when the scene's components start and do nothing without one. AnimationController brings its
// list of spectator Animators to life one after another on timed calls (game time): one entry
// every 5 seconds in the first cycle, every 2 seconds afterwards, each switching the previous one
// off. All are added by scene data.
#pragma once

#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/data/Reflection.h"
#include "presentation/BikeAnimation.h"

namespace redline::presentation {

class IKforHands : public rl::Component {
 public:
  rl::Handle<rl::Animator> animator;
  bool ikActive = false;
  rl::Handle<rl::Transform> rightHandObj, LeftHand, lookObj, IkrightLeg, IkleftLeg;

  void Start() override;
  void OnAnimatorIK(int layerIndex) override;
  bool WantsUpdate() const override { return false; }
};

class CheerGirl : public rl::Component {
 public:
  rl::Handle<rl::Animator> animator;
  bool ikActive = false;
  IKPointsClass IKPoints;

  void Start() override;
  void OnAnimatorIK(int layerIndex) override;
  bool WantsUpdate() const override { return false; }
};

class AnimationController : public rl::Component {
 public:
  std::vector<rl::Handle<rl::Animator>> MyAnimator;
  int currentAnimationIndex = 0;

  void Start() override;
  bool WantsUpdate() const override { return false; }

 private:
  void Schedule(float spacing);
  void Step();
};

void RegisterIKforHands(rl::TypeRegistry& registry);
void RegisterCheerGirl(rl::TypeRegistry& registry);
void RegisterAnimationController(rl::TypeRegistry& registry);

}  // namespace redline::presentation
