#include "audio_settings/BackGroundSound.h"

#include <charconv>

#include "platform/core/Log.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

namespace redline::audio_settings {

void BackGroundSound::Update() {
  play = rl::PrefStore::Instance().GetInt(rl::keys::MusicSetting, 0);

  // "Play:" and the value, built without touching the heap (this runs every frame).
  char line[24] = "Play:";
  const auto end = std::to_chars(line + 5, line + sizeof line, play).ptr;
  rl::Log(std::string_view(line, size_t(end - line)));

  rl::AudioSource* source = audio.get();
  if (!source) return;
  if (play == 0) {
    source->Stop();
  } else if (play == 1) {
    // A play request leaves music that already plays alone, so it is not restarted every frame.
    if (!source->isPlaying()) source->Play();
  }
}

RL_COMPONENT(BackGroundSound) {
  f.Field("audio", &BackGroundSound::audio);
  f.Field("play", &BackGroundSound::play);
}

}  // namespace redline::audio_settings
