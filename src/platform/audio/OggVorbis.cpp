// The only place that compiles stb_vorbis (Debian ships the implementation in stb_vorbis.h).
#include <cstdlib>
#include <string>

#include "platform/audio/AudioClip.h"

#include <stb/stb_vorbis.h>

namespace rl::audio_detail {

// On success fills out and leaves error alone; on failure sets error and leaves out untouched.
bool DecodeOggVorbis(std::span<const uint8_t> bytes, DecodedAudio& out, std::string& error) {
  // The decoder takes its length as an int, so a larger size would not survive the cast below.
  if (bytes.size() > size_t(INT32_MAX)) {
    error = "file too large";
    return false;
  }
  int channels = 0, rate = 0;
  short* pcm = nullptr;
  int frames = stb_vorbis_decode_memory(bytes.data(), int(bytes.size()), &channels, &rate, &pcm);
  if (frames < 0 || !pcm) {
    std::free(pcm);
    error = "not a valid Ogg Vorbis stream";
    return false;
  }
  if (channels < 1 || channels > 2) {
    std::free(pcm);
    error = std::to_string(channels) + " channels (only mono and stereo are supported)";
    return false;
  }
  // A frame holds one sample per channel: 1000 stereo frames copy 2000 interleaved values.
  out.samples.assign(pcm, pcm + size_t(frames) * size_t(channels));
  std::free(pcm);
  out.frames = size_t(frames);
  out.channels = channels;
  out.frequency = rate;
  return true;
}

}  // namespace rl::audio_detail
