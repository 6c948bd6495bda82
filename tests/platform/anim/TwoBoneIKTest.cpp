/*
 * Solves a two-bone arm once per case and measures the resulting joints. The solver turns the
 * joints so that the hand meets the target, with the hint choosing the side to which the elbow
 * bends. Each case uses a fresh Arm, so no solve starts from an earlier pose.
 */
#include <gtest/gtest.h>

#include "Rig.h"
#include "platform/anim/TwoBoneIK.h"

namespace rl::test {
namespace {

// Upper arm 0.3 m and lower arm 0.25 m, so the hand can be from 0.05 to 0.55 m from the shoulder.
struct Arm {
  World world;
  GameObject& shoulder = world.CreateObject("UpperArm");
  GameObject& elbow = Bone(world, "LowerArm", shoulder, {0.3f, 0, 0});
  GameObject& hand = Bone(world, "Hand", elbow, {0.25f, 0, 0});
  Arm() { shoulder.transform().set_position({0, 1.5f, 0}); }
  void Solve(Vector3 target, Vector3 hint) {
    SolveTwoBoneIK(shoulder.transform(), elbow.transform(), hand.transform(), target, hint);
  }
};

TEST(TwoBoneIK, PutsTheHandOnAReachableTargetWithinAMillimetre) {
  // Includes both extremes: about 0.07 m away, where the arm is nearly folded, and 0.54 m, nearly
  // straight.
  const Vector3 targets[] = {{0.4f, 1.5f, 0.1f},   {0.2f, 1.2f, 0.3f}, {-0.3f, 1.7f, 0.2f},
                             {0.05f, 1.5f, 0.05f}, {0.0f, 1.0f, 0.0f}, {0.54f, 1.5f, 0.0f}};
  for (const Vector3& target : targets) {
    Arm arm;
    arm.Solve(target, {0, 1.5f, -1});
    SCOPED_TRACE(testing::Message() << target.x << "," << target.y << "," << target.z);
    EXPECT_LT(Vec3::Distance(arm.hand.transform().position(), target), 0.001f);
    // Bones keep their lengths.
    EXPECT_NEAR(Vec3::Distance(arm.shoulder.transform().position(), arm.elbow.transform().position()), 0.3f,
                1e-4f);
    EXPECT_NEAR(Vec3::Distance(arm.elbow.transform().position(), arm.hand.transform().position()), 0.25f,
                1e-4f);
  }
}

TEST(TwoBoneIK, BendsTheElbowTowardsTheHint) {
  for (float side : {-1.0f, 1.0f}) {
    Arm arm;
    arm.Solve({0.4f, 1.5f, 0}, {0.2f, 1.5f, side});
    // Multiplying by side turns both cases into one test; the elbow should stand about 0.19 m off
    // the straight line.
    EXPECT_GT(arm.elbow.transform().position().z * side, 0.05f) << side;
  }
}

TEST(TwoBoneIK, StraightensAndPointsAtAnUnreachableTarget) {
  const Vector3 targets[] = {{2, 1.5f, 1}, {0, 3, 0}, {-1, 0, -1}};
  for (const Vector3& target : targets) {
    Arm arm;
    arm.Solve(target, {0, 1.5f, -1});
    const Vector3 a = arm.shoulder.transform().position();
    const Vector3 hand = arm.hand.transform().position();
    // Fully stretched: 0.3 + 0.25 = 0.55.
    EXPECT_NEAR(Vec3::Distance(a, hand), 0.55f, 1e-3f);
    EXPECT_GT(Vec3::Dot(Vec3::Normalized(hand - a), Vec3::Normalized(target - a)), 0.99999f);
  }
}

TEST(TwoBoneIK, KeepsTheHandsOwnLocalRotationAndFingers) {
  Arm arm;
  GameObject& finger = Bone(arm.world, "Finger", arm.hand, {0.05f, 0, 0});
  arm.hand.transform().set_localRotation(Quat::Euler(0, 30, 0));
  arm.Solve({0.2f, 1.2f, 0.3f}, {0, 1.5f, -1});
  // The solver moves the hand through its parents and leaves its local rotation alone.
  EXPECT_LT(Quat::Angle(arm.hand.transform().localRotation(), Quat::Euler(0, 30, 0)), 1e-3f);
  EXPECT_NEAR(Vec3::Distance(finger.transform().position(), arm.hand.transform().position()), 0.05f, 1e-5f);
}

}  // namespace
}  // namespace rl::test
