/*
 * Keeps the registry of enabled listeners up to date and finds the one a given world hears
 * through. Since the list keeps enabling order, disabling the current listener hands over to the
 * next oldest of that world.
 */
#include "platform/audio/AudioListener.h"

#include <algorithm>
#include <string>

#include "platform/audio/AudioDevice.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace rl {

AudioListener* AudioListener::Active(const World& world) noexcept {
  for (AudioListener* l : audio_detail::registry().listeners)
    if (&l->world() == &world) return l;
  return nullptr;
}

void AudioListener::OnEnable() {
  auto& list = audio_detail::registry().listeners;
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
  int count = 0;
  for (AudioListener* l : list) count += &l->world() == &world();
  if (count > 1)
    Log("There are " + std::to_string(count) +
        " audio listeners in the scene. Please ensure there is always exactly one audio listener in the "
        "scene.");
}

// Leaves no dangling pointer in the registry if OnDisable never ran; after an earlier removal the
// erase finds nothing.
AudioListener::~AudioListener() { AudioListener::OnDisable(); }

void AudioListener::OnDisable() {
  auto& list = audio_detail::registry().listeners;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());  // keeps the order
}

}  // namespace rl
