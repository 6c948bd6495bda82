// The opponents in the real race scenes: every brake zone the circuit builder lays before a slow
// corner is one the opponents' rider obeys (it holds them to the zone's speed while they are in it).
#include <string>

#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/data/Reflection.h"
#include "platform/data/Resources.h"
#include "platform/data/SceneManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "race/RaceGlobalData.h"
#include "race/RaceManager.h"
#include "racing/RankManager.h"
#include "racing/opponents/Brakezone.h"
#include "racing/opponents/OpponentControl.h"

using namespace redline::race;

namespace {

// Loads each listed race scene into a new world, walks the children of its "BrakeZones" object and
// puts a temporary opponent body in the middle of each zone. After a few frames the body's
// OpponentControl must report that it is in a brake zone and carry that zone's target speed. SetUp
// has to register the game types and install physics and the scene manager before the test body
// loads the scene named by its parameter. The world belongs to the fixture, so each scene starts
// from an empty one.
class RaceSceneZones : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    // SetUp runs once per scene, but the static initialiser registers the types a single time per
    // process.
    static const bool registered = [] {
      redline::RegisterGameTypes(rl::TypeRegistry::Instance());
      return true;
    }();
    (void)registered;
    // These statics outlive world_, so without the reset a scene could see managers from the
    // previous scene's world.
    Zelvo::RaceManager::instance = nullptr;
    Zelvo::RankManager::instance = nullptr;
    RaceGlobalData::_racesStartUp = nullptr;
    rl::Resources::set_assetsRoot(REDLINE_ASSETS_DIR);
    rl::Physics::Install(world_);
    rl::SceneManager::Install(world_);
  }
  void TearDown() override { world_.UnloadScene(); }
  rl::World world_;
};

TEST_P(RaceSceneZones, EveryBrakeZoneHoldsAnOpponentToItsSpeed) {
  rl::LogCapture log(false);
  ASSERT_TRUE(rl::SceneManager::LoadScene(GetParam())) << (log.Lines().empty() ? "" : log.Lines().front());
  world_.RunFrames(2, 0.02);
  rl::GameObject* zones = world_.Find("BrakeZones");
  ASSERT_NE(zones, nullptr);
  int checked = 0;
  for (rl::Transform* child : zones->transform().children()) {
    rl::GameObject& zone = child->gameObject();
    const rl::Collider* volume = zone.GetComponent<rl::Collider>();
    ASSERT_TRUE(volume && volume->isTrigger) << zone.name();
    const Zelvo::Brakezone* marker = zone.GetComponent<Zelvo::Brakezone>();
    ASSERT_NE(marker, nullptr) << zone.name() << " is a trigger the opponents do not read as a brake zone";
    EXPECT_GE(marker->targetSpeed, 40) << zone.name();
    EXPECT_LE(marker->targetSpeed, 150) << zone.name();

    // An opponent's body held in the middle of the zone.
    rl::GameObject& rider = world_.CreateObject("Rider");
    rider.transform().SetPositionAndRotation(zone.transform().position(), zone.transform().rotation());
    rider.AddComponent<rl::BoxCollider>().size = {0.4f, 0.5f, 1.8f};
    // With gravity off, nothing pulls the body away from the zone's centre during the three frames
    // below.
    rider.AddComponent<rl::Rigidbody>().useGravity = false;
    auto& ai = rider.AddComponent<Zelvo::OpponentControl>();
    world_.RunFrames(3, 0.02);
    EXPECT_TRUE(ai.brakezone) << zone.name();
    EXPECT_EQ(ai.brakeSpeed, marker->targetSpeed) << zone.name();
    // Removed at once, so that riders do not pile up in the world while the later zones are
    // checked.
    world_.DestroyImmediate(rider);
    ++checked;
  }
  // An empty "BrakeZones" object would skip the loop and pass without checking anything; the count
  // turns that into a failure.
  EXPECT_GT(checked, 0) << "no brake zones in " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Circuits, RaceSceneZones,
                         ::testing::Values("GameScene1", "GameScene2", "GameScene3", "GameScene4"));

}  // namespace
