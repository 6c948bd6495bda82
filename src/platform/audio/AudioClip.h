// AudioClip: decoded sound data (16-bit PCM, mono or stereo) shared by the sources that play it.
//
// Made by AudioClip::Load (WAV PCM 8/16-bit or Ogg Vorbis, chosen by the file's content, not its
// name), AudioClip::FromMemory, or the constructors from raw samples for sounds the game
// synthesises. Held by std::shared_ptr: a clip lives while any source, one-shot or cache still
// holds it, and frees its device buffers when the last holder lets go. A file that cannot be read
// or decoded gives a null clip and one log line naming the file and the reason; never a crash.
//
// A clip read from a file keeps the file's path, so its samples can leave memory and come back:
// with `samplesOnLoad` false (a run with no audio device) Load reads the format and length and
// leaves the samples in the file until data() or monoData() first asks for them; with a device the
// audio system lets go of them once the device has its own copy (ReleaseSamples). A file that
// changed or vanished in between gives empty samples and one log line.
//
// Units: frequency in Hz, length in seconds, samples counted per channel (one sample of a stereo
// clip is a left/right pair). Only mono clips are positioned in 3-D by the device; a stereo clip
// played by a 3-D source (spatialBlend > 0) is mixed down to mono for it.
//
//   auto clip = rl::AudioClip::Load(REDLINE_ASSETS_DIR "/audio/engine.ogg");
//   if (clip) source.clip = clip;
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace rl {

class AudioClip {
 public:
  // Interleaved samples (L R L R … for stereo). channels must be 1 or 2 and frequency positive;
  // anything else gives an empty clip (length 0) with a log line. A trailing partial frame is
  // dropped.
  AudioClip(std::string name, std::vector<int16_t> interleaved, int channels, int frequency);
  // Float samples in -1…1 (clamped), converted to 16-bit.
  AudioClip(std::string name, std::span<const float> interleaved, int channels, int frequency);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  static std::shared_ptr<AudioClip> Load(const std::filesystem::path& path);
  static std::shared_ptr<AudioClip> FromMemory(std::string name, std::span<const uint8_t> bytes);
  // As Load, but logs nothing: a file that cannot be read or decoded gives null and the reason in
  // `error` (for callers that report it with more context, such as the scene loader).
  static std::shared_ptr<AudioClip> Load(const std::filesystem::path& path, std::string& error);

  // The path under assets/ a data file named this clip by ("audio/checkpoint.wav"); empty for
  // clips made in code. Saving a scene writes it back.
  const std::string& assetPath() const noexcept { return assetPath_; }
  void set_assetPath(std::string path) { assetPath_ = std::move(path); }

  const std::string& name() const noexcept { return name_; }
  float length() const noexcept { return frequency_ > 0 ? float(double(samples_) / frequency_) : 0.0f; }
  double lengthAsDouble() const noexcept { return frequency_ > 0 ? double(samples_) / frequency_ : 0.0; }
  int samples() const noexcept { return samples_; }
  int channels() const noexcept { return channels_; }
  int frequency() const noexcept { return frequency_; }
  // The interleaved samples (read from the clip's file first when they are not in memory).
  const std::vector<int16_t>& data() const;
  // The clip mixed down to one channel (the clip's own data when it is mono).
  const std::vector<int16_t>& monoData() const;

  // False: Load reads a file's format and length only; the samples are read when first asked
  // for. Process-wide; set once at start-up (a headless run sets it false).
  static inline bool samplesOnLoad = true;
  // True while the samples are in memory (always for clips made in code or from memory).
  bool samplesHeld() const;
  // Drops the samples (and the mixed-down copy) of a clip read from a file; the next data() or
  // monoData() reads them again. Clips made in code keep theirs. Callers must not hold a reference
  // from data() across it.
  void ReleaseSamples() const;

  // Device buffers, filled in by the audio system when the clip is first played on a device.
  struct DeviceBuffers {
    uint32_t native = 0;  // the clip as it is
    uint32_t mono = 0;    // mixed down, for 3-D playback of stereo clips
    uint64_t device = 0;  // which device opening made them (0: none)
  };
  DeviceBuffers& deviceBuffers() const noexcept { return buffers_; }

 private:
  std::string name_;
  std::string assetPath_;
  std::filesystem::path file_;  // where the samples can be read again; empty for clips made in code
  mutable std::vector<int16_t> data_;
  mutable std::vector<int16_t> mono_;
  mutable std::mutex samplesMutex_;
  int channels_ = 1;
  int frequency_ = 0;
  int samples_ = 0;
  mutable DeviceBuffers buffers_;
};

namespace audio_detail {
// Decoded PCM from a WAV file image; false with `error` set when the data is not a usable WAV.
struct DecodedAudio {
  std::vector<int16_t> samples;
  size_t frames = 0;  // samples per channel (also when the samples were not asked for)
  int channels = 0;
  int frequency = 0;
};
// `withSamples` false checks the whole file and gives its layout and length but no samples.
bool DecodeWav(std::span<const uint8_t> bytes, DecodedAudio& out, std::string& error,
               bool withSamples = true);
bool DecodeOggVorbis(std::span<const uint8_t> bytes, DecodedAudio& out, std::string& error);
}  // namespace audio_detail

}  // namespace rl
