// BikeAnimation: the player's rider on the bike. It feeds the rider's Animator with the bike's
// speed, steering and ground contact, pins hands and feet to handle points of the bike in each IK
// pass (once the race director sets `ikActive` at the end of the intro), detects a crash with a
// 1 m ray from `eventPoint`, throws the rider off as a ragdoll and, `RestTime` seconds of game time
// later, puts the rider back and rights the bike. A bike left standing on its tail or its nose
// (reared up against a barrier by a hit below the crash speed) has fallen the same way.
//
// Sits on the player bike's root (beside BikeControl); the Animator is on `player`, the rider's
// root, which rides as a child of the bike's MainBody. It registers itself as an IK listener of
// that Animator. Units: metres, seconds, the bike controller's speed figure.
#pragma once

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/data/Reflection.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Rigidbody.h"

namespace redline::racing {
class BikeControl;
}  // namespace redline::racing

namespace redline::presentation {

struct IKPointsClass {
  rl::Handle<rl::Transform> rightHand, leftHand, rightFoot, leftFoot;
};

class BikeAnimation : public rl::Component {
 public:
  rl::Handle<rl::Animator> animator;
  bool ikActive = false;
  float RestTime = 5.0f;
  IKPointsClass IKPoints;
  rl::Handle<rl::Transform> myBike;
  rl::Handle<rl::Transform> player;
  rl::Handle<rl::Transform> eventPoint;
  rl::Handle<rl::AudioSource> crashSound;
  rl::Handle<rl::Rigidbody> bikeRigidbody;
  rl::Handle<redline::racing::BikeControl> BikeScript;
  rl::Vector3 myPosition{0, 0, 0};
  rl::Quaternion myRotation{1, 0, 0, 0};
  float timer = 0;
  float steer = 0;
  float speed = 0;
  float groundedTime = 0;
  float motorrotaion = 0;
  bool grounded = true;
  rl::LayerMask lineOfSightMask{0};
  float Likmass = 0;
  float Rikmass = 1.0f;
  bool IsBikeStopped = true;

  // active true: ragdoll on (bodies free, shapes on); false: off (kinematic, shapes off).
  void DisableRagdoll(bool active);

  // Standing on its end: pitched more than kStandPitch degrees from level and slower than
  // kStandSpeed (speed figure) for kStandSeconds of game time.
  static constexpr float kStandPitch = 55;
  static constexpr float kStandSpeed = 10;
  static constexpr float kStandSeconds = 1.0f;

  void Awake() override;
  void Update() override;
  void OnAnimatorIK(int layerIndex) override;
  void OnDestroy() override;

 private:
  // After a crash's rest: lifts the righted bike until its wheels reach the ground under it.
  void StandOnTheGround(rl::Rigidbody& rb, const redline::racing::BikeControl& bike);
  // ... and moves it off a barrier its ends would be inside.
  void StandClear(rl::Rigidbody& rb, const redline::racing::BikeControl& bike);
  // The rider is thrown off and the bike counts as crashed for RestTime.
  void Fall(redline::racing::BikeControl& bike);
  float standing_ = 0;  // seconds the bike has stood on its end
  bool ragdollOn_ = true;
  bool ragdollKnown_ = false;
};

void RegisterBikeAnimation(rl::TypeRegistry& registry);
void RegisterIKPointsClass(rl::TypeRegistry& registry);

}  // namespace redline::presentation
