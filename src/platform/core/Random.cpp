// Random: xoroshiro128+ seeded through splitmix64. Only integer arithmetic and IEEE-exact float
// operations (+ - * / sqrt) are used, so every platform and standard library gives the same draws.
#include "platform/core/Random.h"

#include <cmath>

namespace rl::Random {
namespace {

constexpr uint64_t SplitMix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

constexpr State StateFromSeed(uint64_t seed) {
  uint64_t x = seed;
  State s{SplitMix64(x), SplitMix64(x)};
  if (s.s0 == 0 && s.s1 == 0) s.s0 = 1;  // xoroshiro must not start all-zero
  return s;
}

constexpr uint64_t Rotl(uint64_t v, int k) { return (v << k) | (v >> (64 - k)); }

// Constant-initialised, so draws during static initialisation already see the InitState(0) state.
constinit State g_state = StateFromSeed(0);
constinit uint64_t g_seed = 0;

uint64_t Next64() {
  const uint64_t s0 = g_state.s0;
  uint64_t s1 = g_state.s1;
  const uint64_t result = s0 + s1;
  s1 ^= s0;
  g_state.s0 = Rotl(s0, 24) ^ s1 ^ (s1 << 16);
  g_state.s1 = Rotl(s1, 37);
  return result;
}

}  // namespace

void InitState(uint64_t seed) {
  g_seed = seed;
  g_state = StateFromSeed(seed);
}

uint64_t Seed() { return g_seed; }

// The upper half: xoroshiro128+'s low bits are its weakest.
uint32_t NextUInt() { return static_cast<uint32_t>(Next64() >> 32); }

float Value() {
  // 24-bit draw over [0, 1] inclusive; both 16777215 and the numerator are exact in float.
  return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float Range(float minInclusive, float maxInclusive) {
  float lo = minInclusive, hi = maxInclusive;
  if (hi < lo) {
    lo = maxInclusive;
    hi = minInclusive;
  }
  float r = lo + (hi - lo) * Value();
  if (r < lo) r = lo;  // rounding must not step outside the bounds
  if (r > hi) r = hi;
  return r;
}

int Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;  // no draw is consumed
  const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Lemire's multiply-and-reject: unbiased for any span.
  uint64_t m = static_cast<uint64_t>(NextUInt()) * span;
  uint32_t low = static_cast<uint32_t>(m);
  if (low < span) {
    const uint32_t threshold = static_cast<uint32_t>(-span) % span;
    while (low < threshold) {
      m = static_cast<uint64_t>(NextUInt()) * span;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(m >> 32));
}

// Rejection sampling (no sin/cos, whose last bits differ between maths libraries).
Vector3 InsideUnitSphere() {
  for (;;) {
    Vector3 v(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (v.x * v.x + v.y * v.y + v.z * v.z <= 1.0f) return v;
  }
}

Vector2 InsideUnitCircle() {
  for (;;) {
    Vector2 v(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (v.x * v.x + v.y * v.y <= 1.0f) return v;
  }
}

Vector3 OnUnitSphere() {
  for (;;) {
    Vector3 v(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    float sq = v.x * v.x + v.y * v.y + v.z * v.z;
    if (sq <= 1.0f && sq > 1e-4f) return v / std::sqrt(sq);
  }
}

State GetState() { return g_state; }

void SetState(const State& s) {
  g_state = s;
  if (g_state.s0 == 0 && g_state.s1 == 0) g_state.s0 = 1;
}

}  // namespace rl::Random
