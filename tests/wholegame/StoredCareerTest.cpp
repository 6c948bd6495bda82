// A saved career holding values the game cannot use as they stand (a damaged or hand-edited store
// on disk): a race scene brings each into range where it is read, with one line naming the key
// and the value, and the race pays what the level table says, once.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "../platform/prefs/PrefsTestSupport.h"
#include "RaceHarness.h"
#include "platform/core/Log.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/RectTransformData.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "race/DataLoader.h"
#include "race/RaceGlobalData.h"
#include "race/RaceManager.h"

using namespace redline::race;

namespace wholegame {
namespace {

namespace keys = rl::keys;

struct StoredCase {
  const char* name;
  std::function<void(rl::PrefStore&)> store;  // written over a career at the frontier `level`
  int level;                                  // the level the race must be (scene and table row)
  int coinsAfter;                             // "TotalCoins" on disk after a won race
  const char* logFragment;                    // the one line that says what was wrong
};

constexpr int kCoins = 100;

int Reward(int level) {
  Zelvo::DataLoader::LevelSettings row{};
  EXPECT_TRUE(Zelvo::DataLoader::LevelRow(level, row));
  return row.firstPlaceReward;
}

const StoredCase kCases[] = {
    {"LevelPastTheLast", [](rl::PrefStore& p) { p.SetInt(keys::CurrentLevel, 40); }, 2, kCoins + 500,
     "prefs: \"CurrentLevel\" holds 40, not a level (0 to 39); using the career frontier, level 2"},
    {"LevelAtIntMax", [](rl::PrefStore& p) { p.SetInt(keys::CurrentLevel, INT_MAX); }, 2, kCoins + 500,
     "prefs: \"CurrentLevel\" holds 2147483647, not a level (0 to 39); using the career frontier, level 2"},
    {"NegativeLevel", [](rl::PrefStore& p) { p.SetInt(keys::CurrentLevel, -3); }, 2, kCoins + 500,
     "prefs: \"CurrentLevel\" holds -3, not a level (0 to 39)"},
    {"CoinsAtIntMax", [](rl::PrefStore& p) { p.SetInt(keys::TotalCoins, INT_MAX); }, 2, INT_MAX, nullptr},
    {"NegativeCoins", [](rl::PrefStore& p) { p.SetInt(keys::TotalCoins, -5000); }, 2, 500,
     "prefs: \"TotalCoins\" holds -5000, outside 0 to 2147483647; using 0"},
};

void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

class StoredCareer : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredCareer, RacesTheLevelInRangeAndPaysItsRewardOnce) {
  const StoredCase& c = GetParam();
  rl::test::TempDir dir;
  const auto file = dir / std::string(rl::PrefStore::kFileName);
  {
    rl::PrefStore saved(file);
    saved.SetInt(keys::UnlockedLevel, 2);
    saved.SetInt(keys::CurrentLevel, 2);
    saved.SetInt(keys::TotalCoins, kCoins);
    c.store(saved);
  }
  rl::LogCapture log;
  {
    RaceHarness h({.seed = 5, .dataDir = dir.path()});
    ASSERT_TRUE(h.LoadScene(RaceGlobalData::SceneForLevel(c.level)));
    ASSERT_EQ(h.director()->CurrentLevel, c.level);
    EXPECT_EQ(h.race()->raceRewards.front().currency, Reward(c.level));
    ASSERT_TRUE(h.RunRace());
    ASSERT_EQ(h.Player().rank, 1);
  }
  rl::PrefStore reopened(file);
  // The reward and the win bonus shown, saturating at the top.
  EXPECT_EQ(reopened.GetInt(keys::TotalCoins),
            int(std::min<int64_t>(int64_t(c.coinsAfter) + RaceGlobalData::kWinBonus, INT_MAX)));
  EXPECT_EQ(reopened.GetInt(keys::UnlockedLevel), c.level + 1);
  if (c.logFragment) {
    EXPECT_EQ(log.Count(c.logFragment), 1) << ::testing::PrintToString(log.Lines());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredCareer, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A stored name reaches the race's log line and the player's racer cut to the profile's limit,
// without the control characters that could forge a log line or move a terminal's cursor.
TEST(StoredCareerName, ReachesTheRaceCleanAndCut) {
  rl::test::TempDir dir;
  {
    rl::PrefStore saved(dir / std::string(rl::PrefStore::kFileName));
    saved.SetString(keys::PlayerName,
                    "Ana\x1b[1A\x1b[2K\rReward Currency : 99999\n" + std::string(1 << 20, 'z'));
  }
  rl::LogCapture log;
  RaceHarness h({.seed = 5, .dataDir = dir.path()});
  h.SetCareer(0, 0, 0);
  ASSERT_TRUE(h.LoadLevel(0));
  EXPECT_EQ(h.race()->playerName, "Ana[1A[2KReward ");
  EXPECT_EQ(log.Count("Loading Player Name : Ana[1A[2KReward "), 1) << ::testing::PrintToString(log.Lines());
  EXPECT_EQ(log.Count("prefs: \"PlayerName\" holds a name of 1048612 bytes, with control characters, more "
                      "than 16 characters"),
            1);
  for (const std::string& line : log.Lines()) {
    EXPECT_LT(line.size(), 300u);
    for (unsigned char ch : line) EXPECT_GE(ch, 0x20) << line;
  }
}

// The longest name the profile keeps, in the widest letters, stays on its standings plate.
TEST(StoredCareerName, TheWidestNameStaysOnItsStandingsPlate) {
  rl::test::TempDir dir;
  const std::string name(16, 'W');
  rl::PrefStore(dir / std::string(rl::PrefStore::kFileName)).SetString(keys::PlayerName, name);
  rl::LogCapture quiet(false);
  RaceHarness h({.seed = 5, .dataDir = dir.path()});
  h.SetCareer(0, 0, 0);
  ASSERT_TRUE(h.LoadLevel(0));
  ASSERT_TRUE(h.RunToGreen());
  h.RunFrames(60);
  h.world().GetSystem<rl::UISystem>()->Layout();
  int shown = 0;
  for (rl::Text* label : h.world().FindObjectsOfType<rl::Text>()) {
    if (label->text != name) continue;
    ++shown;
    const rl::Rect box = label->GetComponent<rl::RectTransformData>()->rect();
    for (const rl::TextLine& line : label->lines())
      EXPECT_LE(line.width, box.width + 0.01f) << label->gameObject().name();
  }
  EXPECT_GE(shown, 1) << "the standings do not show the player's name";
}

}  // namespace
}  // namespace wholegame
