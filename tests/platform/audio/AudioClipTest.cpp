// Clips: WAV parsing (generated files, damaged and truncated ones), raw samples, Ogg errors.
#include <unistd.h>

#include <gtest/gtest.h>
#include <string>

#include <filesystem>
#include <fstream>
#include <optional>

#include "AudioTestSupport.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

namespace rl {
namespace {

using namespace testing_audio;

// Writes the bytes under a folder of the build tree and returns the path, for the tests that need
// AudioClip::Load rather than FromMemory. A second call with the same name replaces the file,
// which the changed-file test below depends on.
std::filesystem::path WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
  auto dir = std::filesystem::path(REDLINE_BINARY_DIR) /
             ("tests-tmp" + std::to_string(::getpid())) /* one per process: ctest runs cases side by side */ /
             "audio";
  std::filesystem::create_directories(dir);
  auto path = dir / name;
  // The stream is a temporary, so it is flushed and closed at the end of this statement and a Load
  // of the returned path sees every byte.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

// Eight samples in two channels are four frames, and four frames at 4 Hz last exactly one second.
// In the mono mix the pair (5, -6) averages to -0.5 and gives 0: halves go toward zero, where a
// right shift would give -1.
TEST(AudioClipWav, GeneratedStereo16BitFileLoads) {
  const std::vector<int16_t> samples = {0, 1, -1, 32767, -32768, 1234, 5, -6};
  WavSpec w;
  w.channels = 2;
  w.rate = 4;
  w.payload = Pcm16(samples);
  auto path = WriteTemp("stereo16.wav", BuildWav(w));
  LogCapture cap;
  auto clip = AudioClip::Load(path);
  ASSERT_TRUE(clip);
  EXPECT_TRUE(cap.Lines().empty());
  EXPECT_EQ(clip->name(), "stereo16");
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 4);
  EXPECT_EQ(clip->samples(), 4);
  EXPECT_FLOAT_EQ(clip->length(), 1.0f);
  EXPECT_EQ(clip->data(), samples);
  // Mixed down for 3-D: the average of each left/right pair.
  EXPECT_EQ(clip->monoData(), (std::vector<int16_t>{0, 16383, -15767, 0}));
}

// 8-bit WAV samples are unsigned, so each becomes (value - 128) * 256: 255 gives 32512 and 0 gives
// -32768.
TEST(AudioClipWav, Mono8BitIsCentredOn128) {
  WavSpec w;
  w.bits = 8;
  w.payload = {128, 255, 0, 129};
  auto clip = AudioClip::FromMemory("mono8", BuildWav(w));
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->data(), (std::vector<int16_t>{0, 127 * 256, -128 * 256, 256}));
  // Compares addresses, not contents: a clip with one channel hands out its own samples as the
  // mono mix instead of keeping a second copy.
  EXPECT_EQ(&clip->monoData(), &clip->data());
}

TEST(AudioClipWav, OddSizedChunksArePaddedAndSkipped) {
  WavSpec w;
  w.payload = Pcm16({7, 8});
  PutTag(w.extraChunk, "LIST");
  // The size field says 3 and leaves out the pad byte. A parser that stepped over 3 bytes only
  // would look for the next chunk one byte too early.
  PutU32(w.extraChunk, 3);
  w.extraChunk.insert(w.extraChunk.end(), {'a', 'b', 'c', 0});  // 3 bytes + pad byte
  auto clip = AudioClip::FromMemory("padded", BuildWav(w));
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->data(), (std::vector<int16_t>{7, 8}));
}

// Three 16-bit samples are 6 bytes and a stereo frame takes 4, so one frame stays and the lone 3
// goes. The chunk is all there, which is why this loads while a chunk shorter than its stated size
// is refused.
TEST(AudioClipWav, TrailingPartialFrameIsDropped) {
  WavSpec w;
  w.channels = 2;
  w.payload = Pcm16({1, 2, 3});  // one and a half frames
  auto clip = AudioClip::FromMemory("partial", BuildWav(w));
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->samples(), 1);
  EXPECT_EQ(clip->data(), (std::vector<int16_t>{1, 2}));
}

struct BadWavCase {
  const char* what;
  WavSpec spec;
  const char* reason;  // expected in the log line
};

TEST(AudioClipWav, BadFilesGiveNullAndOneClearLine) {
  WavSpec pcm;
  pcm.payload = Pcm16({1, 2, 3, 4});
  // Copies the plain 16-bit spec and applies one change, so each case differs from it in a single
  // respect.
  auto with = [&](auto change) {
    WavSpec w = pcm;
    change(w);
    return w;
  };
  const std::vector<BadWavCase> cases = {
      {"float samples", with([](WavSpec& w) { w.format = 3; }), "format 3 is not PCM"},
      {"24-bit", with([](WavSpec& w) { w.bits = 24; }), "24-bit samples"},
      {"three channels", with([](WavSpec& w) { w.channels = 3; }), "3 channels"},
      {"zero channels", with([](WavSpec& w) { w.channels = 0; }), "0 channels"},
      {"zero rate", with([](WavSpec& w) { w.rate = 0; }), "sample rate 0 Hz"},
      {"no data", with([](WavSpec& w) { w.noData = true; }), "no data chunk"},
      {"no fmt", with([](WavSpec& w) { w.noFmt = true; }), "data chunk before the fmt chunk"},
      {"data first", with([](WavSpec& w) { w.dataFirst = true; }), "data chunk before the fmt chunk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture cap;
    EXPECT_FALSE(AudioClip::FromMemory("bad", BuildWav(c.spec)));
    // An ASSERT, because the lines below index the first log line.
    ASSERT_EQ(cap.Lines().size(), 1u);
    EXPECT_TRUE(cap.Contains("AudioClip: cannot load bad: ")) << cap.Lines()[0];
    EXPECT_TRUE(cap.Contains(c.reason)) << cap.Lines()[0];
  }
}

TEST(AudioClipWav, EveryTruncationIsRejectedCleanly) {
  WavSpec w;
  w.channels = 2;
  w.payload = Pcm16({1, 2, 3, 4, 5, 6});
  const std::vector<uint8_t> full = BuildWav(w);
  // Cuts the file at every length from 0 to one byte short of whole, so the end falls inside each
  // header field and each sample in turn. Every cut must give null and exactly one line.
  for (size_t n = 0; n < full.size(); ++n) {
    SCOPED_TRACE(n);
    LogCapture cap;
    std::vector<uint8_t> part(full.begin(), full.begin() + std::ptrdiff_t(n));
    EXPECT_FALSE(AudioClip::FromMemory("cut", part));
    EXPECT_EQ(cap.Count("AudioClip: cannot load cut: "), 1);
  }
  LogCapture cap;
  // Six 16-bit samples are 12 bytes of payload; dropping the last 3 leaves the 9 that the message
  // counts.
  auto path = WriteTemp("truncated.wav", std::vector<uint8_t>(full.begin(), full.end() - 3));
  EXPECT_FALSE(AudioClip::Load(path));
  EXPECT_TRUE(cap.Contains("data chunk truncated (9 of 12 bytes)")) << cap.Lines().at(0);
}

// A run with no device loads clips without their samples; the samples come from the file when
// something reads them, and a clip let go of after a device upload reads them again.
struct SamplesOnLoadOff {
  // The flag is static and so shared by all clips in the process. Setting it to true in the
  // destructor keeps later tests on the usual path even when an ASSERT leaves the test early.
  SamplesOnLoadOff() { AudioClip::samplesOnLoad = false; }
  ~SamplesOnLoadOff() { AudioClip::samplesOnLoad = true; }
};

TEST(AudioClipLazy, SamplesStayInTheFileUntilReadAndComeBackAfterRelease) {
  const std::vector<int16_t> samples = {0, 1, -1, 32767, -32768, 1234, 5, -6};
  WavSpec w;
  w.channels = 2;
  w.rate = 4;
  w.payload = Pcm16(samples);
  const auto path = WriteTemp("lazy.wav", BuildWav(w));
  for (bool onLoad : {false, true}) {
    SCOPED_TRACE(onLoad ? "read on load" : "read when asked");
    // The optional makes the guard conditional while still ending it with each pass of the loop.
    std::optional<SamplesOnLoadOff> off;
    if (!onLoad) off.emplace();
    LogCapture cap;
    auto clip = AudioClip::Load(path);
    ASSERT_TRUE(clip);
    // Only the samples are put off: channels, rate and length must be known in both modes before
    // anything reads the data.
    EXPECT_EQ(clip->samplesHeld(), onLoad);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 4);
    EXPECT_EQ(clip->samples(), 4);
    EXPECT_FLOAT_EQ(clip->length(), 1.0f);
    EXPECT_EQ(clip->data(), samples);
    EXPECT_TRUE(clip->samplesHeld());
    clip->ReleaseSamples();
    EXPECT_FALSE(clip->samplesHeld());
    // Asked for straight after the release, so the mix has to bring the samples back by itself,
    // without an earlier call to data().
    EXPECT_EQ(clip->monoData(), (std::vector<int16_t>{0, 16383, -15767, 0}));
    EXPECT_EQ(clip->data(), samples);
    EXPECT_TRUE(cap.Lines().empty());
  }
  // Samples made in code have no file to come back from: they stay.
  AudioClip made("made", std::vector<int16_t>{1, 2}, 1, 8000);
  made.ReleaseSamples();
  EXPECT_EQ(made.data(), (std::vector<int16_t>{1, 2}));
}

TEST(AudioClipLazy, DamagedOrChangedFilesAreCaughtWithoutTheSamples) {
  SamplesOnLoadOff off;
  WavSpec w;
  w.channels = 2;
  w.payload = Pcm16({1, 2, 3, 4, 5, 6});
  const std::vector<uint8_t> full = BuildWav(w);
  {
    // Even with the samples left in the file, loading must notice that the data chunk is shorter
    // than its header says.
    LogCapture cap;
    const auto path = WriteTemp("lazy-truncated.wav", std::vector<uint8_t>(full.begin(), full.end() - 3));
    EXPECT_FALSE(AudioClip::Load(path));
    EXPECT_TRUE(cap.Contains("data chunk truncated (9 of 12 bytes)"));
  }
  const auto path = WriteTemp("lazy-changed.wav", full);
  auto clip = AudioClip::Load(path);
  ASSERT_TRUE(clip);
  WavSpec shorter = w;
  shorter.payload = Pcm16({1, 2});
  // Replaces the file behind the loaded clip: it was measured at three stereo frames and now finds
  // one.
  WriteTemp("lazy-changed.wav", BuildWav(shorter));
  LogCapture cap;
  EXPECT_TRUE(clip->data().empty());
  EXPECT_TRUE(cap.Contains("changed since it was loaded; the clip is silent"));
  // The length stays as measured at load, 3 frames at 8000 Hz, although the clip has no samples to
  // play.
  EXPECT_FLOAT_EQ(clip->length(), 3.0f / 8000.0f);
}

TEST(AudioClipWav, ExtensibleFormatWithPcmSubformatLoads) {
  std::vector<uint8_t> b;
  PutTag(b, "RIFF");
  PutU32(b, 0);  // patched below
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  // The 40 bytes are 16 of basic format, 2 for the extension size, 6 for valid bits and channel
  // mask, and 16 for the sub-format.
  PutU32(b, 40);
  PutU16(b, 0xFFFE);
  PutU16(b, 1);
  PutU32(b, 22050);
  PutU32(b, 44100);
  PutU16(b, 2);
  PutU16(b, 16);
  PutU16(b, 22);  // extension size
  PutU16(b, 16);  // valid bits
  PutU32(b, 4);   // channel mask
  PutU16(b, 1);   // sub-format: PCM
  // Fills the sub-format up to 16 bytes. With zeros here the file still has to load, so the code
  // in its first two bytes is what decides.
  for (int i = 0; i < 14; ++i) b.push_back(0);
  PutTag(b, "data");
  PutU32(b, 4);
  PutU16(b, 100);
  PutU16(b, uint16_t(-100));
  // The RIFF size leaves out the tag and the size field itself: 72 bytes in all give 64. Patching
  // the two low bytes is enough for a file this small.
  const uint32_t riff = uint32_t(b.size() - 8);
  b[4] = uint8_t(riff);
  b[5] = uint8_t(riff >> 8);
  auto clip = AudioClip::FromMemory("ext", b);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->frequency(), 22050);
  EXPECT_EQ(clip->data(), (std::vector<int16_t>{100, -100}));
}

// The name "x" has no extension, so the format must be told from the first bytes: "RIFF" and
// "OggS" each lead to their own parser's message, other bytes to "unknown format".
TEST(AudioClipFiles, UnreadableOrUnknownInputIsReported) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"empty", {}, "the file is empty"},
      {"text", {'h', 'e', 'l', 'l', 'o'}, "unknown format"},
      {"riff but not wave", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, "not a RIFF/WAVE file"},
      {"broken ogg",
       {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3},
       "not a valid Ogg Vorbis stream"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture cap;
    EXPECT_FALSE(AudioClip::FromMemory("x", c.bytes));
    EXPECT_TRUE(cap.Contains(c.reason)) << (cap.Lines().empty() ? "" : cap.Lines()[0]);
  }
  LogCapture cap;
  EXPECT_FALSE(AudioClip::Load("/nonexistent/dir/missing.ogg"));
  EXPECT_TRUE(cap.Contains("AudioClip: cannot load /nonexistent/dir/missing.ogg: cannot open the file"));
}

TEST(AudioClipSamples, RawSamplesMakeAClip) {
  const std::vector<float> s = {0.0f, 1.0f, -1.0f, 2.0f, -7.0f, 0.5f};
  AudioClip clip("synth", std::span<const float>(s), 2, 3);
  EXPECT_EQ(clip.samples(), 3);
  EXPECT_FLOAT_EQ(clip.length(), 1.0f);
  // Floats are scaled by 32767 after clamping to -1..1, so 2 and -7 land on the limits and -1
  // gives -32767, not -32768. 0.5 comes to 16383.5 and rounds to 16384.
  EXPECT_EQ(clip.data(), (std::vector<int16_t>{0, 32767, -32767, 32767, -32767, 16384}));
}

TEST(AudioClipSamples, UnusableLayoutGivesAnEmptyClipAndALine) {
  LogCapture cap;
  AudioClip bad("bad", std::vector<int16_t>{1, 2, 3}, 6, 44100);
  EXPECT_EQ(bad.samples(), 0);
  EXPECT_EQ(bad.length(), 0.0f);
  // A rate of 0 must give length 0 rather than a division by zero.
  AudioClip noRate("noRate", std::vector<int16_t>{1, 2, 3}, 1, 0);
  EXPECT_EQ(noRate.length(), 0.0f);
  EXPECT_EQ(cap.Count("the clip is empty"), 2);
}

}  // namespace
}  // namespace rl
