// The career played from the menu in one sitting, every press a finger on a visible control
// through the input layer: the welcome coins claimed, each level picked on the career board and
// started with RACE, the intro skipped, the race ridden by the built-in rider, and the results
// left through their controls (NEXT RACE, or RESTART after a loss, or HOME when the garage is
// worth a visit). In the garage the player buys the next bike once its own is at top speed (with
// the handling steps that keep its cornering), then spends what is left on top-speed and handling
// steps in the upgrade panel (CareerWay.h: the career soak's player), and selects the bike. The
// store is on disk.
//
// A lost level is restarted a few times; when it is still not won the player visits the garage and
// starts it again from the board, a bounded number of rounds. A level still not won then is opened
// in the store by the test itself (marked in the table), so the career goes on to level 39 and the
// memory figures compare the same circuit.
//
// REDLINE_CAREER_LEVELS sets how many levels (default 3, the slice ctest runs); 40 is the whole
// career (`ctest -L career_full` in a build configured with -DREDLINE_CAREER_FULL=ON). The table of
// tries, wins, coins and upgrades per level is printed at the end.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../common/PlayerFinger.h"
#include "CareerWay.h"
#include "RaceHarness.h"
#include "garage/GarageHandler.h"
#include "platform/app/VisibleControls.h"
#include "platform/core/Log.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/UISystem.h"
#include "progress/PlayerProfileManager.h"
#include "race/RaceGlobalData.h"

using namespace redline::race;

using namespace redline::garage;

using namespace redline::progress;

#if defined(__SANITIZE_ADDRESS__)
#define CAREER_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CAREER_UNDER_ASAN 1
#endif
#endif

namespace {

namespace keys = rl::keys;
using wholegame::HarnessOptions;
using wholegame::RaceHarness;

// RESTARTs of a lost level before the player goes to the garage, and rounds of (garage, board,
// tries) before the level counts as not won.
constexpr int kRestarts = 3;
constexpr int kRounds = 2;
// Levels the built-in rider wins on every run with the career's upgrades.
constexpr int kAlwaysWonLevels = 9;

long ResidentBytes() {
  malloc_trim(0);  // the allocator's free pages first: a burst in one race is not growth
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

int LevelsToRun() {
  const char* env = std::getenv("REDLINE_CAREER_LEVELS");
  const int n = env ? std::atoi(env) : 3;
  return std::clamp(n, 1, 40);
}

struct LevelRow {
  int tries = 0;
  bool won = false;
  bool openedByTest = false;
  int rank = 0;        // the last try's place
  int coins = 0;       // after the level, as stored
  int earned = 0;      // paid by its races
  int speedSteps = 0;  // bought in the garage on the way to the level and between its tries
  int handlingSteps = 0;
  int bikesBought = 0;
  int bike = 0, speed = 0, handling = 0;  // the bike that races after the level, its top speed and handling
  long resident = 0;                      // bytes, at the first results of the level
};

// A player in front of the game: looks at the screen and presses what it shows.
class Player {
 public:
  explicit Player(RaceHarness& h) : h_(h), ui_(*h.world().GetSystem<rl::UISystem>()) {}

  bool Sees(std::string_view text) { return rl::ShowsText(ui_, text); }
  std::string Screen() { return rl::ShownTexts(ui_); }

  // Presses the control showing `label` once it can be pressed, closing any interstitial over it
  // first; false after `seconds` of game time without it.
  bool Press(std::string_view label, double seconds = 20) {
    rl::ControlSearch found;
    const bool reached = h_.RunUntil(
        [&] {
          if (CloseAd()) return false;
          found = rl::FindControlShowing(h_.world(), ui_, label);
          return found.control != nullptr;
        },
        seconds);
    if (!reached) {
      ADD_FAILURE() << "no \"" << label << "\" to press in " << h_.activeScene() << ": " << found.why;
      return false;
    }
    return PressObject(*found.control);
  }
  // A finger on the control's rectangle, down in one frame and up in the next, then a frame.
  bool PressObject(rl::GameObject& control) {
    const bool on = testsupport::PressControl(control, [&] { h_.Frame(); });
    EXPECT_TRUE(on) << control.name() << " is not on screen";
    h_.Frame();
    return on;
  }
  // Closes an interstitial showing its close control; true when it pressed one.
  bool CloseAd() {
    if (!Sees("Advertisement")) return false;
    const rl::ControlSearch x = rl::FindControlShowing(h_.world(), ui_, "X");
    return x.control && PressObject(*x.control);
  }
  // Runs frames (closing interstitials) until the screen shows `text`.
  bool WaitFor(std::string_view text, double seconds) {
    return h_.RunUntil([&] { return !CloseAd() && Sees(text); }, seconds);
  }
  bool WaitForScene(std::string_view scene, double seconds = 30) {
    const bool ok = h_.RunUntil([&] { return !CloseAd() && h_.activeScene() == scene; }, seconds);
    h_.RunFrames(2);
    return ok;
  }

 private:
  RaceHarness& h_;
  rl::UISystem& ui_;
};

struct GarageMemory {
  std::vector<BikeAttributes> bikes;  // as the garage showed them at the last visit
  int bike = 0;
};

bool WorthAVisit(const GarageMemory& g, int coins) { return wholegame::WorthAVisit(g.bikes, g.bike, coins); }

// From the home screen through the garage and back home. Adds what it bought to `row`.
void VisitTheGarage(RaceHarness& h, Player& p, GarageMemory& memory, LevelRow& row) {
  ASSERT_TRUE(p.Press("GARAGE"));
  ASSERT_TRUE(p.WaitFor("UPGRADE", 10)) << p.Screen();
  GarageHandler* garage = h.world().FindObjectOfType<GarageHandler>();
  PlayerProfileManager* wallet = h.world().FindObjectOfType<PlayerProfileManager>();
  ASSERT_TRUE(garage && wallet);
  const std::vector<BikeAttributes>& bikes = garage->bikeAttributes;
  int bike = garage->CurrentSelectedBike;
  const int before = h.GetInt(keys::TotalCoins);
  EXPECT_TRUE(p.Sees(std::to_string(before)))
      << "the garage shows other coins than the " << before << " stored" << p.Screen();
  const int next = wholegame::NextOnTheWay(bikes, bike);
  int handlingOwed = 0;  // handling steps bought first on a bike just traded up for
  if (next >= 0 && bikes[size_t(bike)].SpeedValue >= bikes[size_t(bike)].MaxSpeed &&
      before >= wholegame::TradeUpCost(bikes, bike, next)) {
    handlingOwed = bikes[size_t(bike)].handlingLevel - 1;
    ASSERT_TRUE(p.Press(bikes[size_t(next)].BikeName));
    ASSERT_TRUE(p.Press("UNLOCK"));
    EXPECT_NE(bikes[size_t(next)].LockedStatus, 0) << bikes[size_t(next)].BikeName << " was paid for";
    EXPECT_EQ(h.GetInt(keys::TotalCoins), before - bikes[size_t(next)].BikePrice);
    if (bikes[size_t(next)].LockedStatus != 0) {
      bike = next;
      ++row.bikesBought;
    }
  }
  ASSERT_TRUE(p.Press(bikes[size_t(bike)].BikeName));
  ASSERT_TRUE(p.Press("UPGRADE"));
  // The panel's top-speed and handling rows, each with its own UPGRADE: the player's next step
  // pressed while it is offered and the coins cover it.
  rl::Button* speedStep = garage->SpeedUpgradeButton.get();
  rl::Button* handlingStep = garage->handlingUpgrade.get();
  ASSERT_TRUE(speedStep && handlingStep && garage->UpgradePnll && garage->UpgradePnll->activeInHierarchy())
      << p.Screen();
  const BikeAttributes& chosen = bikes[size_t(bike)];
  while (wallet->TotalCoins >= chosen.UpgradePrice) {
    const wholegame::Step step = wholegame::NextStep(chosen, speedStep->IsInteractable(),
                                                     handlingStep->IsInteractable(), handlingOwed);
    if (step == wholegame::Step::None) break;
    const bool speed = step == wholegame::Step::Speed;
    const int coins = wallet->TotalCoins, value = speed ? chosen.SpeedValue : chosen.HandlingValue;
    ASSERT_TRUE(p.PressObject((speed ? speedStep : handlingStep)->gameObject()));
    ASSERT_EQ(wallet->TotalCoins, coins - chosen.UpgradePrice) << "a step not paid";
    ASSERT_GT(speed ? chosen.SpeedValue : chosen.HandlingValue, value) << "a step paid for nothing";
    ++(speed ? row.speedSteps : row.handlingSteps);
    if (!speed) --handlingOwed;
  }
  ASSERT_TRUE(p.Press("DONE"));
  ASSERT_TRUE(p.Press("SELECT"));
  EXPECT_EQ(h.GetInt(keys::CurrentBike, -1), bike);
  EXPECT_EQ(h.GetInt(keys::Speed(bike), -1), bikes[size_t(bike)].SpeedValue);
  // SELECT goes on to the wardrobe; BACK leads home.
  for (int i = 0; i < 6 && !p.Sees("YOUR BIKE"); ++i) ASSERT_TRUE(p.Press("BACK"));
  ASSERT_TRUE(p.WaitFor("YOUR BIKE", 5)) << p.Screen();
  memory = {bikes, bike};
  EXPECT_EQ(wallet->TotalCoins, h.GetInt(keys::TotalCoins));
}

// From the home screen: PLAY, the level's tile on the board, RACE, until its scene runs.
void EnterFromTheBoard(RaceHarness& h, Player& p, int level) {
  ASSERT_TRUE(p.Press("PLAY"));
  ASSERT_TRUE(p.Press(std::to_string(level + 1)));
  ASSERT_TRUE(p.Press("RACE"));
  ASSERT_TRUE(p.WaitForScene(RaceGlobalData::SceneForLevel(level))) << "level " << level;
  EXPECT_EQ(h.GetInt(keys::CurrentLevel), level);
}

// One race from its scene's start to its results: the intro skipped, then ridden to the line.
// True when the results show; `won` when they read "YOU WON!".
bool RideToResults(RaceHarness& h, Player& p, bool& won) {
  if (!p.Press("SKIP", 30)) return false;
  const bool over = h.RunUntil([&] { return p.Sees("YOU WON!") || p.Sees("RACE OVER"); }, 600);
  won = p.Sees("YOU WON!");
  return over && h.RunUntil([&] { return p.CloseAd() || p.Sees("RESTART"); }, 30);
}

TEST(CareerFromMenu, EveryLevelFromTheBoardThroughTheResultsControlsAndTheGarage) {
  const int levels = LevelsToRun();
  const std::filesystem::path dir =
      std::filesystem::path(REDLINE_BINARY_DIR) / ("career-data-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::vector<LevelRow> rows(static_cast<size_t>(levels));
  {
    rl::LogCapture log(false);
    RaceHarness h({.seed = 25, .dataDir = dir});
    Player p(h);
    // A rider who named itself on an earlier start and left before claiming the welcome coins.
    rl::PrefStore& prefs = rl::PrefStore::Instance();
    prefs.SetString(keys::FirstInstall, "NO");
    prefs.SetString(keys::PlayerName, "Career Rider");
    prefs.SetInt(keys::SignUpRewardOwed, 1);
    ASSERT_TRUE(h.LoadScene("Splash"));
    ASSERT_TRUE(p.WaitForScene("MainMenu", 10));
    ASSERT_TRUE(p.Press("CLAIM 500"));
    ASSERT_EQ(h.GetInt(keys::TotalCoins), 500);
    GarageMemory garage;
    bool onTheMenu = true;
    int coins = 500;
    for (int level = 0; level < levels; ++level) {
      LevelRow& row = rows[size_t(level)];
      if (onTheMenu) {
        if (WorthAVisit(garage, coins)) VisitTheGarage(h, p, garage, row);
        if (::testing::Test::HasFatalFailure()) return;
        EnterFromTheBoard(h, p, level);
        if (::testing::Test::HasFatalFailure()) return;
      }
      for (int round = 0; round < kRounds && !row.won; ++round) {
        for (int restart = 0; restart <= kRestarts && !row.won; ++restart) {
          ASSERT_EQ(h.activeScene(), RaceGlobalData::SceneForLevel(level)) << "level " << level;
          ++row.tries;
          const int before = h.GetInt(keys::TotalCoins);
          const bool finished = RideToResults(h, p, row.won);
          row.rank = h.Player().finishRank > 0 ? h.Player().finishRank : h.Player().rank;
          if (row.tries == 1) row.resident = ResidentBytes();
          row.earned += h.GetInt(keys::TotalCoins) - before;
          if (!finished) {
            // No finish (the rider came off and is stuck): the pause card's RESTART.
            std::printf("level %d: no finish after 600 s%s\n", level, p.Screen().c_str());
            ASSERT_TRUE(p.Press("II"));
          }
          if (row.won) break;
          EXPECT_EQ(h.GetInt(keys::UnlockedLevel), level) << "a lost level " << level << " opened the next";
          if (restart == kRestarts) break;
          ASSERT_TRUE(p.Press("RESTART"));
          ASSERT_TRUE(p.WaitForScene(RaceGlobalData::SceneForLevel(level)))
              << "level " << level << p.Screen();
        }
        if (row.won || round + 1 == kRounds) break;
        // Still lost: home, the garage, and the level again from the board.
        ASSERT_TRUE(p.Press("HOME"));
        ASSERT_TRUE(p.WaitForScene("MainMenu"))
            << "level " << level << " in " << h.activeScene() << p.Screen();
        ASSERT_TRUE(p.WaitFor("YOUR BIKE", 10)) << p.Screen();
        coins = h.GetInt(keys::TotalCoins);
        if (WorthAVisit(garage, coins)) VisitTheGarage(h, p, garage, row);
        if (::testing::Test::HasFatalFailure()) return;
        EnterFromTheBoard(h, p, level);
        if (::testing::Test::HasFatalFailure()) return;
      }
      if (row.won) {
        EXPECT_GT(row.earned, 0) << "level " << level << " won and paid nothing";
        EXPECT_EQ(h.GetInt(keys::UnlockedLevel), std::min(level + 1, 39)) << "level " << level;
      } else {
        EXPECT_GE(level, kAlwaysWonLevels) << "the built-in rider wins the early levels";
        if (level + 1 < 40) prefs.SetInt(keys::UnlockedLevel, level + 1);
        row.openedByTest = true;
      }
      EXPECT_FALSE(h.faults().any()) << "level " << level << ": " << h.faults().Summary();
      h.ClearFaults();
      log.Clear();  // the capture keeps every line: dropped level by level, or it reads as growth
      coins = h.GetInt(keys::TotalCoins);
      const bool last = level + 1 == levels;
      // On to the next level: NEXT RACE, or HOME when the garage is worth a visit (or the level
      // was not won, or this is the end).
      onTheMenu = last || !row.won || level == 39 || WorthAVisit(garage, coins);
      if (onTheMenu) {
        ASSERT_TRUE(p.Press("HOME"));
        ASSERT_TRUE(p.WaitForScene("MainMenu"))
            << "level " << level << " in " << h.activeScene() << p.Screen();
        ASSERT_TRUE(p.WaitFor("YOUR BIKE", 10)) << p.Screen();
        EXPECT_TRUE(p.Sees(std::to_string(coins))) << "home shows other coins than " << coins << p.Screen();
        if (last && WorthAVisit(garage, coins)) VisitTheGarage(h, p, garage, row);
        if (::testing::Test::HasFatalFailure()) return;
      } else {
        ASSERT_TRUE(p.Press("NEXT RACE"));
        ASSERT_TRUE(p.WaitForScene(RaceGlobalData::SceneForLevel(level + 1))) << "level " << level + 1;
        EXPECT_EQ(h.GetInt(keys::CurrentLevel), level + 1);
      }
      coins = h.GetInt(keys::TotalCoins);
      row.coins = coins;
      row.bike = garage.bike;
      row.speed = garage.bikes.empty() ? 0 : garage.bikes[size_t(garage.bike)].SpeedValue;
      row.handling = garage.bikes.empty() ? 0 : garage.bikes[size_t(garage.bike)].HandlingValue;
      std::printf(
          "level %2d %s: %d tries, %s (place %d), +%d coins, %d speed and %d handling steps, %d bikes, bike "
          "%d "
          "at %d handling %d, %d coins, %ld MB resident\n",
          level, RaceGlobalData::SceneForLevel(level), row.tries,
          row.won            ? "won"
          : row.openedByTest ? "NOT WON (opened by the test)"
                             : "not won",
          row.rank, row.earned, row.speedSteps, row.handlingSteps, row.bikesBought, row.bike, row.speed,
          row.handling, row.coins, row.resident >> 20);
      std::fflush(stdout);
    }
  }
  // Everything reached the disk: a fresh store on the same file reads the career back.
  {
    rl::PrefStore reopened(dir / std::string(rl::PrefStore::kFileName));
    EXPECT_EQ(reopened.GetInt(keys::TotalCoins), rows.back().coins);
    EXPECT_EQ(reopened.GetInt(keys::CurrentBike), rows.back().bike);
  }
  std::printf(
      "| level | scene | tries | won | place | coins earned | speed steps | handling steps | bikes | "
      "bike@speed/handling | coins | RSS MB |\n");
  int won = 0;
  for (int level = 0; level < levels; ++level) {
    const LevelRow& r = rows[size_t(level)];
    won += r.won;
    std::printf("| %d | %s | %d | %s | %d | %d | %d | %d | %d | %d@%d/%d | %d | %ld |\n", level,
                RaceGlobalData::SceneForLevel(level), r.tries, r.won ? "yes" : "no", r.rank, r.earned,
                r.speedSteps, r.handlingSteps, r.bikesBought, r.bike, r.speed, r.handling, r.coins,
                r.resident >> 20);
  }
  std::printf("career from the menu: %d of %d levels won\n", won, levels);
#if !defined(CAREER_UNDER_ASAN)
  // The address sanitizer keeps freed memory in quarantine: resident size means nothing there.
  // Levels 3 and 39 both race on GameScene4.
  if (levels == 40) {
    EXPECT_LE(double(rows[39].resident), double(rows[3].resident) * 1.05)
        << (rows[3].resident >> 20) << " MB after level 3, " << (rows[39].resident >> 20)
        << " MB after level 39";
  }
#endif
  std::filesystem::remove_all(dir);
}

}  // namespace
