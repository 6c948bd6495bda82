// The headless playback state of sources and listeners, driven with fixed frame times.
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace rl {
namespace {

using testing_audio::SineClip;

// Google Test builds a new fixture for each test, so the world starts empty every time.
// AudioListener::volume and AudioListener::pause are static and outlive it, which is why SetUp
// puts them back before the audio system is installed.
class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioListener::volume = 1;
    AudioListener::pause = false;
    InstallAudio(world, /*headless=*/true);
  }
  // A test that leaves the static pause flag set would otherwise hold the sources of later tests
  // in the same process.
  void TearDown() override { AudioListener::pause = false; }

  // The component is added to an active object before its clip is assigned, so tests using this
  // helper start playback by hand. A test of playOnAwake has to deactivate the object first and
  // set the fields before activating it.
  AudioSource& NewSource(std::shared_ptr<AudioClip> clip = nullptr) {
    GameObject& go = world.CreateObject("Speaker");
    auto& s = go.AddComponent<AudioSource>();
    s.clip = std::move(clip);
    return s;
  }
  void Frames(int n, double dt = 0.1) { world.RunFrames(n, dt); }

  World world;
};

struct EndCase {
  float pitch;
  // The clip ends in the frame after these. At pitch 2 a 1 s clip lasts 0.5 s, so it still plays
  // after 4 frames and is over after the 5th.
  int framesPlaying;  // 0.1 s frames during which a 1 s clip still plays
};

// Pitch 5 shows the upper limit: held at 3, the clip lasts a third of a second, so it stands at
// 0.9 after 3 frames and ends in the 4th. Unclamped, it would be over after 2.
TEST_F(AudioSourceTest, NonLoopingClipEndsAfterLengthOverPitch) {
  for (const EndCase c : {EndCase{1, 9}, EndCase{2, 4}, EndCase{0.5f, 19}, EndCase{5, 3}}) {
    SCOPED_TRACE(c.pitch);
    AudioSource& s = NewSource(SineClip(1.0));
    s.pitch = c.pitch;  // above 3 is held at 3
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    Frames(c.framesPlaying);
    EXPECT_TRUE(s.isPlaying());
    // time() is the position inside the clip, not the time since Play(): 4 frames at pitch 2 give
    // 0.8, not 0.4.
    EXPECT_NEAR(s.time(), std::min(c.pitch, 3.0f) * 0.1f * float(c.framesPlaying), 1e-4);
    Frames(1);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0f);
  }
}

// 25 frames are 2.5 s, so a 1 s clip has wrapped twice and stands at 0.5. Five more bring it to
// 3.0 s, the start of a new pass.
TEST_F(AudioSourceTest, LoopingClipKeepsPlayingAndWraps) {
  AudioSource& s = NewSource(SineClip(1.0));
  s.loop = true;
  s.Play();
  Frames(25);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.5f, 1e-4);
  Frames(5);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.0f, 1e-4);
  s.loop = false;  // turning looping off lets it finish this pass
  Frames(9);
  EXPECT_TRUE(s.isPlaying());
  Frames(1);
  EXPECT_FALSE(s.isPlaying());
}

// With timeScale at 0 scaled time stands still, yet three frames of 0.1 s must still move the clip
// to 0.3.
TEST_F(AudioSourceTest, PlaybackRunsInUnscaledTime) {
  world.clock().timeScale = 0;
  AudioSource& s = NewSource(SineClip(1.0));
  s.Play();
  Frames(3);
  EXPECT_NEAR(s.time(), 0.3f, 1e-4);
}

// The clip runs from 0 s, the first blip from 0 to 0.5 s and the second from 0.2 to 0.7 s. The
// counts are read at 0.2, 0.5 and 0.7 s, so they drop 2, 1, 0 while the 2 s clip goes on.
TEST_F(AudioSourceTest, OneShotsOverlapEachOtherAndTheClip) {
  AudioSource& s = NewSource(SineClip(2.0));
  auto blip = SineClip(0.5, 1000, "blip");
  s.Play();
  s.PlayOneShot(blip);
  Frames(2);
  s.PlayOneShot(blip, 0.5f);
  EXPECT_EQ(s.playingOneShots(), 2);
  Frames(3);  // the first blip has played out
  EXPECT_EQ(s.playingOneShots(), 1);
  Frames(2);
  EXPECT_EQ(s.playingOneShots(), 0);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.7f, 1e-4);  // the clip was not disturbed
}

// The source has no clip of its own here, so isPlaying() has to look at the one-shots as well. A
// null clip is logged and starts nothing.
TEST_F(AudioSourceTest, OneShotAloneCountsAsPlaying) {
  AudioSource& s = NewSource();
  s.PlayOneShot(SineClip(0.3));
  EXPECT_TRUE(s.isPlaying());
  Frames(3);
  EXPECT_FALSE(s.isPlaying());
  LogCapture cap;
  s.PlayOneShot(nullptr);
  EXPECT_TRUE(cap.Contains("PlayOneShot was called with a null AudioClip"));
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, PauseHoldsTimeAndUnPauseResumes) {
  AudioSource& s = NewSource(SineClip(1.0));
  s.Play();
  s.PlayOneShot(SineClip(0.5));
  Frames(3);
  s.Pause();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(s.isPaused());
  // These 2 s would end both the clip and the one-shot if either kept running while paused. After
  // UnPause() both go on from 0.3 s, so two more frames finish the 0.5 s one-shot.
  Frames(20);
  EXPECT_NEAR(s.time(), 0.3f, 1e-4);
  EXPECT_EQ(s.playingOneShots(), 1);
  s.UnPause();
  EXPECT_TRUE(s.isPlaying());
  Frames(2);
  EXPECT_NEAR(s.time(), 0.5f, 1e-4);
  EXPECT_EQ(s.playingOneShots(), 0);
}

// Both sources reach 0.2 s before the pause. The five paused frames move only the ignoring one, to
// 0.7 s, and the other goes on from 0.2 s afterwards without catching up.
TEST_F(AudioSourceTest, ListenerPauseHoldsAllButIgnoringSources) {
  AudioSource& game = NewSource(SineClip(1.0));
  AudioSource& menu = NewSource(SineClip(1.0));
  menu.ignoreListenerPause = true;
  game.Play();
  menu.Play();
  Frames(2);
  AudioListener::pause = true;
  Frames(5);
  EXPECT_NEAR(game.time(), 0.2f, 1e-4);
  EXPECT_NEAR(menu.time(), 0.7f, 1e-4);
  AudioListener::pause = false;
  Frames(1);
  EXPECT_NEAR(game.time(), 0.3f, 1e-4);
}

// Unlike Pause(), Stop() drops the position and the one-shots, so the next Play() starts at 0 and
// reads 0.1 after one frame.
TEST_F(AudioSourceTest, StopEndsClipAndOneShotsAndRewinds) {
  AudioSource& s = NewSource(SineClip(1.0));
  s.Play();
  s.PlayOneShot(SineClip(1.0));
  Frames(4);
  s.Stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(s.time(), 0.0f);
  EXPECT_EQ(s.playingOneShots(), 0);
  s.Play();
  Frames(1);
  EXPECT_NEAR(s.time(), 0.1f, 1e-4);
}

TEST_F(AudioSourceTest, PlayRestartsAndSeekingMovesTime) {
  AudioSource& s = NewSource(SineClip(1.0));
  s.Play();
  Frames(5);
  // Play() on a source that is already playing starts the clip over instead of being ignored.
  s.Play();
  EXPECT_EQ(s.time(), 0.0f);
  s.set_time(0.8f);
  Frames(1);
  EXPECT_NEAR(s.time(), 0.9f, 1e-4);
  // Seeking past the end does not stop the source at once. It lands so close to the end that the
  // next frame finishes the clip.
  s.set_time(50);  // clamped inside the clip
  Frames(1);
  EXPECT_FALSE(s.isPlaying());
  s.set_time(0.5f);  // nothing playing: no effect
  EXPECT_EQ(s.time(), 0.0f);
}

TEST_F(AudioSourceTest, ChangingTheClipDoesNotCutThePlayingOne) {
  AudioSource& s = NewSource(SineClip(1.0));
  s.Play();
  // Playback must not read its length from the clip field: at 0.5 s the new 0.2 s clip would long
  // be over, while the 1 s clip that was started still has half to go.
  s.clip = SineClip(0.2);
  Frames(5);
  EXPECT_TRUE(s.isPlaying());
}

TEST_F(AudioSourceTest, MuteKeepsTimeRunning) {
  AudioSource& s = NewSource(SineClip(1.0));
  s.mute = true;
  s.Play();
  Frames(3);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.3f, 1e-4);
  // Mute shows up in the gain alone; the position runs on, so unmuting would join the clip at 0.3
  // s, not at its start.
  EXPECT_EQ(s.GainAt(Vec3::zero), 0.0f);
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenEnabledAndDisablingStops) {
  GameObject& go = world.CreateObject("Radio");
  // The object is inactive while the component is added, so clip, loop and playOnAwake are in
  // place before activation triggers the start.
  go.SetActive(false);
  auto& s = go.AddComponent<AudioSource>();
  s.clip = SineClip(1.0);
  s.loop = true;
  EXPECT_FALSE(s.isPlaying());
  go.SetActive(true);
  EXPECT_TRUE(s.isPlaying());
  Frames(2);
  // Disabling stops playback instead of pausing it: once enabled again, the source starts by
  // itself from 0, not from the 0.2 s it had reached.
  s.set_enabled(false);
  EXPECT_FALSE(s.isPlaying());
  Frames(2);
  s.set_enabled(true);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(s.time(), 0.0f);

  GameObject& quiet = world.CreateObject("Quiet");
  quiet.SetActive(false);
  auto& q = quiet.AddComponent<AudioSource>();
  q.clip = SineClip(1.0);
  q.playOnAwake = false;
  quiet.SetActive(true);
  EXPECT_FALSE(q.isPlaying());
}

TEST_F(AudioSourceTest, DisabledSourceCannotPlay) {
  AudioSource& s = NewSource(SineClip(1.0));
  s.set_enabled(false);
  LogCapture cap;
  s.Play();
  s.PlayOneShot(SineClip(1.0));
  EXPECT_FALSE(s.isPlaying());
  // Play() and PlayOneShot() each log the refusal, hence two.
  EXPECT_EQ(cap.Count("Can not play a disabled audio source"), 2);
}

TEST_F(AudioSourceTest, InstantiateCopiesSettingsNotPlayback) {
  AudioSource& s = NewSource(SineClip(1.0));
  // With playOnAwake left on, the copy could start by itself, and the check that playback is not
  // copied would prove nothing.
  s.playOnAwake = false;
  s.volume = 0.25f;
  s.loop = true;
  s.Play();
  Frames(3);
  GameObject& copy = world.Instantiate(s.gameObject());
  auto* c = copy.GetComponent<AudioSource>();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->volume, 0.25f);
  EXPECT_TRUE(c->loop);
  EXPECT_EQ(c->clip, s.clip);
  EXPECT_FALSE(c->isPlaying());
  // The two sources share the clip but keep separate positions: this frame takes the copy from 0
  // to 0.1 and the original from 0.3 to 0.4.
  c->Play();
  Frames(1);
  EXPECT_NEAR(c->time(), 0.1f, 1e-4);
  EXPECT_NEAR(s.time(), 0.4f, 1e-4);
}

TEST_F(AudioSourceTest, PlayClipAtPointCleansUpAfterTheClip) {
  // The handle does not keep the object alive. It tests false once the object has been destroyed,
  // which happens in the fifth frame, when the 0.5 s clip is over.
  auto handle = AudioSource::PlayClipAtPoint(SineClip(0.5), {3, 0, 4}, 0.8f);
  ASSERT_TRUE(handle);
  EXPECT_EQ(handle->name(), "One shot audio");
  EXPECT_EQ(handle->transform().position(), Vector3(3, 0, 4));
  EXPECT_EQ(handle->spatialBlend, 1.0f);
  EXPECT_EQ(handle->volume, 0.8f);
  EXPECT_TRUE(handle->isPlaying());
  Frames(4);
  EXPECT_TRUE(handle);
  Frames(1);
  EXPECT_FALSE(handle);
  EXPECT_EQ(world.Find("One shot audio"), nullptr);

  LogCapture cap;
  EXPECT_FALSE(AudioSource::PlayClipAtPoint(nullptr, Vec3::zero));
  EXPECT_TRUE(cap.Contains("PlayClipAtPoint"));
}

// The expected value is the distance factor alone; the test multiplies it by the source's volume
// of 0.5.
struct GainCase {
  float blend, distance, minD, maxD, expected;
};

// The factor is minDistance divided by the distance, with the distance held between minDistance
// and maxDistance, then mixed with 1 by spatialBlend. For blend 0.5, distance 4 and minDistance 1
// that is 1 + (0.25 - 1) * 0.5 = 0.625, and volume 0.5 makes the gain 0.3125.
TEST_F(AudioSourceTest, GainFallsOffWithDistanceAsBlended) {
  const std::vector<GainCase> cases = {
      {0, 100, 1, 500, 1.0f},                               // 2-D: distance does not matter
      {1, 0.5f, 1, 500, 1.0f},                              // inside minDistance: full
      {1, 4, 1, 500, 0.25f},                                // minDistance / distance
      {1, 40, 10, 500, 0.25f},   {1, 1000, 1, 100, 0.01f},  // beyond maxDistance no quieter
      {0.5f, 4, 1, 500, 0.625f},                            // half-way between 1 and 0.25
      {2, 4, 1, 500, 0.25f},                                // blend clamped to 1
      {1, 4, 1, 0.5f, 1.0f},                                // maxDistance below minDistance: no fall-off
  };
  AudioSource& s = NewSource();
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "blend " << c.blend << " distance " << c.distance);
    s.spatialBlend = c.blend;
    s.minDistance = c.minD;
    s.maxDistance = c.maxD;
    s.volume = 0.5f;
    s.transform().set_position({0, 0, c.distance});
    EXPECT_NEAR(s.GainAt(Vec3::zero), 0.5f * c.expected, 1e-5);
  }
  s.volume = 3;  // clamped
  s.spatialBlend = 0;
  EXPECT_EQ(s.GainAt(Vec3::zero), 1.0f);
}

TEST_F(AudioSourceTest, SecondListenerWarnsAndTheFirstIsUsed) {
  GameObject& a = world.CreateObject("CameraA");
  auto& first = a.AddComponent<AudioListener>();
  EXPECT_EQ(AudioListener::Active(world), &first);
  LogCapture cap;
  GameObject& b = world.CreateObject("CameraB");
  auto& second = b.AddComponent<AudioListener>();
  EXPECT_TRUE(
      cap.Contains("There are 2 audio listeners in the scene. Please ensure there is always exactly one "
                   "audio listener in the scene."));
  EXPECT_EQ(AudioListener::Active(world), &first);
  first.set_enabled(false);
  EXPECT_EQ(AudioListener::Active(world), &second);
  // DestroyImmediate takes effect within the call. The first listener is still disabled, so none
  // is left to be active.
  world.DestroyImmediate(b);
  EXPECT_EQ(AudioListener::Active(world), nullptr);
}

// Listeners are counted and looked up per world. A lookup across worlds would return the first
// camera for the other world and log the two-listener warning.
TEST_F(AudioSourceTest, ListenersOfAnotherWorldAreNotOurs) {
  GameObject& a = world.CreateObject("Camera");
  a.AddComponent<AudioListener>();
  {
    World other;
    EXPECT_EQ(AudioListener::Active(other), nullptr);
    LogCapture cap;
    other.CreateObject("OtherCamera").AddComponent<AudioListener>();
    EXPECT_FALSE(cap.Contains("audio listeners"));
  }
}

TEST_F(AudioSourceTest, DestroyedSourceLeavesTheSystem) {
  AudioSource& s = NewSource(SineClip(1.0));
  s.Play();
  // The reference s must not be used after the frames below, because the object is gone by then.
  // The test passes by running through, and a second source shows that the system still works.
  world.Destroy(s.gameObject());
  Frames(3);  // would touch freed memory if the source stayed registered
  NewSource(SineClip(1.0)).Play();
  Frames(2);
  SUCCEED();
}

}  // namespace
}  // namespace rl
