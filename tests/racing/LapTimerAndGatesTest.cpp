// The count-down clock with its "GAME OVER" line, and the ring of checkpoint gates.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RacingFixture.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/prefs/Keys.h"
#include "platform/ui/Text.h"
#include "racing/CheckPoints.h"
#include "racing/TimeCounter.h"

using namespace redline::racing;

namespace racing_test {
namespace {

// Exercises two independent components: a clock that counts down in whole seconds of game time,
// and a ring that shows one checkpoint gate at a time. The clock tests set the fields, run frames
// of 0.02 s and read the texts and the log. The gate tests pass objects straight to HandleTrigger,
// with no physics involved, then check the ring's index, its count and which gates are active.
class Clock : public RaceWorld {
 protected:
  TimeCounter& AddClock(float timeLeft, int laps = 3) {
    rl::GameObject& go = world.CreateObject("TimeCounter");
    // Kept inactive until its fields and texts are set, so that the component does not start with
    // them missing.
    go.SetActive(false);
    auto& c = go.AddComponent<TimeCounter>();
    c.timeLeft = timeLeft;
    c.Total_Lap = laps;
    c.text = world.CreateObject("Clock").AddComponent<rl::Text>();
    c.TotalLapText = world.CreateObject("Laps").AddComponent<rl::Text>();
    c.BesttimeText = world.CreateObject("Best").AddComponent<rl::Text>();
    go.SetActive(true);
    return c;
  }
};

// Fractions are cut off, not rounded, so 59.9 reads 00:59. Minutes do not roll over into hours:
// 6000 s is 100:00.
TEST_F(Clock, ClockTextIsWholeMinutesAndSeconds) {
  EXPECT_EQ(TimeCounter::ClockText(125), "02:05");
  EXPECT_EQ(TimeCounter::ClockText(59), "00:59");
  EXPECT_EQ(TimeCounter::ClockText(59.9f), "00:59");
  EXPECT_EQ(TimeCounter::ClockText(6000), "100:00");
  EXPECT_EQ(TimeCounter::ClockText(0), "00:00");
}

TEST_F(Clock, StartShowsTheLapTotalAndTheStoredBestTime) {
  rl::PrefStore::Instance().SetFloat(rl::keys::BestTime, 83.5f);
  TimeCounter& c = AddClock(0, 3);
  world.RunFrames(1, 0.02);
  EXPECT_EQ(c.TotalLapText->text, "/3");
  EXPECT_EQ(c.BesttimeText->text, "01:23");
}

TEST_F(Clock, MissingBestTimeShowsZero) {
  TimeCounter& c = AddClock(0);
  world.RunFrames(1, 0.02);
  EXPECT_EQ(c.BesttimeText->text, "00:00");
}

TEST_F(Clock, ThreeSecondsCountDownOncePerSecondThenGameOverEveryFrame) {
  rl::LogCapture log;
  TimeCounter& c = AddClock(3);
  world.RunFrames(1, 0.02);  // the first step runs on the first frame
  EXPECT_EQ(c.text->text, "00:02");
  // Now at 50 frames, or 1.00 s: the second step is not due until the frames after this.
  world.RunFrames(49, 0.02);  // 1.00 s
  EXPECT_EQ(c.text->text, "00:02");
  world.RunFrames(2, 0.02);
  EXPECT_EQ(c.text->text, "00:01");
  EXPECT_EQ(log.Count("GAME OVER"), 0);
  world.RunFrames(51, 0.02);
  EXPECT_EQ(c.text->text, "00:00");
  EXPECT_FLOAT_EQ(c.timeLeft, 0);
  EXPECT_EQ(log.Count("GAME OVER"), 1);  // from the frame that reached 0
  // The line repeats on each frame once the clock is at zero, so ten more frames make eleven.
  world.RunFrames(10, 0.02);
  EXPECT_EQ(log.Count("GAME OVER"), 11);
  EXPECT_FLOAT_EQ(c.timeLeft, 0);
}

// Steps of one take 2.5 through 1.5 and 0.5 to -0.5. The clock then stops below zero, though the 5
// s run here leaves time for more steps, and the game-over line needs exactly 0.
TEST_F(Clock, TwoAndAHalfSecondsNeverReadsZeroExactly) {
  rl::LogCapture log;
  TimeCounter& c = AddClock(2.5f);
  world.RunFrames(250, 0.02);
  EXPECT_FLOAT_EQ(c.timeLeft, -0.5f);
  EXPECT_EQ(log.Count("GAME OVER"), 0);
}

TEST_F(Clock, StartingAtZeroShowsNoClockAndIsOverAtOnce) {
  rl::LogCapture log;
  TimeCounter& c = AddClock(0);
  world.RunFrames(1, 0.02);
  EXPECT_EQ(c.text->text, "");
  EXPECT_EQ(log.Count("GAME OVER"), 1);
}

TEST_F(Clock, HoldsWhileTheGameIsPaused) {
  TimeCounter& c = AddClock(10);
  world.RunFrames(1, 0.02);
  EXPECT_FLOAT_EQ(c.timeLeft, 9);
  rl::Time::set_timeScale(0);
  // Six seconds of frames, but at time scale 0 none of them count towards the next step.
  world.RunFrames(300, 0.02);
  EXPECT_FLOAT_EQ(c.timeLeft, 9);
  rl::Time::set_timeScale(1);
  // 52 frames are 1.04 s, enough for one step and too short for two.
  world.RunFrames(52, 0.02);
  EXPECT_FLOAT_EQ(c.timeLeft, 8);
}

// ---- gates ----

class Gates : public RaceWorld {
 protected:
  void SetUp() override {
    RaceWorld::SetUp();
    rl::GameObject& bike = world.CreateObject("Bike");
    ring = &bike.AddComponent<CheckPoints>();
    for (int k = 0; k < 3; ++k) {
      rl::GameObject& gate = world.CreateObject("Gate" + std::to_string(k));
      gate.set_tag("CheckPoint");
      // Gates start hidden, so one found active later was shown by the ring.
      gate.SetActive(false);
      gates.push_back(&gate);
      ring->CheckPointsArray.push_back(gate.handle());
    }
  }
  CheckPoints* ring = nullptr;
  std::vector<rl::GameObject*> gates;
};

TEST_F(Gates, FivePassesOverThreeGatesGoRoundTheRing) {
  rl::LogCapture log;
  world.RunFrames(1, 0.02);
  EXPECT_TRUE(gates[0]->activeSelf());
  EXPECT_FALSE(gates[1]->activeSelf());
  for (int pass = 0; pass < 5; ++pass) {
    // Passes the gate that is due, so the index runs 1, 2, 0, 1, 2 while Count keeps rising to 5.
    ring->HandleTrigger(*gates[size_t(ring->Index)]);
    world.RunFrames(1, 0.02);
  }
  EXPECT_EQ(ring->Index, 2);
  EXPECT_EQ(ring->Count, 5);
  EXPECT_EQ(log.Count("Collider trigered"), 5);
  EXPECT_EQ(log.Count("Player pass checkPoint"), 5);
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_EQ(log.Lines().back(), "Count:5");
  EXPECT_TRUE(gates[2]->activeSelf());   // due next
  EXPECT_FALSE(gates[1]->activeSelf());  // passed last
}

// The ring looks at the tag, not at which gate was hit: touching gate 2 while gate 0 is due hides
// gate 0 and moves the index to 1.
TEST_F(Gates, AnyCheckPointTaggedVolumeAdvancesTheRingAndHidesTheDueGate) {
  world.RunFrames(1, 0.02);
  ring->HandleTrigger(*gates[2]);  // not the due gate
  EXPECT_EQ(ring->Index, 1);
  EXPECT_FALSE(gates[0]->activeSelf());
}

TEST_F(Gates, UntaggedVolumeIsOnlyLogged) {
  rl::LogCapture log;
  rl::GameObject& wall = world.CreateObject("Wall");
  ring->HandleTrigger(wall);
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"Collider trigered"});
  EXPECT_EQ(ring->Index, 0);
  EXPECT_EQ(ring->Count, 0);
}

// With no gates the index must wrap back to 0 without reading the array, yet the pass is still
// counted.
TEST_F(Gates, EmptyRingWrapsToTheStartWithoutTouchingAnyGate) {
  ring->CheckPointsArray.clear();
  world.RunFrames(1, 0.02);
  ring->HandleTrigger(*gates[0]);
  EXPECT_EQ(ring->Index, 0);
  EXPECT_EQ(ring->Count, 1);
}

}  // namespace
}  // namespace racing_test
