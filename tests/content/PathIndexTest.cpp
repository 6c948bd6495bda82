// The nearest-sample index the terrain and scenery are built with gives exactly the answer of a
// scan over the lap, so the terrain and the trees stay where they were.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/CircuitDefinition.h"
#include "content/PathIndex.h"

namespace rc = redline::content;

namespace {

rc::CircuitPath PathOf(const std::string& scene, rc::CircuitDefinition& def) {
  std::string error;
  EXPECT_TRUE(
      rc::LoadCircuit(std::string(REDLINE_ASSETS_DIR) + "/content/circuits/" + scene + ".json", def, error))
      << error;
  return rc::CircuitPath(def);
}

void ExpectSame(const rc::NearestSample& got, const rc::NearestSample& want, float x, float z,
                const char* what) {
  ASSERT_EQ(got.index, want.index) << what << " at " << x << ", " << z;
  ASSERT_EQ(got.distance, want.distance) << what << " at " << x << ", " << z;  // bit for bit
}

TEST(PathIndex, MatchesTheScanOnEveryCircuitNearAndFarFromTheRoad) {
  for (const char* scene : {"GameScene1", "GameScene2", "GameScene3", "GameScene4"}) {
    SCOPED_TRACE(scene);
    rc::CircuitDefinition def;
    const rc::CircuitPath path = PathOf(scene, def);
    const rc::PathIndex index(path);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
    for (const auto& s : path.samples()) {
      x0 = std::min(x0, s.position.x), x1 = std::max(x1, s.position.x);
      z0 = std::min(z0, s.position.z), z1 = std::max(z1, s.position.z);
    }
    // Points well outside the lap's box too (the terrain reaches 420 m beyond it).
    for (int i = 0; i < 4000; ++i) {
      const float x = x0 - 600 + unit(rng) * (x1 - x0 + 1200), z = z0 - 600 + unit(rng) * (z1 - z0 + 1200);
      ExpectSame(index.Find(x, z), rc::PathIndex::FindByScan(path, x, z), x, z, "random point");
    }
    // On the samples themselves, and just off them on the road edges.
    for (const auto& s : path.samples()) {
      for (float off : {0.0f, 7.5f, -11.0f}) {
        const float x = s.position.x + s.right.x * off, z = s.position.z + s.right.z * off;
        ExpectSame(index.Find(x, z), rc::PathIndex::FindByScan(path, x, z), x, z, "near the road");
      }
    }
  }
}

TEST(PathIndex, AHintFromTheLastPointNeverChangesTheAnswer) {
  rc::CircuitDefinition def;
  const rc::CircuitPath path = PathOf("GameScene4", def);
  const rc::PathIndex index(path);
  // Walk a grid the way the terrain does (the hint follows along), then jump about with a stale
  // hint, and with hints that are not coarse samples at all.
  uint32_t hint = 0;
  for (int gz = 0; gz < 120; ++gz)
    for (int gx = 0; gx < 120; ++gx) {
      const float x = -1200 + 20.0f * float(gx), z = -1200 + 20.0f * float(gz);
      ExpectSame(index.Find(x, z, hint), rc::PathIndex::FindByScan(path, x, z), x, z, "grid walk");
      EXPECT_EQ(hint % 4, 0u);
    }
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> coord(-1500.0f, 1500.0f);
  for (uint32_t bad : {1u, 3u, 4u, uint32_t(path.samples().size()), 0xFFFFFFFFu}) {
    for (int i = 0; i < 200; ++i) {
      uint32_t h = bad;
      const float x = coord(rng), z = coord(rng);
      ExpectSame(index.Find(x, z, h), rc::PathIndex::FindByScan(path, x, z), x, z, "odd hint");
    }
  }
}

}  // namespace
