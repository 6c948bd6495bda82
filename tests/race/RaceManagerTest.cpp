// The race manager's parts the racing rules rely on: its clock text, the shared instance and the
// respawn refused before the start.
#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "race/RaceManager.h"

namespace {

using Zelvo::RaceManager;

struct TimeCase {
  float seconds;
  const char* text;
};

class FormatTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(FormatTime, MinutesSecondsHundredthsTwoDigitsEach) {
  EXPECT_EQ(RaceManager::FormatTime(GetParam().seconds), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Times, FormatTime,
                         ::testing::Values(TimeCase{83.456f, "01:23:45"}, TimeCase{59.999f, "00:59:99"},
                                           TimeCase{3600, "60:00:00"}, TimeCase{0, "00:00:00"},
                                           TimeCase{42.5f, "00:42:50"}));

TEST(RaceManagerInstance, PublishedWhenCreatedAndAbsentAfterTheSceneUnloads) {
  RaceManager::instance = nullptr;
  rl::World world;
  RaceManager& rm = world.CreateObject("RaceManager").AddComponent<RaceManager>();
  EXPECT_EQ(RaceManager::instance.get(), &rm);
  EXPECT_EQ(static_cast<int>(Zelvo::RaceState::Replay), 5);
  EXPECT_EQ(static_cast<int>(Zelvo::RaceType::Drift), 6);
  world.UnloadScene();
  EXPECT_FALSE(RaceManager::instance);
}

TEST(RaceManagerRespawn, RefusedBeforeTheStart) {
  rl::World world;
  RaceManager& rm = world.CreateObject("RaceManager").AddComponent<RaceManager>();
  rl::GameObject& bike = world.CreateObject("Bike");
  rl::GameObject& node = world.CreateObject("Node");
  node.transform().set_position({5, 0, 5});
  rm.RespawnRacer(bike, node.transform(), 1);
  EXPECT_TRUE(rm.respawnCalls.empty());
  rm.raceStarted = true;
  rm.RespawnRacer(bike, node.transform(), 1);
  ASSERT_EQ(rm.respawnCalls.size(), 1u);
  EXPECT_FLOAT_EQ(bike.transform().position().y, 0.1f);
}

}  // namespace
