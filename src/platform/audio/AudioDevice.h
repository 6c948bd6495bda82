// Internal to the audio layer: the registry of live sources and listeners and the calls the
// components make into the output device. Game code uses AudioSource, AudioListener and
// AudioSystem instead.
#pragma once

#include <vector>

namespace rl {
class AudioClip;
class AudioSource;
class AudioListener;

namespace audio_detail {

// Enabled sources and listeners of every world, in the order they were enabled. Components add
// themselves in OnEnable and leave in OnDisable; the AudioSystem of each world picks its own.
struct Registry {
  std::vector<AudioSource*> sources;
  std::vector<AudioListener*> listeners;
};
Registry& registry() noexcept;

// Frees a device voice (stops its sound); a no-op for -1 or without a device.
void ReleaseVoice(int voice) noexcept;
// Frees the clip's device buffers if the device that made them is still open.
void ReleaseClipBuffers(AudioClip& clip) noexcept;

}  // namespace audio_detail
}  // namespace rl
