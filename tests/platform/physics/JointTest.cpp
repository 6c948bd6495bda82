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
  Ground();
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
    ASSERT_LT(glm::distance(a, b), 0.02f) << "step " << i;
  }
  EXPECT_LT(upper.transform().position().y, 0.5f);  // lying on the ground
  // Destroying one bone unlinks the joint without harm.
  world.DestroyImmediate(upper.gameObject());
  Step(5);
  EXPECT_FALSE(elbow.isLinked());
}

// A rider of eleven capsules standing with the feet 2 m up: cone-twist joints at the spine, neck,
// shoulders and hips, hinges at the elbows and knees.
struct BoneSpec {
  const char* name;
  int parent;
  Vector3 pos;
  int direction;  // capsule axis
  float radius, height, mass;
  int kind;  // 0 root, 1 CharacterJoint, 2 HingeJoint
  Vector3 anchor, axis, swingAxis;
  float low, high, swing1, swing2;
};

const BoneSpec kRider[] = {
    {"Pelvis", -1, {0, 2.95f, 0}, 0, 0.13f, 0.36f, 12, 0, {}, {}, {}, 0, 0, 0, 0},
    {"Chest", 0, {0, 3.35f, 0}, 1, 0.15f, 0.5f, 15, 1, {0, -0.25f, 0}, {0, 1, 0}, {0, 0, 1}, -20, 20, 20, 20},
    {"Head", 1, {0, 3.75f, 0}, 1, 0.11f, 0.28f, 5, 1, {0, -0.15f, 0}, {0, 1, 0}, {0, 0, 1}, -40, 40, 30, 30},
    {"UpperArmL",
     1,
     {-0.33f, 3.5f, 0},
     0,
     0.05f,
     0.3f,
     2.5f,
     1,
     {0.15f, 0, 0},
     {1, 0, 0},
     {0, 0, 1},
     -70,
     10,
     50,
     50},
    {"ForearmL", 3, {-0.63f, 3.5f, 0}, 0, 0.045f, 0.3f, 1.5f, 2, {0.15f, 0, 0}, {0, 1, 0}, {}, 0, 130, 0, 0},
    {"UpperArmR",
     1,
     {0.33f, 3.5f, 0},
     0,
     0.05f,
     0.3f,
     2.5f,
     1,
     {-0.15f, 0, 0},
     {1, 0, 0},
     {0, 0, 1},
     -10,
     70,
     50,
     50},
    {"ForearmR", 5, {0.63f, 3.5f, 0}, 0, 0.045f, 0.3f, 1.5f, 2, {-0.15f, 0, 0}, {0, 1, 0}, {}, -130, 0, 0, 0},
    {"ThighL",
     0,
     {-0.1f, 2.7f, 0},
     1,
     0.08f,
     0.46f,
     7,
     1,
     {0, 0.23f, 0},
     {0, 1, 0},
     {1, 0, 0},
     -20,
     70,
     30,
     30},
    {"ShinL", 7, {-0.1f, 2.24f, 0}, 1, 0.06f, 0.46f, 4, 2, {0, 0.23f, 0}, {1, 0, 0}, {}, -120, 0, 0, 0},
    {"ThighR",
     0,
     {0.1f, 2.7f, 0},
     1,
     0.08f,
     0.46f,
     7,
     1,
     {0, 0.23f, 0},
     {0, 1, 0},
     {1, 0, 0},
     -20,
     70,
     30,
     30},
    {"ShinR", 9, {0.1f, 2.24f, 0}, 1, 0.06f, 0.46f, 4, 2, {0, 0.23f, 0}, {1, 0, 0}, {}, -120, 0, 0, 0},
};
constexpr int kBones = int(std::size(kRider));

// Flat: every bone at the scene root, bodies added root first. Nested: bones parented like a
// skeleton and their bodies added from the feet and hands inwards, so a parent's pose is
// written after its children's registration order would suggest.
class RiderRagdollTest : public PhysicsFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(RiderRagdollTest, DroppedSidewaysOntoTheGroundItHoldsItsJointsAndSettles) {
  const bool nested = GetParam();
  Ground();
  GameObject* bone[kBones];
  for (int i = 0; i < kBones; ++i) {
    const BoneSpec& s = kRider[i];
    bone[i] = &world.CreateObject(s.name, nested && s.parent >= 0 ? &bone[s.parent]->transform() : nullptr);
    bone[i]->transform().set_position(s.pos);
    auto& cap = bone[i]->AddComponent<CapsuleCollider>();
    cap.direction = s.direction;
    cap.radius = s.radius;
    cap.height = s.height;
  }
  Rigidbody* body[kBones];
  for (int k = 0; k < kBones; ++k) {
    const int i = nested ? kBones - 1 - k : k;
    body[i] = &bone[i]->AddComponent<Rigidbody>();
    body[i]->mass = kRider[i].mass;
    body[i]->set_velocity({10, 0, 0});
  }
  Vector3 parentAnchor[kBones];  // each joint's anchor in its parent bone's space
  for (int i = 1; i < kBones; ++i) {
    const BoneSpec& s = kRider[i];
    Joint* joint;
    if (s.kind == 1) {
      auto& c = bone[i]->AddComponent<CharacterJoint>();
      c.swingAxis = s.swingAxis;
      c.lowTwistLimit.limit = s.low;
      c.highTwistLimit.limit = s.high;
      c.swing1Limit.limit = s.swing1;
      c.swing2Limit.limit = s.swing2;
      joint = &c;
    } else {
      auto& h = bone[i]->AddComponent<HingeJoint>();
      h.useLimits = true;
      h.limits = {s.low, s.high};
      joint = &h;
    }
    joint->anchor = s.anchor;
    joint->axis = s.axis;
    joint->connectedBody = body[s.parent];
    parentAnchor[i] =
        bone[s.parent]->transform().InverseTransformPoint(bone[i]->transform().TransformPoint(s.anchor));
  }
  auto widestGap = [&](int& which) {
    float widest = 0;
    for (int i = 1; i < kBones; ++i) {
      Vector3 a = bone[i]->transform().TransformPoint(kRider[i].anchor);
      Vector3 b = bone[kRider[i].parent]->transform().TransformPoint(parentAnchor[i]);
      if (glm::distance(a, b) > widest) {
        widest = glm::distance(a, b);
        which = i;
      }
    }
    return widest;
  };
  // About 0.6 s of fall, the impact at 10 m/s sideways and 6 m/s down, then tumbling to rest.
  Vector3 pelvisAt5s(0);
  float sixthSecondSpeed[kBones] = {};  // each bone's mean speed over the sixth second
  for (int step = 0; step < 300; ++step) {
    Step(1);
    int which = 0;
    const float gap = widestGap(which);
    ASSERT_LT(gap, 0.02f) << "step " << step << ", joint of " << kRider[which].name;
    if (step == 249) pelvisAt5s = bone[0]->transform().position();
    if (step >= 250)
      for (int i = 0; i < kBones; ++i) sixthSecondSpeed[i] += glm::length(body[i]->velocity()) / 50.0f;
  }
  EXPECT_LT(bone[0]->transform().position().y, 0.3f);  // lying on the ground
  EXPECT_GT(bone[0]->transform().position().x, 3.0f);  // slid and tumbled on
  EXPECT_LT(glm::distance(bone[0]->transform().position(), pelvisAt5s), 0.02f)
      << "still moving in the sixth second";
  // At rest a body still trembles on its contacts (a few cm/s, now and then more): the sixth
  // second's mean, not one step's speed.
  for (int i = 0; i < kBones; ++i) EXPECT_LT(sixthSecondSpeed[i], 0.1f) << kRider[i].name;
}

INSTANTIATE_TEST_SUITE_P(Hierarchies, RiderRagdollTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Nested" : "Flat"; });

// The turn of `now` from `start` about the world axis `axis`, in degrees (-180…180).
float TwistAbout(const Quaternion& start, const Quaternion& now, const Vector3& axis) {
  Quaternion rel = now * glm::inverse(start);
  if (rel.w < 0) rel = -rel;
  const float s = glm::dot(Vector3(rel.x, rel.y, rel.z), axis);
  return 2.0f * std::atan2(s, rel.w) * Mathf::Rad2Deg;
}

TEST_F(JointTest, TwistStopsAtTheLowAndHighLimitsOnItsOwnSide) {
  physics.set_gravity({0, 0, 0});
  struct Case {
    float low, high, torque;  // torque about the twist axis, N·m
    float expected;           // degrees
  };
  const Case cases[] = {
      {-20, 70, +0.2f, 70}, {-20, 70, -0.2f, -20}, {-60, 10, -0.2f, -60},
      {-60, 10, +0.2f, 10}, {-5, 30, +0.2f, 30},   {-5, 30, -0.2f, -5},
  };
  for (const Case& c : cases) {
    // A 0.6 m bar along its twist axis X, held at its end to the world; turned 30° about Y so the
    // limits are taken about its own axis.
    const Quaternion start = Quat::AngleAxis(30, Vec3::up);
    GameObject& bar = world.CreateObject("Bar");
    bar.transform().SetPositionAndRotation({0, 5, 0}, start);
    auto& cap = bar.AddComponent<CapsuleCollider>();
    cap.direction = 0;
    cap.radius = 0.1f;
    cap.height = 0.6f;
    auto& rb = bar.AddComponent<Rigidbody>();
    rb.mass = 2;
    auto& joint = bar.AddComponent<CharacterJoint>();
    joint.anchor = {-0.3f, 0, 0};
    joint.axis = {1, 0, 0};
    joint.swingAxis = {0, 1, 0};
    joint.lowTwistLimit.limit = c.low;
    joint.highTwistLimit.limit = c.high;
    const Vector3 axis = start * Vector3(1, 0, 0);
    float reached = 0;
    for (int i = 0; i < 100; ++i) {
      rb.AddRelativeTorque({c.torque, 0, 0});
      Step(1);
      float t = TwistAbout(start, rb.rotation(), axis);
      reached = c.torque > 0 ? std::max(reached, t) : std::min(reached, t);
    }
    // It comes in at about 7 rad/s, so it may run a few degrees past before the limit holds it.
    EXPECT_NEAR(reached, c.expected, 6.0f) << c.low << ".." << c.high << " torque " << c.torque;
    EXPECT_NEAR(TwistAbout(start, rb.rotation(), axis), c.expected, 1.0f)
        << c.low << ".." << c.high << " torque " << c.torque;
    world.DestroyImmediate(bar);
  }
}

TEST_F(JointTest, HingeAngleIsPositiveForARightHandTurnAboutItsAxis) {
  physics.set_gravity({0, 0, 0});
  struct Case {
    Vector3 axis;    // local hinge axis
    float torque;    // about that axis, N·m
    float expected;  // the limit it comes to rest on, degrees
  };
  const Case cases[] = {
      {{0, 0, 1}, +20, 60}, {{0, 0, 1}, -20, -30}, {{0, 1, 0}, +20, 60}, {{0, 1, 0}, -20, -30}};
  for (const Case& c : cases) {
    // A 2 m rod along X, its left end hinged to a block held by animation (kinematic) and turned
    // 25° about the hinge axis, so the angle must be the rod's turn relative to the block.
    const Quaternion turn = Quat::AngleAxis(25, c.axis);
    GameObject& block = Box("Block", {0, 5, 0}, {0.4f, 0.4f, 0.4f}, turn);
    auto& held = block.AddComponent<Rigidbody>();
    held.isKinematic = true;
    GameObject& rod = Box("Rod", {0, 5, 0}, {2, 0.1f, 0.1f});
    rod.transform().SetPositionAndRotation(block.transform().TransformPoint({1.2f, 0, 0}), turn);
    auto& rb = rod.AddComponent<Rigidbody>();
    rb.mass = 5;
    auto& hinge = rod.AddComponent<HingeJoint>();
    hinge.connectedBody = &held;
    hinge.anchor = {-1, 0, 0};
    hinge.axis = c.axis;
    hinge.useLimits = true;
    hinge.limits = {-30, 60};
    Step(1);
    EXPECT_NEAR(hinge.angle(), 0.0f, 0.5f);
    const Vector3 worldAxis = turn * c.axis;
    for (int i = 0; i < 60; ++i) {
      rb.AddRelativeTorque(c.axis * c.torque);
      Step(1);
      const float turned = TwistAbout(turn, rb.rotation(), worldAxis);
      ASSERT_NEAR(hinge.angle(), turned, 1.0f) << "step " << i;
    }
    EXPECT_NEAR(hinge.angle(), c.expected, 1.5f) << "axis " << c.axis.y << " torque " << c.torque;
    world.DestroyImmediate(rod);
    world.DestroyImmediate(block);
  }
}

}  // namespace
}  // namespace rl::test
