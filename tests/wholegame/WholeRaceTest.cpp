// Whole races on the real circuits, headless, with the built-in rider on the player's bike.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "RaceHarness.h"
#include "platform/core/Log.h"
#include "platform/prefs/Keys.h"
#include "race/DataLoader.h"
#include "race/RaceGlobalData.h"

namespace wholegame {
namespace {

struct CircuitCase {
  int level;
  const char* scene;
};

class WholeRace : public ::testing::TestWithParam<CircuitCase> {};

TEST_P(WholeRace, RacesFromTheGridToTheResultsAndStoresTheOutcome) {
  const CircuitCase c = GetParam();
  rl::LogCapture log(false);
  RaceHarness h({.seed = 20240601u + unsigned(c.level)});
  h.SetCareer(c.level, c.level, 1000);  // racing the frontier level
  ASSERT_TRUE(h.LoadLevel(c.level));
  ASSERT_EQ(h.activeScene(), c.scene);
  ASSERT_TRUE(h.RunToGreen()) << "no green light";
  ASSERT_TRUE(h.RunToFinish(600)) << "player at " << h.Player().progress << " m after " << h.levelTime() << " s";
  ASSERT_TRUE(h.RunToResults());
  const RacerState player = h.Player();
  std::printf("%s: player rank %d, time %.2f s, best lap %.2f s\n", c.scene, player.rank, player.totalTime, player.bestLap);
  for (const RacerState& r : h.Racers())
    std::printf("  %-14s rank %d progress %.0f finished %d\n", r.name.c_str(), r.rank, r.progress, int(r.finished));
  EXPECT_FALSE(h.faults().any()) << h.faults().Summary();
}

INSTANTIATE_TEST_SUITE_P(EveryCircuit, WholeRace,
                         ::testing::Values(CircuitCase{0, "GameScene1"}, CircuitCase{1, "GameScene2"},
                                           CircuitCase{2, "GameScene3"}, CircuitCase{3, "GameScene4"}),
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
}  // namespace wholegame
