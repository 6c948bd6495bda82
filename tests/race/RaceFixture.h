// Shared set-up for the race flow tests: a fresh world and store, and stand-ins registered under
// the names of the components the race flow reaches through the registry (the advertising
// wrapper, the analytics logger, the race sound manager, the player bike's controller).
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/AudioListener.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/data/Reflection.h"
#include "platform/data/Resources.h"
#include "platform/data/SceneManager.h"
#include "platform/prefs/PrefStore.h"
#include "race/CameraManager.h"
#include "race/RaceGlobalData.h"
#include "race/RaceManager.h"
#include "race/RaceUI.h"
#include "racing/RankManager.h"
#include "racing/Statistics.h"

namespace race_test {

// Counts calls and shows nothing, so a test can tell which advertising operation the race flow
// used and how often.
struct FakeAds : rl::Component {
  int interstitials = 0, applovinInterstitials = 0, rewarded = 0;
  void ShowISAds() { ++interstitials; }
  void ShowApplovinIS() { ++applovinInterstitials; }
  void ShowRewardedAd() { ++rewarded; }
  bool WantsUpdate() const override { return false; }
};

// Events are kept in the order they were logged, and repeats are kept too, so Count can reveal an
// event sent twice.
struct FakeAnalytics : rl::Component {
  std::vector<std::string> events;
  void LogEvent(const std::string& name) { events.push_back(name); }
  int Count(const std::string& name) const { return int(std::count(events.begin(), events.end(), name)); }
  bool WantsUpdate() const override { return false; }
};

// Records names and counts in place of playing audio. The order of played matters: the countdown
// test compares the entire list.
struct FakeSound : rl::Component {
  int musicStart = 0;
  int musicStarts = 0, volumeSets = 0;
  std::vector<std::string> played;
  void StartMusic() { ++musicStarts; }
  void SetVolume() { ++volumeSets; }
  void PlaySound2D(const std::string& name) { played.push_back(name); }
  bool WantsUpdate() const override { return false; }
};

struct FakeBikeControl : rl::Component {
  // Starts true, so a test that reads false before "GO!" has seen the race flow take control away.
  bool activeControl = true;
  // A starting value of -1 lets a test see whether a mode was ever written.
  int BikeControlMode = -1;
  bool WantsUpdate() const override { return false; }
};

// The race flow finds these components and their members by the registered strings, not by C++
// type. The strings must therefore match what that code looks up, while the C++ names are free to
// differ.
inline void RegisterStandIns() {
  rl::TypeRegistry& r = rl::TypeRegistry::Instance();
  r.Component<FakeAds>("KavoAds", [](auto& f) {
    f.Operation("ShowISAds", &FakeAds::ShowISAds);
    f.Operation("ShowApplovinIS", &FakeAds::ShowApplovinIS);
    f.Operation("ShowRewardedAd", &FakeAds::ShowRewardedAd);
  });
  r.Component<FakeAnalytics>("AnalyticsCall",
                             [](auto& f) { f.Operation("LogEvent", &FakeAnalytics::LogEvent); });
  r.Component<FakeSound>("Zelvo.SoundManager", [](auto& f) {
    f.Field("musicStart", &FakeSound::musicStart);
    f.Operation("StartMusic", &FakeSound::StartMusic);
    f.Operation("SetVolume", &FakeSound::SetVolume);
    // Registered under a different name from the method, so race code asks for PlaySound and
    // reaches PlaySound2D.
    f.Operation("PlaySound", &FakeSound::PlaySound2D);
  });
  r.Component<FakeBikeControl>("BikeControl", [](auto& f) {
    f.Field("activeControl", &FakeBikeControl::activeControl);
    f.Field("BikeControlMode", &FakeBikeControl::BikeControlMode);
  });
}

// Gives each test its own world, but much of the state around it is static, so SetUp resets that
// state explicitly.
class RaceScene : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store is a process-wide instance, so preferences saved by one test would otherwise
    // change the next.
    rl::PrefStore::Instance() = rl::PrefStore();
    // Handles carry no World identity: shared instances from an earlier test's World start empty.
    Zelvo::RaceManager::instance = nullptr;
    Zelvo::RankManager::instance = nullptr;
    Zelvo::RaceUI::instance = nullptr;
    Zelvo::CameraManager::instance = nullptr;
    redline::race::RaceGlobalData::_racesStartUp = nullptr;
    // Pause and volume are static as well and would outlast a test that changed them.
    rl::AudioListener::pause = false;
    rl::AudioListener::volume = 1;
    // A fixed seed makes random choices repeat from run to run.
    rl::Random::InitState(20240601);
    // No build list: leaving the race (restart, next level, home) loads nothing in these tests.
    savedRoot_ = rl::Resources::assetsRoot();
    rl::Resources::set_assetsRoot(std::string(REDLINE_BINARY_DIR) + "/race_test_no_assets");
    RegisterStandIns();
    rl::SceneManager::Install(world);
    ads = &world.CreateObject("Ads").AddComponent<FakeAds>();
    analytics = &world.CreateObject("Analytics").AddComponent<FakeAnalytics>();
    sound = &world.CreateObject("Sound").AddComponent<FakeSound>();
  }
  void TearDown() override {
    // The scene is unloaded while the empty asset folder is still set; only then is the saved root
    // put back for tests that follow in the same process.
    world.UnloadScene();
    rl::Resources::set_assetsRoot(savedRoot_);
  }

  // A container of `slots` grid slots, 5 m apart along -Z.
  rl::Transform& Grid(int slots) {
    // The container stays at the origin, so a slot's offset is also its world position. Names
    // count from 1 and positions from 0: Slot3 stands at z = -10.
    rl::GameObject& grid = world.CreateObject("Grid");
    for (int i = 0; i < slots; ++i)
      world.CreateObject("Slot" + std::to_string(i + 1), &grid.transform())
          .transform()
          .set_position({0, 0, -5.0f * float(i)});
    return grid.transform();
  }
  // Takes a zero-based index and repeats the spacing used in Grid, so the two must be changed
  // together.
  rl::Vector3 SlotPosition(int index) const { return {0, 0, -5.0f * float(index)}; }

  // A template is handed to the race manager as a source for racers and does not take part in the
  // race itself.
  rl::GameObject& OpponentTemplate(const std::string& name) {
    rl::GameObject& t = world.CreateTemplate(name);
    t.AddComponent<Zelvo::Statistics>();
    return t;
  }
  rl::GameObject& PlayerTemplate() {
    rl::GameObject& t = world.CreateTemplate("PlayerBike");
    // Tests find the spawned player by this tag.
    t.set_tag("Player");
    t.AddComponent<Zelvo::Statistics>();
    t.AddComponent<FakeBikeControl>();
    return t;
  }

  // A race manager whose fields `setup` sets before its start-up, started by one frame.
  template <class F>
  Zelvo::RaceManager& StartedManager(F&& setup) {
    rl::GameObject& go = world.CreateObject("RaceManager");
    Zelvo::RaceManager& rm = go.AddComponent<Zelvo::RaceManager>();
    // Runs after the component exists but before any frame, which is the only point where the
    // fields can still affect the start-up.
    setup(rm);
    world.RunFrames(1, 0.02);
    return rm;
  }

  // Finds racers by their Statistics component, so the player is included along with the
  // opponents.
  std::vector<Zelvo::Statistics*> Racers() const { return world.FindObjectsOfType<Zelvo::Statistics>(); }

  std::filesystem::path savedRoot_;
  rl::World world;
  // These three point to components owned by the world and are set anew by each SetUp.
  FakeAds* ads = nullptr;
  FakeAnalytics* analytics = nullptr;
  FakeSound* sound = nullptr;
};

}  // namespace race_test
