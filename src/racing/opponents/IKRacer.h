// IKRacer: keeps the race framework's rider seated and holding on. Every frame it pins the rider
// to `seatPosition`, slides the gaze target sideways with the vehicle's steering input, copies the
// finger pose of two reference hands onto the rider's hands after the animation has run, and in
// each IK pass pulls the hands and feet onto the vehicle's handle and foot-rest points and turns
// the head towards the gaze target. It only reads the vehicle.
//
// One per rider model, on the object carrying the rider's humanoid rl::Animator (scene data of the
// vehicle templates). The vehicle's controller is looked up once, at creation, on the root of the
// rider's hierarchy. Positions are metres (seatPosition and the gaze target's x in their parents'
// local frames; IK goals in world frame); frame time is scaled game time.
#pragma once

#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace Zelvo {

class Motorbike_Controller;
class CarController;  // the race framework's four-wheeled car (extras): never present here

class IKRacer : public rl::Component {
 public:
  rl::Handle<rl::Animator> animator;
  bool enableIK = true;
  rl::Handle<CarController> car_controller;
  rl::Handle<Motorbike_Controller> bike_controller;
  rl::Handle<rl::Transform> rightHandTarget, leftHandTarget;
  rl::Handle<rl::Transform> leftFootTarget, rightFootTarget;
  rl::Handle<rl::Transform> driverLookTarget;
  rl::Vector3 seatPosition{0, 0, 0};
  rl::Handle<rl::Transform> leftHandRef, rightHandRef;
  float initialDriverLookX = 0;
  float steer = 0;

  void Awake() override;
  void Update() override;
  void OnAfterAnimation() override;
  void OnAnimatorIK(int layerIndex) override;

  // One frame's steps (Update runs them with the frame time; callable alone).
  void Seat();
  void Gaze(float dt);
  void CopyFingerPose();

 private:
  // Scratch lists for the finger copy, kept between frames so they allocate only once.
  std::vector<rl::Transform*> left_, right_, leftRef_, rightRef_;
};

}  // namespace Zelvo
