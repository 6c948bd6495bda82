// SoundManager: an on/off switch widget for the sound-effects or the music setting (not the race
// sound manager, which is Zelvo::SoundManager). Created by the scene on the menu's settings screen
// and the race scene's panels. Using it stores the new value ("SoundSetting" / "MusicSetting",
// 1 on, 0 off) and applies it at once: to the menu's SoundXYZ when one is alive, otherwise to the
// race's sound state (Zelvo::SoundManager's music volume, the listener, SoundXYZ::IsSoundMuted).
//
// Key numbers of the two operations: 1 = sound effects, 2 = music; any other number only changes
// which object is shown. `ON` is shown while the setting is off, `OFF` while it is on.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/data/Reflection.h"

namespace redline::audio_settings {

class SoundManager : public rl::Component {
 public:
  rl::Handle<rl::GameObject> ON;
  rl::Handle<rl::GameObject> OFF;
  int Soundsetting = 0;
  int MusicSetting = 0;
  bool isMusic = false;
  int Index = 0;  // not used

  // Creation: log line, CheckSoundStatus now and once more 0.5 s of game time later.
  void Awake() override;
  bool WantsUpdate() const override { return false; }

  // Shows and applies what is stored for this widget's setting.
  void CheckSoundStatus();
  // Switches the setting `key` off.
  void ONButton(int key);
  // Switches the setting `key` on.
  void OFFButton(int key);
};

RL_DECLARE_REGISTRATION(SoundManager);

}  // namespace redline::audio_settings
