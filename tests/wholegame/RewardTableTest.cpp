// What a finish pays and unlocks on the real race scenes: at the frontier of the career a win pays
// the level table's reward and opens the next level; any lower place pays nothing and opens
// nothing (every reward text shown also unlocks, so a paid lower place once let a lost race open
// the next level).
#include <string>

#include <gtest/gtest.h>

#include "RaceHarness.h"
#include "platform/core/Log.h"
#include "platform/prefs/Keys.h"
#include "race/DataLoader.h"
#include "race/RaceGlobalData.h"
#include "race/RaceManager.h"

using namespace redline::race;

namespace wholegame {
namespace {

struct Finish {
  int place;
  bool pays;
};

TEST(RaceRewards, OnlyAWinAtTheFrontierPaysAndOpensTheNextLevel) {
  constexpr int kCoins = 1000;
  const Finish finishes[] = {{1, true}, {2, false}, {3, false}, {6, false}};
  // Levels 0 to 3 open the four race scenes; the loader writes the level's first-place reward.
  for (int level = 0; level < 4; ++level) {
    Zelvo::DataLoader::LevelSettings row{};
    ASSERT_TRUE(Zelvo::DataLoader::LevelRow(level, row)) << level;
    const std::string scene = RaceGlobalData::SceneForLevel(level);
    for (const Finish& f : finishes) {
      rl::LogCapture log(false);
      RaceHarness h({.seed = 5});
      h.SetCareer(level, level, kCoins);
      ASSERT_TRUE(h.LoadLevel(level)) << scene;
      ASSERT_TRUE(h.RunUntil([&] { return h.race() && !h.race()->spawnpoints.empty(); }, 5)) << scene;
      h.race()->CalculateRaceRewards(f.place);
      const int coins = h.GetInt(rl::keys::TotalCoins);
      const int unlocked = h.GetInt(rl::keys::UnlockedLevel);
      if (f.pays) {
        EXPECT_EQ(coins, kCoins + row.firstPlaceReward + RaceGlobalData::kWinBonus)
            << scene << ": place " << f.place;
        EXPECT_EQ(unlocked, level + 1) << scene << ": place " << f.place;
      } else {
        EXPECT_EQ(coins, kCoins) << scene << ": place " << f.place << " paid";
        EXPECT_EQ(unlocked, level) << scene << ": place " << f.place << " opened the next level";
      }
    }
  }
}

}  // namespace
}  // namespace wholegame
