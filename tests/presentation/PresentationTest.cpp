// Rider IK and crash handling, spectators, and the race cameras.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Camera.h"
#include "presentation/BikeAnimation.h"
#include "presentation/CrowdAndHandsIK.h"
#include "presentation/DevBike.h"
#include "presentation/RaceCameras.h"
#include "racing/bike/BikeControl.h"

using namespace redline::presentation;

using namespace redline::racing;

namespace presentation_test {
namespace {

using rl::Vector3;

// A new world for each test, stepped by hand in 0.02 s frames, so timings come out as exact frame
// counts. The tests build their objects in `world`, call `Step` or `Seconds`, then read component
// state or the captured log.
class PresentationTest : public ::testing::Test {
 protected:
  // The preference store and the input state are reached through static calls and would outlive a
  // test's world, so both are reset here. By the time this body runs, the member initialisers
  // below have already installed physics in `world`.
  PresentationTest() {
    rl::PrefStore::Instance() = rl::PrefStore();
    rl::Input::Reset();
    world.AddSystem<rl::AnimationSystem>();
  }
  void Step(int n = 1) { world.RunFrames(n, 0.02); }
  // Adding 0.5 rounds to the nearest whole frame. 0.18 s gives 9 frames even if the float division
  // lands just under 9, where plain truncation would give 8.
  void Seconds(float s) { Step(int(s / 0.02f + 0.5f)); }
  rl::GameObject& Box(const char* name, const Vector3& pos, const Vector3& size) {
    rl::GameObject& go = world.CreateObject(name);
    go.transform().set_position(pos);
    go.AddComponent<rl::BoxCollider>().size = size;
    return go;
  }

  rl::World world;
  // Declared after `world` because its initialiser installs into it; members are initialised in
  // the order they are declared.
  rl::PhysicsSystem& physics = rl::Physics::Install(world);
  rl::LogCapture log{false};
};

// The development bike on a ground slab, rolled towards a wall at a held speed figure.
class CrashTest : public PresentationTest {
 protected:
  void SetUp() override {
    // One metre thick and centred at y -0.5, so the top surface lies at y 0, where the bikes are
    // built.
    Box("Ground", {0, -0.5f, 0}, {400, 1, 400});
    bike = BuildDevBike(world, {0, 0, 0}).GetComponent<BikeControl>();
    rider = bike->GetComponent<BikeAnimation>();
    Step(20);
  }
  // Holds the bike at `figure` (speed × 2.7) straight on for `steps` steps, or until it crashes.
  void RollAt(float figure, int steps) {
    // The velocity is written again before each step, so neither drag nor the bike's own
    // controller can change the speed for long. At a figure of 60 that is 22.2 m/s or about 0.44 m
    // a step, so a wall 8 m ahead is reached in some 18 steps. The loop ends at the crash, leaving
    // the thrown rider and the bike to physics.
    for (int i = 0; i < steps && !bike->crash; ++i) {
      bike->myRigidbody->set_velocity(bike->transform().forward() * (figure / 2.7f));
      Step(1);
    }
  }
  BikeControl* bike = nullptr;
  BikeAnimation* rider = nullptr;
};

// The two cases sit just either side of the threshold, 49 and 51. Each must agree on all the signs
// of a crash: the flag, the log line, the rider's detachment from the bike and the sound.
TEST_F(CrashTest, ThrowsTheRiderOffOnlyAboveFifty) {
  struct Case {
    float figure;
    bool crashes;
  };
  // Each case has its own lane 20 m from the last (x 20, then 40). The walls are 6 m wide, so no
  // bike meets another's wall, and the bike from `SetUp` stays at x 0.
  float x = 20;
  for (const Case& c : {Case{49, false}, Case{51, true}}) {
    // A fresh bike for each case, 8 m short of its own wall.
    bike = BuildDevBike(world, {x, 0, 0}).GetComponent<BikeControl>();
    rider = bike->GetComponent<BikeAnimation>();
    Box("Wall", {x, 1, 8}, {6, 3, 0.5f});
    x += 20;
    Step(20);
    // Drops what was logged while building and settling, so the count below covers this case's
    // roll only.
    log.Clear();
    RollAt(c.figure, 40);
    EXPECT_EQ(bike->crash, c.crashes) << c.figure;
    EXPECT_EQ(log.Count("CrashDone in Pkayer ////////////////////////////////"), c.crashes ? 1 : 0);
    EXPECT_EQ(rider->player->parent() == nullptr, c.crashes);
    EXPECT_EQ(rider->crashSound->isPlaying(), c.crashes);
  }
}

// Follows one crash through to recovery: the rider is handed over to physics, then put back on the
// bike after `RestTime`.
TEST_F(CrashTest, AfterTheRestTimeTheRiderIsBackAndTheBikeUprightWithItsHeading) {
  bike->myRigidbody->MoveRotation(rl::Quat::Euler(0, 30, 0));
  Step(5);
  // Read only after the steps above, once the requested 30 degree turn has reached the transform.
  // The wall is then set 8 m along this direction and turned by the same angle, so the bike meets
  // it head-on.
  const Vector3 dir = bike->transform().forward();
  Box("Wall", bike->transform().position() + dir * 8.0f + Vector3(0, 1, 0), {20, 3, 0.5f})
      .transform()
      .set_rotation(rl::Quat::Euler(0, 30, 0));
  RollAt(60, 40);
  ASSERT_TRUE(bike->crash);
  EXPECT_FALSE(rider->animator->enabled());
  // While thrown, the rider's body is moved by physics and its animator is off; recovery has to
  // reverse both.
  EXPECT_FALSE(rider->player->gameObject().GetComponent<rl::Rigidbody>()->isKinematic);
  // Knock the bike over; the recovery rights it.
  bike->myRigidbody->set_rotation(rl::Quat::Euler(10, 40, 80));
  // Brackets the recovery time: still crashed 0.1 s (5 frames) before `RestTime`, recovered 0.1 s
  // after it.
  Seconds(rider->RestTime - 0.1f);
  EXPECT_TRUE(bike->crash);
  Seconds(0.2f);
  EXPECT_FALSE(bike->crash);
  EXPECT_TRUE(rider->animator->enabled());
  EXPECT_TRUE(rider->player->parent() == bike->bikeSetting.MainBody.get());
  EXPECT_EQ(rider->player->localPosition(), rider->myPosition);
  EXPECT_TRUE(rider->player->gameObject().GetComponent<rl::Rigidbody>()->isKinematic);
  const Vector3 e = bike->transform().eulerAngles();
  // The roll is compared as an angle difference because Euler angles wrap: a lean of -0.5 degrees
  // may be reported as 359.5.
  EXPECT_NEAR(rl::Mathf::DeltaAngle(0, e.z), 0, 1.0f);
}

// A rider with an Animator on a stand-in bike whose controller does not run.
class RiderIKTest : public PresentationTest {
 protected:
  // `BikeControl` is disabled so that the speed, lean, gear and ground contact the tests write are
  // not overwritten by its own update, and the kinematic body keeps the bike from falling.
  void SetUp() override {
    rl::GameObject& b = world.CreateObject("Bike");
    b.AddComponent<rl::Rigidbody>().isKinematic = true;
    bike = &b.AddComponent<BikeControl>();
    bike->set_enabled(false);
    rl::GameObject& body = world.CreateObject("MainBody", &b.transform());
    bike->bikeSetting.MainBody = &body.transform();
    rl::GameObject& r = world.CreateObject("Rider", &body.transform());
    animator = &r.AddComponent<rl::Animator>();
    animator->runtimeAnimatorController = DevRiderController();
    // The order matters: it is the order in which `IKPoints` is filled below, and the tests use
    // `points[0]` as the right grip and `points[1]` as the left.
    for (const char* n : {"RightGrip", "LeftGrip", "RightPeg", "LeftPeg"}) {
      rl::GameObject& p = world.CreateObject(n, &b.transform());
      points.push_back(&p.transform());
    }
    // Waking is held back until the bike, rider and grip references are set, so `BikeAnimation`
    // does not wake with them empty.
    world.SuspendAwake();
    anim = &b.AddComponent<BikeAnimation>();
    anim->myBike = &b.transform();
    anim->player = &r.transform();
    anim->IKPoints = {points[0], points[1], points[2], points[3]};
    world.ResumeAwake();
  }
  float W(rl::AvatarIKGoal g) const { return animator->GetIKPositionWeight(g); }

  BikeControl* bike = nullptr;
  BikeAnimation* anim = nullptr;
  rl::Animator* animator = nullptr;
  std::vector<rl::Transform*> points;
};

TEST_F(RiderIKTest, HandsArePinnedOnlyOnceTheIntroHasEnded) {
  Step(2);
  EXPECT_EQ(W(rl::AvatarIKGoal::RightHand), 0);
  EXPECT_TRUE(animator->GetBool("IsNotGameStarted"));
  anim->ikActive = true;
  // Moved away from the origin so that the position check below cannot pass on a default value.
  points[0]->set_position({0.3f, 1, 0.5f});
  Step(1);
  EXPECT_EQ(W(rl::AvatarIKGoal::RightHand), 1);
  EXPECT_EQ(W(rl::AvatarIKGoal::LeftHand), 1);
  EXPECT_FALSE(animator->GetBool("IsNotGameStarted"));
  EXPECT_EQ(animator->GetIKPosition(rl::AvatarIKGoal::RightHand), Vector3(0.3f, 1, 0.5f));
}

TEST_F(RiderIKTest, FootWeightsFollowTheLean) {
  anim->ikActive = true;
  bike->speed = 30;
  struct Case {
    float lean, left, right, fraction;
  };
  // Each frame a foot weight covers a fixed fraction of the distance to its target. With a lean of
  // 25, a left weight of 0.5 goes to 0.5 + (0 - 0.5) × 0.04 = 0.48 and a right one to 0.496; with
  // a lean of 10, both would creep to 0.5015.
  for (const Case& c : {Case{25, 0, 0.4f, 0.04f}, Case{-25, 0.4f, 0, 0.04f}, Case{10, 0.8f, 0.8f, 0.005f}}) {
    bike->MotorRotation = c.lean;
    Step(1);  // copies the lean
    // Read after the first step because that frame may still blend by the previous case's lean.
    // Only the second step is measured.
    const float l = anim->Likmass, r = anim->Rikmass;
    Step(1);
    EXPECT_NEAR(anim->Likmass, l + (c.left - l) * c.fraction, 1e-5f) << c.lean;
    EXPECT_NEAR(anim->Rikmass, r + (c.right - r) * c.fraction, 1e-5f) << c.lean;
    EXPECT_FLOAT_EQ(W(rl::AvatarIKGoal::LeftFoot), anim->Likmass);
    EXPECT_FLOAT_EQ(W(rl::AvatarIKGoal::RightFoot), anim->Rikmass);
  }
  // Standing: the left foot lets go to 0.1.
  bike->speed = 0.2f;
  // Here the weight is set outright in one frame. Blending at the rate of the last case could have
  // moved it by no more than 0.004.
  Step(1);
  EXPECT_FLOAT_EQ(anim->Likmass, 0.1f);
  EXPECT_FLOAT_EQ(W(rl::AvatarIKGoal::LeftFoot), 0.1f);
}

TEST_F(RiderIKTest, ReversingPinsOnlyTheLeftHand) {
  anim->ikActive = true;
  bike->speed = 5;
  bike->currentGear = 0;
  bike->Backward = true;
  // Off the origin, so a right hand that was wrongly pinned would show (1, 1, 1) instead of the
  // untouched zero.
  points[0]->set_position({1, 1, 1});
  Step(2);
  EXPECT_FLOAT_EQ(anim->speed, -5);
  EXPECT_EQ(animator->GetIKPosition(rl::AvatarIKGoal::RightHand), Vector3(0));
  EXPECT_EQ(animator->GetIKPosition(rl::AvatarIKGoal::LeftHand), points[1]->position());
}

// Contact is taken up within a frame, but its loss is passed on late: after 9 frames (0.18 s) the
// rider still counts as grounded, after 11 (0.22 s) no longer.
TEST_F(RiderIKTest, GroundContactLagsByTwoTenths) {
  bike->grounded = true;
  Step(1);
  EXPECT_TRUE(anim->grounded);
  bike->grounded = false;
  Seconds(0.18f);
  EXPECT_TRUE(anim->grounded);
  Seconds(0.04f);
  EXPECT_FALSE(anim->grounded);
}

TEST_F(PresentationTest, AnimationControllerStartsTheEntriesInTurn) {
  std::vector<rl::Animator*> a;
  rl::GameObject& host = world.CreateObject("Spectators");
  auto& ctl = host.AddComponent<AnimationController>();
  for (int i = 0; i < 3; ++i) {
    rl::GameObject& s = world.CreateObject("Spectator" + std::to_string(i));
    a.push_back(&s.AddComponent<rl::Animator>());
    ctl.MyAnimator.emplace_back(a.back());
  }
  auto on = [&] { return std::vector<bool>{a[0]->enabled(), a[1]->enabled(), a[2]->enabled()}; };
  Step(1);  // entry 0 at once
  EXPECT_EQ(on(), (std::vector<bool>{true, false, false}));
  Seconds(5);
  EXPECT_EQ(on(), (std::vector<bool>{false, true, false}));
  Seconds(5);  // entry 2 at 10 s, and the next cycle's entry 0 at once (the frame after)
  Step(1);
  EXPECT_EQ(on(), (std::vector<bool>{true, false, true}));
  Seconds(2);
  // The new cycle has already moved on from entry 0 to entry 1, while entry 2 is still running
  // from the cycle before.
  EXPECT_EQ(on(), (std::vector<bool>{false, true, true}));
  EXPECT_TRUE(log.Contains("2  3"));
}

TEST_F(PresentationTest, CheerGirlLogsAndPinsItsHands) {
  rl::GameObject& g = world.CreateObject("Girl");
  g.AddComponent<rl::Animator>();
  auto& cheer = g.AddComponent<CheerGirl>();
  rl::GameObject& hand = world.CreateObject("Hand");
  hand.transform().set_position({1, 2, 3});
  cheer.IKPoints.leftHand = &hand.transform();
  Step(1);
  EXPECT_TRUE(log.Contains("Setting IK Positions...else "));
  cheer.ikActive = true;
  Step(1);
  // The space at the end matters: the log still holds the earlier "...else " line, which would
  // match this text without it.
  EXPECT_TRUE(log.Contains("Setting IK Positions... "));
  EXPECT_EQ(cheer.animator->GetIKPosition(rl::AvatarIKGoal::LeftHand), Vector3(1, 2, 3));
  // The weight is raised even though this test gives no point for the right hand.
  EXPECT_EQ(cheer.animator->GetIKPositionWeight(rl::AvatarIKGoal::RightHand), 1);
}

// The player is created and tagged before any camera, since the cameras look it up by its tag. The
// start camera eases to a spot offset from the player, the end camera stays put and turns, and the
// minimap camera moves with the player.
TEST_F(PresentationTest, RaceCamerasFollowThePlayerWithADistanceFieldOfView) {
  rl::GameObject& player = world.CreateObject("Player");
  player.set_tag("Player");
  player.transform().set_position({10, 0, 5});
  rl::GameObject& sc = world.CreateObject("StartCam");
  sc.transform().set_position({10, 0, -5});
  rl::Camera& scCam = sc.AddComponent<rl::Camera>();
  scCam.fieldOfView = 60;
  auto& start = sc.AddComponent<StartingCam>();
  Step(1);
  EXPECT_EQ(start.newpos, Vector3(8, 1, 9));
  // Distance 10 on the first frame: wanted 30, 2 % of the way.
  EXPECT_NEAR(scCam.fieldOfView, 60 + (30 - 60) * 0.02f, 1e-4f);
  // The player stands still, so the goal is fixed and each frame closes a fifth of the remaining
  // gap: 10 m would become 8 m.
  const float before = rl::Vec3::Distance(sc.transform().position(), start.newpos);
  Step(1);
  EXPECT_NEAR(rl::Vec3::Distance(sc.transform().position(), start.newpos), before * 0.8f, 1e-4f);

  rl::GameObject& ec = world.CreateObject("EndCam");
  ec.transform().set_position({10, 0, 65});
  rl::Camera& ecCam = ec.AddComponent<rl::Camera>();
  ecCam.fieldOfView = 60;
  ec.AddComponent<EndingCam>();
  // Tells real from scaled time: a real 0.02 s frame brings the view to 59.7, while a scaled one
  // of 0.008 s would give 59.88, far outside the tolerance.
  rl::Time::set_timeScale(0.4f);
  Step(1);
  // 60 m away: wanted 45; the real frame time (0.02 s) sets the pace in slow motion too.
  EXPECT_NEAR(ecCam.fieldOfView, 60 + (45 - 60) * 0.02f, 1e-3f);
  EXPECT_EQ(ec.transform().position(), Vector3(10, 0, 65));
  EXPECT_NEAR(rl::Vec3::Dot(ec.transform().forward(), Vector3(0, 0, -1)), 1, 1e-4f);
  // The scale is set through a static call and the fixture does not reset it, so it is put back
  // before the minimap steps.
  rl::Time::set_timeScale(1);

  rl::GameObject& mm = world.CreateObject("MiniMap");
  mm.AddComponent<MiniMapCamera>();
  Step(1);
  player.transform().set_position({-3, 0, 7});
  // One frame is enough: this camera takes the new position directly, without the start camera's
  // easing.
  Step(1);
  EXPECT_EQ(mm.transform().position(), Vector3(-3, 0, 7));
}

TEST_F(PresentationTest, MiniMapCameraWithoutAPlayerSaysSoAndStays) {
  rl::GameObject& mm = world.CreateObject("MiniMap");
  mm.transform().set_position({1, 50, 1});
  mm.AddComponent<MiniMapCamera>();
  Step(3);
  // Three frames but one line: the message is not repeated each frame.
  EXPECT_EQ(log.Count("MiniMapCamera: no object tagged Player found"), 1);
  EXPECT_EQ(mm.transform().position(), Vector3(1, 50, 1));
}

}  // namespace
}  // namespace presentation_test

#include <fstream>
#include <sstream>

#include "platform/data/Reflection.h"
#include "platform/data/SceneFile.h"
#include "presentation/PresentationTypes.h"
#include "racing/bike/BikeTypes.h"

namespace presentation_test {
namespace {

// Loads the template file, builds it asleep, then copies it. The controller, wheels and rider
// animation appear only on the copy, once it wakes.
TEST_F(PresentationTest, TheDevelopmentBikeTemplateAssemblesItselfWhenCopied) {
  rl::TypeRegistry& types = rl::TypeRegistry::Instance();
  // The types have to be registered before the file is parsed and built, as its components are
  // given by type name.
  RegisterBikeTypes(types);
  RegisterPresentationTypes(types);
  std::ifstream in(REDLINE_ASSETS_DIR "/resources/PlayerVehicles/DevBike.template");
  std::stringstream text;
  text << in.rdbuf();
  rl::ParseResult parsed = rl::SceneFile::Parse(text.str(), "resources/PlayerVehicles/DevBike.template",
                                                rl::SceneFile::Kind::Template, REDLINE_ASSETS_DIR);
  // Stops the test here because `description` is dereferenced next; the message avoids indexing an
  // empty error list.
  ASSERT_TRUE(parsed.ok()) << (parsed.errors.empty() ? std::string("no message") : parsed.errors[0]);
  rl::GameObject& templ = rl::SceneFile::BuildTemplate(*parsed.description, world);
  EXPECT_EQ(templ.GetComponent<BikeControl>(), nullptr);  // a template never wakes
  rl::GameObject& bike = world.Instantiate(templ, {0, 0.85f, 0}, rl::Quat::identity);
  BikeControl* control = bike.GetComponent<BikeControl>();
  ASSERT_NE(control, nullptr);
  EXPECT_TRUE(bike.CompareTag("Player"));
  EXPECT_TRUE(control->wheels[0].collider && control->wheels[1].collider);
  EXPECT_NE(bike.GetComponent<BikeAnimation>(), nullptr);
}

}  // namespace
}  // namespace presentation_test
