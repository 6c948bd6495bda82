/*
 * Drives one on/off switch from the preference store and carries its setting over to whatever is
 * playing. CheckSoundStatus picks the setting by isMusic and calls the same two operations the
 * buttons use, so a check also writes the value back and applies it. Both operations look for a
 * live menu handler first and touch the race's state only when there is none.
 */
#include "audio_settings/SoundManager.h"

#include "audio_settings/RaceSoundManager.h"
#include "audio_settings/SoundXYZ.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Log.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

namespace redline::audio_settings {

namespace {

constexpr int kSoundKey = 1;
constexpr int kMusicKey = 2;

void Show(const rl::Handle<rl::GameObject>& go, bool visible) {
  if (rl::GameObject* o = go.get()) o->SetActive(visible);
}

}  // namespace

void SoundManager::Awake() {
  rl::Log(isMusic ? "SoundManager created (music)" : "SoundManager created (sound)");
  // SoundXYZ registers in its own Awake; if this one runs first, the handle still tests false and
  // the race branch is taken. The delayed repeat looks the handler up again.
  CheckSoundStatus();
  // Once more a moment later, after the scene's other components have settled.
  Invoke("CheckSoundStatus", 0.5f, [this] { CheckSoundStatus(); });
}

void SoundManager::CheckSoundStatus() {
  const int key = isMusic ? kMusicKey : kSoundKey;
  // A setting never stored counts as on.
  const int stored =
      rl::PrefStore::Instance().GetInt(isMusic ? rl::keys::MusicSetting : rl::keys::SoundSetting, 1);
  // The operations are named after the object pressed, not the result: OFFButton turns the setting
  // on, so a stored 1 goes there.
  if (stored != 0)
    OFFButton(key);
  else
    ONButton(key);
}

void SoundManager::ONButton(int key) {
  Show(OFF, false);
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  if (key == kMusicKey) {
    MusicSetting = 0;
    prefs.SetInt(rl::keys::MusicSetting, 0);
    rl::Log("Music Clicked");
    // A live menu handler ends the search even if its music source is unset; the race manager is
    // then not looked at.
    if (SoundXYZ* menu = SoundXYZ::_soundhandler.get()) {
      if (rl::AudioSource* music = menu->BackGroundMusic.get()) music->Stop();
    } else if (Zelvo::SoundManager* race = Zelvo::SoundManager::instance.get()) {
      // Only the field changes here; the race manager's Update carries it to the music source.
      race->musicVolume = 0;
    }
  } else if (key == kSoundKey) {
    Soundsetting = 0;
    prefs.SetInt(rl::keys::SoundSetting, 0);
    rl::Log("Sound Clicked");
    // MuteSound raises the same flag and also silences the menu's sources; without a menu the flag
    // is all there is to set.
    if (SoundXYZ* menu = SoundXYZ::_soundhandler.get())
      menu->MuteSound();
    else
      SoundXYZ::IsSoundMuted = true;
  }
  Show(ON, true);
}

void SoundManager::OFFButton(int key) {
  Show(OFF, true);
  Show(ON, false);
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  if (key == kMusicKey) {
    MusicSetting = 1;
    prefs.SetInt(rl::keys::MusicSetting, 1);
    if (SoundXYZ* menu = SoundXYZ::_soundhandler.get()) {
      // The return leaves the listener's volume and pause as they are while the menu is alive.
      menu->UnmuteMusic();
      return;
    }
    // The master volume first, then the race music back to full.
    if (Zelvo::SoundManager* race = Zelvo::SoundManager::instance.get()) {
      race->SetVolume();
      race->musicVolume = 1;
    } else {
      // The same rule as the race manager's SetVolume, applied directly because no manager exists
      // to do it.
      rl::AudioListener::volume =
          prefs.HasKey(rl::keys::MasterVolume) ? prefs.GetFloat(rl::keys::MasterVolume, 1.0f) : 1.0f;
    }
    rl::AudioListener::pause = false;
  } else if (key == kSoundKey) {
    Soundsetting = 1;
    prefs.SetInt(rl::keys::SoundSetting, 1);
    if (SoundXYZ* menu = SoundXYZ::_soundhandler.get()) {
      menu->UnmuteSound();
      return;
    }
    SoundXYZ::IsSoundMuted = false;
    rl::AudioListener::pause = false;
  }
}

RL_COMPONENT(SoundManager) {
  f.Field("ON", &SoundManager::ON);
  f.Field("OFF", &SoundManager::OFF);
  f.Field("Soundsetting", &SoundManager::Soundsetting);
  f.Field("MusicSetting", &SoundManager::MusicSetting);
  f.Field("isMusic", &SoundManager::isMusic);
  f.Field("Index", &SoundManager::Index);
  f.Operation("CheckSoundStatus", &SoundManager::CheckSoundStatus);
  f.Operation("ONButton", &SoundManager::ONButton);
  f.Operation("OFFButton", &SoundManager::OFFButton);
}

}  // namespace redline::audio_settings
