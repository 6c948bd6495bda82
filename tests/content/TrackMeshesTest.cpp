// The heavy content of a circuit is built on several threads; build after build it is the same,
// bit for bit (the scenery, the terrain and the colliders must never depend on thread timing).
#include <string>

#include <gtest/gtest.h>

#include "content/CircuitDefinition.h"
#include "content/TrackLayout.h"
#include "content/TrackMeshes.h"

namespace rc = redline::content;

namespace {

void ExpectSameMesh(const rl::Mesh& a, const rl::Mesh& b) {
  EXPECT_EQ(a.vertices, b.vertices) << a.name;
  EXPECT_EQ(a.normals, b.normals) << a.name;
  EXPECT_EQ(a.colors, b.colors) << a.name;
  EXPECT_EQ(a.triangles, b.triangles) << a.name;
  EXPECT_EQ(a.bounds, b.bounds) << a.name;
}

TEST(TrackMeshes, EveryBuildOfACircuitIsTheSameBitForBit) {
  rc::CircuitDefinition def;
  std::string error;
  ASSERT_TRUE(
      rc::LoadCircuit(std::string(REDLINE_ASSETS_DIR) + "/content/circuits/GameScene4.json", def, error))
      << error;
  const rc::CircuitPath path(def);
  const rc::TrackLayoutPlan plan = rc::PlanLayout(def, path);
  const rc::TrackMeshes first = rc::BuildTrackMeshes(def, path, plan);
  ASSERT_GT(first.treeCount, 1000) << "enough trees to share out";
  // The trees come in tiles of ground, each small enough for the camera to leave out when unseen:
  // no tile is wider than its share of the planting grid plus a crown either side.
  ASSERT_GT(first.trees.size(), 1u);
  for (const auto& tile : first.trees) {
    EXPECT_LE(tile->bounds.size().x, rc::kTreeTileCells * 24.0f + 8);
    EXPECT_LE(tile->bounds.size().z, rc::kTreeTileCells * 24.0f + 8);
  }
  for (int again = 0; again < 3; ++again) {
    const rc::TrackMeshes next = rc::BuildTrackMeshes(def, path, plan);
    EXPECT_EQ(next.treeCount, first.treeCount);
    for (auto [a, b] : {std::pair{first.asphalt, next.asphalt},
                        {first.kerbs, next.kerbs},
                        {first.verge, next.verge},
                        {first.gravel, next.gravel},
                        {first.barriers, next.barriers}})
      ExpectSameMesh(*a, *b);
    ASSERT_EQ(next.trees.size(), first.trees.size());
    for (size_t k = 0; k < first.trees.size(); ++k) ExpectSameMesh(*first.trees[k], *next.trees[k]);
    EXPECT_EQ(first.terrain->heights, next.terrain->heights);
    EXPECT_EQ(first.terrain->alphamaps, next.terrain->alphamaps);
    if (HasFailure()) break;
  }
}

}  // namespace
