// A headless world with the audio layer, a clean store and the process-wide sound state reset, for
// the audio and settings tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio_settings/SoundXYZ.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"

namespace audiotest {

constexpr double kDt = 0.05;

// A silent mono clip of `seconds` (1 kHz sample rate), named for telling clips apart.
inline std::shared_ptr<rl::AudioClip> Clip(std::string name, double seconds = 0.5) {
  return std::make_shared<rl::AudioClip>(std::move(name), std::vector<int16_t>(size_t(seconds * 1000)), 1,
                                         1000);
}

struct AudioWorld : ::testing::Test {
  rl::World world;

  AudioWorld() {
    rl::InstallAudio(world, /*headless=*/true);
    rl::PrefStore::Instance() = rl::PrefStore();
    rl::AudioListener::volume = 1.0f;
    rl::AudioListener::pause = false;
    redline::audio_settings::SoundXYZ::IsSoundMuted = false;
    rl::Time::set_timeScale(1);
    rl::Random::InitState(1234);
  }
  ~AudioWorld() override {
    rl::AudioListener::volume = 1.0f;
    rl::AudioListener::pause = false;
    redline::audio_settings::SoundXYZ::IsSoundMuted = false;
  }

  rl::PrefStore& prefs() { return rl::PrefStore::Instance(); }
  void Frames(int n) { world.RunFrames(n, kDt); }
  void Seconds(double s) { world.RunSeconds(s, kDt); }

  // An audio source on its own object.
  rl::AudioSource& Source(const std::string& name, std::shared_ptr<rl::AudioClip> clip = nullptr) {
    auto& s = world.CreateObject(name).AddComponent<rl::AudioSource>();
    s.playOnAwake = false;
    s.clip = clip ? clip : Clip(name, 2.0);
    return s;
  }
};

}  // namespace audiotest
