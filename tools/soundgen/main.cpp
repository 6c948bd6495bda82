// soundgen: synthesises the game's sounds as 16-bit mono WAV files. Deterministic: every random
// draw comes from a fixed-seed generator, so the same build makes the same bytes.
//
//   soundgen <output dir>      (the build runs it into <build>/generated/audio)
//
// Engine loops: a four-cylinder bike's firing pulses (two per crank turn) with harmonics, intake
// noise shaped by each pulse, a whole number of firing cycles per loop so it repeats seamlessly.
// The engine-sound mix pitches idle/low/high between about 0.5 and 2.0; their base firing rates
// (40, 90 and 180 Hz ≈ 1,200, 2,700 and 5,400 rpm) overlap across that range.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

struct Rng {
  uint64_t s;
  explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
  double Next() {  // 0…1
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return double(s >> 11) / double(1ull << 53);
  }
  double Noise() { return Next() * 2 - 1; }
};

using Buffer = std::vector<double>;

Buffer Make(double seconds) { return Buffer(size_t(seconds * kRate + 0.5), 0.0); }

// One-pole low-pass at `hz`.
void LowPass(Buffer& b, double hz) {
  const double a = 1 - std::exp(-2 * kPi * hz / kRate);
  double y = 0;
  for (double& x : b) x = y += a * (x - y);
}
void HighPass(Buffer& b, double hz) {
  Buffer low = b;
  LowPass(low, hz);
  for (size_t i = 0; i < b.size(); ++i) b[i] -= low[i];
}
// Band-pass biquad (constant peak gain).
void BandPass(Buffer& b, double hz, double q) {
  const double w = 2 * kPi * hz / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
  const double a0 = 1 + alpha, b0 = alpha / a0, b2 = -alpha / a0, a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (double& x : b) {
    double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    x = y;
  }
}

void Normalise(Buffer& b, double peak) {
  double m = 1e-9;
  for (double x : b) m = std::max(m, std::abs(x));
  for (double& x : b) x *= peak / m;
}

// Crossfades the tail into the head so the buffer loops without a click.
void MakeLoop(Buffer& b, double fadeSeconds) {
  const size_t n = std::min(b.size() / 2, size_t(fadeSeconds * kRate));
  Buffer out(b.begin(), b.end() - long(n));
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / double(n);
    out[i] = out[i] * t + b[b.size() - n + i] * (1 - t);
  }
  b.swap(out);
}

void FadeEdges(Buffer& b, double in, double out) {
  const size_t ni = size_t(in * kRate), no = size_t(out * kRate);
  for (size_t i = 0; i < ni && i < b.size(); ++i) b[i] *= double(i) / double(ni);
  for (size_t i = 0; i < no && i < b.size(); ++i) b[b.size() - 1 - i] *= double(i) / double(no);
}

bool WriteWav(const std::filesystem::path& file, const Buffer& b) {
  std::ofstream o(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t bytes = uint32_t(b.size() * 2);
  o.write("RIFF", 4);
  u32(36 + bytes);
  o.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  o.write("data", 4);
  u32(bytes);
  for (double x : b) {
    long v = std::lround(std::clamp(x, -1.0, 1.0) * 32767.0);
    u16(uint16_t(int16_t(v)));
  }
  return bool(o);
}

// ---- engine ----

// `cycles` firing pulses at `firing` Hz; each pulse a decaying burst of harmonics plus shaped noise.
Buffer Engine(double firing, int cycles, double roughness, uint64_t seed) {
  const double period = 1.0 / firing;
  // Four spare pulses are crossfaded into the start, leaving exactly `cycles` pulses.
  constexpr int kSpare = 4;
  Buffer b(size_t(std::lround(period * (cycles + kSpare) * kRate)), 0.0);
  Rng rng(seed);
  Buffer noise(b.size());
  for (double& x : noise) x = rng.Noise();
  BandPass(noise, firing * 6, 0.8);
  // Small per-cylinder differences make it sound like an engine, not a buzzer; the pattern repeats
  // every four pulses so the loop stays exact.
  const double cyl[4] = {1.0, 0.82, 0.93, 0.76};
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = double(i) / kRate;
    const int pulse = int(t / period);
    const double tp = t - pulse * period;
    const double env = std::exp(-tp / (period * 0.28));
    const double a = cyl[pulse % 4];
    double v = 0;
    for (int h = 1; h <= 7; ++h) v += std::sin(2 * kPi * firing * h * t + h * 0.7) / (h * 0.9);
    v *= 0.35 + 0.65 * env * a;
    v += noise[i] * env * a * roughness * 2.5;
    // The crank's half-order rumble (one turn = two pulses).
    v += 0.35 * std::sin(2 * kPi * firing * 0.5 * t);
    b[i] = v;
  }
  // Exhaust note: soften the very top, keep the bark.
  LowPass(b, std::min(5000.0, firing * 28));
  HighPass(b, 25);
  b.resize(size_t(std::lround(period * (cycles + kSpare) * kRate)));
  MakeLoop(b, period * kSpare);
  Normalise(b, 0.8);
  return b;
}

// ---- effects ----

Buffer GearChange() {
  Buffer b = Make(0.35);
  Rng rng(7);
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kRate;
    // A mechanical clunk, then the revs falling away.
    double clunk = (rng.Noise() * 0.6 + std::sin(2 * kPi * 140 * t)) * std::exp(-t / 0.025);
    double f = 220 - 120 * std::min(1.0, t / 0.3);
    double rev = 0.4 * std::sin(2 * kPi * f * t) * std::exp(-t / 0.15) * (t > 0.03 ? 1 : 0);
    b[i] = clunk + rev;
  }
  LowPass(b, 3000);
  FadeEdges(b, 0.002, 0.05);
  Normalise(b, 0.8);
  return b;
}

Buffer Boost() {
  Buffer b = Make(1.6);
  Rng rng(11);
  for (double& x : b) x = rng.Noise();
  // A whoosh: noise through a band sweeping up, with a rising whine.
  Buffer out(b.size());
  for (size_t i = 0; i < b.size(); i += 512) {
    Buffer chunk(b.begin() + long(i), b.begin() + long(std::min(b.size(), i + 1024)));
    double t = double(i) / double(b.size());
    BandPass(chunk, 400 + 2600 * t, 1.2);
    for (size_t k = 0; k < 512 && i + k < out.size(); ++k) out[i + k] = chunk[k];
  }
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = double(i) / double(out.size());
    phase += 2 * kPi * (600 + 900 * t) / kRate;
    double env = std::min(1.0, t * 8) * (1 - t * 0.6);
    out[i] = (out[i] * 1.6 + 0.25 * std::sin(phase)) * env;
  }
  FadeEdges(out, 0.01, 0.3);
  Normalise(out, 0.8);
  return out;
}

Buffer Crash() {
  Buffer b = Make(1.4);
  Rng rng(13);
  Buffer noise(b.size());
  for (double& x : noise) x = rng.Noise();
  Buffer low = noise;
  LowPass(low, 300);
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kRate;
    b[i] = low[i] * 3 * std::exp(-t / 0.25) + noise[i] * 0.5 * std::exp(-t / 0.12) +
           std::sin(2 * kPi * 55 * t) * std::exp(-t / 0.18);
  }
  // Metal clanks and scrapes after the impact.
  for (int k = 0; k < 9; ++k) {
    double at = 0.05 + rng.Next() * 0.9, f = 900 + rng.Next() * 2200;
    for (size_t i = size_t(at * kRate); i < b.size(); ++i) {
      double t = double(i) / kRate - at;
      b[i] += 0.35 * std::sin(2 * kPi * f * t) * std::exp(-t / 0.06);
    }
  }
  FadeEdges(b, 0.001, 0.3);
  Normalise(b, 0.9);
  return b;
}

Buffer Skid() {
  Buffer b = Make(2.05);
  Rng rng(17);
  for (double& x : b) x = rng.Noise();
  BandPass(b, 1100, 2.5);
  double phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kRate;
    double f = 820 + 60 * std::sin(2 * kPi * 3 * t) + 25 * std::sin(2 * kPi * 7 * t);
    phase += 2 * kPi * f / kRate;
    b[i] = b[i] * 0.7 + 0.3 * std::sin(phase) * (0.7 + 0.3 * std::sin(2 * kPi * 5 * t));
  }
  MakeLoop(b, 0.05);
  Normalise(b, 0.7);
  return b;
}

// Rolling noise of a surface: `tone` Hz band, `grit` random clicks per second (gravel).
Buffer Surface(double tone, double q, double grit, uint64_t seed) {
  Buffer b = Make(2.05);
  Rng rng(seed);
  for (double& x : b) x = rng.Noise();
  BandPass(b, tone, q);
  for (size_t i = 0; i < b.size(); ++i)
    if (rng.Next() < grit / kRate) {
      double f = 1500 + rng.Next() * 3000;
      for (size_t k = 0; k < 300 && i + k < b.size(); ++k)
        b[i + k] += 0.8 * std::sin(2 * kPi * f * double(k) / kRate) * std::exp(-double(k) / 60.0);
    }
  MakeLoop(b, 0.05);
  Normalise(b, 0.6);
  return b;
}

// ---- interface sounds ----

Buffer Tone(double seconds, const std::vector<double>& freqs, double decay, double attack = 0.005) {
  Buffer b = Make(seconds);
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kRate, v = 0;
    for (double f : freqs)
      v += std::sin(2 * kPi * f * t) + 0.3 * std::sin(4 * kPi * f * t) + 0.12 * std::sin(6 * kPi * f * t);
    b[i] = v * std::min(1.0, t / attack) * std::exp(-t / decay);
  }
  FadeEdges(b, 0.0, 0.03);
  Normalise(b, 0.75);
  return b;
}

// A bell: inharmonic partials, the higher ones dying faster.
void Bell(Buffer& b, double at, double f, double amp) {
  const double partials[4][2] = {{1, 1}, {2.76, 0.5}, {5.4, 0.25}, {8.93, 0.12}};
  for (size_t i = size_t(at * kRate); i < b.size(); ++i) {
    double t = double(i) / kRate - at;
    for (const auto& p : partials)
      b[i] += amp * p[1] * std::sin(2 * kPi * f * p[0] * t) * std::exp(-t * (2.5 + p[0]));
  }
}

Buffer Checkpoint() {
  Buffer b = Make(1.0);
  Bell(b, 0.0, 1318.5, 1.0);   // E6
  Bell(b, 0.12, 1760.0, 1.0);  // A6
  FadeEdges(b, 0.002, 0.1);
  Normalise(b, 0.75);
  return b;
}

Buffer SpeedTrap() {
  Buffer b = Make(1.1);
  Rng rng(19);
  // The camera's shutter click, then a rising three-note chime.
  for (size_t i = 0; i < size_t(0.03 * kRate); ++i) b[i] = rng.Noise() * std::exp(-double(i) / 200.0);
  Bell(b, 0.05, 1046.5, 0.8);
  Bell(b, 0.15, 1318.5, 0.8);
  Bell(b, 0.25, 1568.0, 0.9);
  FadeEdges(b, 0.001, 0.1);
  Normalise(b, 0.75);
  return b;
}

// ---- music ----

double Midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

struct Song {
  double bpm;
  int root;                              // MIDI note of the key
  std::vector<std::vector<int>> chords;  // semitones above the root, one chord per bar
  int bars;
  double swing;
  int lead;  // lead voice: 0 square-ish, 1 soft saw, 2 pluck
  uint64_t seed;
};

void AddNote(Buffer& b, double at, double len, double f, double amp, int voice) {
  const size_t start = size_t(at * kRate), n = size_t((len + 0.25) * kRate);
  for (size_t k = 0; k < n && start + k < b.size(); ++k) {
    double t = double(k) / kRate;
    double env = std::min(1.0, t / 0.01) * (t < len ? 1.0 : std::exp(-(t - len) / 0.08));
    double v;
    switch (voice) {
      case 0:
        v = std::tanh(3 * std::sin(2 * kPi * f * t)) * 0.6;
        break;  // square-ish
      case 1:
        v = std::sin(2 * kPi * f * t) + 0.5 * std::sin(4 * kPi * f * t) + 0.25 * std::sin(6 * kPi * f * t);
        break;
      case 2:
        v = std::sin(2 * kPi * f * t) * std::exp(-t / 0.25) * 1.5;
        break;  // pluck
      default:
        v = std::sin(2 * kPi * f * t);  // pad / bass
    }
    b[start + k] += v * env * amp;
  }
}

Buffer Music(const Song& s) {
  const double beat = 60.0 / s.bpm, bar = beat * 4;
  Buffer b = Make(bar * s.bars);
  Rng rng(s.seed);
  // A fixed eight-step melody pattern per song, repeated with variation.
  std::vector<int> motif(8);
  for (int& m : motif) m = int(rng.Next() * 5);
  const int scale[5] = {0, 2, 4, 7, 9};  // pentatonic: always pleasant over the chords
  for (int barIndex = 0; barIndex < s.bars; ++barIndex) {
    const auto& chord = s.chords[size_t(barIndex) % s.chords.size()];
    const double t0 = barIndex * bar;
    // Pad: the chord, held.
    for (int n : chord) AddNote(b, t0, bar * 0.95, Midi(s.root + n), 0.07, 3);
    // Bass: root on the beats, fifth on the off-beat.
    for (int q = 0; q < 4; ++q) {
      AddNote(b, t0 + q * beat, beat * 0.45, Midi(s.root - 24 + chord[0]), 0.3, 3);
      AddNote(b, t0 + (q + 0.5) * beat, beat * 0.3, Midi(s.root - 12 + chord[0] + 7), 0.14, 3);
    }
    // Arpeggio in eighths.
    for (int e = 0; e < 8; ++e) {
      int n = chord[size_t(e) % chord.size()] + (e >= 4 ? 12 : 0);
      double sw = (e % 2) ? s.swing * beat * 0.5 : 0;
      AddNote(b, t0 + e * beat * 0.5 + sw, beat * 0.3, Midi(s.root + 12 + n), 0.06, 2);
    }
    // Lead: the motif over the second half of the song.
    if (barIndex >= s.bars / 4)
      for (int e = 0; e < 8; e += (barIndex % 2 ? 1 : 2)) {
        int deg = (motif[size_t(e)] + barIndex) % 5;
        AddNote(b, t0 + e * beat * 0.5, beat * 0.4, Midi(s.root + 12 + scale[deg]), 0.08, s.lead);
      }
    // Drums: kick on 1 and 3, snare on 2 and 4, hats in eighths.
    for (int q = 0; q < 4; ++q) {
      const double tq = t0 + q * beat;
      for (size_t k = 0; k < size_t(0.25 * kRate) && size_t(tq * kRate) + k < b.size(); ++k) {
        double t = double(k) / kRate;
        size_t i = size_t(tq * kRate) + k;
        if (q % 2 == 0)
          b[i] += 0.5 * std::sin(2 * kPi * (50 + 90 * std::exp(-t / 0.03)) * t) * std::exp(-t / 0.12);
        else
          b[i] += 0.22 * rng.Noise() * std::exp(-t / 0.06) +
                  0.15 * std::sin(2 * kPi * 190 * t) * std::exp(-t / 0.05);
      }
      for (int h = 0; h < 2; ++h) {
        size_t i0 = size_t((tq + h * beat * 0.5) * kRate);
        for (size_t k = 0; k < 900 && i0 + k < b.size(); ++k) {
          double n = rng.Noise();
          b[i0 + k] += 0.05 * n * std::exp(-double(k) / 250.0) * (k > 0 ? 1 : 0);
        }
      }
    }
  }
  LowPass(b, 7000);
  MakeLoop(b, 0.02);
  Normalise(b, 0.7);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: soundgen <output dir>\n");
    return 64;
  }
  const std::filesystem::path out = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  struct Item {
    const char* name;
    std::function<Buffer()> make;
  };
  const std::vector<Item> items = {
      {"engine_idle", [] { return Engine(40, 80, 0.35, 1); }},    // 2.0 s
      {"engine_low", [] { return Engine(90, 180, 0.3, 2); }},     // 2.0 s
      {"engine_high", [] { return Engine(180, 360, 0.25, 3); }},  // 2.0 s
      {"gear_change", GearChange},
      {"boost", Boost},
      {"crash", Crash},
      {"skid", Skid},
      {"surface_asphalt", [] { return Surface(180, 0.7, 0, 21); }},
      {"surface_grass", [] { return Surface(450, 0.9, 25, 22); }},
      {"surface_gravel", [] { return Surface(900, 0.6, 320, 23); }},
      {"countdown_3", [] { return Tone(0.45, {587.3}, 0.25); }},
      {"countdown_2", [] { return Tone(0.45, {587.3}, 0.25); }},
      {"countdown_1", [] { return Tone(0.45, {587.3}, 0.25); }},
      {"countdown_go",
       [] {
         return Tone(1.0, {1174.7, 1480.0, 1760.0}, 0.5);
       }},
      {"checkpoint", Checkpoint},
      {"speedtrap", SpeedTrap},
      {"music_1",
       [] {
         return Music({120, 57, {{0, 4, 7}, {-4, 0, 3}, {-7, -3, 0}, {-5, -1, 2}}, 16, 0.0, 0, 31});
       }},
      {"music_2",
       [] {
         return Music({100, 50, {{0, 3, 7}, {-2, 2, 5}, {-4, 0, 3}, {-5, -2, 2}}, 12, 0.3, 1, 32});
       }},
      {"music_3",
       [] {
         return Music({132, 55, {{0, 4, 7}, {5, 9, 12}, {7, 11, 14}, {5, 9, 12}}, 16, 0.0, 2, 33});
       }},
  };
  for (const Item& it : items) {
    Buffer b = it.make();
    const auto file = out / (std::string(it.name) + ".wav");
    if (!WriteWav(file, b)) {
      std::fprintf(stderr, "soundgen: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  std::printf("soundgen: %zu sounds in %s\n", items.size(), out.c_str());
  return 0;
}
