// Race rewards as the race scenes and the career's level table pay them: a lower place never pays
// more than winning would on any level (a third place once paid 750 where winning paid 600).
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "RaceHarness.h"
#include "platform/core/Log.h"
#include "race/DataLoader.h"
#include "race/RaceGlobalData.h"
#include "race/RaceManager.h"

namespace wholegame {
namespace {

int SmallestFirstPlaceReward() {
  int smallest = 1 << 30;
  for (int level = 0; level < 40; ++level) {
    Zelvo::DataLoader::LevelSettings row{};
    EXPECT_TRUE(Zelvo::DataLoader::LevelRow(level, row)) << level;
    smallest = std::min(smallest, row.firstPlaceReward);
  }
  return smallest;
}

TEST(RaceRewards, NoLowerPlaceOfAnyRaceScenePaysMoreThanTheSmallestWin) {
  const int smallestWin = SmallestFirstPlaceReward();
  ASSERT_GT(smallestWin, 0);
  // Levels 0 to 3 open the four race scenes; the loader writes the level's first-place reward.
  for (int level = 0; level < 4; ++level) {
    rl::LogCapture log(false);
    RaceHarness h({.seed = 5});
    h.SetCareer(level, level, 0);
    ASSERT_TRUE(h.LoadLevel(level)) << level;
    ASSERT_TRUE(h.RunUntil([&] { return h.race() && !h.race()->spawnpoints.empty(); }, 5)) << level;
    const std::vector<Zelvo::RaceRewards>& rewards = h.race()->raceRewards;
    const std::string scene = RaceGlobalData::SceneForLevel(level);
    ASSERT_GE(rewards.size(), 2u) << scene << ": no lower-place rewards";
    Zelvo::DataLoader::LevelSettings row{};
    ASSERT_TRUE(Zelvo::DataLoader::LevelRow(level, row));
    EXPECT_EQ(rewards.front().currency, row.firstPlaceReward) << scene;
    for (size_t place = 1; place < rewards.size(); ++place) {
      EXPECT_LE(rewards[place].currency, smallestWin) << scene << ": place " << place + 1;
      EXPECT_LE(rewards[place].currency, rewards[place - 1].currency) << scene << ": place " << place + 1;
    }
  }
}

}  // namespace
}  // namespace wholegame
