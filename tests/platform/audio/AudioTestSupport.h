// Shared helpers for the audio tests: synthesised clips and WAV images built in memory.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace rl::testing_audio {

// A mono sine clip of `seconds` at `frequency` Hz sample rate.
inline std::shared_ptr<AudioClip> SineClip(double seconds, int frequency = 1000, std::string name = "sine") {
  std::vector<float> s(size_t(std::lround(seconds * frequency)));
  for (size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * std::sin(float(i) * 0.25f);
  return std::make_shared<AudioClip>(std::move(name), std::span<const float>(s), 1, frequency);
}

inline void PutU16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void PutU32(std::vector<uint8_t>& b, uint32_t v) {
  PutU16(b, v & 0xFFFF);
  PutU16(b, v >> 16);
}
inline void PutTag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

struct WavSpec {
  int format = 1;
  int channels = 1;
  int rate = 8000;
  int bits = 16;
  std::vector<uint8_t> payload;     // the data chunk's bytes
  std::vector<uint8_t> extraChunk;  // a whole chunk placed between fmt and data (may be odd-sized)
  bool dataFirst = false;
  bool noData = false;
  bool noFmt = false;
};

inline std::vector<uint8_t> BuildWav(const WavSpec& w) {
  std::vector<uint8_t> fmt;
  PutTag(fmt, "fmt ");
  PutU32(fmt, 16);
  PutU16(fmt, uint32_t(w.format));
  PutU16(fmt, uint32_t(w.channels));
  PutU32(fmt, uint32_t(w.rate));
  const int block = w.channels * w.bits / 8;
  PutU32(fmt, uint32_t(w.rate * block));
  PutU16(fmt, uint32_t(block));
  PutU16(fmt, uint32_t(w.bits));
  std::vector<uint8_t> data;
  PutTag(data, "data");
  PutU32(data, uint32_t(w.payload.size()));
  data.insert(data.end(), w.payload.begin(), w.payload.end());
  if (w.payload.size() & 1) data.push_back(0);

  std::vector<uint8_t> body;
  PutTag(body, "WAVE");
  if (w.dataFirst && !w.noData) body.insert(body.end(), data.begin(), data.end());
  if (!w.noFmt) body.insert(body.end(), fmt.begin(), fmt.end());
  body.insert(body.end(), w.extraChunk.begin(), w.extraChunk.end());
  if (!w.dataFirst && !w.noData) body.insert(body.end(), data.begin(), data.end());
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  PutU32(out, uint32_t(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// 16-bit little-endian bytes of the given samples.
inline std::vector<uint8_t> Pcm16(const std::vector<int16_t>& s) {
  std::vector<uint8_t> b;
  for (int16_t v : s) PutU16(b, uint16_t(v));
  return b;
}

}  // namespace rl::testing_audio
