// The pause card's and the results panel's controls in the real race scenes, pressed by a finger
// through the input layer and the UI's hit test, with real frames after each press.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../common/PlayerFinger.h"
#include "RaceHarness.h"
#include "platform/ads/AdsLayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Rigidbody.h"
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

// ---- a full-screen ad takes the screen from the game ----

// What moves while the game runs: its clock, its bodies and its sounds.
struct GameMotion {
  double time = 0, levelTime = 0;
  std::vector<rl::Vector3> bodies;
  std::vector<float> sounds;  // playback time of each playing source
  bool operator==(const GameMotion&) const = default;
};

GameMotion Motion(RaceHarness& h) {
  GameMotion m{h.world().clock().time, h.levelTime(), {}, {}};
  for (rl::Rigidbody* b : h.world().FindObjectsOfType<rl::Rigidbody>()) m.bodies.push_back(b->position());
  for (rl::AudioSource* a : h.world().FindObjectsOfType<rl::AudioSource>())
    if (a->isPlaying()) m.sounds.push_back(a->time());
  return m;
}

struct AdCase {
  const char* name;
  const char* control;  // on the pause card; its interstitial covers the race (RESUME) or the new intro (RESTART)
};
void PrintTo(const AdCase& c, std::ostream* os) { *os << c.name; }

class FullScreenAd : public ::testing::TestWithParam<AdCase> {};

TEST_P(FullScreenAd, TheGameStandsStillUnderItAndGoesOnWhenItCloses) {
  const AdCase& c = GetParam();
  RaceHarness h({.seed = 5});
  rl::AdsLayer* ads = rl::AdsLayer::Current();
  ASSERT_TRUE(ads);
  ads->settings().interstitialAutoClose = -1;  // this player closes each one by hand
  h.SetCareer(0, 0, 0);
  ASSERT_TRUE(h.LoadLevel(0));
  ASSERT_TRUE(h.RunToGreen());
  h.RunFrames(120);
  ASSERT_TRUE(Press(h, "RacePanel/PauseButton"));
  ASSERT_TRUE(CloseInterstitial(h));  // the pause's own
  const int scene = h.world().currentScene();
  ASSERT_TRUE(Press(h, std::string("PausePanel/Card/") + c.control));
  for (int i = 0; i < 10; ++i) h.Frame();  // a new scene is built under the ad
  ASSERT_EQ(ads->showing(), rl::AdsLayer::Showing::Interstitial);
  const bool restarted = h.world().currentScene() != scene;
  EXPECT_EQ(restarted, std::string(c.control) == "Restart");

  const GameMotion under = Motion(h);
  EXPECT_FALSE(under.sounds.empty());
  h.RunFrames(300);  // five seconds of looking at the ad
  EXPECT_TRUE(Motion(h) == under) << "the game moved under the ad: game time " << under.time << " -> "
                                   << h.world().clock().time;
  // Taps go to the ad: the pause button under it does nothing.
  if (!restarted) {
    rl::GameObject* pause = Control(h, "RacePanel/PauseButton");
    ASSERT_TRUE(pause);
    testsupport::PressControl(*pause, [&] { h.Frame(); });
    EXPECT_EQ(ads->showing(), rl::AdsLayer::Showing::Interstitial);
  }

  ASSERT_TRUE(CloseInterstitial(h));
  h.RunFrames(60);
  const GameMotion after = Motion(h);
  EXPECT_NEAR(after.time - under.time, 1.0, 0.05);
  if (restarted) {
    // The new race starts from its intro once the ad is gone.
    EXPECT_LT(after.levelTime, 1.1);
    EXPECT_FALSE(h.race()->raceStarted);
  } else {
    EXPECT_EQ(h.race()->_raceState, Zelvo::RaceState::Racing);
    EXPECT_NE(after.bodies, under.bodies);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FullScreenAd,
                         ::testing::Values(AdCase{"ResumeCoversTheRace", "Resume"},
                                           AdCase{"RestartCoversTheNewIntro", "Restart"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wholegame
