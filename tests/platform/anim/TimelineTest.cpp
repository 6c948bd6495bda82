/*
 * Plays a PlayableDirector on a timeline that is 3 s long by default and checks its clock, its
 * tracks and its stop notifications. Playback advances with scaled game time as the world runs
 * frames, so expected values follow from frame counts at 60 a second. Every test starts with a
 * stopped director from the fixture and counts calls to its stopped handlers.
 */
#include <gtest/gtest.h>

#include "platform/anim/PlayableDirector.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace rl::test {
namespace {

constexpr double kDt = 1.0 / 60;

struct Timeline : ::testing::Test {
  World world;
  GameObject& holder = world.CreateObject("CutSceneSound");
  PlayableDirector& director = holder.AddComponent<PlayableDirector>();
  int stops = 0;
  Timeline() {
    // 3 s at 60 frames a second is 180 frames, the number the tests below count against.
    director.duration = 3;
    director.stopped.push_back([this](PlayableDirector&) { ++stops; });
  }
};

TEST_F(Timeline, ThreeSecondTimelineEndsAfterThreeSecondsOfGameTime) {
  director.Play();
  EXPECT_EQ(director.state(), PlayState::Playing);
  // One frame short of the end. The next one stops playback, sets the time back to 0 and notifies
  // once.
  world.RunFrames(179, kDt);
  EXPECT_EQ(director.state(), PlayState::Playing);
  EXPECT_NEAR(director.time(), 179 * kDt, 1e-9);
  world.RunFrames(1, kDt);
  EXPECT_EQ(director.state(), PlayState::Stopped);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(director.time(), 0);
  world.RunFrames(60, kDt);
  EXPECT_EQ(stops, 1);
}

TEST_F(Timeline, StretchesWithTheTimeScaleAndHoldsAtZero) {
  struct Case {
    float scale;
    int framesToEnd;
  };
  // Frames to the end are 3 / scale * 60: half speed takes 360 and double speed 90.
  for (const Case c : {Case{0.5f, 360}, Case{2.0f, 90}}) {
    stops = 0;
    Time::set_timeScale(c.scale);
    director.Play();
    world.RunFrames(c.framesToEnd - 1, kDt);
    EXPECT_EQ(stops, 0) << c.scale;
    world.RunFrames(1, kDt);
    EXPECT_EQ(stops, 1) << c.scale;
  }
  Time::set_timeScale(0);
  director.Play();
  world.RunFrames(600, kDt);
  EXPECT_EQ(director.state(), PlayState::Playing);
  EXPECT_EQ(director.time(), 0);
  // The time scale is shared by the whole process and has to be put back for later tests.
  Time::set_timeScale(1);
}

TEST_F(Timeline, TracksMoveShowAndCue) {
  GameObject& cam = world.CreateObject("CutsceneCamera");
  GameObject& actor = world.CreateObject("Actor");
  actor.SetActive(false);
  float fov = 0;
  // The two cues add 1 and 10, so the total tells which have fired: 11 means each fired exactly
  // once.
  int cues = 0;
  director.transformTracks.push_back({&cam.transform(),
                                      false,
                                      {{0, {0, 2, -10}}, {2, {0, 2, 10}}},
                                      {{0, Quat::identity}, {2, Quat::Euler(0, 90, 0)}}});
  director.floatTracks.push_back({"FieldOfView", [&](float v) { fov = v; }, {{0, 60}, {3, 30}}});
  director.activationTracks.push_back({&actor, {{1, 2}}});
  director.cueTracks.push_back({"IntroSound", {{0, [&] { ++cues; }}, {2.5, [&] { cues += 10; }}}});

  director.Play();
  EXPECT_EQ(cues, 1);  // the cue at 0 fires as playback starts
  EXPECT_FLOAT_EQ(fov, 60);
  world.RunFrames(30, kDt);  // 0.5 s
  // A quarter of the way through the 2 s keys: -10 + 0.25 * 20 = -5, and a quarter of 90 degrees
  // is 22.5.
  EXPECT_NEAR(cam.transform().position().z, -5, 1e-3f);
  EXPECT_NEAR(Quat::EulerAngles(cam.transform().rotation()).y, 22.5f, 1e-2f);
  EXPECT_FALSE(actor.activeSelf());
  world.RunFrames(60, kDt);  // 1.5 s
  EXPECT_TRUE(actor.activeSelf());
  // Halfway between the keys at 0 and 3 s, so midway from 60 to 30. The actor is on because 1.5
  // lies between 1 and 2.
  EXPECT_NEAR(fov, 45, 1e-3f);
  world.RunFrames(60, kDt);  // 2.5 s: past the last key, which holds
  EXPECT_NEAR(cam.transform().position().z, 10, 1e-4f);
  EXPECT_FALSE(actor.activeSelf());
  EXPECT_EQ(cues, 11);
  world.RunFrames(60, kDt);
  EXPECT_EQ(cues, 11);
  EXPECT_NEAR(fov, 30, 1e-4f);
}

TEST_F(Timeline, PauseHoldsLoopRepeatsAndHoldStays) {
  director.Play();
  world.RunFrames(60, kDt);
  director.Pause();
  world.RunFrames(600, kDt);
  EXPECT_NEAR(director.time(), 1, 1e-9);
  director.Resume();
  // The pause kept the time at 1 s, so 120 more frames are just enough to finish.
  world.RunFrames(120, kDt);
  EXPECT_EQ(stops, 1);

  director.extrapolationMode = DirectorWrapMode::Loop;
  director.Play();
  world.RunFrames(210, kDt);  // 3.5 s
  EXPECT_NEAR(director.time(), 0.5, 1e-6);
  EXPECT_EQ(director.state(), PlayState::Playing);
  director.Stop();
  // Going round the loop didn't notify, so only the explicit Stop adds to the count.
  EXPECT_EQ(stops, 2);

  director.extrapolationMode = DirectorWrapMode::Hold;
  director.Play();
  world.RunFrames(600, kDt);
  EXPECT_EQ(director.state(), PlayState::Playing);
  // Ten seconds in, Hold keeps the director playing with its time pinned to the end.
  EXPECT_DOUBLE_EQ(director.time(), 3);
}

TEST_F(Timeline, DeactivatingTheHolderStopsPlaybackAndDurationDefaultsToTheLastKey) {
  director.Play();
  world.RunFrames(10, kDt);
  holder.SetActive(false);
  EXPECT_EQ(director.state(), PlayState::Stopped);
  EXPECT_EQ(stops, 1);

  // With no duration set, the length comes from the latest key, here 1.25.
  director.duration = 0;
  director.floatTracks.push_back({"x", [](float) {}, {{0, 0}, {1.25, 1}}});
  EXPECT_DOUBLE_EQ(director.EffectiveDuration(), 1.25);
}

TEST_F(Timeline, PlayOnAwakeStartsWithTheScene) {
  GameObject& go = world.CreateObject("Intro");
  auto& d = go.AddComponent<PlayableDirector>();
  d.duration = 1;
  // Set after the component is added but before the first frame, which is when playback starts.
  d.playOnAwake = true;
  world.RunFrames(1, kDt);
  EXPECT_EQ(d.state(), PlayState::Playing);
}

}  // namespace
}  // namespace rl::test
