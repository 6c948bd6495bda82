// Per-frame cost of the race's sound components: the race sound manager following a six-track
// playlist (volume every frame, a track change when one ends) with a music switch and a
// BackGroundSound in the scene, headless.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "audio_settings/BackGroundSound.h"
#include "audio_settings/RaceSoundManager.h"
#include "audio_settings/SoundManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

using namespace redline::audio_settings;

namespace {

std::shared_ptr<rl::AudioClip> Clip(double seconds) {
  return std::make_shared<rl::AudioClip>("track", std::vector<int16_t>(size_t(seconds * 1000)), 1, 1000);
}

void BM_RaceSoundFrame(benchmark::State& state) {
  rl::LogCapture quiet;  // BackGroundSound writes a line every frame
  rl::World world;
  rl::InstallAudio(world, true);
  rl::PrefStore::Instance() = rl::PrefStore();
  rl::PrefStore::Instance().SetInt(rl::keys::MusicSetting, 1);
  rl::Random::InitState(3);

  rl::GameObject& go = world.CreateObject("SoundManager");
  go.SetActive(false);
  go.AddComponent<rl::AudioSource>().playOnAwake = false;
  auto& sm = go.AddComponent<Zelvo::SoundManager>();
  for (int i = 0; i < 6; ++i) sm.backgroundMusic.push_back(Clip(0.5));
  sm.playMode = state.range(0) ? Zelvo::PlayMode::Random : Zelvo::PlayMode::Order;
  go.SetActive(true);
  auto& music = world.CreateObject("Music").AddComponent<rl::AudioSource>();
  music.clip = Clip(60);
  world.CreateObject("BackGroundSound").AddComponent<BackGroundSound>().audio = &music;
  world.CreateObject("MusicSwitch").AddComponent<SoundManager>().isMusic = true;
  world.RunFrames(10, 1.0 / 60);

  for (auto _ : state) {
    world.Frame(1.0 / 60);
    quiet.Clear();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaceSoundFrame)->Arg(0)->Arg(1);

}  // namespace
