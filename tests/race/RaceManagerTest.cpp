// The race manager's parts the racing rules rely on: its clock text, the shared instance and the
// respawn refused before the start.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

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

// The clock text without printf: the same digits and signs as "%02ld" for every part, also for
// a count-down clock run below zero and a clock beyond any race; the overload that writes over a
// string leaves nothing of its old text.
TEST(FormatTimeText, MatchesTwoDigitPrintfForEveryPart) {
  auto reference = [](float t) {
    if (!std::isfinite(t)) t = 0;
    t = std::fmax(-1e8f, std::fmin(t, 1e8f));
    const long parts[3] = {long(std::floor(t / 60.0f)), long(std::fmod(t, 60.0f)), long(t * 100.0f) % 100};
    std::string out;
    for (int i = 0; i < 3; ++i) {
      char buf[32];
      std::snprintf(buf, sizeof buf, parts[i] < 0 ? "-%02ld" : "%02ld", std::labs(parts[i]));
      out += buf;
      if (i < 2) out += ':';
    }
    return out;
  };
  std::string reused = "a much longer text than any clock";
  for (float t : {0.0f, 0.004f, 9.99f, 61.05f, 599.99f, 6000.0f, -0.5f, -1.5f, -75.25f, 1e8f, 5e9f, -5e9f,
                  std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(RaceManager::FormatTime(t), reference(t)) << t;
    RaceManager::FormatTime(t, reused);
    EXPECT_EQ(reused, reference(t)) << t;
  }
}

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
  EXPECT_FLOAT_EQ(bike.transform().position().x, 0);  // left where it stands
  rm.raceStarted = true;
  rm.RespawnRacer(bike, node.transform(), 1);
  EXPECT_FLOAT_EQ(bike.transform().position().x, 5);
  EXPECT_FLOAT_EQ(bike.transform().position().y, 0.1f);
}

}  // namespace
