// BackGroundSound: a music source that follows the stored music setting every frame ("MusicSetting",
// read with default 0 here: no stored value means silent). Created by the scene; `audio` is set
// there.
#pragma once

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/data/Reflection.h"

namespace redline::audio_settings {

class BackGroundSound : public rl::Component {
 public:
  rl::Handle<rl::AudioSource> audio;
  int play = 0;  // the value of "MusicSetting" read this frame

  void Update() override;
};

RL_DECLARE_REGISTRATION(BackGroundSound);

}  // namespace redline::audio_settings
