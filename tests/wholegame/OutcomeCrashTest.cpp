// A race's outcome (its reward, its unlock, its best lap) is saved all together or not at all: a
// racer process killed with SIGKILL while the outcome goes to the disk leaves a store that, raced
// again, pays that win exactly once.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "../platform/prefs/PrefsTestSupport.h"
#include "RaceHarness.h"
#include "platform/core/Log.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"
#include "race/RaceGlobalData.h"

using namespace redline::race;

extern char** environ;

namespace wholegame {
namespace {

namespace keys = rl::keys;

constexpr unsigned kSeed = 5;  // the built-in rider wins level 0 with it
constexpr int kCoins = 100, kReward = 500 + RaceGlobalData::kWinBonus;  // the first place and the win bonus

// Races the stored level in a separate process that dies just before the row of `key`; returns its
// wait status.
int RaceAndDieBefore(const std::filesystem::path& dataDir, const std::string& key) {
  const std::string dir = dataDir.string(), seed = std::to_string(kSeed);
  char* argv[] = {const_cast<char*>(OUTCOME_WRITER), const_cast<char*>(dir.c_str()),
                  const_cast<char*>(key.c_str()), const_cast<char*>(seed.c_str()), nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, OUTCOME_WRITER, nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

struct KillCase {
  const char* name;
  const char* key;    // the racer dies just before this row goes to the database
  bool outcomeSaved;  // the won race is on disk after the kill
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

const KillCase kKills[] = {
    {"BeforeTheUnlock", "UnlockedLevel", false},
    {"BeforeTheCoins", "TotalCoins", false},
    {"BeforeTheBestLap", "BestTimeFloatGameScene1", false},
    {"OnTheNextLevelControl", "CurrentLevel", true},
};

class OutcomeCrash : public ::testing::TestWithParam<KillCase> {};

TEST_P(OutcomeCrash, AKilledRaceLeavesTheWholeOutcomeOrNoneAndTheWinPaysOnce) {
  const KillCase& c = GetParam();
  rl::test::TempDir dir;
  const auto file = dir / std::string(rl::PrefStore::kFileName);
  {
    rl::PrefStore saved(file);
    saved.SetInt(keys::CurrentLevel, 0);
    saved.SetInt(keys::UnlockedLevel, 0);
    saved.SetInt(keys::TotalCoins, kCoins);
  }
  const int status = RaceAndDieBefore(dir.path(), c.key);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the racer was not killed, status " << status;

  {
    rl::LogCapture log;
    rl::PrefStore reopened(file);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    EXPECT_EQ(reopened.GetInt(keys::TotalCoins), c.outcomeSaved ? kCoins + kReward : kCoins);
    EXPECT_EQ(reopened.GetInt(keys::UnlockedLevel), c.outcomeSaved ? 1 : 0);
    EXPECT_EQ(reopened.HasKey(keys::BestTimeFloat("GameScene1")), c.outcomeSaved);
  }

  // The player starts the game again and races the stored level.
  {
    rl::LogCapture quiet(false);
    RaceHarness h({.seed = kSeed, .dataDir = dir.path()});
    ASSERT_TRUE(h.LoadScene("GameScene1"));
    ASSERT_TRUE(h.RunRace());
    ASSERT_EQ(h.Player().rank, 1);
  }
  rl::PrefStore after(file);
  EXPECT_EQ(after.GetInt(keys::TotalCoins), kCoins + kReward) << "the win was paid more than once";
  EXPECT_EQ(after.GetInt(keys::UnlockedLevel), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutcomeCrash, ::testing::ValuesIn(kKills),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wholegame
