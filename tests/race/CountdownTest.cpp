// The countdown in game time, the intro hand-over, pause and resume.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RaceFixture.h"
#include "platform/anim/PlayableDirector.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using namespace redline::race;

namespace race_test {
namespace {

using Zelvo::RaceManager;
using Zelvo::RaceState;

// A race scene with a player on a one-slot grid, the interface's countdown label and the
// director's start lights.
class Countdown : public RaceScene {
 protected:
  void SetUp() override {
    RaceScene::SetUp();
    director = &world.CreateObject("Director").AddComponent<RaceGlobalData>();
    // The loop runs over pointers to the director's own fields, so each new image is assigned
    // straight into the director.
    for (auto* light :
         {&director->SignBoardImage, &director->RedImg, &director->YellowImg, &director->GreenImg}) {
      rl::GameObject& go = world.CreateObject("Light");
      *light = go.AddComponent<rl::Image>();
      // The lights start off, so finding one active later proves that the countdown switched it
      // on.
      go.SetActive(false);
    }
    racePanel = &world.CreateObject("RaceUIPnl");
    director->RaceUIPnl = racePanel->handle();
    ui = &world.CreateObject("RaceUI").AddComponent<Zelvo::RaceUI>();
    label = &world.CreateObject("Countdown").AddComponent<rl::Text>();
    ui->racingUI.countdown = label;
    director->_raceUI = ui;
    rl::Transform& grid = Grid(1);
    rl::GameObject& player = PlayerTemplate();
    // The fields are set in the callback because the manager reads them at its start-up, which
    // StartedManager triggers with one frame.
    race = &StartedManager([&](RaceManager& m) {
      m.spawnpointContainer = grid;
      m.playerCar = player;
      m.totalRacers = 1;
    });
    // The bike is looked up in the running scene after that frame, since the template itself does
    // not race.
    bike = world.FindWithTag("Player")->GetComponent<FakeBikeControl>();
  }

  // Both times are measured from the start of the Run call, not from the start of the test.
  struct Change {
    std::string text;
    double gameTime, realTime;
  };
  // Runs frames of `dt` real seconds until `realSeconds` have passed, noting every change of the
  // countdown text with the game and real time since the call.
  std::vector<Change> Run(double realSeconds, double dt = 0.01) {
    std::vector<Change> changes;
    // Text already on the label at entry is not reported as a change, so consecutive calls to Run
    // can be checked separately.
    std::string last = label->text;
    const double game0 = world.clock().time, real0 = world.clock().unscaledTime;
    // The loop counts real time, so it ends even when the time scale is 0 and the game clock
    // stands still.
    for (double t = 0; t < realSeconds; t += dt) {
      world.Frame(dt);
      if (label->text != last) {
        last = label->text;
        changes.push_back({last, world.clock().time - game0, world.clock().unscaledTime - real0});
      }
    }
    return changes;
  }

  // The world owns everything these pointers refer to, so they are valid only until the base
  // fixture unloads the scene.
  RaceGlobalData* director = nullptr;
  rl::GameObject* racePanel = nullptr;
  Zelvo::RaceUI* ui = nullptr;
  rl::Text* label = nullptr;
  RaceManager* race = nullptr;
  FakeBikeControl* bike = nullptr;
};

struct ScaleCase {
  const char* name;
  double timeScale;
};

// Countdown is already a gtest fixture, so the parameter is added through the interface class
// instead of a second Test base.
class CountdownTimeline : public Countdown, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(CountdownTimeline, ThreeTwoOneGoInGameSeconds) {
  world.clock().timeScale = GetParam().timeScale;
  rl::LogCapture log;
  ui->StartCountDown(1.0f);
  // The state becomes Racing as soon as the countdown begins, while raceStarted and the bike's
  // controls wait for "GO!". Code that needs to know whether the bikes may move must look at
  // raceStarted.
  EXPECT_EQ(race->_raceState, RaceState::Racing);
  const double scale = GetParam().timeScale;
  // The last change comes at 6 game seconds. At a scale of 0.4 the run lasts 16.25 real seconds,
  // which covers the same 6.5 game seconds.
  const std::vector<Change> changes = Run(6.5 / scale);
  const std::vector<std::pair<std::string, double>> expected = {
      {"3", 2}, {"2", 3}, {"1", 4}, {"GO!", 5}, {"", 6}};
  // An assertion rather than an expectation, because the loop below indexes changes by the length
  // of the expected list.
  ASSERT_EQ(changes.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE(expected[k].first);
    EXPECT_EQ(changes[k].text, expected[k].first);
    EXPECT_NEAR(changes[k].gameTime, expected[k].second, 0.05);
    // At a scale of 0.4, "3" is due after 2 / 0.4 = 5 real seconds. The tolerance is stretched in
    // the same way, plus about one frame of 0.01 s.
    EXPECT_NEAR(changes[k].realTime, expected[k].second / scale, 0.05 / scale + 0.011);
  }
  // Lights accumulate: red and yellow are still on when green is lit, and only the sign board has
  // gone by the end.
  EXPECT_TRUE(director->RedImg->gameObject().activeSelf());
  EXPECT_TRUE(director->YellowImg->gameObject().activeSelf());
  EXPECT_TRUE(director->GreenImg->gameObject().activeSelf());
  EXPECT_FALSE(director->SignBoardImage->gameObject().activeSelf());
  EXPECT_EQ(sound->played, (std::vector<std::string>{"3", "2", "1", "GO"}));
  // The log line is counted to show that a single countdown ran, which the label alone could hide.
  EXPECT_EQ(log.Count("3.................."), 1);
  EXPECT_TRUE(race->raceStarted);
  EXPECT_TRUE(bike->activeControl);
  EXPECT_TRUE(racePanel->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Scales, CountdownTimeline,
                         ::testing::Values(ScaleCase{"NormalSpeed", 1.0}, ScaleCase{"SlowMotion", 0.4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Countdown, LightsAndReleaseWaitForTheirStep) {
  ui->StartCountDown(1.0f);
  // Halfway between "3" at 2 seconds and "2" at 3 seconds, so exactly one light should be on.
  Run(2.5);
  EXPECT_EQ(label->text, "3");
  EXPECT_TRUE(director->RedImg->gameObject().activeSelf());
  EXPECT_FALSE(director->YellowImg->gameObject().activeSelf());
  EXPECT_FALSE(race->raceStarted);
  EXPECT_FALSE(bike->activeControl);
  // Respawns are refused until "GO!": the bike stays on the grid.
  const rl::Vector3 grid = bike->transform().position();
  rl::Transform& node = world.CreateObject("Node").transform();
  // The node lies 50 units from the bike, so a respawn that was accepted would show clearly in the
  // distance check.
  node.set_position(grid + rl::Vector3(0, 0, 50));
  race->RespawnRacer(bike->gameObject(), node, 1);
  EXPECT_FLOAT_EQ(rl::Vec3::Distance(bike->transform().position(), grid), 0);
}

TEST_F(Countdown, HeldWhileTheTimeScaleIsZero) {
  world.clock().timeScale = 0;
  ui->StartCountDown(1.0f);
  // Twenty real seconds pass without any game time, so the label must not change.
  EXPECT_TRUE(Run(20).empty());
  EXPECT_FALSE(race->raceStarted);
  world.clock().timeScale = 1;
  // The full two seconds before "3" are still to come, which shows that none of the held time was
  // counted.
  const std::vector<Change> changes = Run(2.2);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].text, "3");
  EXPECT_NEAR(changes[0].gameTime, 2.0, 0.05);
}

TEST_F(Countdown, SkippedIntroStartsTheCountdownOnce) {
  rl::GameObject& cutscene = world.CreateObject("CutSceneSound");
  rl::PlayableDirector& timeline = cutscene.AddComponent<rl::PlayableDirector>();
  timeline.duration = 5;
  director->CutSceneSound = cutscene.handle();
  rl::LogCapture log;
  director->PlayCutscene();
  // The hand-over is scheduled by name when the cutscene starts; the skip calls the same method
  // early and has to cancel that pending call.
  EXPECT_TRUE(director->IsInvoking("GamePlayAfterCutscene"));
  Run(1);
  director->GamePlayAfterCutscene();  // the skip control
  EXPECT_FALSE(director->IsInvoking("GamePlayAfterCutscene"));
  EXPECT_FALSE(cutscene.activeSelf());
  EXPECT_TRUE(director->SignBoardImage->gameObject().activeSelf());
  // Long enough to expose a second countdown: the hand-over was due 4 seconds after the skip, and
  // a countdown started then would end 6 seconds later, within the 12.
  Run(12);
  EXPECT_EQ(log.Count("3.................."), 1);
  EXPECT_EQ(log.Count("GoooooGO!"), 1);
}

// Nothing here calls StartCountDown; the director does so when the timeline ends. "3" is then due
// at 3 + 2 = 5 seconds, inside the 5.5 that are run.
TEST_F(Countdown, IntroHandsOverWhenTheTimelineEnds) {
  rl::GameObject& cutscene = world.CreateObject("CutSceneSound");
  cutscene.AddComponent<rl::PlayableDirector>().duration = 3;
  director->CutSceneSound = cutscene.handle();
  director->PlayCutscene();
  const std::vector<Change> changes = Run(5.5);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes[0].text, "3");
  EXPECT_NEAR(changes[0].gameTime, 3 + 2, 0.06);
}

// ---- pause ----

TEST_F(Countdown, PauseIsRefusedOnTheGridAndAfterTheFinish) {
  // The state is set directly to bring back the grid phase, which the set-up may already have
  // left.
  race->_raceState = RaceState::StartingGrid;
  race->PauseRace();
  EXPECT_EQ(race->_raceState, RaceState::StartingGrid);
  EXPECT_EQ(world.clock().timeScale, 1);
  EXPECT_EQ(ads->interstitials, 0);

  race->SwitchRaceState(RaceState::Racing);
  // The state is still Racing here, so it is the completed flag alone that refuses the pause. A
  // refused pause must not show an advertisement either.
  race->raceCompleted = true;
  race->PauseRace();
  EXPECT_EQ(race->_raceState, RaceState::Racing);
  EXPECT_EQ(world.clock().timeScale, 1);
  EXPECT_EQ(ads->interstitials + ads->applovinInterstitials, 0);
}

TEST_F(Countdown, SecondPressResumesWithAnInterstitialAndTheVolume) {
  rl::GameObject& pausePanel = world.CreateObject("PausePanel");
  ui->pausePanel = pausePanel.handle();
  // Switched off by hand so that finding it active after the resume proves that the resume turned
  // it on.
  racePanel->SetActive(false);
  race->SwitchRaceState(RaceState::Racing);  // the countdown has begun
  race->PauseRace();
  EXPECT_EQ(race->_raceState, RaceState::Paused);
  EXPECT_EQ(world.clock().timeScale, 0);
  EXPECT_EQ(ads->interstitials, 1);
  EXPECT_TRUE(pausePanel.activeSelf());

  // The same control that pauses also resumes when the race is already paused. Pausing and
  // resuming go through different advertising operations, which is why two counters are checked.
  ui->PauseResume();
  EXPECT_EQ(race->_raceState, RaceState::Racing);
  EXPECT_EQ(world.clock().timeScale, 1);
  EXPECT_EQ(ads->applovinInterstitials, 1);
  EXPECT_EQ(sound->volumeSets, 1);
  EXPECT_TRUE(racePanel->activeSelf());
  EXPECT_FALSE(pausePanel.activeSelf());
}

}  // namespace
}  // namespace race_test
