/*
 * Turns WAV or Ogg Vorbis bytes, or raw samples, into 16-bit clips and manages when their samples
 * are in memory. Load and FromMemory go through DecodeAny, which picks the decoder from the first
 * four bytes, and the constructor then checks the layout. A clip from a file remembers its path,
 * so ReleaseSamples can empty data_ and mono_ and a later data() or monoData() fills them again.
 * Those two vectors are changed in const methods under samplesMutex_, while the layout and length
 * stay fixed once loading is done.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/AudioDevice.h"
#include "platform/core/FileBytes.h"
#include "platform/core/Log.h"

namespace rl {

namespace {

// Assembled byte by byte as little-endian, so neither the machine's byte order nor the alignment
// of p matters. Like ReadU16 and Tag it checks no length; the caller must have made sure the bytes
// are there.
uint32_t ReadU32(const uint8_t* p) noexcept {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t ReadU16(const uint8_t* p) noexcept { return uint16_t(p[0] | p[1] << 8); }
bool Tag(const uint8_t* p, const char* tag) noexcept { return std::memcmp(p, tag, 4) == 0; }

std::string TagName(const uint8_t* p) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += (p[i] >= 32 && p[i] < 127) ? char(p[i]) : '?';
  return s;
}

// Shared by the WAV decoder and the constructor, so a clip with a non-zero frequency has one or
// two channels and a rate of at most 384000.
bool UsableLayout(int channels, int frequency, std::string& error) {
  if (channels < 1 || channels > 2) {
    error = std::to_string(channels) + " channels (only mono and stereo are supported)";
    return false;
  }
  if (frequency <= 0 || frequency > 384000) {
    error = "sample rate " + std::to_string(frequency) + " Hz is out of range";
    return false;
  }
  return true;
}

}  // namespace

namespace audio_detail {

// Walks the chunks after the 12-byte header until a data chunk ends the search. The fmt chunk has
// to come first, because the data cannot be divided into frames without it. With withSamples false
// the same checks run, but only the layout and frame count are filled in.
bool DecodeWav(std::span<const uint8_t> bytes, DecodedAudio& out, std::string& error, bool withSamples) {
  const uint8_t* d = bytes.data();
  const size_t n = bytes.size();
  if (n < 12) {
    error = "too short for a RIFF header";
    return false;
  }
  if (!Tag(d, "RIFF") || !Tag(d + 8, "WAVE")) {
    error = "not a RIFF/WAVE file";
    return false;
  }
  bool haveFmt = false;
  int channels = 0, frequency = 0, bits = 0, blockAlign = 0;
  size_t pos = 12;
  while (pos + 8 <= n) {
    const uint8_t* chunk = d + pos;
    const size_t size = ReadU32(chunk + 4);
    // The bytes really left after this chunk's header. The size field comes from the file and may
    // claim more, so reads are checked against avail.
    const size_t avail = n - pos - 8;
    const uint8_t* body = chunk + 8;
    if (Tag(chunk, "fmt ")) {
      if (size < 16 || avail < 16) {
        error = "fmt chunk truncated";
        return false;
      }
      uint16_t format = ReadU16(body);
      channels = ReadU16(body + 2);
      // A rate too large for int turns negative here and is then refused by UsableLayout.
      frequency = int(ReadU32(body + 4));
      blockAlign = ReadU16(body + 12);
      bits = ReadU16(body + 14);
      if (format == 0xFFFE) {  // WAVE_FORMAT_EXTENSIBLE: the real format is the sub-format's first field
        if (size < 40 || avail < 40) {
          error = "extensible fmt chunk truncated";
          return false;
        }
        format = ReadU16(body + 24);
      }
      if (format != 1) {
        error = "format " + std::to_string(format) + " is not PCM";
        return false;
      }
      if (bits != 8 && bits != 16) {
        error = std::to_string(bits) + "-bit samples (only 8 and 16 are supported)";
        return false;
      }
      if (!UsableLayout(channels, frequency, error)) return false;
      // Stereo 16-bit needs 2 * 16 / 8 = 4. As channels and bits are already checked, a match also
      // means blockAlign is not zero when the data size is divided by it.
      if (blockAlign != channels * bits / 8) {
        error = "block size " + std::to_string(blockAlign) + " does not match the format";
        return false;
      }
      haveFmt = true;
    } else if (Tag(chunk, "data")) {
      if (!haveFmt) {
        error = "data chunk before the fmt chunk";
        return false;
      }
      if (size > avail) {
        error = "data chunk truncated (" + std::to_string(avail) + " of " + std::to_string(size) + " bytes)";
        return false;
      }
      // Rounds down, dropping an incomplete last frame: 10 bytes at 4 per frame give 2 frames.
      const size_t frames = size / size_t(blockAlign);
      const size_t count = frames * size_t(channels);
      out.frames = frames;
      out.channels = channels;
      out.frequency = frequency;
      if (!withSamples) return true;
      out.samples.resize(count);
      if (bits == 16) {
        for (size_t i = 0; i < count; ++i) out.samples[i] = int16_t(ReadU16(body + 2 * i));
      } else {
        // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -32768, 128 becomes 0
        // and 255 becomes 32512.
        for (size_t i = 0; i < count; ++i) out.samples[i] = int16_t((int(body[i]) - 128) * 256);
      }
      return true;
    } else if (size > avail) {
      error = "chunk '" + TagName(chunk) + "' truncated";
      return false;
    }
    // A chunk of 5 bytes moves pos by 8 + 5 + 1 = 14. Without the padding byte every later chunk
    // header would be read one byte off.
    pos += 8 + size + (size & 1);  // chunks are padded to an even size
  }
  error = haveFmt ? "no data chunk" : "no fmt chunk";
  return false;
}

}  // namespace audio_detail

AudioClip::AudioClip(std::string name, std::vector<int16_t> interleaved, int channels, int frequency)
    : name_(std::move(name)) {
  std::string error;
  if (!UsableLayout(channels, frequency, error)) {
    Log("AudioClip " + name_ + ": " + error + "; the clip is empty");
    // Leaves frequency_ and samples_ at 0, which the length methods and Load take as the mark of
    // an empty clip.
    return;
  }
  channels_ = channels;
  frequency_ = frequency;
  // Five stereo values make 2 whole frames, and the resize below cuts the vector to 4, so data_
  // holds exactly samples_ * channels values.
  samples_ = int(interleaved.size() / size_t(channels));
  interleaved.resize(size_t(samples_) * size_t(channels));
  data_ = std::move(interleaved);
}

namespace {
std::vector<int16_t> ToPcm16(std::span<const float> in) {
  std::vector<int16_t> out(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    float v = in[i];
    // Only NaN differs from itself. It would pass through clamp and have no meaningful integer
    // value, so it becomes silence.
    if (!(v == v)) v = 0;  // NaN
    out[i] = int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
  }
  return out;
}
}  // namespace

AudioClip::AudioClip(std::string name, std::span<const float> interleaved, int channels, int frequency)
    : AudioClip(std::move(name), ToPcm16(interleaved), channels, frequency) {}

// Runs while the members still exist, so the device buffer names in buffers_ can still be read.
AudioClip::~AudioClip() { audio_detail::ReleaseClipBuffers(*this); }

namespace {

bool DecodeAny(std::span<const uint8_t> bytes, audio_detail::DecodedAudio& decoded, std::string& error,
               bool withSamples) {
  if (bytes.size() >= 4 && Tag(bytes.data(), "RIFF"))
    return audio_detail::DecodeWav(bytes, decoded, error, withSamples);
  if (bytes.size() >= 4 && Tag(bytes.data(), "OggS")) {
    const bool ok = audio_detail::DecodeOggVorbis(bytes, decoded, error);
    // The Ogg decoder has no mode that skips samples, so they are decoded in full and then freed;
    // frames keeps the length.
    if (!withSamples) std::vector<int16_t>().swap(decoded.samples);
    return ok;
  }
  error = bytes.empty() ? "the file is empty" : "unknown format (neither WAV nor Ogg Vorbis)";
  return false;
}

}  // namespace

const std::vector<int16_t>& AudioClip::data() const {
  std::lock_guard<std::mutex> lock(samplesMutex_);
  // Reads the file again only for a clip that has a length and a path but no samples. If that
  // fails data_ stays empty, and the next call tries again.
  if (data_.empty() && samples_ > 0 && !file_.empty()) {
    std::vector<uint8_t> bytes;
    audio_detail::DecodedAudio decoded;
    std::string error;
    // The file may have been replaced since loading. Samples are taken only if channels, rate and
    // frame count all agree, since samples_ and the length already given out would otherwise be
    // wrong.
    if (!ReadFileBytes(file_, bytes, error) || !DecodeAny(bytes, decoded, error, true))
      Log("AudioClip " + name_ + ": cannot read its samples again from " + file_.string() + ": " + error);
    else if (decoded.channels != channels_ || decoded.frequency != frequency_ ||
             decoded.frames != size_t(samples_))
      Log("AudioClip " + name_ + ": " + file_.string() + " changed since it was loaded; the clip is silent");
    else
      data_ = std::move(decoded.samples);
  }
  return data_;
}

const std::vector<int16_t>& AudioClip::monoData() const {
  if (channels_ == 1) return data();
  // Must come before the lock: data() takes the same mutex, which is not recursive, so calling it
  // with the lock held would deadlock.
  const std::vector<int16_t>& both = data();
  std::lock_guard<std::mutex> lock(samplesMutex_);
  // The size test leaves the mix empty when the samples could not be read again, rather than
  // reading past the end of both.
  if (mono_.empty() && both.size() == 2 * size_t(samples_) && samples_ > 0) {
    mono_.resize(size_t(samples_));
    // The sum is made in int, as two samples can exceed 16 bits: 30000 and 20000 give 25000.
    for (size_t i = 0; i < size_t(samples_); ++i)
      mono_[i] = int16_t((int(both[2 * i]) + int(both[2 * i + 1])) / 2);
  }
  return mono_;
}

bool AudioClip::samplesHeld() const {
  std::lock_guard<std::mutex> lock(samplesMutex_);
  // An empty clip counts as held, since there is nothing to read back.
  return !data_.empty() || samples_ == 0;
}

void AudioClip::ReleaseSamples() const {
  std::lock_guard<std::mutex> lock(samplesMutex_);
  // Without a file the samples could not be recovered, so they stay.
  if (file_.empty()) return;
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<int16_t>().swap(data_);
  std::vector<int16_t>().swap(mono_);
}

namespace {
std::shared_ptr<AudioClip> Decode(std::string name, std::span<const uint8_t> bytes, std::string& error) {
  audio_detail::DecodedAudio decoded;
  if (!DecodeAny(bytes, decoded, error, true)) return nullptr;
  return std::make_shared<AudioClip>(std::move(name), std::move(decoded.samples), decoded.channels,
                                     decoded.frequency);
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromMemory(std::string name, std::span<const uint8_t> bytes) {
  std::string error;
  // name is copied, not moved, because the log line below still needs it.
  std::shared_ptr<AudioClip> clip = Decode(name, bytes, error);
  if (!clip) Log("AudioClip: cannot load " + name + ": " + error);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& path, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, bytes, error)) return nullptr;
  audio_detail::DecodedAudio decoded;
  if (!DecodeAny(bytes, decoded, error, samplesOnLoad)) return nullptr;
  auto clip = std::make_shared<AudioClip>(path.stem().string(), std::move(decoded.samples), decoded.channels,
                                          decoded.frequency);
  // With samplesOnLoad false the constructor saw an empty vector and counted 0 samples, so the
  // length is set from the decoded frame count. A clip whose layout was refused has frequency_ 0
  // and stays empty.
  if (clip->frequency_ > 0) clip->samples_ = int(decoded.frames);
  // From here on the samples may be released, since data() knows where to find them.
  clip->file_ = path;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& path) {
  std::string error;
  std::shared_ptr<AudioClip> clip = Load(path, error);
  if (!clip) Log("AudioClip: cannot load " + path.string() + ": " + error);
  return clip;
}

}  // namespace rl
