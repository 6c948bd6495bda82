// AudioSystem: the audio layer's part in the frame. Added by rl::InstallAudio(world, headless),
// destroyed with its World (closing the output device when it was the last user).
//
//   OnFrameBegin  advances every enabled AudioSource of its world by the frame's UNSCALED time
//                 (zero for sources held by AudioListener::pause), ending clips and one-shots
//                 that have played out and destroying PlayClipAtPoint objects once silent.
//   OnRender      after animation: hands the listener's and sources' world positions (metres),
//                 gains and play/pause/stop state to the output device, if there is one.
//
// Headless (or when no device opens) only the logical state is kept, and game code cannot tell
// the difference. With a device, OpenAL Soft is used; the driver is the player's ALSOFT_DRIVERS
// setting when there is one, else "pulse,alsa,null" ("pulse,null" on machines without ALSA
// sound cards), so a machine without sound opens the silent null output instead of printing ALSA
// errors. A device that cannot open gives one log line and the game carries on without sound.
#pragma once

#include <string>

#include "platform/core/World.h"

namespace rl {

class AudioSystem final : public System {
 public:
  AudioSystem(World& world, bool headless);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  void OnFrameBegin() override;
  void OnRender() override;

  bool hasDevice() const noexcept { return device_; }
  // The output device's name ("No Output" for OpenAL's null driver); empty without a device.
  std::string deviceName() const;
  // Device voices in use right now (the clip of a source and each one-shot take one).
  int voicesInUse() const noexcept;

 private:
  World& world_;
  bool device_ = false;
};

// Adds the AudioSystem once. headless: never open a device.
AudioSystem& InstallAudio(World& world, bool headless);

}  // namespace rl
