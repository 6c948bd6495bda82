// SoundXYZ: the menu scene's sound handler. One in the menu scene, created by the scene; the first
// live one is `_soundhandler`. Owns the menu music and six named interface sounds, plays a sound by
// name for the menu screens, and keeps the process-wide flag `IsSoundMuted` that the player bike
// reads before its own sounds. It does not survive scene loads, so in a race scene the handle
// tests false and the sound switches act on the race's sound state instead.
//
//   if (SoundXYZ::_soundhandler) SoundXYZ::_soundhandler->PlayButtonSound("Button");
#pragma once

#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/data/Reflection.h"

namespace redline::audio_settings {

class SoundXYZ : public rl::Component {
 public:
  static inline rl::Handle<SoundXYZ> _soundhandler;
  // True while sound effects are off; lives for the whole run.
  static inline bool IsSoundMuted = false;

  rl::Handle<rl::AudioSource> BackGroundMusic;
  rl::Handle<rl::AudioSource> Button;
  rl::Handle<rl::AudioSource> BackButtonSound;
  rl::Handle<rl::AudioSource> GarrageBackSound;
  rl::Handle<rl::AudioSource> BuySuccessSound;
  rl::Handle<rl::AudioSource> NotEnoughCoinsSound;
  rl::Handle<rl::AudioSource> CrossButtonSound;

  void Awake() override;
  // Un-pauses the listener and applies the stored sound and music settings.
  void Start() override;
  bool WantsUpdate() const override { return false; }

  // Plays the interface source named exactly `btnName`; any other name plays nothing.
  void PlayButtonSound(const std::string& btnName);
  void MuteSound();
  void UnmuteSound();
  void MuteMusic();
  void UnmuteMusic();
};

RL_DECLARE_REGISTRATION(SoundXYZ);

}  // namespace redline::audio_settings
