// The quick-play flow played by `redline --headless --script` from a fresh store, through the real
// input path: home, quick play, every screen of its hub, the second bike bought and an upgrade paid
// from a wallet credited after the menu started, the bike, environment, level and steering chosen,
// then the race scene on the chosen level with the on-screen controls and the chase camera, its
// pause, restart and the way back to the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../platform/app/RunGame.h"

namespace {

// The sign-up reward is claimed after the quick-play menu has started: the purchase and the
// upgrade spend it, so they pass only if the menu pays from the wallet as it stands.
const char* const kQuickPlay = R"(wait-scene MainMenu
tap "Type your name"
type "Rider One"
tap "SAVE"
tap "CLAIM 500"
tap "QUICK PLAY"
expect-text "QUICK PLAY"
tap "PROFILE"
tap "Type your name"
type "Quick Rider"
tap "SAVE"
expect-pref playername "Quick Rider"
expect-text "Quick Rider"
tap "RIDER"
tap "BLAZE"
expect-text "SELECTED"
tap "NOVA"
expect-text "LOCKED"
tap "BACK"
tap "GARAGE"
tap "STREETFIGHTER"
expect-text "Lock"
tap "BUY 100"
expect-pref QuickPlayBikeUnlock1 1
expect-pref TotalCoins 400
tap "ROADSTER"
tap "UPGRADE"
tap "SPEED"
expect-text "More top speed"
tap "BACK"
tap "BRAKING"
tap "BACK"
tap "HANDLING"
tap "BACK"
tap "TORQUE"
tap "BACK"
tap "CONFIRM"
expect-pref QuickPlayBikeLevel0 1
expect-pref TotalCoins 350
tap "STREETFIGHTER"
tap "SELECT"
expect-pref selectedBike 1
tap "SETTINGS"
tap "BACK"
tap "STORE"
tap "BACK"
tap "GALLERY"
expect-text "CAFE RACER"
tap "BACK"
tap "QUIT"
expect-text "LEAVE THE GAME?"
tap "NO"
tap "CONTROLS"
tap "BACK"
tap "RACE"
tap "HARBOUR RING"
tap "NEXT"
expect-pref selectedEnvironment 0
expect-text "SELECTED"
tap "LEVEL 3"
tap "NEXT"
expect-pref selectedLevel 3
tap "TILT"
expect-pref Control 2
tap "BUTTONS"
expect-pref Control 1
tap "RACE"
wait-scene Completeplayer
tap "SKIP"
wait-text "GAS"
expect-field Streetfighter Statistics.racerDetails.racerName "You"
hold "GAS" 2
expect-no-text "Wrong Way"
key Left 0.3
tap "CAM"
hold "GAS" 1
tap "II"
expect-text "QUICK PLAY PAUSED"
tap "RESTART"
wait-scene Completeplayer
expect-no-text "QUICK PLAY PAUSED"
tap "SKIP"
wait-text "GAS"
tap "II"
tap "MAIN MENU"
wait-scene MainMenu
expect-pref selectedBike 1
expect-pref selectedLevel 3
expect-pref QuickPlayBikeUnlock1 1
)";

TEST(QuickPlayScript, HomeToTheRaceThroughEveryQuickPlayScreenWithTheChoicesStored) {
  apptest::TempDir dir;
  const std::filesystem::path file = dir.path / "quick.txt";
  std::ofstream(file) << kQuickPlay;
  const apptest::RunResult r = apptest::RunRedline(
      {"--headless", "--script", file.string(), "--data-dir", (dir.path / "data").string()}, dir.path);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

}  // namespace
