// MenuSoundClip: gives the AudioSource on its own object the clip named by a file, for the menu's
// interface sounds and music (scene files cannot name a clip on an AudioSource directly). Sits
// beside the source, created by the scene and ended with it; the clip is read once, in Awake,
// from the assets folder or the build's generated sounds.
#pragma once

#include "platform/core/Component.h"
#include "platform/data/Reflection.h"

namespace redline::menus {

class MenuSoundClip : public rl::Component {
 public:
  rl::AssetRef clip;  // "audio/checkpoint.wav"

  void Awake() override;
  bool WantsUpdate() const override { return false; }
};

RL_DECLARE_REGISTRATION(MenuSoundClip);

}  // namespace redline::menus
