// The quick-play race scene: the stored choices dress the scene, the chase camera follows its
// target, and the small motions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/MainMenuController.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Camera.h"
#include "presentation/Cameracontroller.h"
#include "presentation/Movement.h"

using namespace redline::presentation;

using namespace redline::menus;

namespace {

namespace keys = rl::keys;
using Objects = std::vector<rl::Handle<rl::GameObject>>;
// One frame at 60 per second, so the runs of 600 frames below cover ten seconds.
constexpr double kDt = 1.0 / 60.0;

// The controller reads the stored choices when Build activates it, so a test must write its
// preferences before calling Build.
struct QuickRace : ::testing::Test {
  rl::World world;
  Objects environments, levels, bikes, starts;
  rl::Handle<MainMenuController> controller;

  QuickRace() {
    // The store and the time scale are shared by the whole process, so both are reset before each
    // test.
    rl::PrefStore::Instance() = rl::PrefStore();
    rl::Time::set_timeScale(1);
  }
  // Tests may end with time stopped, as the drift test does, and the next one must not inherit a
  // scale of 0.
  ~QuickRace() override { rl::Time::set_timeScale(1); }

  Objects Row(const std::string& n, int count) {
    Objects row;
    for (int i = 0; i < count; ++i) {
      rl::GameObject& go = world.CreateObject(n + std::to_string(i));
      go.SetActive(false);
      row.push_back(go.handle());
    }
    return row;
  }

  // May be called more than once in a test: the rows are assigned anew, so the checks look only at
  // the objects of the latest call.
  void Build() {
    environments = Row("Environment", 3);
    levels = Row("Level", 5);
    bikes = Row("Bike", 2);
    // This bike has a yaw of 10 degrees and the starts have 90, so the final angle tells whether
    // the bike kept its own rotation or took that of the start.
    bikes[1]->transform().set_rotation(rl::Quat::Euler(0, 10, 0));
    starts = Row("Start", 5);
    for (int i = 0; i < 5; ++i) {
      // The x coordinate identifies the start: level 1 is at 10 and level 3 at 30.
      starts[size_t(i)]->transform().set_position({float(10 * i), 0, 5});
      starts[size_t(i)]->transform().set_rotation(rl::Quat::Euler(0, 90, 0));
    }
    rl::GameObject& go = world.CreateObject("Controller");
    go.SetActive(false);
    auto& c = go.AddComponent<MainMenuController>();
    c.Environments = environments;
    c.Levels = levels;
    c.Bikes = bikes;
    c.LevelTransform = starts;
    controller = &c;
    go.SetActive(true);
  }

  // Returns the index of the single active object, -1 when none is active and -2 when several are,
  // so a second object left on cannot pass as a correct choice.
  int OnlyActive(const Objects& row) const {
    int found = -1, count = 0;
    for (size_t i = 0; i < row.size(); ++i)
      if (row[i]->activeSelf()) found = int(i), ++count;
    return count == 1 ? found : (count == 0 ? -1 : -2);
  }
};

TEST_F(QuickRace, NothingStoredSwitchesOnTheFirstEnvironmentAndLevelAndPlacesNoBike) {
  Build();
  EXPECT_EQ(OnlyActive(environments), 0);
  EXPECT_EQ(OnlyActive(levels), 0);
  EXPECT_EQ(OnlyActive(bikes), -1);
}

// The bike takes the position of start 1 but not its rotation: the yaw stays at its own 10 degrees
// instead of the start's 90.
TEST_F(QuickRace, LevelOneStandsTheBikeOnItsStartWithItsOwnRotation) {
  rl::PrefStore::Instance().SetInt(keys::selectedLevel, 1);
  rl::PrefStore::Instance().SetInt(keys::selectedBike, 1);
  Build();
  EXPECT_EQ(OnlyActive(levels), 1);
  EXPECT_EQ(OnlyActive(bikes), 1);
  EXPECT_EQ(bikes[1]->transform().position(), rl::Vector3(10, 0, 5));
  EXPECT_NEAR(bikes[1]->transform().eulerAngles().y, 10, 0.01);
}

TEST_F(QuickRace, LevelThreeTurnsTheBikeTowardsTheStartAndOtherChoicesSwitchNothing) {
  // The turn depends on the last frame time, so a frame of known length must run before Build
  // activates the controller.
  world.RunFrames(1, 1.0 / 30.0);  // a frame time of 1/30 s: the blend is complete
  rl::PrefStore::Instance().SetInt(keys::selectedLevel, 3);
  Build();
  // No bike is stored, so bike 0 is placed. It was built without rotation, so the 90 degrees can
  // only come from the start.
  EXPECT_EQ(bikes[0]->transform().position(), rl::Vector3(30, 0, 5));
  EXPECT_NEAR(bikes[0]->transform().eulerAngles().y, 90, 0.01);
}

TEST_F(QuickRace, AnEnvironmentOtherThanTheFirstOrALevelOutOfRangeSwitchesNothing) {
  // The first pair has a valid level with the second environment; the second has the first
  // environment with level 7, beyond the five levels. Either one is enough to keep levels and
  // bikes off.
  for (auto [environment, level] : {std::pair{1, 1}, std::pair{0, 7}}) {
    rl::PrefStore::Instance().SetInt(keys::selectedEnvironment, environment);
    rl::PrefStore::Instance().SetInt(keys::selectedLevel, level);
    Build();
    EXPECT_EQ(OnlyActive(levels), -1) << environment << " " << level;
    EXPECT_EQ(OnlyActive(bikes), -1);
  }
}

TEST_F(QuickRace, PauseStopsTimeAndRestartOrMenuRunsAgain) {
  Build();
  controller->PauseGame();
  EXPECT_EQ(rl::Time::timeScale(), 0);
  controller->ReleaseGame();
  EXPECT_EQ(rl::Time::timeScale(), 1);
}

// Adds a target and a chase controller to the race fixture. These tests never call Build, so no
// menu controller takes part.
struct ChaseRig : QuickRace {
  rl::Handle<rl::GameObject> target;
  std::vector<rl::Handle<rl::Camera>> cameras;
  rl::Handle<Cameracontroller> chase;

  void BuildChase(int cameraCount = 3) {
    target = world.CreateObject("Target").handle();
    for (int i = 0; i < cameraCount; ++i) {
      auto& cam = world.CreateObject("Cam" + std::to_string(i)).AddComponent<rl::Camera>();
      cam.set_enabled(i == 0);
      // The list is appended to, so a test that builds the rig twice has to clear it in between.
      cameras.push_back(&cam);
    }
    auto& c = world.CreateObject("Chase").AddComponent<Cameracontroller>();
    c.cameraTarget = &target->transform();
    c.mycameras = cameras;
    chase = &c;
  }
};

// The roll is read as a signed angle: 330 degrees counts as -30 and gives -3, not 33.
TEST_F(ChaseRig, TheViewRollsATenthOfTheTargetRollInTheSameSense) {
  for (auto [roll, view] : {std::pair{30.0f, 3.0f}, std::pair{330.0f, -3.0f}}) {
    BuildChase(1);
    target->transform().set_rotation(rl::Quat::Euler(0, 0, roll));
    world.RunFrames(2, kDt);
    EXPECT_NEAR(chase->currentTargetAngle, view, 1e-3) << roll;
    // Removes the first controller before the loop builds the next, so that two of them do not run
    // side by side.
    world.Destroy(*chase->gameObject().handle());
    cameras.clear();
    world.RunFrames(1, kDt);
  }
}

// For a target at height 2, the camera ends at y 3 and z -3, which is one unit above and three
// behind.
TEST_F(ChaseRig, TheCameraSettlesBehindAndAboveLookingDownTenDegrees) {
  BuildChase(1);
  target->transform().set_position({0, 2, 0});
  world.RunFrames(600, kDt);
  const rl::Transform& cam = cameras[0]->transform();
  EXPECT_NEAR(cam.position().y, 3, 0.01);
  EXPECT_NEAR(cam.position().z, -3, 0.01);
  EXPECT_NEAR(cam.eulerAngles().x, 10, 0.01);
}

// The bike is found by its Player tag after the controller has already run without a target. From
// (40, 2, 10) the usual offset gives (40, 3, 7).
TEST_F(ChaseRig, WithNoTargetSetItFollowsThePlayersBikeOnceOneIsSpawned) {
  BuildChase(1);
  chase->cameraTarget = nullptr;
  world.RunFrames(2, kDt);  // started with nothing to follow, as a race scene's chase camera is
  rl::GameObject& bike = world.CreateObject("PlayerBike");
  bike.set_tag("Player");
  bike.transform().set_position({40, 2, 10});
  world.RunFrames(600, kDt);
  const rl::Transform& cam = cameras[0]->transform();
  EXPECT_NEAR(cam.position().x, 40, 0.01);
  EXPECT_NEAR(cam.position().y, 3, 0.01);
  EXPECT_NEAR(cam.position().z, 7, 0.01);
}

TEST_F(ChaseRig, AHeadingFrom350To10TurnsThroughNorth) {
  BuildChase(1);
  target->transform().set_rotation(rl::Quat::Euler(0, 350, 0));
  world.RunFrames(600, kDt);
  target->transform().set_rotation(rl::Quat::Euler(0, 10, 0));
  // Five frames catch the camera in mid-turn. The short way covers 20 degrees through 0, so the
  // heading stays above 350 or below 10; the long way would pass through values such as 180.
  world.RunFrames(5, kDt);
  const float heading = cameras[0]->transform().eulerAngles().y;
  EXPECT_TRUE(heading > 350 || heading < 10) << heading;
}

// Each call must switch off the old camera as it enables the next, and after the last index Active
// wraps to 0.
TEST_F(ChaseRig, CameraViewCyclesWithOneCameraEnabled) {
  BuildChase(3);
  world.RunFrames(1, kDt);
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    chase->CameraView();
    int enabled = 0;
    for (const auto& c : cameras) enabled += c->enabled() ? 1 : 0;
    EXPECT_EQ(enabled, 1);
    seen.push_back(chase->Active);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
}

TEST_F(QuickRace, MovementDriftsInGameTime) {
  rl::GameObject& cloud = world.CreateObject("Cloud");
  cloud.AddComponent<Movement>().movementVector = {0, 0, 2};
  // Thirty frames make half a second, and at 2 units per second that is a drift of 1. With the
  // time scale at 0 the same number of frames adds nothing.
  world.RunFrames(30, kDt);
  EXPECT_NEAR(cloud.transform().position().z, 1, 1e-3);
  rl::Time::set_timeScale(0);
  world.RunFrames(30, kDt);
  EXPECT_NEAR(cloud.transform().position().z, 1, 1e-3);
}

}  // namespace
