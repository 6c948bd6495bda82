// The whole game from its first start, played by `redline --script` through the visible controls
// on one data folder: the profile (avatar and name), the welcome coins, level 1 won by the
// built-in rider, NEXT RACE, level 2 lost (the rider slowed through the bends) and RESTARTed,
// HOME, the garage (a bike refused, had free with a video, four upgrades, selected), the settings
// (music off, tilt), a race on the new bike with those settings, the quick-play hub (a bike
// bought from the same wallet, its race and back to the menu), EXIT. A second start on the same folder finds
// everything as it was left, on screen and in the store.
//
// Built twice: headless (playthrough_test), and in a window (playthrough_window_test, label
// window), which skips without an X display.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../platform/app/RunGame.h"
#include "Playthrough.h"

namespace {

using playthrough::kFirstGame;
using playthrough::kSecondGame;

bool Windowed() {
#ifdef PLAYTHROUGH_WINDOWED
  return true;
#else
  return false;
#endif
}

apptest::RunResult Play(const apptest::TempDir& dir, const std::string& name, const char* script) {
  const std::filesystem::path file = dir.path / (name + ".txt");
  std::ofstream(file) << script;
  std::vector<std::string> args{
      "--autopilot", "--seed", "1", "--script", file.string(), "--data-dir", (dir.path / "data").string()};
  if (!Windowed()) args.insert(args.begin(), "--headless");
  return apptest::RunRedline(args, dir.path);
}

TEST(Playthrough, FirstStartToExitThenEverythingAsItWasLeft) {
  if (Windowed()) {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) GTEST_SKIP() << "no X display (run under xvfb-run -a -s \"-screen 0 1280x720x24\")";
  }
  apptest::TempDir dir;
  const auto start = std::chrono::steady_clock::now();
  apptest::RunResult r = Play(dir, "first", kFirstGame);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  r = Play(dir, "second", kSecondGame);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  RecordProperty("seconds",
                 int(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()));
}

}  // namespace
