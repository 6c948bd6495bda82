/*
 * Builds a small vehicle and rider by hand and checks how IKRacer poses the rider: gaze, seat
 * position, finger joints and hand goals. Some tests run world frames to see the effect over time;
 * others call Gaze, CopyFingerPose or OnAnimatorIK directly to look at a single step. The fixture
 * leaves the reference hands and grip targets unassigned, because several tests depend on adding
 * them one at a time.
 */
#include "OpponentFixture.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "racing/opponents/IKRacer.h"

namespace opponents_test {
namespace {

using Zelvo::IKRacer;

// Everything hangs under Vehicle: the look target, the two reference hands and the Rider, which
// has two hands of its own. The pointers only refer to objects that belong to the world.
class IKRacerTest : public OpponentWorld {
 protected:
  void SetUp() override {
    OpponentWorld::SetUp();
    world.AddSystem<rl::AnimationSystem>();
    vehicle = &world.CreateObject("Vehicle");
    bike = &vehicle->AddComponent<Zelvo::Motorbike_Controller>();
    look = &world.CreateObject("LookTarget", &vehicle->transform()).transform();
    look->set_localPosition({0.25f, 1.5f, 3});
    rider = &world.CreateObject("Rider", &vehicle->transform());
    for (const char* side : {"Left", "Right"}) {
      rl::Transform& hand = world.CreateObject(std::string(side) + "Hand", &rider->transform()).transform();
      Finger(hand, std::string(side) + "Index");
      // The reference joints are named differently (LeftRefIndex1 against LeftIndex1), so the
      // finger copy cannot pair them by equal names.
      rl::Transform& ref =
          world.CreateObject(std::string(side) + "HandRef", &vehicle->transform()).transform();
      Finger(ref, std::string(side) + "RefIndex");
      (std::string(side) == "Left" ? leftRef : rightRef) = &ref;
    }
    rider->AddComponent<rl::Animator>();
    // While the rider is inactive, IKRacer's creation step waits. It reads the look target's
    // starting x, so the target has to be assigned before the rider is switched on again.
    rider->SetActive(false);  // fields first, then creation
    ik = &rider->AddComponent<IKRacer>();
    ik->driverLookTarget = look;
    ik->seatPosition = {0, 0.8f, -0.2f};
    rider->SetActive(true);
  }
  // A two-joint finger under `hand`.
  void Finger(rl::Transform& hand, const std::string& name) {
    // The second joint is a child of the first, so a copy has to descend two levels to reach it.
    rl::Transform& a = world.CreateObject(name + "1", &hand).transform();
    world.CreateObject(name + "2", &a);
  }

  rl::GameObject* vehicle = nullptr;
  Zelvo::Motorbike_Controller* bike = nullptr;
  rl::Transform* look = nullptr;
  rl::GameObject* rider = nullptr;
  rl::Transform* leftRef = nullptr;
  rl::Transform* rightRef = nullptr;
  IKRacer* ik = nullptr;
};

TEST_F(IKRacerTest, CreationFindsTheVehicleAndTheGazeStart) {
  EXPECT_EQ(ik->bike_controller.get(), bike);
  EXPECT_TRUE(ik->animator);
  EXPECT_FLOAT_EQ(ik->initialDriverLookX, 0.25f);
}

TEST_F(IKRacerTest, GazeTargetFollowsTheSteeringInput) {
  bike->steerInput = -1;
  // Each 0.02 s frame closes 6 % of the remaining gap (3 × 0.02), so after 300 frames practically
  // nothing of it is left. The goal is the starting x plus the steering input: 0.25 - 1 = -0.75.
  world.RunFrames(300, 0.02);
  EXPECT_NEAR(look->localPosition().x, 0.25f - 1, 1e-3f);
  EXPECT_FLOAT_EQ(look->localPosition().y, 1.5f);
  bike->steerInput = 0;
  world.RunFrames(300, 0.02);
  EXPECT_NEAR(look->localPosition().x, 0.25f, 1e-3f);
  // Half a second's frame moves it all the way (3 × 0.5 is clamped to 1).
  bike->steerInput = 1;
  ik->Gaze(0.5f);
  EXPECT_FLOAT_EQ(look->localPosition().x, 1.25f);
  // One 0.1 s frame moves it 30 % of the way.
  bike->steerInput = 0;
  ik->Gaze(0.1f);
  EXPECT_NEAR(look->localPosition().x, 1.25f - 0.3f, 1e-5f);
}

TEST_F(IKRacerTest, RiderSitsOnTheSeatEveryFrame) {
  rider->transform().set_localPosition({3, 3, 3});
  world.RunFrames(1, 0.02);
  EXPECT_EQ(rider->transform().localPosition(), rl::Vector3(0, 0.8f, -0.2f));
}

TEST_F(IKRacerTest, FingerPoseIsCopiedOnlyWithBothReferenceHands) {
  const rl::Quaternion bent = rl::Quat::Euler(40, 0, 0);
  for (rl::Transform* ref : {leftRef, rightRef}) {
    // Turned 90° so that a copy which wrongly included the hand itself would show up in the
    // rider's hand rotation below.
    ref->set_localRotation(rl::Quat::Euler(0, 90, 0));  // the reference hand itself
    ref->GetChild(0)->set_localRotation(bent);
    ref->GetChild(0)->GetChild(0)->set_localRotation(bent);
  }
  rl::Transform& leftHand = *rider->transform().Find("LeftHand");
  rl::Transform& rightFinger = *rider->transform().Find("RightHand/RightIndex1");
  ik->leftHandRef = leftRef;
  ik->CopyFingerPose();
  EXPECT_EQ(leftHand.GetChild(0)->localRotation(), rl::Quat::identity) << "one reference hand copies nothing";
  ik->rightHandRef = rightRef;
  ik->CopyFingerPose();
  EXPECT_LT(rl::Quat::Angle(leftHand.GetChild(0)->localRotation(), bent), 0.01f);
  EXPECT_LT(rl::Quat::Angle(leftHand.GetChild(0)->GetChild(0)->localRotation(), bent), 0.01f);
  EXPECT_LT(rl::Quat::Angle(rightFinger.localRotation(), bent), 0.01f);
  EXPECT_EQ(leftHand.localRotation(), rl::Quat::identity) << "the hand bone keeps its own rotation";
  // A reference hand with fewer joints than the rider's stops the copy instead of reading past it.
  world.DestroyImmediate(rightRef->GetChild(0)->GetChild(0)->gameObject());
  // There is no expectation after this call: returning normally, with one reference joint facing
  // two rider joints, is the whole check.
  ik->CopyFingerPose();
}

TEST_F(IKRacerTest, IKGoalsComeInPairsAndGoWithEnableIK) {
  rl::Animator& anim = *rider->GetComponent<rl::Animator>();
  rl::Transform& rightGrip = world.CreateObject("RightGrip", &vehicle->transform()).transform();
  rightGrip.set_localPosition({0.3f, 1, 0.5f});
  ik->rightHandTarget = &rightGrip;
  ik->OnAnimatorIK(0);
  EXPECT_EQ(anim.GetIKPositionWeight(rl::AvatarIKGoal::RightHand), 0) << "a single hand target is ignored";
  rl::Transform& leftGrip = world.CreateObject("LeftGrip", &vehicle->transform()).transform();
  leftGrip.set_localPosition({-0.3f, 1, 0.5f});
  ik->leftHandTarget = &leftGrip;
  ik->OnAnimatorIK(0);
  EXPECT_EQ(anim.GetIKPositionWeight(rl::AvatarIKGoal::RightHand), 1);
  EXPECT_EQ(anim.GetIKRotationWeight(rl::AvatarIKGoal::LeftHand), 1);
  // The goal is compared with the grip's world position, not with the local one set above.
  EXPECT_EQ(anim.GetIKPosition(rl::AvatarIKGoal::RightHand), rightGrip.position());
  EXPECT_EQ(anim.GetIKPositionWeight(rl::AvatarIKGoal::LeftFoot), 0);
  ik->enableIK = false;
  // The previous call left the weights at 1, so switching IK off has to write zeros; simply
  // returning early would keep the hands on the grips.
  ik->OnAnimatorIK(0);
  EXPECT_EQ(anim.GetIKPositionWeight(rl::AvatarIKGoal::RightHand), 0);
  EXPECT_EQ(anim.GetIKRotationWeight(rl::AvatarIKGoal::RightHand), 0);
}

}  // namespace
}  // namespace opponents_test
