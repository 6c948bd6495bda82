// The pause card's and the results panel's controls in the real race scenes, pressed by a finger
// through the input layer and the UI's hit test, with real frames after each press.
#include <gtest/gtest.h>

#include <string>

#include "../common/PlayerFinger.h"
#include "RaceHarness.h"
#include "platform/ads/AdsLayer.h"
#include "platform/core/Object.h"
#include "race/RaceGlobalData.h"
#include "race/RaceManager.h"

namespace wholegame {
namespace {

constexpr const char* kCanvas = "RaceRig/RaceCanvas/";

rl::GameObject* Control(RaceHarness& h, const std::string& path) { return h.world().Find(kCanvas + path); }

// A finger on the control at `path` under the race canvas; false when it is not on screen.
bool Press(RaceHarness& h, const std::string& path) {
  rl::GameObject* go = Control(h, path);
  return go && testsupport::PressControl(*go, [&] { h.Frame(); });
}

// The player closes a full-screen interstitial with its close control (it takes every tap while
// it shows); true when none is left on screen.
bool CloseInterstitial(RaceHarness& h) {
  rl::AdsLayer* ads = rl::AdsLayer::Current();
  if (!ads || ads->showing() != rl::AdsLayer::Showing::Interstitial) return true;
  return testsupport::PressControl(*ads->closeControl(), [&] { h.Frame(); }) &&
         ads->showing() == rl::AdsLayer::Showing::None;
}

// Runs frames until the scene named is active; false after `frames` frames.
bool RunUntilScene(RaceHarness& h, const std::string& scene, int frames = 120) {
  for (int i = 0; i < frames && h.activeScene() != scene; ++i) h.Frame();
  return h.activeScene() == scene;
}

// From the grid to the results panel with the built-in rider, the results' interstitial closed.
bool RaceToResultsPanel(RaceHarness& h) {
  if (!h.RunRace()) return false;
  rl::GameObject* panel = Control(h, "ResultsPanel/Home");
  if (!h.RunUntil([&] { return panel && panel->activeInHierarchy(); }, 5)) return false;
  h.RunFrames(60);  // the interstitial comes half a second after the panel
  return CloseInterstitial(h);
}

// ---- HOME leaves the race for the menu ----

struct HomeCase {
  const char* name;
  bool fromResults;  // else from the pause card
};
void PrintTo(const HomeCase& c, std::ostream* os) { *os << c.name; }

class HomeButton : public ::testing::TestWithParam<HomeCase> {};

TEST_P(HomeButton, LoadsTheMenuAfterTheFrameWithoutACrash) {
  RaceHarness h({.seed = 4});
  h.SetCareer(0, 0, 0);
  ASSERT_TRUE(h.LoadLevel(0));
  if (GetParam().fromResults) {
    ASSERT_TRUE(RaceToResultsPanel(h));
    ASSERT_TRUE(Press(h, "ResultsPanel/Home"));
  } else {
    ASSERT_TRUE(h.RunToGreen());
    h.RunFrames(60);
    ASSERT_TRUE(Press(h, "RacePanel/PauseButton"));
    ASSERT_EQ(h.race()->_raceState, Zelvo::RaceState::Paused);
    ASSERT_TRUE(CloseInterstitial(h));
    ASSERT_TRUE(Press(h, "PausePanel/Card/Home"));
  }
  EXPECT_TRUE(RunUntilScene(h, "MainMenu"));
  h.RunFrames(30);
  EXPECT_EQ(h.activeScene(), "MainMenu");
  EXPECT_FALSE(h.director());
}

INSTANTIATE_TEST_SUITE_P(Cases, HomeButton,
                         ::testing::Values(HomeCase{"FromThePauseCard", false}, HomeCase{"FromTheResults", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wholegame
