// With a device: OpenAL's null driver (ALSOFT_DRIVERS=null, set by the test environment).
#include <gtest/gtest.h>

#include <cstdlib>

#include "AudioTestSupport.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace rl {
namespace {

using testing_audio::SineClip;

TEST(AudioDevice, NullDriverPlaysASynthesisedClip) {
  ::setenv("ALSOFT_DRIVERS", "null", 0);
  AudioListener::pause = false;
  LogCapture cap;
  World world;
  AudioSystem& audio = InstallAudio(world, /*headless=*/false);
  ASSERT_TRUE(audio.hasDevice()) << (cap.Lines().empty() ? "" : cap.Lines()[0]);
  EXPECT_EQ(audio.deviceName(), "No Output");
  EXPECT_TRUE(cap.Contains("Audio: playing through No Output"));

  GameObject& cam = world.CreateObject("Camera");
  cam.AddComponent<AudioListener>();
  GameObject& go = world.CreateObject("Horn");
  go.transform().set_position({2, 0, 5});
  auto& s = go.AddComponent<AudioSource>();
  s.clip = SineClip(0.2, 22050);
  s.spatialBlend = 1;
  s.Play();
  s.PlayOneShot(SineClip(0.1, 22050));
  world.Frame(0.02);
  EXPECT_EQ(audio.voicesInUse(), 2);
  s.Pause();
  world.Frame(0.02);
  s.UnPause();
  world.RunFrames(5, 0.02);
  EXPECT_EQ(audio.voicesInUse(), 1);  // the one-shot has ended and given its voice back
  world.RunFrames(4, 0.02);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(audio.voicesInUse(), 0);

  // A stereo clip played in 3-D and a clip dropped while it plays.
  std::vector<int16_t> stereo(2 * 2205, 1000);
  s.clip = std::make_shared<AudioClip>("stereo", std::move(stereo), 2, 22050);
  s.Play();
  world.Frame(0.02);
  EXPECT_EQ(audio.voicesInUse(), 1);
  s.clip.reset();
  world.Frame(0.02);
  world.DestroyImmediate(go);
  EXPECT_EQ(audio.voicesInUse(), 0);
  EXPECT_FALSE(cap.Contains("voices are busy"));
}

TEST(AudioDevice, SecondWorldSharesTheDevice) {
  ::setenv("ALSOFT_DRIVERS", "null", 0);
  World a;
  AudioSystem& sa = InstallAudio(a, false);
  EXPECT_EQ(&InstallAudio(a, false), &sa);  // once per world
  {
    World b;
    AudioSystem& sb = InstallAudio(b, false);
    EXPECT_TRUE(sb.hasDevice());
  }
  EXPECT_TRUE(sa.hasDevice());
  EXPECT_EQ(sa.deviceName(), "No Output");
}

}  // namespace
}  // namespace rl
