// When no output device opens, the game goes on with the logical playback state only.
// Its own executable: OpenAL reads its driver list once per process.
#include <gtest/gtest.h>

#include <cstdlib>

#include "AudioTestSupport.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace rl {
namespace {

TEST(AudioNoDevice, MissingDeviceLogsOnceAndKeepsTheState) {
  ::setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
  LogCapture cap;
  World world;
  AudioSystem& audio = InstallAudio(world, /*headless=*/false);
  EXPECT_FALSE(audio.hasDevice());
  EXPECT_EQ(cap.Count("Audio: no output device could be opened; the game runs without sound"), 1);
  auto& s = world.CreateObject("Horn").AddComponent<AudioSource>();
  s.clip = testing_audio::SineClip(0.5);
  s.Play();
  world.RunFrames(4, 0.1);
  EXPECT_TRUE(s.isPlaying());
  world.RunFrames(1, 0.1);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(cap.Lines().size(), 1u);
}

}  // namespace
}  // namespace rl
