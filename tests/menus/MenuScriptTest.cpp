// The whole menu played by `redline --headless --script` from a fresh store, through the real
// input path: every screen of the navigator opened by its button and left by its back control,
// the store from the coin total's "+", the garage's interstitials closed as a player closes them,
// and the race set-up flow from the garage to the career board.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../platform/app/RunGame.h"

namespace {

// Each screen is told apart by a text only it shows.
const char* const kEveryScreen = R"(wait-scene MainMenu
tap "Type your name"
type "Rider One"
tap "SAVE"
tap "CLAIM 500"
expect-text "YOUR BIKE"
# 1 career board
tap "PLAY"
expect-text "Win a level to unlock the next one"
tap "BACK"
expect-text "YOUR BIKE"
# 3 settings, and its 5 how to play and 7 about
tap "SETTINGS"
expect-text "STEERING"
tap "HOW TO PLAY"
expect-text "BOOST"
tap "BACK"
expect-text "STEERING"
tap "ABOUT"
expect-text "VERSION 1.0"
tap "BACK"
expect-text "STEERING"
tap "BACK"
expect-text "YOUR BIKE"
# 4 store, from the menu and from the coin total's "+"
tap "STORE"
expect-text "FREE COINS"
tap "BACK"
expect-text "YOUR BIKE"
tap 1220 90
expect-text "FREE COINS"
tap "BACK"
expect-text "YOUR BIKE"
# 6 rider, from home: back goes home
tap "RIDER"
expect-text "READY TO RACE"
tap "BACK"
expect-text "YOUR BIKE"
# 2 garage, with its interstitial and the banner; back goes home
tap "GARAGE"
expect-text "Advertisement"
tap "X"
expect-text "CHOOSE HELMET"
wait 0.6
expect-text "Test Ad"
tap "BACK"
expect-text "YOUR BIKE"
# the set-up: garage, 8 helmet, 6 rider, 9 ready, and back through them
wait 2.5
tap "GARAGE"
tap "X"
tap "SELECT"
expect-text "Advertisement"
tap "X"
expect-text "CHOOSE RIDER"
tap "NEXT"
expect-text "READY TO RACE"
expect-no-text "ALL SET"
tap "NEXT"
expect-text "ALL SET"
tap "BACK"
expect-no-text "ALL SET"
expect-text "READY TO RACE"
tap "BACK"
expect-text "CHOOSE RIDER"
wait 2.5
tap "BACK"
tap "X"
expect-text "CHOOSE HELMET"
tap "SELECT"
tap "X"
expect-text "CHOOSE RIDER"
tap "NEXT"
tap "NEXT"
tap "CHOOSE LEVEL"
expect-text "Win a level to unlock the next one"
)";

TEST(MenuScript, EveryScreenIsReachedByItsButtonAndLeftByItsBackControl) {
  apptest::TempDir dir;
  const std::filesystem::path file = dir.path / "menu.txt";
  std::ofstream(file) << kEveryScreen;
  const apptest::RunResult r = apptest::RunRedline(
      {"--headless", "--script", file.string(), "--data-dir", (dir.path / "data").string()}, dir.path);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

}  // namespace

namespace {

// Runs one game (one process) with `script` on the data folder `data`.
apptest::RunResult Play(const apptest::TempDir& dir, const std::string& name, const char* script) {
  const std::filesystem::path file = dir.path / (name + ".txt");
  std::ofstream(file) << script;
  return apptest::RunRedline(
      {"--headless", "--script", file.string(), "--data-dir", (dir.path / "data").string()}, dir.path);
}

// Quitting the game before the welcome reward is claimed, before or after naming the rider,
// must not lose it: the next start offers it again, and once claimed it is never paid twice.
TEST(MenuScript, TheWelcomeRewardIsOwedUntilClaimedAcrossRestarts) {
  struct Case {
    const char* name;
    const char* firstRun;
  };
  for (const Case c : {Case{"named",
                            "wait-scene MainMenu\ntap \"Type your name\"\ntype \"Rider One\"\ntap \"SAVE\"\n"
                            "expect-text \"CLAIM 500\"\n"},
                       Case{"unnamed", "wait-scene MainMenu\nexpect-text \"RIDER PROFILE\"\n"}}) {
    apptest::TempDir dir;
    apptest::RunResult r = Play(dir, std::string(c.name) + "-1", c.firstRun);
    ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
    r = Play(dir, std::string(c.name) + "-2",
             "wait-scene MainMenu\ntap \"CLAIM 500\"\nexpect-pref TotalCoins 500\nexpect-pref "
             "SignUpRewardOwed 0\n");
    ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
    r = Play(dir, std::string(c.name) + "-3",
             "wait-scene MainMenu\nwait 0.5\nexpect-no-text \"CLAIM 500\"\nexpect-pref TotalCoins 500\n");
    EXPECT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
  }
}

}  // namespace
