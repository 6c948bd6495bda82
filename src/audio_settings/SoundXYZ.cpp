/*
 * Applies the stored sound and music settings to the menu's audio sources and plays the interface
 * sounds by name. Effects are muted through source volume plus a shared flag, whereas music is
 * really stopped and started. Start goes through the same four mute and unmute methods that the
 * switches call, so both routes leave the same state. None of these methods writes the store; that
 * is the caller's part.
 */
#include "audio_settings/SoundXYZ.h"

#include <array>

#include "platform/audio/AudioListener.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

namespace redline::audio_settings {

namespace {

void SetVolume(const rl::Handle<rl::AudioSource>& source, float volume) {
  if (rl::AudioSource* s = source.get()) s->volume = volume;
}

}  // namespace

void SoundXYZ::Awake() {
  // A second handler does not take over while the first is alive.
  if (!_soundhandler) _soundhandler = this;
}

void SoundXYZ::Start() {
  // The pause is shared by the whole process, so one left set by an earlier scene would still hold
  // here.
  rl::AudioListener::pause = false;
  const rl::PrefStore& prefs = rl::PrefStore::Instance();
  const int sound = prefs.GetInt(rl::keys::SoundSetting, 1);
  const int music = prefs.GetInt(rl::keys::MusicSetting, 1);
  if (sound != 0)
    UnmuteSound();
  else
    MuteSound();
  if (music != 0)
    UnmuteMusic();
  else
    MuteMusic();
}

void SoundXYZ::PlayButtonSound(const std::string& btnName) {
  // The table points at the member handles themselves, so each call sees the sources as currently
  // set. The match is case-sensitive: "button" finds nothing.
  const std::array<std::pair<std::string_view, const rl::Handle<rl::AudioSource>*>, 6> table{{
      {"Button", &Button},
      {"BackButtonSound", &BackButtonSound},
      {"GarrageBackSound", &GarrageBackSound},
      {"BuySuccessSound", &BuySuccessSound},
      {"NotEnoughCoinsSound", &NotEnoughCoinsSound},
      {"CrossButtonSound", &CrossButtonSound},
  }};
  for (const auto& [name, source] : table)
    if (btnName == name) {
      // A known name whose source is unset or gone stays silent.
      if (rl::AudioSource* s = source->get()) s->Play();
      return;
    }
}

// The sources can still be played while muted, just at volume 0, so callers of PlayButtonSound
// need no check of the flag.
void SoundXYZ::MuteSound() {
  IsSoundMuted = true;
  for (const auto* source : {&Button, &BackButtonSound, &GarrageBackSound, &BuySuccessSound,
                             &NotEnoughCoinsSound, &CrossButtonSound})
    SetVolume(*source, 0.0f);
}

// Volumes go to 1, not to an earlier level: a source set to 0.4 in the scene is at 1 once Start
// has run with sound on.
void SoundXYZ::UnmuteSound() {
  IsSoundMuted = false;
  for (const auto* source : {&Button, &BackButtonSound, &GarrageBackSound, &BuySuccessSound,
                             &NotEnoughCoinsSound, &CrossButtonSound})
    SetVolume(*source, 1.0f);
}

// Because the source is stopped and not turned down, UnmuteMusic finds it idle and plays it again.
void SoundXYZ::MuteMusic() {
  if (rl::AudioSource* music = BackGroundMusic.get()) music->Stop();
}

void SoundXYZ::UnmuteMusic() {
  // Starting music that already plays would throw it back to its beginning.
  if (rl::AudioSource* music = BackGroundMusic.get())
    if (!music->isPlaying()) music->Play();
}

RL_COMPONENT(SoundXYZ) {
  f.Field("BackGroundMusic", &SoundXYZ::BackGroundMusic);
  f.Field("Button", &SoundXYZ::Button);
  f.Field("BackButtonSound", &SoundXYZ::BackButtonSound);
  f.Field("GarrageBackSound", &SoundXYZ::GarrageBackSound);
  f.Field("BuySuccessSound", &SoundXYZ::BuySuccessSound);
  f.Field("NotEnoughCoinsSound", &SoundXYZ::NotEnoughCoinsSound);
  f.Field("CrossButtonSound", &SoundXYZ::CrossButtonSound);
  f.Operation("PlayButtonSound", &SoundXYZ::PlayButtonSound);
  f.Operation("MuteSound", &SoundXYZ::MuteSound);
  f.Operation("UnmuteSound", &SoundXYZ::UnmuteSound);
  f.Operation("MuteMusic", &SoundXYZ::MuteMusic);
  f.Operation("UnmuteMusic", &SoundXYZ::UnmuteMusic);
}

}  // namespace redline::audio_settings
