#include <cmath>

#include "PhysicsTestSupport.h"
#include "platform/core/Object.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/HingeJoint.h"

namespace rl::test {
namespace {

class JointTest : public PhysicsFixture {};

TEST_F(JointTest, HingeToTheWorldSwingsAboutItsAxisWithinItsLimits) {
  for (bool limited : {false, true}) {
    // A 2 m rod lying along +X, hinged at its left end about Z.
    GameObject& rod = Box("Rod", {1, 10, 0}, {2, 0.1f, 0.1f});
    rod.AddComponent<Rigidbody>().mass = 5;
    auto& hinge = rod.AddComponent<HingeJoint>();
    hinge.anchor = {-1, 0, 0};
    hinge.axis = {0, 0, 1};
    hinge.useLimits = limited;
    hinge.limits = {-30, 30};
    float lowest = 10;
    for (int i = 0; i < 100; ++i) {
      Step(1);
      // Bullet's joints give a few centimetres while swinging; a free rod would be metres away.
      EXPECT_NEAR(glm::distance(rod.transform().TransformPoint({-1, 0, 0}), Vector3(0, 10, 0)), 0.0f, 0.05f);
      EXPECT_NEAR(rod.transform().position().z, 0.0f, 0.01f);
      lowest = std::min(lowest, rod.transform().position().y);
      if (limited) {
        EXPECT_GE(hinge.angle(), -32.0f);
      }
    }
    EXPECT_TRUE(hinge.isLinked());
    if (limited) {
      EXPECT_GT(lowest, 10 - std::sin(31 * Mathf::Deg2Rad) - 0.02f);
    } else {
      EXPECT_LT(lowest, 9.1f);  // swung right down
    }
    world.DestroyImmediate(rod);
  }
}

TEST_F(JointTest, RagdollFollowsAnimationWhileKinematicAndHoldsTogetherWhenSimulated) {
  auto bone = [&](const char* name, const Vector3& pos) -> Rigidbody& {
    GameObject& go = world.CreateObject(name);
    go.transform().set_position(pos);
    auto& cap = go.AddComponent<CapsuleCollider>();
    cap.radius = 0.1f;
    cap.height = 0.6f;
    auto& rb = go.AddComponent<Rigidbody>();
    rb.mass = 5;
    rb.isKinematic = true;
    return rb;
  };
  Rigidbody& upper = bone("UpperArm", {0, 2.0f, 0});
  Rigidbody& lower = bone("LowerArm", {0, 1.4f, 0});
  auto& elbow = lower.gameObject().AddComponent<CharacterJoint>();
  elbow.connectedBody = &upper;
  elbow.anchor = {0, 0.3f, 0};
  elbow.axis = {0, 1, 0};
  elbow.swingAxis = {1, 0, 0};
  Step(2);
  // Posed by animation: the bodies go where the transforms are put.
  upper.transform().set_position({1, 2.0f, 0});
  lower.transform().set_position({1, 1.4f, 0});
  Step(1);
  EXPECT_NEAR(lower.position().x, 1.0f, 1e-4f);
  EXPECT_NEAR(lower.transform().position().x, 1.0f, 1e-4f);
  // Let go: the arm falls as one piece.
  upper.isKinematic = false;
  lower.isKinematic = false;
  upper.set_angularVelocity({0, 0, 2});
  for (int i = 0; i < 100; ++i) {
    Step(1);
    Vector3 a = upper.transform().TransformPoint({0, -0.3f, 0});
    Vector3 b = lower.transform().TransformPoint({0, 0.3f, 0});
    // The cone limit is soft in Bullet: centimetres while it catches the swing, never metres.
    ASSERT_LT(glm::distance(a, b), 0.1f) << "step " << i;
  }
  EXPECT_LT(upper.transform().position().y, -2.0f);
  // Destroying one bone unlinks the joint without harm.
  world.DestroyImmediate(upper.gameObject());
  Step(5);
  EXPECT_FALSE(elbow.isLinked());
}

}  // namespace
}  // namespace rl::test
