// Random tests: determinism, bounds and the pinned xoroshiro128+ (splitmix64-seeded) sequence.
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

namespace rl {
namespace {

// First in the file: under ctest every test runs in its own process, so the state is untouched.
TEST(RandomTest, DefaultStateEqualsInitStateZero) {
  const Random::State before = Random::GetState();
  EXPECT_EQ(Random::Seed(), 0u);
  Random::InitState(0);
  const Random::State zero = Random::GetState();
  EXPECT_EQ(before.s0, zero.s0);
  EXPECT_EQ(before.s1, zero.s1);
}

// Computed independently (splitmix64 seeding, xoroshiro128+ 24/16/37, upper 32 bits).
TEST(RandomTest, SequenceIsPinned) {
  Random::InitState(0);
  EXPECT_EQ(Random::NextUInt(), 0x509946a4u);
  EXPECT_EQ(Random::NextUInt(), 0xd805fcacu);
  EXPECT_EQ(Random::NextUInt(), 0xdadc02f3u);
  Random::InitState(42);
  EXPECT_EQ(Random::Seed(), 42u);
  EXPECT_EQ(Random::NextUInt(), 0xe6c71559u);
  EXPECT_EQ(Random::NextUInt(), 0x13b69ac9u);
  EXPECT_EQ(Random::NextUInt(), 0x879006cbu);
}

TEST(RandomTest, SameSeedSameSequence) {
  // The seeds include both ends of the 64-bit range, 0 and all ones, where a seeding step is
  // likeliest to go wrong.
  for (uint64_t seed : {0ull, 1ull, 42ull, 0xFFFFFFFFFFFFFFFFull}) {
    Random::InitState(seed);
    std::vector<float> a;
    for (int i = 0; i < 1000; ++i) {
      // Three kinds of draw are interleaved, so a helper that took a different number of raw
      // outputs on the second run would shift the values after it.
      a.push_back(Random::Range(-5.0f, 5.0f));
      a.push_back(static_cast<float>(Random::Range(0, 100)));
      a.push_back(Random::InsideUnitSphere().x);
    }
    Random::InitState(seed);
    std::vector<float> b;
    for (int i = 0; i < 1000; ++i) {
      b.push_back(Random::Range(-5.0f, 5.0f));
      b.push_back(static_cast<float>(Random::Range(0, 100)));
      b.push_back(Random::InsideUnitSphere().x);
    }
    EXPECT_EQ(a, b) << "seed " << seed;
  }
  Random::InitState(1);
  const uint32_t one = Random::NextUInt();
  Random::InitState(2);
  EXPECT_NE(one, Random::NextUInt());
}

TEST(RandomTest, SaveAndRestoreState) {
  Random::InitState(7);
  // One draw first, so the saved state lies mid-sequence and differs from the freshly seeded one.
  Random::NextUInt();
  const Random::State s = Random::GetState();
  // Declarators in one statement are evaluated left to right, so a is the earlier of the two
  // draws.
  const uint32_t a = Random::NextUInt(), b = Random::NextUInt();
  Random::SetState(s);
  EXPECT_EQ(Random::NextUInt(), a);
  EXPECT_EQ(Random::NextUInt(), b);
}

TEST(RandomTest, IntRangeExcludesUpperBound) {
  Random::InitState(123);
  std::set<int> seen;
  for (int i = 0; i < 100000; ++i) {
    const int k = Random::Range(0, 6);
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 6);
    seen.insert(k);
  }
  EXPECT_EQ(seen.size(), 6u);  // every value 0…5 comes up
  seen.clear();
  for (int i = 0; i < 10000; ++i) {
    const int k = Random::Range(-3, 3);
    ASSERT_GE(k, -3);
    ASSERT_LT(k, 3);
    seen.insert(k);
  }
  EXPECT_EQ(seen, (std::set<int>{-3, -2, -1, 0, 1, 2}));
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(Random::Range(9, 10), 9);
  // An empty or reversed int range returns its first argument, unlike the float overload, which
  // accepts swapped bounds.
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 3), 5);
  for (int i = 0; i < 1000; ++i) {
    // The width here is 2^32 - 1, which overflows int, so it has to be computed in an unsigned or
    // wider type.
    const int k = Random::Range(INT_MIN, INT_MAX);
    ASSERT_LT(k, INT_MAX);
  }
}

TEST(RandomTest, FloatRangeIncludesBothBoundsAndAcceptsSwapped) {
  // xoroshiro128+ returns s0 + s1 of the state, so these states draw the extreme 24-bit values.
  Random::SetState({0xFFFFFFFFFFFFFFFFull, 0});
  // The largest draw, 2^24 - 1, has to map to exactly 1; dividing by 2^24 would stop just short of
  // it.
  EXPECT_EQ(Random::Value(), 1.0f);
  Random::SetState({1, 0});
  EXPECT_EQ(Random::Value(), 0.0f);
  Random::SetState({0xFFFFFFFFFFFFFFFFull, 0});
  // The state is set again before each check because a draw advances it. The result has to equal
  // the bound exactly, with no rounding error from the interpolation.
  EXPECT_EQ(Random::Range(0.8f, 1.2f), 1.2f);
  Random::SetState({1, 0});
  EXPECT_EQ(Random::Range(0.8f, 1.2f), 0.8f);
  Random::SetState({0xFFFFFFFFFFFFFFFFull, 0});
  // The largest draw still gives the larger bound, so swapped arguments are put in order; plain
  // interpolation from 1.2 to 0.8 would end at 0.8.
  EXPECT_EQ(Random::Range(1.2f, 0.8f), 1.2f);
  Random::SetState({1, 0});
  EXPECT_EQ(Random::Range(1.2f, 0.8f), 0.8f);

  Random::InitState(99);
  float lo = 10, hi = -10, sum = 0;
  const int n = 100000;
  for (int i = 0; i < n; ++i) {
    const float v = Random::Range(2.0f, -3.0f);  // swapped
    ASSERT_GE(v, -3.0f);
    ASSERT_LE(v, 2.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    const float u = Random::Value();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
    sum += u;
  }
  // The last 0.01 is 0.2% of the width of 5, so about 200 of the 100000 draws should land there.
  EXPECT_LT(lo, -2.99f);
  EXPECT_GT(hi, 1.99f);
  EXPECT_NEAR(sum / n, 0.5f, 0.01f);
  EXPECT_EQ(Random::Range(4.0f, 4.0f), 4.0f);
}

TEST(RandomTest, SphereAndCircle) {
  Random::InitState(5);
  for (int i = 0; i < 10000; ++i) {
    const Vector3 s = Random::InsideUnitSphere();
    // No tolerance here: a point rounded to just outside the unit sphere fails. OnUnitSphere below
    // gets one, because a computed length of 1 carries rounding error.
    ASSERT_LE(s.x * s.x + s.y * s.y + s.z * s.z, 1.0f);
    const Vector2 c = Random::InsideUnitCircle();
    ASSERT_LE(c.x * c.x + c.y * c.y, 1.0f);
    const Vector3 o = Random::OnUnitSphere();
    ASSERT_NEAR(std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z), 1.0f, 1e-5f);
  }
}

}  // namespace
}  // namespace rl
