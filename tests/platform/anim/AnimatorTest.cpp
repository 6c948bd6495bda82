/*
 * Runs an Animator on the small test rider and checks the bone poses it produces. Each frame the
 * AnimationSystem takes the state's pose, lets listeners set IK goals in OnAnimatorIK, solves
 * them, and then calls OnAfterAnimation with the finished bones. Tests set parameters, goals or
 * states first, run frames, and then read the bones. The last test needs no world: it feeds broken
 * JSON to the controller loader and reads its messages.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Rig.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/core/Log.h"

namespace rl::test {
namespace {

constexpr double kDt = 1.0 / 50;

std::shared_ptr<const AnimatorController> Controller() {
  // The poses are chosen to be easy to measure: Ride and Air pitch the spine 20 degrees opposite
  // ways, so they are 40 apart, and Lean rolls the chest from 30 to -30 as "right" goes from -1 to
  // 1. Fallen can be entered from any state through the Crash trigger.
  const auto j = nlohmann::json::parse(R"({
    "parameters": [ {"name": "speed", "type": "float"}, {"name": "grounded", "type": "bool", "default": true},
                    {"name": "right", "type": "float"}, {"name": "Crash", "type": "trigger"},
                    {"name": "gear", "type": "int"} ],
    "defaultState": "Ride",
    "states": [
      {"name": "Ride", "id": 0, "pose": {"Spine": [20, 0, 0]}},
      {"name": "Air", "id": 1, "pose": {"Spine": [-20, 0, 0]}},
      {"name": "Lean", "id": 2, "blend": "right",
       "motions": [ {"threshold": -1, "pose": {"Chest": [0, 0, 30]}}, {"threshold": 1, "pose": {"Chest": [0, 0, -30]}} ]},
      {"name": "Fallen", "id": 3, "pose": {"Head": [0, 90, 0]}}
    ],
    "transitions": [
      {"from": "Ride", "to": "Air", "duration": 0.2, "conditions": [ {"parameter": "grounded", "mode": "ifNot"} ]},
      {"from": "Air", "to": "Ride", "duration": 0, "conditions": [ {"parameter": "grounded", "mode": "if"} ]},
      {"from": "any", "to": "Fallen", "duration": 0, "conditions": [ {"parameter": "Crash", "mode": "if"} ]}
    ] })");
  std::string error;
  auto c = AnimatorController::FromJson(j, error);
  // A rejected controller fails the running test with the loader's message and comes back as null.
  EXPECT_TRUE(c) << error;
  return c;
}

struct Fixture : ::testing::Test {
  World world;
  GameObject& rider = MakeRider(world);
  Animator& animator = rider.AddComponent<Animator>();
  Fixture() {
    world.AddSystem<AnimationSystem>();
    animator.runtimeAnimatorController = Controller();
  }
  // Only for roles the rig has. A missing one, such as Jaw, gives a null pointer, which must not
  // be dereferenced here.
  Transform& BoneOf(HumanBodyBones b) { return *animator.GetBoneTransform(b); }
};

// Sets IK goals every pass from fields a test fills in.
struct Pinner : Component {
  Handle<Animator> animator;
  Vector3 handTarget{0, 0, 0};
  Quaternion handRotation{1, 0, 0, 0};
  float weight = 1;
  int passes = 0, afters = 0;
  Vector3 handAfter{0, 0, 0};
  void OnAnimatorIK(int layer) override {
    EXPECT_EQ(layer, 0);
    // Counting the calls lets tests tell a pass that had no effect from a pass that never ran.
    ++passes;
    animator->SetIKPositionWeight(AvatarIKGoal::RightHand, weight);
    animator->SetIKRotationWeight(AvatarIKGoal::RightHand, weight);
    animator->SetIKPosition(AvatarIKGoal::RightHand, handTarget);
    animator->SetIKRotation(AvatarIKGoal::RightHand, handRotation);
  }
  void OnAfterAnimation() override {
    ++afters;
    // Read here rather than after the frame, to show that the solved hand is already visible to
    // this callback.
    handAfter = animator->GetBoneTransform(HumanBodyBones::RightHand)->position();
  }
};

TEST_F(Fixture, BonesAreFoundByTheirRoles) {
  EXPECT_TRUE(animator.isHuman());
  EXPECT_EQ(BoneOf(HumanBodyBones::RightHand).name(), "RightHand");
  EXPECT_EQ(animator.GetBoneTransform(HumanBodyBones::Jaw), nullptr);
  animator.avatar.Set(HumanBodyBones::Jaw, "Head");
  // Changing the avatar's mapping is followed by Rebind so that the roles are looked up again. Two
  // roles may share one bone.
  animator.Rebind();
  EXPECT_EQ(animator.GetBoneTransform(HumanBodyBones::Jaw)->name(), "Head");
}

TEST_F(Fixture, IKPassPinsTheHandAndAfterAnimationSeesTheResult) {
  Pinner& p = rider.AddComponent<Pinner>();
  p.animator = &animator;
  // Ride leans the shoulder forward to about (0.2, 1.48, 0.1), which leaves this target roughly
  // 0.52 m away, inside the arm's 0.6 m reach. A target out of reach couldn't be met within the
  // millimetre checked below.
  p.handTarget = {0.45f, 1.1f, 0.35f};
  p.handRotation = Quat::Euler(0, 0, 45);
  world.RunFrames(1, kDt);
  EXPECT_EQ(p.passes, 1);
  EXPECT_EQ(p.afters, 1);
  EXPECT_LT(Vec3::Distance(BoneOf(HumanBodyBones::RightHand).position(), p.handTarget), 0.001f);
  EXPECT_LT(Vec3::Distance(p.handAfter, p.handTarget), 0.001f);
  EXPECT_LT(Quat::Angle(BoneOf(HumanBodyBones::RightHand).rotation(), p.handRotation), 0.01f);
  // The goal follows a moving target, frame after frame.
  p.handTarget = {0.3f, 1.3f, 0.4f};
  world.RunFrames(3, kDt);
  EXPECT_LT(Vec3::Distance(BoneOf(HumanBodyBones::RightHand).position(), p.handTarget), 0.001f);
}

// Ride is a fixed pose, so bones recorded before the goals are set can be compared with bones from
// later frames. The goals lie well away from the pose, so any leak past a zero weight would show.
TEST_F(Fixture, ZeroWeightsLeaveThePoseAlone) {
  std::vector<Quaternion> plain;
  world.RunFrames(2, kDt);
  for (int b = 0; b < kHumanBoneCount; ++b)
    if (Transform* t = animator.GetBoneTransform(HumanBodyBones(b))) plain.push_back(t->localRotation());

  Pinner& p = rider.AddComponent<Pinner>();
  p.animator = &animator;
  p.handTarget = {0.45f, 1.1f, 0.35f};
  p.weight = 0;
  animator.SetLookAtPosition({0, 2, 5});
  animator.SetLookAtWeight(0);
  world.RunFrames(2, kDt);
  // Both loops visit the roles in the same order and skip the same missing bones, so k stays in
  // step with the recorded list.
  size_t k = 0;
  for (int b = 0; b < kHumanBoneCount; ++b) {
    if (Transform* t = animator.GetBoneTransform(HumanBodyBones(b))) {
      EXPECT_LT(Quat::Angle(t->localRotation(), plain[k++]), 1e-4f) << HumanBoneName(HumanBodyBones(b));
    }
  }
  EXPECT_EQ(p.passes, 2);
}

TEST_F(Fixture, AListenerOnAnotherObjectGetsThePasses) {
  GameObject& bike = world.CreateObject("Bike");
  Pinner& p = bike.AddComponent<Pinner>();
  p.animator = &animator;
  p.handTarget = {0.45f, 1.1f, 0.35f};
  // A component on the animator's own object gets passes without registering; one on another
  // object has to be added as a listener.
  animator.AddIKListener(p);
  world.RunFrames(1, kDt);
  EXPECT_EQ(p.passes, 1);
  EXPECT_LT(Vec3::Distance(BoneOf(HumanBodyBones::RightHand).position(), p.handTarget), 0.001f);
  animator.set_enabled(false);  // a disabled animator runs no passes
  world.RunFrames(2, kDt);
  EXPECT_EQ(p.passes, 1);
  animator.set_enabled(true);
  // The animator is enabled again first, so the unchanged count can only come from the removal.
  animator.RemoveIKListener(p);
  world.RunFrames(1, kDt);
  EXPECT_EQ(p.passes, 1);
}

// The target stands 90 degrees to the right and the clamp limits how far the head may follow. The
// cases fit a limit of 180 * (1 - clamp): 0.5 allows 90, the full turn, 0.75 allows 45 and 1
// allows none. Lean is neutral because "right" stays at 0, halfway between its two motions.
TEST_F(Fixture, LookAtTurnsTheHeadWithinTheClamp) {
  struct Looker : Component {
    Handle<Animator> a;
    float clamp = 0;
    void OnAnimatorIK(int) override {
      a->SetLookAtPosition(a->transform().position() + Vector3{10, 1.9f, 0});  // straight to the right
      a->SetLookAtWeight(1, 0, 1, 0, clamp);
    }
  };
  Looker& l = rider.AddComponent<Looker>();
  l.a = &animator;
  animator.Play("Lean");  // a neutral pose: no bone turned
  struct Case {
    float clamp, degrees;
  };
  for (const Case c : {Case{0, 90}, Case{0.5f, 90}, Case{0.75f, 45}, Case{1, 0}}) {
    l.clamp = c.clamp;
    world.RunFrames(1, kDt);
    const Vector3 facing = BoneOf(HumanBodyBones::Head).rotation() * Vec3::forward;
    EXPECT_NEAR(Vec3::SignedAngle(Vec3::forward, facing, Vec3::up), c.degrees, 0.5f) << "clamp " << c.clamp;
  }
}

TEST_F(Fixture, TransitionsCrossFadeOnParameters) {
  Transform& spine = BoneOf(HumanBodyBones::Spine);
  world.RunFrames(1, kDt);
  EXPECT_EQ(animator.currentState()->name, "Ride");
  EXPECT_LT(Quat::Angle(spine.localRotation(), Quat::Euler(20, 0, 0)), 1e-3f);
  animator.SetBool("grounded", false);
  world.RunFrames(1, kDt);  // transition starts
  world.RunFrames(4, kDt);  // 0.08 s of 0.2 s into the fade
  EXPECT_TRUE(animator.IsInTransition());
  // During the fade the current state is already the one being entered.
  EXPECT_EQ(animator.currentState()->name, "Air");
  const float angle = Quat::Angle(spine.localRotation(), Quat::Euler(20, 0, 0));
  // The frame that starts the transition adds no progress, so four frames give 0.08 / 0.2 = 0.4 of
  // the 40 degrees, which is 16.
  EXPECT_NEAR(angle, 40 * 0.08f / 0.2f, 0.5f);
  // Another 0.2 s goes past the end of the fade wherever it stood.
  world.RunFrames(10, kDt);
  EXPECT_FALSE(animator.IsInTransition());
  EXPECT_LT(Quat::Angle(spine.localRotation(), Quat::Euler(-20, 0, 0)), 1e-3f);
}

TEST_F(Fixture, TriggersFireOnceAndPlayByNumberJumps) {
  animator.SetTrigger("Crash");
  // A trigger reads as a bool until a transition uses it up.
  EXPECT_TRUE(animator.GetBool("Crash"));
  world.RunFrames(1, kDt);
  EXPECT_EQ(animator.currentState()->name, "Fallen");
  EXPECT_FALSE(animator.GetBool("Crash"));  // consumed
  // A number selects a state by its id, and the jump takes effect at once, without a frame.
  animator.Play(2);
  EXPECT_EQ(animator.currentState()->id, 2);
  animator.Play("Ride");
  EXPECT_EQ(animator.currentState()->name, "Ride");
  LogCapture log;
  // An id that no state has leaves the current state alone and logs the number.
  animator.Play(42);
  EXPECT_EQ(animator.currentState()->name, "Ride");
  EXPECT_TRUE(log.Contains("42"));
}

TEST_F(Fixture, BlendStateMixesPosesByItsParameter) {
  animator.Play("Lean");
  Transform& chest = BoneOf(HumanBodyBones::Chest);
  struct Case {
    float right, roll;
  };
  // Values beyond the thresholds hold the end pose, so -2 gives the same 30 as -1. At 0.5 the
  // blend is three quarters of the way: 30 - 0.75 * 60 = -15.
  for (const Case c : {Case{-1, 30}, Case{-2, 30}, Case{0, 0}, Case{0.5f, -15}, Case{1, -30}}) {
    animator.SetFloat("right", c.right);
    world.RunFrames(1, kDt);
    const Vector3 r = chest.localRotation() * Vec3::right;
    // The rolled right axis stays in the XY plane, so atan2 gives a signed roll, which Quat::Angle
    // could not.
    EXPECT_NEAR(std::atan2(r.y, r.x) * Mathf::Rad2Deg, c.roll, 0.01f) << "right " << c.right;
  }
}

TEST_F(Fixture, ParametersKeepTheirTypesAndUnknownNamesAreReportedOnce) {
  animator.SetFloat("speed", 51.5f);
  animator.SetInteger("gear", 3);
  EXPECT_FLOAT_EQ(animator.GetFloat("speed"), 51.5f);
  EXPECT_EQ(animator.GetInteger("gear"), 3);
  EXPECT_TRUE(animator.GetBool("grounded"));  // default from the controller
  LogCapture log;
  animator.SetBool("IsNotGameStarted", true);
  animator.SetBool("IsNotGameStarted", false);
  EXPECT_FALSE(animator.GetBool("IsNotGameStarted"));
  // Two writes and one read of the unknown name leave a single log entry, so per-frame calls can't
  // flood the log.
  EXPECT_EQ(log.Count("IsNotGameStarted"), 1);
  animator.SetBool("speed", true);  // wrong type: ignored
  EXPECT_FLOAT_EQ(animator.GetFloat("speed"), 51.5f);
}

// Each broken controller must be refused with a null result and a message containing the fragment
// that leads to the faulty entry, such as the index in transitions[0].to.
TEST(AnimatorControllerJson, FaultsNameTheEntry) {
  struct Case {
    const char* json;
    const char* fragment;
  };
  const Case cases[] = {
      {R"({"states": []})", "states"},
      {R"({"states": [{"name": "A", "pose": {"Tail": [0, 0, 0]}}]})", "Tail"},
      {R"({"states": [{"name": "A"}], "transitions": [{"to": "B"}]})", "transitions[0].to"},
      {R"({"states": [{"name": "A"}], "transitions": [{"to": "A", "conditions": [{"parameter": "x"}]}]})",
       "\"x\""},
      {R"({"parameters": [{"name": "p", "type": "vector"}], "states": [{"name": "A"}]})", "vector"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so an earlier message can't satisfy a later check.
    std::string error;
    EXPECT_FALSE(AnimatorController::FromJson(nlohmann::json::parse(c.json), error)) << c.json;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace rl::test
