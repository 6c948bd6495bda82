// A headless menu world for the menu and progress tests: a clean in-memory store, the audio layer
// (headless) with a menu sound handler whose six interface sources have silent clips, and a scene
// manager over a small throw-away build list whose scenes each hold one object named after the
// scene, so a test can tell which scene was loaded.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio_settings/SoundXYZ.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/data/Resources.h"
#include "platform/data/SceneManager.h"
#include "platform/prefs/PrefStore.h"

namespace menutest {

constexpr double kDt = 1.0 / 60.0;

// Writes index.json and one tiny scene per name under a fresh folder; removed on destruction.
struct TempBuildList {
  std::filesystem::path root;
  explicit TempBuildList(const std::vector<std::string>& scenes) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root =
        std::filesystem::temp_directory_path() / ("redline-menutest-" + std::string(info->test_suite_name()) +
                                                  "-" + info->name() + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "scenes");
    std::string list = "{\"scenes\": [";
    for (size_t i = 0; i < scenes.size(); ++i) {
      list += (i ? ", \"" : "\"") + scenes[i] + "\"";
      std::ofstream(root / "scenes" / (scenes[i] + ".json"))
          << "{\"objects\": [{\"name\": \"" << scenes[i] << "Marker\", \"id\": 1}]}";
    }
    std::ofstream(root / "scenes" / "index.json") << list << "]}";
  }
  ~TempBuildList() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

struct MenuWorld {
  std::unique_ptr<TempBuildList> buildList;
  rl::World world;
  rl::Handle<redline::audio_settings::SoundXYZ> sounds;

  explicit MenuWorld(const std::vector<std::string>& scenes = {"Splash", "MainMenu", "GameScene1",
                                                               "GameScene2", "GameScene3", "GameScene4"})
      : buildList(std::make_unique<TempBuildList>(scenes)) {
    rl::PrefStore::Instance() = rl::PrefStore();
    rl::Time::set_timeScale(1);
    rl::Resources::set_assetsRoot(buildList->root);
    rl::InstallAudio(world, /*headless=*/true);
    rl::SceneManager::Install(world);
    redline::audio_settings::SoundXYZ::_soundhandler = nullptr;
    redline::audio_settings::SoundXYZ::IsSoundMuted = false;
    rl::GameObject& handler = world.CreateObject("SoundHandler");
    auto& s = handler.AddComponent<redline::audio_settings::SoundXYZ>();
    s.Button = &Source(handler, "Button");
    s.BackButtonSound = &Source(handler, "BackButtonSound");
    s.GarrageBackSound = &Source(handler, "GarrageBackSound");
    s.BuySuccessSound = &Source(handler, "BuySuccessSound");
    s.NotEnoughCoinsSound = &Source(handler, "NotEnoughCoinsSound");
    s.CrossButtonSound = &Source(handler, "CrossButtonSound");
    sounds = &s;
  }
  ~MenuWorld() { rl::Time::set_timeScale(1); }

  static rl::AudioSource& Source(rl::GameObject& parent, const std::string& name) {
    rl::GameObject& go = parent.world().CreateObject(name, &parent.transform());
    auto& src = go.AddComponent<rl::AudioSource>();
    src.playOnAwake = false;
    src.clip = std::make_shared<rl::AudioClip>(name, std::vector<int16_t>(500), 1, 1000);
    return src;
  }

  // True while the interface sound of that name plays.
  bool Playing(const rl::Handle<rl::AudioSource>& source) const { return source && source->isPlaying(); }

  rl::GameObject& Panel(const std::string& name, bool active = false) {
    rl::GameObject& go = world.CreateObject(name);
    go.SetActive(active);
    return go;
  }

  // Runs frames until a background load is done; the file is read on a worker thread, so this
  // waits for it in real time (a few milliseconds) rather than counting frames.
  void FinishLoad(const rl::AsyncOperation& op) {
    for (int i = 0; i < 5000 && !op.isDone(); ++i) {
      Frames(1);
      if (!op.isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  rl::PrefStore& prefs() { return rl::PrefStore::Instance(); }
  void Frames(int n) { world.RunFrames(n, kDt); }
};

}  // namespace menutest
