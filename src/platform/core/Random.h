// Random: the engine's one seedable generator. Every random draw of the game goes through it, so a
// run with the same seed and the same inputs repeats exactly. Not thread-safe: main thread only.
//
// A real draw includes both bounds; an integer draw excludes the upper bound.
//   rl::Random::InitState(42);  float s = rl::Random::Range(0.8f, 1.2f);  int k = rl::Random::Range(0, 6);
#pragma once

#include <cstdint>

#include "platform/core/Math.h"

namespace rl::Random {

void InitState(uint64_t seed);                        // same seed, same sequence
uint64_t Seed();                                      // the seed last given to InitState (default 0)
float Range(float minInclusive, float maxInclusive);  // swapped bounds are accepted
int Range(int minInclusive, int maxExclusive);        // returns min when max <= min
float Value();                                        // 0…1 inclusive
Vector3 InsideUnitSphere();
Vector2 InsideUnitCircle();
Vector3 OnUnitSphere();
uint32_t NextUInt();  // raw 32 bits

// Saves and restores the generator, for code that must not disturb the game's sequence.
struct State {
  uint64_t s0, s1;
};
State GetState();
void SetState(const State& s);

}  // namespace rl::Random
