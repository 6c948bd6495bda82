// The heavy content of a circuit is built on several threads; build after build it is the same,
// bit for bit (the scenery, the terrain and the colliders must never depend on thread timing).
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "content/CircuitDefinition.h"
#include "content/PathIndex.h"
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

void ExpectSameMesh(const std::shared_ptr<rl::Mesh>& a, const std::shared_ptr<rl::Mesh>& b) {
  ASSERT_EQ(a == nullptr, b == nullptr);
  if (a) ExpectSameMesh(*a, *b);
}

// The career's last circuit: the most trees.
void LoadLastCircuit(rc::CircuitDefinition& def) {
  std::string error;
  ASSERT_TRUE(
      rc::LoadCircuit(std::string(REDLINE_ASSETS_DIR) + "/content/circuits/GameScene4.json", def, error))
      << error;
}

TEST(TrackMeshes, EveryBuildOfACircuitIsTheSameBitForBit) {
  rc::CircuitDefinition def;
  ASSERT_NO_FATAL_FAILURE(LoadLastCircuit(def));
  const rc::CircuitPath path(def);
  const rc::TrackLayoutPlan plan = rc::PlanLayout(def, path);
  const rc::TrackMeshes first = rc::BuildTrackMeshes(def, path, plan);
  ASSERT_GT(first.treeCount, 1000) << "enough trees to share out";
  // The trees come in tiles of ground, each small enough for the camera to leave out when unseen:
  // no tile is wider than its share of the planting grid plus a crown either side.
  ASSERT_GT(first.trees.size(), 1u);
  for (const auto& tile : first.treesFar) {
    EXPECT_LE(tile->bounds.size().x, rc::kTreeTileCells * 24.0f + 8);
    EXPECT_LE(tile->bounds.size().z, rc::kTreeTileCells * 24.0f + 8);
  }
  // Each tile's stand-in for the distance is the same trees (it covers the same ground, as high)
  // with fewer faces (in the near mesh, only the trees in the road's reach have more).
  ASSERT_EQ(first.treesFar.size(), first.trees.size());
  for (size_t k = 0; k < first.trees.size(); ++k) {
    if (!first.trees[k]) continue;  // out of the road's reach: only a stand-in
    const rl::Mesh &near = *first.trees[k], &far = *first.treesFar[k];
    EXPECT_LT(glm::length(far.bounds.center - near.bounds.center), 1.0f) << "tile " << k;
    EXPECT_LT(glm::length(far.bounds.extents - near.bounds.extents), 1.0f) << "tile " << k;
    EXPECT_LT(far.triangles.size(), near.triangles.size()) << "tile " << k;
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
    for (size_t k = 0; k < first.trees.size(); ++k) ExpectSameMesh(first.trees[k], next.trees[k]);
    ASSERT_EQ(next.treesFar.size(), first.treesFar.size());
    for (size_t k = 0; k < first.treesFar.size(); ++k) ExpectSameMesh(first.treesFar[k], next.treesFar[k]);
    EXPECT_EQ(first.terrain->heights, next.terrain->heights);
    EXPECT_EQ(first.terrain->alphamaps, next.terrain->alphamaps);
    if (HasFailure()) break;
  }
}

// A tree farther from the road than any race camera comes is only ever seen from beyond the
// stand-in distance: it is built as its stand-in in its tile's near mesh too, and a tile with no
// tree within that reach has no near mesh at all (the renderer would hold both for nothing).
TEST(TrackMeshes, TreesOutOfTheRoadsReachAreBuiltAsTheirStandIns) {
  rc::CircuitDefinition def;
  ASSERT_NO_FATAL_FAILURE(LoadLastCircuit(def));
  const rc::CircuitPath path(def);
  const rc::TrackMeshes meshes = rc::BuildTrackMeshes(def, path, rc::PlanLayout(def, path));
  const rc::PathIndex index(path);
  // A crown spreads at most 4 m from its trunk.
  auto fromRoad = [&](const rl::Vector3& v) { return index.Find(v.x, v.z).distance; };
  int standInTiles = 0, nearTiles = 0;
  for (size_t k = 0; k < meshes.treesFar.size(); ++k) {
    const rl::Mesh& far = *meshes.treesFar[k];
    if (!meshes.trees[k]) {
      ++standInTiles;
      for (const rl::Vector3& v : far.vertices)
        ASSERT_GT(fromRoad(v), rc::kTreeDetailReach - 4) << "tile " << k << " has a tree in reach";
      continue;
    }
    ++nearTiles;
    std::set<std::tuple<float, float, float>> standIn;
    for (const rl::Vector3& v : far.vertices) standIn.emplace(v.x, v.y, v.z);
    for (const rl::Vector3& v : meshes.trees[k]->vertices)
      if (fromRoad(v) > rc::kTreeDetailReach + 4) {
        ASSERT_TRUE(standIn.count({v.x, v.y, v.z})) << "tile " << k << ": a tree out of reach in full";
      }
  }
  EXPECT_GT(standInTiles, 0);
  EXPECT_GT(nearTiles, 0);
}

// A mesh cut by squares of ground keeps every triangle once, in the square under its centre,
// with its vertices' colours and normals.
TEST(TrackMeshes, SplitByGroundKeepsEveryTriangleOnceInTheSquareUnderIt) {
  rl::Mesh m;
  m.name = "Strip";
  // A zig-zag strip of 40 quads 10 m long across three 100 m squares (and a little way into z).
  for (int i = 0; i <= 40; ++i)
    for (float side : {0.0f, 4.0f}) {
      m.vertices.emplace_back(float(i) * 7.0f, 0.1f * float(i), side + float(i % 3));
      m.normals.emplace_back(0, 1, 0);
      m.colors.push_back({float(i) / 40, side / 4, 0.5f, 1});
    }
  for (uint32_t i = 0; i < 40; ++i)
    m.triangles.insert(m.triangles.end(), {2 * i, 2 * i + 1, 2 * i + 2, 2 * i + 1, 2 * i + 3, 2 * i + 2});
  m.RecalculateBounds();
  const auto pieces = rc::SplitByGround(m, 100);
  ASSERT_EQ(pieces.size(), 3u);
  using Corner = std::tuple<float, float, float, float, float>;  // position, colour red and green
  std::multiset<std::vector<Corner>> whole, cut;
  auto corners = [](const rl::Mesh& mesh, size_t t) {
    std::vector<Corner> c;
    for (size_t k = 0; k < 3; ++k) {
      const uint32_t v = mesh.triangles[t + k];
      c.emplace_back(mesh.vertices[v].x, mesh.vertices[v].y, mesh.vertices[v].z, mesh.colors[v].r,
                     mesh.colors[v].g);
    }
    return c;
  };
  for (size_t t = 0; t < m.triangles.size(); t += 3) whole.insert(corners(m, t));
  for (size_t p = 0; p < pieces.size(); ++p) {
    const rl::Mesh& piece = *pieces[p];
    EXPECT_EQ(piece.name, "Strip");
    ASSERT_EQ(piece.normals.size(), piece.vertices.size());
    ASSERT_EQ(piece.colors.size(), piece.vertices.size());
    for (size_t t = 0; t < piece.triangles.size(); t += 3) {
      cut.insert(corners(piece, t));
      const float centre = (piece.vertices[piece.triangles[t]].x + piece.vertices[piece.triangles[t + 1]].x +
                            piece.vertices[piece.triangles[t + 2]].x) /
                           3;
      EXPECT_EQ(int(centre / 100), int(p)) << "piece " << p << ", triangle " << t / 3;
    }
  }
  EXPECT_EQ(cut, whole);
}

}  // namespace
