// The career in one sitting: level after level from 0, each race left through its results controls
// (next level; now and then a restart first, or home to the menu and back in), with the store on
// disk, and the coins spent between races in the menu's garage as a career player spends them.
// Checks the stored career at every step, what the database holds at the end, and that the
// resident memory stays flat over the whole career.
//
// REDLINE_SOAK_LEVELS sets how many levels (default 3, the slice ctest runs); 40 is the whole
// career: `REDLINE_SOAK_LEVELS=40 wholegame_soak`, or `ctest -L soak_full` in a build configured
// with -DREDLINE_SOAK_FULL=ON. A career repeats exactly with its seed; REDLINE_SOAK_SEED (default
// 40) races another one, and REDLINE_SOAK_TRACE=level,from,to prints the player's bike every
// frame from `from` to `to` s of that level's races.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CareerWay.h"
#include "RaceHarness.h"
#include "garage/GarageHandler.h"
#include "platform/ads/AdsLayer.h"
#include "platform/core/Log.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"
#include "progress/PlayerProfileManager.h"
#include "race/DataLoader.h"
#include "race/RaceGlobalData.h"

using namespace redline::race;

using namespace redline::garage;

using namespace redline::progress;

#if defined(__SANITIZE_ADDRESS__)
#define REDLINE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define REDLINE_UNDER_ASAN 1
#endif
#endif

namespace wholegame {
namespace {

// The resident size of what is in use: the allocator first hands back the free pages it keeps
// (a burst of allocations in one race would otherwise stay resident and read as growth).
long ResidentBytes() {
  malloc_trim(0);
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// A lost level is restarted from its results a few times, as a player would, before moving on.
constexpr int kTriesPerLevel = 4;
// The rider wins every level below this within those tries on every run, with what the career's coins buy by
// then (the whole career over seeds 40 to 51 won every level up to 28 on every seed; the later levels' rivals
// can still beat it now and then, and the soak then reports them and carries on).
constexpr int kAlwaysWonLevels = 26;

int FirstPlaceReward(int level) {
  Zelvo::DataLoader::LevelSettings row{};
  Zelvo::DataLoader::LevelRow(level, row);
  return row.firstPlaceReward;
}

// What the race scene's reward list gives each place at the frontier, read before the race: the
// coins of the place's entry, and whether the entry shows any reward (coins, or a vehicle or track
// not yet given), which runs the director's win step and opens the next level. A place without an
// entry gets nothing. The first entry pays the level table's first-place reward.
struct PlaceReward {
  int coins = 0;
  bool opens = false;
};
std::vector<PlaceReward> RewardsByPlace(const RaceHarness& h, int level) {
  std::vector<PlaceReward> out;
  const Zelvo::RaceManager* race = h.race();
  if (!race) return out;
  const rl::PrefStore& prefs = rl::PrefStore::Instance();
  for (size_t k = 0; k < race->raceRewards.size(); ++k) {
    const Zelvo::RaceRewards& r = race->raceRewards[k];
    PlaceReward p;
    p.coins = k == 0 ? FirstPlaceReward(level) : r.currency;
    const bool vehicle = !r.vehicleUnlock.empty() && !prefs.HasKey(rl::keys::RewardMarker(r.vehicleUnlock));
    const bool track = !r.trackUnlock.empty() && !prefs.HasKey(rl::keys::RewardMarker(r.trackUnlock));
    p.opens = p.coins >= 1 || vehicle || track;
    out.push_back(p);
  }
  if (out.empty())
    out.push_back({FirstPlaceReward(level), FirstPlaceReward(level) >= 1});  // the loader adds it
  return out;
}
PlaceReward RewardFor(const std::vector<PlaceReward>& rewards, int rank) {
  return rank >= 1 && size_t(rank) <= rewards.size() ? rewards[size_t(rank - 1)] : PlaceReward{};
}

// The garage as the player left it at the last visit: the bike that races, its stored speed value,
// speed and handling levels, and every bike's record as the menu's garage shows it.
struct GarageView {
  int bike = 0;
  int speed = 70;
  int speedLevel = 1;
  int handlingLevel = 1;
  std::vector<BikeAttributes> records;
};

// Whether `coins` buy anything at the garage as the player left it.
bool WorthAVisit(const GarageView& g, int coins) { return wholegame::WorthAVisit(g.records, g.bike, coins); }

// A career player's visit to the menu's garage (the harness is on the menu scene): once the bike
// that races is at its top speed it buys and selects the next one on the way when the coins cover
// it and the handling steps that keep its cornering (TradeUpCost), then spends what is left on
// speed and handling steps of the bike that races (NextStep), pressing UPGRADE's steps while they
// are offered, and selects the bike. Returns the coins spent.
int VisitTheGarage(RaceHarness& h, GarageView& view) {
  // The menu stands still under the interstitial that going home shows; the player closes it first.
  rl::AdsLayer* ads = h.world().GetSystem<rl::AdsLayer>();
  EXPECT_TRUE(h.RunUntil([&] { return !ads || ads->showing() == rl::AdsLayer::Showing::None; }, 30))
      << "an ad stayed over the menu";
  h.RunFrames(2);
  GarageHandler* garage = h.world().FindObjectOfType<GarageHandler>();
  PlayerProfileManager* wallet = h.world().FindObjectOfType<PlayerProfileManager>();
  EXPECT_TRUE(garage && wallet) << "the menu scene has no garage";
  if (!garage || !wallet) return 0;
  EXPECT_EQ(wallet->TotalCoins, h.GetInt(rl::keys::TotalCoins))
      << "the garage's wallet is not the stored total";
  const int before = wallet->TotalCoins;
  int bike = garage->CurrentSelectedBike;
  const std::vector<BikeAttributes>& records = garage->bikeAttributes;
  const bool buys = WorthAVisit({bike, 0, 0, 0, records}, before);
  const int next = NextOnTheWay(records, bike);
  int handlingOwed = 0;  // handling steps bought first on a bike just traded up for
  if (next >= 0 && records[size_t(bike)].SpeedValue >= records[size_t(bike)].MaxSpeed &&
      wallet->TotalCoins >= TradeUpCost(records, bike, next)) {
    handlingOwed = records[size_t(bike)].handlingLevel - 1;
    garage->ChangeCurrntBike(next);
    if (records[size_t(next)].LockedStatus == 0) garage->UnlockBike();
    EXPECT_NE(records[size_t(next)].LockedStatus, 0) << "bike " << next << " was paid for";
    if (records[size_t(next)].LockedStatus != 0) bike = next;
  }
  garage->ChangeCurrntBike(bike);
  garage->UpgradeButton();
  rl::Button* speedStep = garage->SpeedUpgradeButton.get();
  rl::Button* handlingStep = garage->handlingUpgrade.get();
  EXPECT_TRUE(speedStep && handlingStep) << "the upgrade panel has no speed or handling step";
  const BikeAttributes& chosen = records[size_t(bike)];
  while (speedStep && handlingStep && wallet->TotalCoins >= chosen.UpgradePrice) {
    const Step step = NextStep(chosen, speedStep->interactable, handlingStep->interactable, handlingOwed);
    if (step == Step::None) break;
    if (step == Step::Speed) {
      garage->SpeedUpgrade();
    } else {
      garage->HandlingUpgrade();
      --handlingOwed;
    }
  }
  garage->DeactiveUpgradePnl();
  garage->SelectBike();
  view = {bike, chosen.SpeedValue, chosen.SpeedLevel, chosen.handlingLevel, records};
  EXPECT_EQ(h.GetInt(rl::keys::CurrentBike, -1), bike);
  EXPECT_EQ(h.GetInt(rl::keys::Speed(bike), -1), chosen.SpeedValue);
  if (buys) {
    EXPECT_LT(wallet->TotalCoins, before) << "the garage sold nothing that the coins covered";
  }
  return before - wallet->TotalCoins;
}

uint64_t SoakSeed() {
  const char* env = std::getenv("REDLINE_SOAK_SEED");
  return env ? std::strtoull(env, nullptr, 10) : 40;
}

int LevelsToRun() {
  const char* env = std::getenv("REDLINE_SOAK_LEVELS");
  const int n = env ? std::atoi(env) : 3;
  return n < 1 ? 1 : n > 40 ? 40 : n;
}

TEST(CareerSoak, EveryLevelInARowThroughTheResultsControlsWithTheStoreOnDisk) {
  const int levels = LevelsToRun();
  const std::filesystem::path dir =
      std::filesystem::path(REDLINE_BINARY_DIR) / ("soak-data-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  long residentAfter3 = 0, residentAfter11 = 0, residentAtEnd = 0;
  // In use as the allocator counts it: the most of the first three visits of GameScene4 (levels 3,
  // 7 and 11), since a race on it holds about 10 MB more at its results in some runs than in others
  // without growing; level 39 races there too.
  size_t inUseEarly = 0, inUseAtEnd = 0;
  int coins = 0, spent = 0, unlocked = 0, unfinished = 0, lossesThatOpened = 0;
  int finalBike = 0, finalSpeed = 0, finalSpeedLevel = 0;
  std::vector<int> notWon;
  GarageView garage;
  {
    rl::LogCapture log(false);
    RaceHarness h({.seed = SoakSeed(), .dataDir = dir});
    ASSERT_TRUE(rl::PrefStore::Instance().IsPersistent());
    h.SetCareer(0, 0, 0);
    ASSERT_TRUE(h.LoadLevel(0));
    const TraceWindow trace = TraceWindowFrom("REDLINE_SOAK_TRACE");
    for (int level = 0; level < levels; ++level) {
      h.TraceBetween(level == trace.which, trace.from, trace.to);
      ASSERT_EQ(h.activeScene(), RaceGlobalData::SceneForLevel(level)) << "level " << level;
      ASSERT_NE(h.director(), nullptr);
      ASSERT_EQ(h.director()->CurrentLevel, level);
      // Now and then the level is raced twice: restarted from its results, then won again.
      const int runs = level % 5 == 2 ? 2 : 1;
      // For the level's line: the coins the level started with, and the garage of its last race.
      const int coinsBefore = coins;
      GarageView raced = garage;
      bool won = false;
      long firstResults = ResidentBytes();
      size_t firstInUse = mallinfo2().uordblks;
      for (int run = 0; run < runs; ++run) {
        int attempts = 0;
        while (true) {
          const std::vector<PlaceReward> rewards = RewardsByPlace(h, level);
          raced = garage;
          if (!h.RunRace()) {
            // No finish in ten minutes of game time (the rider came off and is stuck): the player
            // restarts from the pause menu, as it would.
            std::printf("level %d: no finish, player at %.0f m; restarted\n", level,
                        double(h.Player().progress));
            ++unfinished;
            if (++attempts == kTriesPerLevel) break;
            ASSERT_TRUE(h.Leave(Exit::Restart)) << "level " << level;
            continue;
          }
          // A race at the frontier pays what the scene's list gives its place and opens the next
          // level when that entry shows a reward; a replay behind the frontier pays nothing. With a
          // single first-place entry a loss pays nothing and opens nothing.
          const bool frontier = unlocked <= level;
          const int paid = h.GetInt(rl::keys::TotalCoins) - coins;
          const RacerState player = h.Player();
          // The place the race ended with, as it stood in the frame the player crossed the line: on
          // a photo finish the ranking's next pass can still swap the two racers.
          const int rank = player.finishRank > 0 ? player.finishRank : player.rank;
          // Measured on the results of the level's first race: a level lost and raced again holds
          // a little more (the restarts' freed blocks), which is not growth from level to level.
          if (run == 0 && attempts == 0) {
            firstResults = ResidentBytes();
            firstInUse = mallinfo2().uordblks;
          }
          const PlaceReward expected = frontier ? RewardFor(rewards, rank) : PlaceReward{};
          // A paid place also pays the win bonus the results show.
          const int bonus = expected.coins > 0 ? RaceGlobalData::kWinBonus : 0;
          EXPECT_EQ(paid, expected.coins + bonus)
              << "level " << level << " run " << run << ": place " << rank;
          coins += paid;
          // The last level has no next one to open: a win there leaves the frontier where it is
          // (behind it, when the career skipped ahead past levels it did not win).
          if (expected.opens && level + 1 < 40) unlocked = std::max(unlocked, level + 1);
          EXPECT_EQ(h.GetInt(rl::keys::UnlockedLevel), unlocked) << "level " << level << ": place " << rank;
          unlocked = h.GetInt(rl::keys::UnlockedLevel);
          if (rank == 1) {
            won = true;
            break;
          }
          if (expected.opens) ++lossesThatOpened;
          std::printf("level %d lost: rank %d after %.1f s on bike %d speed %d%s\n", level, rank,
                      h.Player().totalTime, garage.bike, garage.speed,
                      expected.opens ? " (the place's reward opened the next level)" : "");
          if (++attempts == kTriesPerLevel) break;
          if (WorthAVisit(garage, coins)) {
            // Between tries the player spends what it has in the garage and starts the level again
            // from the menu.
            ASSERT_TRUE(h.Leave(Exit::Home)) << "level " << level;
            h.RunFrames(30);
            const int visit = VisitTheGarage(h, garage);
            coins -= visit;
            spent += visit;
            ASSERT_TRUE(h.LoadLevel(level));
          } else {
            ASSERT_TRUE(h.Leave(Exit::Restart));
          }
        }
        EXPECT_EQ(h.GetInt(rl::keys::TotalCoins), coins) << "level " << level << " run " << run;
        EXPECT_EQ(h.GetInt(rl::keys::UnlockedLevel), unlocked) << "level " << level;
        if (!won) break;
        if (run + 1 < runs) {
          ASSERT_TRUE(h.Leave(Exit::Restart)) << "level " << level;
          ASSERT_EQ(h.activeScene(), RaceGlobalData::SceneForLevel(level));
        }
      }
      if (!won) {
        notWon.push_back(level);
        std::printf("level %d not won in %d tries\n", level, kTriesPerLevel);
        EXPECT_GE(level, kAlwaysWonLevels)
            << "the rider with the career's upgrades wins every level below " << kAlwaysWonLevels;
      }
      // A fault fails the soak but does not end it: the levels after it still run, so one run
      // shows every level's faults and the memory figures at the end.
      EXPECT_FALSE(h.faults().any()) << "level " << level << ": " << h.faults().Summary();
      h.ClearFaults();
      // The capture keeps every line, and the music handler writes one every frame ("Play:1",
      // about 300 KB a race): dropped level by level, or the soak's own log reads as growth.
      log.Clear();
      // Levels 3, 11 and 39 all race on GameScene4, so their figures compare the same circuit.
      if (level == 3) residentAfter3 = firstResults;
      if (level == 3 || level == 7 || level == 11) inUseEarly = std::max(inUseEarly, firstInUse);
      if (level == 11) residentAfter11 = firstResults;
      residentAtEnd = firstResults;
      inUseAtEnd = firstInUse;
      const bool last = level == 39;
      // What the race paid goes into the bike in the garage, as a career player would: after every
      // other level won (the others go on to the next one, the coins kept for the next visit), and
      // whenever the menu is reached anyway.
      const bool toTheGarage = WorthAVisit(garage, coins) && (level % 2 == 0 || level % 5 == 4 || !won);
      if (!won) {
        // Not won: home, and the next level from the menu's level list (a tester's way on; the
        // frontier stays where it is).
        ASSERT_TRUE(h.Leave(Exit::Home)) << "level " << level;
        EXPECT_EQ(h.activeScene(), "MainMenu");
        h.RunFrames(30);
        if (toTheGarage) {
          const int visit = VisitTheGarage(h, garage);
          coins -= visit;
          spent += visit;
        }
        if (!last && level + 1 < levels) {
          ASSERT_TRUE(h.LoadLevel(level + 1));
        }
      } else if (last || level % 5 == 4 || toTheGarage) {
        // Home to the menu, then the next level from there, as its level list would start it.
        ASSERT_TRUE(h.Leave(Exit::Home)) << "level " << level;
        EXPECT_EQ(h.activeScene(), "MainMenu");
        h.RunFrames(30);
        if (toTheGarage) {
          const int visit = VisitTheGarage(h, garage);
          coins -= visit;
          spent += visit;
        }
        if (!last && level + 1 < levels) {
          ASSERT_TRUE(h.LoadLevel(level + 1));
        }
      } else if (level + 1 < levels) {
        ASSERT_TRUE(h.Leave(Exit::NextLevel)) << "level " << level;
        EXPECT_EQ(h.GetInt(rl::keys::CurrentLevel), level + 1);
      }
      // In use as the allocator counts it, beside resident: growth in one but not the other is
      // the allocator's free space scattered between live blocks, not something kept.
      std::printf(
          "level %2d %s %s, bike %d speed %d (level %d) handling level %d, %d coins before, %d coins, %d "
          "spent, %ld MB resident, %zu MB in use\n",
          level, RaceGlobalData::SceneForLevel(level), won ? "won" : "not won", raced.bike, raced.speed,
          raced.speedLevel, raced.handlingLevel, coinsBefore, coins, spent, residentAtEnd >> 20,
          inUseAtEnd >> 20);
    }
    finalBike = garage.bike;
    finalSpeed = garage.speed;
    finalSpeedLevel = garage.speedLevel;
  }

  // Everything reached the disk: a fresh store on the same file reads the career back.
  rl::PrefStore reopened(dir / std::string(rl::PrefStore::kFileName));
  EXPECT_EQ(reopened.GetInt(rl::keys::TotalCoins), coins);
  EXPECT_EQ(reopened.GetInt(rl::keys::UnlockedLevel), unlocked);
  const int bike = reopened.GetInt(rl::keys::CurrentBike, 0);
  EXPECT_EQ(bike, finalBike);
  EXPECT_EQ(reopened.GetInt(rl::keys::Speed(bike), -1), finalSpeed);
  EXPECT_EQ(reopened.GetInt(rl::keys::SpeedLevel(bike), 1), finalSpeedLevel);
  std::printf(
      "career: %d of %d levels won, %d races unfinished, %d lost races opened the next level, %d coins "
      "spent in the garage, bike %d at speed %d",
      levels - int(notWon.size()), levels, unfinished, lossesThatOpened, spent, bike, finalSpeed);
  for (size_t k = 0; k < notWon.size(); ++k) std::printf("%s%d", k ? ", " : "; not won: ", notWon[k]);
  std::printf("\n");
  for (int k = 0; k < std::min(levels, 4); ++k) {
    EXPECT_GT(reopened.GetFloat(rl::keys::BestTimeFloat(RaceGlobalData::SceneForLevel(k))), 0) << k;
  }

  std::printf(
      "resident: %ld MB after level 3, %ld MB after level 11, %ld MB at the end; in use: %zu MB at most "
      "after levels 3-11, %zu MB at the end\n",
      residentAfter3 >> 20, residentAfter11 >> 20, residentAtEnd >> 20, inUseEarly >> 20, inUseAtEnd >> 20);
#if defined(REDLINE_UNDER_ASAN)
  (void)residentAfter11;
#else
  // The address sanitizer keeps freed memory in quarantine, so resident size means nothing there.
  if (levels == 40) {
    // Levels 3, 11 and 39 all race on GameScene4: neither what the game holds nor what stays
    // resident may grow between them.
    EXPECT_LE(double(residentAtEnd), double(residentAfter3) * 1.05)
        << (residentAfter3 >> 20) << " MB after level 3, " << (residentAtEnd >> 20) << " MB after level 39";
    EXPECT_LE(double(residentAtEnd), double(residentAfter11) * 1.05)
        << (residentAfter11 >> 20) << " MB after level 11, " << (residentAtEnd >> 20) << " MB after level 39";
    EXPECT_LE(double(inUseAtEnd), double(inUseEarly) * 1.05)
        << (inUseEarly >> 20) << " MB in use after levels 3-11, " << (inUseAtEnd >> 20)
        << " MB after level 39";
  }
#endif
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace wholegame
