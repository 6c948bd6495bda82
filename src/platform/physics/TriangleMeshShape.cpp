#include "platform/physics/internal/TriangleMeshShape.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <cmath>
#include <thread>
#include <vector>

namespace rl::detail {

namespace {

inline btVector3 Bt(const Vector3& v) { return {v.x, v.y, v.z}; }

std::unique_ptr<btTriangleIndexVertexArray> ArrayOver(const CollisionMesh& mesh, const uint32_t* indices,
                                                      size_t triangles) {
  return std::make_unique<btTriangleIndexVertexArray>(
      int(triangles), reinterpret_cast<int*>(const_cast<uint32_t*>(indices)), int(3 * sizeof(uint32_t)),
      int(mesh.vertices.size()), const_cast<float*>(&mesh.vertices[0].x), int(sizeof(Vector3)));
}

// A compound of tile trees that owns its tiles (their index lists, arrays and shapes).
class TiledMeshShape : public btCompoundShape {
 public:
  // The compound only points at its children and never reads them on the way out, so the tiles
  // may go first.
  explicit TiledMeshShape(int tiles) : btCompoundShape(true, tiles) {}

  struct Tile {
    std::vector<uint32_t> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
  };
  std::vector<Tile> tiles;
};

}  // namespace

std::unique_ptr<btCollisionShape> BuildTriangleMeshShape(const CollisionMesh& mesh, const Vector3& scale,
                                                         std::unique_ptr<btTriangleIndexVertexArray>& array) {
  const size_t triangles = mesh.indices.size() / 3;
  if (triangles <= kTileTriangles * 2) {
    array = ArrayOver(mesh, mesh.indices.data(), triangles);
    auto shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
    if (scale != Vector3(1)) shape->setLocalScaling(Bt(scale));
    return shape;
  }

  // Square tiles over the horizontal extent of the triangles' centres.
  const Vector3* v = mesh.vertices.data();
  const uint32_t* idx = mesh.indices.data();
  auto centre = [&](size_t t) { return (v[idx[3 * t]] + v[idx[3 * t + 1]] + v[idx[3 * t + 2]]) * (1.0f / 3.0f); };
  Vector3 lo = centre(0), hi = lo;
  for (size_t t = 1; t < triangles; ++t) {
    const Vector3 c = centre(t);
    lo = glm::min(lo, c);
    hi = glm::max(hi, c);
  }
  const int side = std::max(1, int(std::ceil(std::sqrt(double(triangles) / double(kTileTriangles)))));
  const float cellX = std::max((hi.x - lo.x) / float(side), 1e-6f), cellZ = std::max((hi.z - lo.z) / float(side), 1e-6f);
  auto tileOf = [&](size_t t) {
    const Vector3 c = centre(t);
    const int tx = std::clamp(int((c.x - lo.x) / cellX), 0, side - 1), tz = std::clamp(int((c.z - lo.z) / cellZ), 0, side - 1);
    return size_t(tz * side + tx);
  };
  std::vector<uint32_t> tileOfTriangle(triangles);
  std::vector<size_t> counts(size_t(side) * size_t(side), 0);
  for (size_t t = 0; t < triangles; ++t) ++counts[tileOfTriangle[t] = uint32_t(tileOf(t))];

  auto compound = std::make_unique<TiledMeshShape>(side * side);
  auto& tiles = compound->tiles;
  tiles.resize(counts.size());
  for (size_t k = 0; k < tiles.size(); ++k) tiles[k].indices.reserve(counts[k] * 3);
  for (size_t t = 0; t < triangles; ++t) {
    auto& out = tiles[tileOfTriangle[t]].indices;
    out.insert(out.end(), {idx[3 * t], idx[3 * t + 1], idx[3 * t + 2]});
  }
  std::erase_if(tiles, [](const TiledMeshShape::Tile& tile) { return tile.indices.empty(); });

  // Each tile's tree is independent of the others: build them side by side.
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t k; (k = next.fetch_add(1)) < tiles.size();) {
      auto& tile = tiles[k];
      tile.array = ArrayOver(mesh, tile.indices.data(), tile.indices.size() / 3);
      if (scale != Vector3(1)) tile.array->setScaling(Bt(scale));
      tile.shape = std::make_unique<btBvhTriangleMeshShape>(tile.array.get(), true);
    }
  };
  const unsigned threads = std::min<unsigned>({4u, std::max(1u, std::thread::hardware_concurrency()), unsigned(tiles.size())});
  std::vector<std::thread> helpers;
  try {
    for (unsigned i = 1; i < threads; ++i) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // No thread to spare: this one builds what is left.
  }
  work();
  for (auto& h : helpers) h.join();

  for (auto& tile : tiles) compound->addChildShape(btTransform::getIdentity(), tile.shape.get());
  return compound;
}

}  // namespace rl::detail
