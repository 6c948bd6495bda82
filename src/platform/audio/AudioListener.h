// AudioListener: the ears of the scene. Added to an object (normally the camera) with
// AddComponent<AudioListener>() or by the scene loader, ended with its object. The one listener
// in use follows its object's world position and rotation every frame (metres, world frame).
//
// Exactly one listener should be enabled at a time. When a second one is enabled the audio
// system logs "There are N audio listeners in the scene. Please ensure there is always exactly one
// audio listener in the scene." and keeps using the one enabled first. With none, sounds are
// heard from the world origin.
//
// Two process-wide settings, as game engines have them:
//   AudioListener::volume  master gain 0…1 (clamped when used)
//   AudioListener::pause   while true, every source (except those with ignoreListenerPause) is
//                          held: nothing is heard and playback time does not advance.
#pragma once

#include "platform/core/Component.h"

namespace rl {

class AudioListener : public Component {
 public:
  static inline float volume = 1.0f;
  static inline bool pause = false;

  // The listener the given world hears through: the first enabled one, or null.
  static AudioListener* Active(const World& world) noexcept;

  AudioListener() = default;
  AudioListener(const AudioListener& o) : Component(o) {}
  ~AudioListener() override;

  void OnEnable() override;
  void OnDisable() override;
  bool WantsUpdate() const override { return false; }
};

}  // namespace rl
