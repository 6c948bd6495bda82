// The race scenes' settings as a player meets them: the stored music switch silences the race
// music, the pause card's music switch works when tapped, the sound-effects switch silences the
// rivals, the card's steering marks show the stored mode, and the gameplay camera gets the quality
// tier's post-processing.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "RaceHarness.h"
#include "audio_settings/RaceSoundManager.h"
#include "platform/ads/AdsLayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/MobilePostProcessing.h"
#include "platform/ui/UISystem.h"
#include "race/RaceGlobalData.h"
#include "racing/opponents/Motorbike_Controller.h"

namespace {

using wholegame::HarnessOptions;
using wholegame::RaceHarness;

const char* const kScenes[] = {"GameScene1", "GameScene2", "GameScene3", "GameScene4"};
const std::string kCard = "RaceRig/RaceCanvas/PausePanel/Card/";

rl::GameObject& Object(RaceHarness& h, const std::string& path) {
  rl::GameObject* go = h.world().Find(path);
  if (!go) throw std::runtime_error("no object " + path);
  return *go;
}

// A child that may be inactive (the world's search finds active objects only).
rl::GameObject& Child(RaceHarness& h, const std::string& parent, const char* name) {
  rl::Transform* t = Object(h, parent).transform().Find(name);
  if (!t) throw std::runtime_error("no object " + parent + "/" + name);
  return t->gameObject();
}

// A press and release at the control, then the interstitial it may bring up closed by its Close
// control, as the player would.
bool Tap(RaceHarness& h, const std::string& path) {
  rl::UISystem& ui = *h.world().GetSystem<rl::UISystem>();
  const bool reached = ui.Tap(Object(h, path));
  h.RunFrames(2);
  if (rl::AdsLayer* ads = rl::AdsLayer::Current(); ads && ads->showing() != rl::AdsLayer::Showing::None) {
    EXPECT_TRUE(ads->closeControl() && ui.Tap(*ads->closeControl()));
    h.RunFrames(2);
  }
  return reached;
}

// The race music's volume as the player hears it (the music object exists from the countdown on).
float MusicVolume() {
  Zelvo::SoundManager* sounds = Zelvo::SoundManager::instance.get();
  const rl::AudioSource* music = sounds ? sounds->bgmAudio.get() : nullptr;
  return music && music->isPlaying() ? music->volume : -1.0f;
}

// A race of the scene at "GO!" with the given settings stored before it loads.
void RaceToGreen(RaceHarness& h, const std::string& scene, std::string_view key, int value) {
  h.SetCareer(0, 0, 0);
  rl::PrefStore::Instance().SetInt(key, value);
  ASSERT_TRUE(h.LoadScene(scene));
  ASSERT_TRUE(h.RunToGreen(60, /*skipIntro=*/true));
  h.RunFrames(2);
}

class RaceSettings : public ::testing::TestWithParam<const char*> {};

TEST_P(RaceSettings, StoredMusicSwitchDecidesWhetherTheRaceMusicIsHeard) {
  for (const int music : {0, 1}) {
    RaceHarness h(HarnessOptions{.seed = 3});
    RaceToGreen(h, GetParam(), rl::keys::MusicSetting, music);
    if (music)
      EXPECT_GT(MusicVolume(), 0.0f) << "music on";
    else
      EXPECT_EQ(MusicVolume(), 0.0f) << "music off";
  }
}

TEST_P(RaceSettings, StoredSteeringModeIsMarkedWhenThePauseCardOpens) {
  for (const int mode : {0, 1}) {
    RaceHarness h(HarnessOptions{.seed = 3});
    RaceToGreen(h, GetParam(), rl::keys::ControlsType, mode);
    ASSERT_TRUE(Tap(h, "RaceRig/RaceCanvas/RacePanel/PauseButton"));
    ASSERT_TRUE(Object(h, kCard + "SteeringSwitch").activeInHierarchy());
    EXPECT_EQ(Child(h, kCard + "SteeringSwitch/Tilt", "Selected").activeSelf(), mode == 1)
        << "stored " << mode;
    EXPECT_EQ(Child(h, kCard + "SteeringSwitch/Buttons", "Selected").activeSelf(), mode == 0)
        << "stored " << mode;
  }
}

// Tier 1 has no post-processing; every other tier, and a tier never decided, has it.
TEST_P(RaceSettings, GameplayCameraGetsPostProcessingFromTierTwoUp) {
  for (const int tier : {1, 2, 3, 4}) {
    RaceHarness h(HarnessOptions{.seed = 3});
    RaceToGreen(h, GetParam(), rl::keys::QualityLevel, tier);
    const rl::GameObject* cam = h.director()->PlayerCam.get();
    ASSERT_TRUE(cam && cam->activeInHierarchy());
    const rl::MobilePostProcessing* post = cam->GetComponent<rl::MobilePostProcessing>();
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->enabled(), tier != 1) << "tier " << tier;
  }
}

INSTANTIATE_TEST_SUITE_P(RaceScenes, RaceSettings, ::testing::ValuesIn(kScenes));

// The rivals' engines as the player hears them: silent while the sound-effects switch is off,
// whether it was off before the race or is switched off on the pause card.
TEST(RaceSounds, SoundEffectsSwitchSilencesTheRivals) {
  auto rivalsLoudest = [] {
    float loudest = -1;
    for (Zelvo::Motorbike_Controller* bike :
         rl::World::Current()->FindObjectsOfType<Zelvo::Motorbike_Controller>())
      if (const rl::AudioSource* engine = bike->engineAudioSource.get(); engine && engine->isPlaying())
        loudest = std::max(loudest, engine->volume);
    return loudest;
  };
  for (const int sound : {0, 1}) {
    RaceHarness h(HarnessOptions{.seed = 3});
    RaceToGreen(h, "GameScene1", rl::keys::SoundSetting, sound);
    h.RunFrames(30);
    if (sound)
      EXPECT_GT(rivalsLoudest(), 0.0f) << "sound on";
    else
      EXPECT_EQ(rivalsLoudest(), 0.0f) << "sound off";
    if (!sound) continue;
    ASSERT_TRUE(Tap(h, "RaceRig/RaceCanvas/RacePanel/PauseButton"));
    ASSERT_TRUE(Tap(h, kCard + "SoundSwitch/OnState"));
    ASSERT_TRUE(Tap(h, kCard + "Resume"));
    h.RunFrames(5);
    EXPECT_EQ(h.GetInt(rl::keys::SoundSetting, -1), 0);
    EXPECT_EQ(rivalsLoudest(), 0.0f) << "switched off on the pause card";
  }
}

TEST(PauseCard, MusicSwitchSilencesAndRestoresTheRaceMusic) {
  RaceHarness h(HarnessOptions{.seed = 3});
  RaceToGreen(h, "GameScene1", rl::keys::MusicSetting, 1);
  ASSERT_GT(MusicVolume(), 0.0f);
  ASSERT_TRUE(Tap(h, "RaceRig/RaceCanvas/RacePanel/PauseButton"));

  ASSERT_TRUE(Tap(h, kCard + "MusicSwitch/OnState"));  // shows "ON": a tap switches music off
  EXPECT_EQ(h.GetInt(rl::keys::MusicSetting, -1), 0);
  EXPECT_EQ(MusicVolume(), 0.0f);
  EXPECT_TRUE(Object(h, kCard + "MusicSwitch/OffState").activeSelf());

  ASSERT_TRUE(Tap(h, kCard + "MusicSwitch/OffState"));
  EXPECT_EQ(h.GetInt(rl::keys::MusicSetting, -1), 1);
  EXPECT_EQ(MusicVolume(), 1.0f);

  // Back in the race the music keeps the switch's volume.
  ASSERT_TRUE(Tap(h, kCard + "Resume"));
  h.RunFrames(30);
  EXPECT_EQ(MusicVolume(), 1.0f);
}

}  // namespace
