// The splash scene's boot step: two seconds of game time, then the loading indicator and the
// menu scene (build index 1) loading in the background.
#include <gtest/gtest.h>

#include "MenuTestWorld.h"
#include "menus/Splashmanager.h"
#include "platform/data/SceneManager.h"

using namespace redline::menus;

namespace {

using menutest::MenuWorld;

struct Splash : MenuWorld {
  rl::Handle<Splashmanager> splash;
  rl::Handle<rl::GameObject> indicator;
  Splash() : MenuWorld({"Splash", "MainMenu", "GameScene1"}) {
    indicator = Panel("Loading").handle();
    auto& s = world.CreateObject("Splash").AddComponent<Splashmanager>();
    s.LoadingoBJ = indicator;
    splash = &s;
  }
};

class SplashTest : public ::testing::TestWithParam<double> {};

TEST_P(SplashTest, MenuLoadsTwoSecondsOfGameTimeAfterTheSplashStarts) {
  const double dt = GetParam();
  Splash s;
  s.world.RunSeconds(1.9, dt);
  EXPECT_FALSE(s.indicator->activeSelf());
  EXPECT_FALSE(s.splash->loading());
  // Frame by frame up to the two seconds: the menu may finish loading a few frames after it
  // starts (and end the splash scene with it), so the indicator is looked at as the load begins.
  for (double waited = 0; !s.splash->loading() && waited < 0.2; waited += dt) s.world.RunFrames(1, dt);
  const auto op = s.splash->loading();
  ASSERT_TRUE(op);
  EXPECT_TRUE(s.indicator->activeSelf());
  s.FinishLoad(*op);
  EXPECT_FALSE(op->failed());
  EXPECT_EQ(rl::SceneManager::GetActiveScene().name, "MainMenu");
  EXPECT_EQ(rl::SceneManager::GetActiveScene().buildIndex, 1);
  EXPECT_TRUE(s.world.Find("MainMenuMarker"));
}

// Fast and slow frames alike: the wait is in seconds, not frames.
INSTANTIATE_TEST_SUITE_P(FrameTimes, SplashTest, ::testing::Values(1.0 / 120, 1.0 / 30, 0.25),
                         [](const auto& info) {
                           return "Fps" + std::to_string(int(1.0 / info.param + 0.5));
                         });

TEST(SplashSlowMotionTest, WaitStretchesWithTheTimeScale) {
  Splash s;
  s.Frames(1);
  rl::Time::set_timeScale(0.5f);
  s.world.RunSeconds(3.5, menutest::kDt);  // 1.75 s of game time
  EXPECT_FALSE(s.indicator->activeSelf());
  for (double waited = 0; !s.splash->loading() && waited < 0.6; waited += menutest::kDt)
    s.world.RunFrames(1, menutest::kDt);
  ASSERT_TRUE(s.splash->loading());
  EXPECT_TRUE(s.indicator->activeSelf());
}

}  // namespace
