// The race flow against the real advertising wrapper, analytics logger and race sound manager,
// reached through the component registry as in the game.
#include <gtest/gtest.h>

#include "ads/AdsTypes.h"
#include "ads/AnalyticsCall.h"
#include "ads/KavoAds.h"
#include "audio_settings/AudioSettingsTypes.h"
#include "audio_settings/RaceSoundManager.h"
#include "platform/ads/AnalyticsSink.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"
#include "race/RaceGlobalData.h"
#include "race/RaceManager.h"
#include "race/RaceTypes.h"
#include "race/RaceUI.h"

using namespace redline::race;

using namespace redline::ads;

using namespace redline::audio_settings;

namespace {

// Runs a small race with the real ads, analytics and sound components in one world, to check the
// calls between them. The registries, preferences and static instances are reset first, then the
// components are created and given one frame, and only then is the race paused, resumed and ended.
// The results are read from the audio listener's volume and the analytics sink.
TEST(RaceLinks, FinishLogsThroughTheRealLoggerAndResumeRestoresTheStoredVolume) {
  rl::TypeRegistry& registry = rl::TypeRegistry::Instance();
  RegisterAdsTypes(registry);
  RegisterAudioSettingsTypes(registry);
  RegisterRaceTypes(registry);
  // The store is a singleton shared by tests in the process, so it is replaced before the volume
  // is written.
  rl::PrefStore::Instance() = rl::PrefStore();
  rl::PrefStore::Instance().SetFloat(rl::keys::MasterVolume, 0.3f);
  Zelvo::RaceManager::instance = nullptr;
  Zelvo::RaceUI::instance = nullptr;
  RaceGlobalData::_racesStartUp = nullptr;
  AnalyticsCall::analyticsEventsFirebase = nullptr;
  KavoAds::_KavoAds = nullptr;
  Zelvo::SoundManager::instance = nullptr;

  rl::World world;
  rl::AnalyticsSink& sink = world.AddSystem<rl::AnalyticsSink>();
  world.CreateObject("Analytics").AddComponent<AnalyticsCall>();
  world.CreateObject("Ads").AddComponent<KavoAds>();
  rl::GameObject& soundGo = world.CreateObject("Sound");
  soundGo.AddComponent<rl::AudioSource>();
  soundGo.AddComponent<Zelvo::SoundManager>();
  world.CreateObject("Director").AddComponent<RaceGlobalData>();
  world.CreateObject("RaceUI").AddComponent<Zelvo::RaceUI>();
  Zelvo::RaceManager& race = world.CreateObject("RaceManager").AddComponent<Zelvo::RaceManager>();
  // Gives the components a frame to start before the race calls into them.
  world.RunFrames(1, 0.02);

  race.SwitchRaceState(Zelvo::RaceState::Racing);
  race.PauseRace();
  // Silenced by hand between the two calls, so that 0.3 can only come from the second PauseRace,
  // which resumes and reapplies the stored volume.
  rl::AudioListener::volume = 0;
  race.PauseRace();
  EXPECT_FLOAT_EQ(rl::AudioListener::volume, 0.3f);

  // Finishing second counts as a failure, logged here for level 0.
  race.EndRace(2);
  EXPECT_EQ(sink.Count("fail_lvl_0"), 1);
  world.UnloadScene();
}

}  // namespace
