// `redline --script FILE` against the shipped splash, menu and race scenes: each script runs the
// real executable headless from a fresh store, its taps, keys and text going through the input
// layer and the UI's pointer dispatch. A script that ends its steps exits 0; the first step that
// fails ends the run with exit code 1 and names its line. One windowed run under the X server
// takes a screenshot.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "RunGame.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

namespace {

using apptest::RunRedline;
using apptest::RunResult;
using apptest::TempDir;

// From a fresh store the menu opens on the profile panel: these steps name the rider and leave
// the home screen showing (lines 1 to 7 of every script that starts with them).
const char* const kProfile =
    "wait-scene MainMenu\n"
    "expect-text \"RIDER PROFILE\"\n"
    "tap \"Type your name\"\n"
    "type \"Rider One\"\n"
    "tap \"SAVE\"\n"
    "tap \"CLAIM 500\"\n"
    "expect-text \"PLAY\"\n";

struct ScriptCase {
  const char* name;
  std::string script;
  int exitCode;
  const char* printed;  // on stderr ("" for a passing script)
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

RunResult Play(const TempDir& dir, const std::string& script, std::vector<std::string> extra = {}) {
  const std::filesystem::path file = dir.path / "steps.txt";
  std::ofstream(file) << script;
  std::vector<std::string> args{"--headless", "--script", file.string(), "--data-dir",
                                (dir.path / "data").string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return RunRedline(args, dir.path);
}

class ScriptRun : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptRun, EndsAsTheStepsSay) {
  const ScriptCase& c = GetParam();
  TempDir dir;
  const RunResult r = Play(dir, c.script);
  EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
  if (*c.printed)
    EXPECT_NE(r.err.find(std::string("Script ") + (dir.path / "steps.txt").string() + c.printed),
              std::string::npos)
        << r.err;
  else
    EXPECT_EQ(r.err, "");
}

const std::string P = kProfile;

INSTANTIATE_TEST_SUITE_P(
    RealScenes, ScriptRun,
    ::testing::Values(
        // ---- passing scripts ----
        ScriptCase{"SplashThenMenuByTime",
                   "# the splash loads the menu after 2 s\nwait 1.5\nexpect-scene Splash\nwait 1\n"
                   "expect-scene MainMenu\n",
                   0, ""},
        ScriptCase{"ProfileByTaps",
                   P + "expect-pref PlayerName \"Rider One\"\nexpect-pref FirstInstall NO\n"
                       "expect-pref TotalCoins 500\n",
                   0, ""},
        // The profile's SAVE button at (750, 460) of the window, not by its text.
        ScriptCase{"TapAtAPoint",
                   "wait-scene MainMenu\ntap \"Type your name\"\ntype \"Ace\"\ntap 750 460\n"
                   "expect-pref PlayerName Ace\n",
                   0, ""},
        // Backspace held for a frame reaches the focused field as a key.
        ScriptCase{"KeysReachTheField",
                   "wait-scene MainMenu\ntap \"type your name\"\ntype \"Ridex\"\nkey Backspace\n"
                   "type \"r\"\ntap \"save\"\nexpect-pref PlayerName Rider\n",
                   0, ""},
        ScriptCase{"CareerToARace",
                   P + "tap \"PLAY\"\nexpect-text \"In Progress\"\ntap \"RACE\"\nwait-scene GameScene1\n"
                       "key Up 1.0\nexpect-scene GameScene1\n",
                   0, ""},
        // ---- Escape is the phone's back key ----
        // The first run's profile panel closes by its X, not by SAVE (that would store a name).
        ScriptCase{"EscapeClosesTheProfile",
                   "wait-scene MainMenu\nkey Escape\nexpect-no-text \"RIDER PROFILE\"\n"
                   "expect-no-text \"WELCOME, RIDER!\"\nexpect-text \"PLAY\"\n",
                   0, ""},
        ScriptCase{"EscapeGoesBackAScreen",
                   P + "tap \"PLAY\"\nexpect-text \"In Progress\"\nkey Escape\n"
                       "expect-no-text \"In Progress\"\nexpect-text \"CAREER MODE\"\n",
                   0, ""},
        // Pause shows an interstitial: Escape closes it, then resumes the race.
        ScriptCase{"EscapePausesAndResumesTheRace",
                   P + "tap \"PLAY\"\ntap \"RACE\"\nwait-scene GameScene1\ntap \"SKIP  >>\"\nwait 6\nhold "
                       "\"GAS\" 1\n"
                       "key Escape\nexpect-text \"PAUSED\"\nexpect-text \"Advertisement\"\nkey Escape\n"
                       "expect-no-text \"Advertisement\"\nexpect-text \"PAUSED\"\nkey Escape\nexpect-no-text "
                       "\"PAUSED\"\n",
                   0, ""},
        // A scene load asked for by a pressed control waits for the frame's end (it unloaded the
        // race under the HOME button that asked, and the game crashed).
        ScriptCase{
            "HomeFromThePauseCard",
            P + "tap \"PLAY\"\ntap \"RACE\"\nwait-scene GameScene1\ntap \"SKIP  >>\"\nwait 6\nkey Escape\n"
                "key Escape\ntap \"HOME\"\nwait-scene MainMenu\nexpect-text \"Advertisement\"\nkey Escape\n"
                "expect-text \"PLAY\"\n",
            0, ""},
        // ---- each failure names its line ----
        ScriptCase{"UnknownStep", "wait 1\n\n# a comment\njump 3\n", 1, ":4: unknown step 'jump'"},
        ScriptCase{"OpenQuote", "tap \"PLAY\n", 1, ":1: a quoted text is not closed"},
        ScriptCase{"UnknownKey", "key Warp 1\n", 1, ":1: 'Warp' is not one of SDL's key names"},
        ScriptCase{"PointOffTheWindow", "tap 1300 10\n", 1,
                   ":1: '1300 10' is not a point of the 1280x720 window"},
        ScriptCase{"SceneNeverComes", "wait-scene GameScene1\n", 1,
                   ":1: wait-scene GameScene1: the active scene is still 'MainMenu' after 120 s"},
        // A waiting step may give its own limit (a race takes longer than 120 s).
        ScriptCase{"TextNeverComesWithinItsOwnLimit",
                   "wait-scene MainMenu 30\nwait-text \"NO SUCH TEXT\" 3\n", 1,
                   ":2: wait-text \"NO SUCH TEXT\" 3: no visible text contained \"NO SUCH TEXT\" within 3 s"},
        ScriptCase{"SceneNeverComesWithinItsOwnLimit", "wait-scene GameScene1 5\n", 1,
                   ":1: wait-scene GameScene1 5: the active scene is still 'MainMenu' after 5 s"},
        ScriptCase{"NoSuchControl", "wait-scene MainMenu\ntap \"GARAGE 9\"\n", 1,
                   ":2: tap \"GARAGE 9\": no control shows the text \"GARAGE 9\""},
        // On a first run the profile panel lies over the home screen.
        ScriptCase{"ControlCovered", "wait-scene MainMenu\ntap \"PLAY\"\n", 1,
                   ":2: tap \"PLAY\": the control is covered by"},
        // A locked level switches the RACE button off.
        ScriptCase{"ControlNotEnabled", P + "tap \"PLAY\"\ntap \"5\"\ntap \"RACE\"\n", 1,
                   ":10: tap \"RACE\": the control is not enabled"},
        ScriptCase{"TypeWithoutAField", "wait-scene MainMenu\ntype \"Rider\"\n", 1,
                   ":2: type \"Rider\": no input field has the keyboard"},
        ScriptCase{"TextMissing", "wait-scene MainMenu\nexpect-text \"GAME OVER\"\n", 1,
                   ":2: expect-text \"GAME OVER\": no visible text contains \"GAME OVER\""},
        ScriptCase{"TextPresent", "wait-scene MainMenu\nexpect-no-text \"RIDER PROFILE\"\n", 1,
                   ":2: expect-no-text \"RIDER PROFILE\": a visible text contains \"RIDER PROFILE\""},
        ScriptCase{"OtherScene", "expect-scene MainMenu\n", 1,
                   ":1: expect-scene MainMenu: the active scene is 'Splash'"},
        ScriptCase{"PrefDiffers", P + "expect-pref TotalCoins 400\n", 1,
                   ":8: expect-pref TotalCoins 400: the store holds the whole number 500"},
        ScriptCase{"PrefMissing", "wait 0.1\nexpect-pref PlayerName Rider\n", 1,
                   ":2: expect-pref PlayerName Rider: the store has no entry \"PlayerName\""},
        // A component's field on a scene object, by the object's name; whole numbers, numbers,
        // true/false and texts, through records with dots.
        ScriptCase{"FieldHolds",
                   P + "expect-field Managers MainMenu12.CurrentScreen 0\ntap \"PLAY\"\n"
                       "expect-field Managers MainMenu12.CurrentScreen 1\n"
                       "expect-field Managers GarageHandler.currentBike 0\n",
                   0, ""},
        ScriptCase{"FieldDiffers", P + "expect-field Managers MainMenu12.CurrentScreen 2\n", 1,
                   ":8: expect-field Managers MainMenu12.CurrentScreen 2: it holds 0"},
        // set-field gives a field a value, as a developer would from a debugger.
        ScriptCase{"FieldSet",
                   P + "set-field Managers GarageHandler.currentBike 3\n"
                       "expect-field Managers GarageHandler.currentBike 3\n",
                   0, ""},
        ScriptCase{"FieldSetNotANumber", P + "set-field Managers GarageHandler.currentBike fast\n", 1,
                   ":8: set-field Managers GarageHandler.currentBike fast: \"fast\" is not a whole number"},
        ScriptCase{"FieldOnNoObject", P + "expect-field Nobody MainMenu12.CurrentScreen 0\n", 1,
                   ":8: expect-field Nobody MainMenu12.CurrentScreen 0: no active object \"Nobody\" carries "
                   "a MainMenu12"},
        ScriptCase{"FieldUnknown", P + "expect-field Managers MainMenu12.Screen 0\n", 1,
                   ":8: expect-field Managers MainMenu12.Screen 0: MainMenu12 has no field \"Screen\""},
        ScriptCase{"FieldWithoutComponent", "expect-field Managers CurrentScreen 0\n", 1,
                   ":1: name an object, then a component and its field"},
        ScriptCase{"ScreenshotHeadless", "wait 0.1\nscreenshot shot.png\n", 1,
                   ":2: screenshot shot.png: screenshots need a window"}),
    [](const ::testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

TEST(ScriptRunEnd, RunStoppedBeforeTheStepsEndedFailsOnTheStepUnderWay) {
  TempDir dir;
  const RunResult r = Play(dir, "wait 0.5\nwait 5\nwait 1\n", {"--seconds", "2"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find(":2: wait 5: the run ended before this step finished"), std::string::npos) << r.err;
}

// The built-in rider finishes the first level; the results screen's HOME leads back to the menu
// (behind an interstitial, which Escape closes).
TEST(ScriptRunEnd, ARaceToItsResultsAndHome) {
  TempDir dir;
  const RunResult r =
      Play(dir,
           P + "tap \"PLAY\"\ntap \"RACE\"\nwait-scene GameScene1\nwait-text \"RACE COMPLETED\"\n"
               "wait-text \"NEXT RACE\"\ntap \"HOME\"\nwait-scene MainMenu\nexpect-pref UnlockedLevel 1\n"
               "expect-text \"Advertisement\"\nkey Escape\ntap \"PLAY\"\nexpect-text \"In Progress\"\n",
           {"--autopilot", "--seed", "3"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(ScriptRunEnd, UnreadableScriptIsRefused) {
  TempDir dir;
  const RunResult r = RunRedline({"--headless", "--script", (dir.path / "missing.txt").string()}, dir.path);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("missing.txt: cannot be read"), std::string::npos) << r.err;
}

bool HaveX() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

// PNG's header holds the image's width and height.
std::pair<int, int> PngSize(const std::filesystem::path& file) {
  const std::string b = apptest::ReadAll(file);
  if (b.size() < 24) return {0, 0};
  auto be32 = [&](size_t at) {
    return int((uint8_t(b[at]) << 24) | (uint8_t(b[at + 1]) << 16) | (uint8_t(b[at + 2]) << 8) |
               uint8_t(b[at + 3]));
  };
  return {be32(16), be32(20)};
}

// The same steps in a window: events queued on SDL's queue come back through the window host.
// A resized window is drawn at its new size, and its controls are still pressed by their texts.
TEST(ScriptWindowed, PlaysThroughTheWindowAndSavesScreenshotsAtEachSize) {
  if (!HaveX()) GTEST_SKIP() << "no X display (run under xvfb-run -a -s \"-screen 0 1280x720x24\")";
  TempDir dir;
  const std::filesystem::path full = dir.path / "career.png", small = dir.path / "home-small.png";
  const std::filesystem::path file = dir.path / "steps.txt";
  std::ofstream(file) << P << "tap \"PLAY\"\nexpect-text \"In Progress\"\nscreenshot " << full.string()
                      << "\n"
                      << "resize 960 540\ntap \"BACK\"\nexpect-text \"CAREER MODE\"\nscreenshot "
                      << small.string() << "\n";
  const RunResult r =
      RunRedline({"--script", file.string(), "--data-dir", (dir.path / "data").string()}, dir.path);
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(PngSize(full), std::make_pair(1280, 720));
  EXPECT_EQ(PngSize(small), std::make_pair(960, 540));
  EXPECT_GT(std::filesystem::file_size(full), 10000u);  // a drawn board, not an empty image
}

// A headless start waits for the splash's background load, as the harness does, so ten seconds
// of game time reach the menu and its first-run profile on any machine.
TEST(HeadlessBoot, TenSecondsFromTheSplashReachTheMenusFirstRun) {
  TempDir dir;
  const RunResult r =
      RunRedline({"--headless", "--seconds", "10", "--data-dir", (dir.path / "data").string()}, dir.path);
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  rl::PrefStore store(dir.path / "data" / rl::PrefStore::kFileName);
  EXPECT_EQ(store.GetString(rl::keys::FirstInstall, "absent"), "NO");
}

}  // namespace
