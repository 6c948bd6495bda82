#include "platform/physics/internal/TriangleMeshShape.h"

#include <cstring>
#include <mutex>

namespace rl::detail {

namespace {

inline btVector3 Bt(const Vector3& v) { return {v.x, v.y, v.z}; }

template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// What a large mesh's shape reads besides its array: the mesh, and the tree it may share.
struct Kept {
  std::shared_ptr<const CollisionMesh> mesh;
  Vector3 scale{1, 1, 1};
  std::shared_ptr<btOptimizedBvh> tree;
};

std::mutex g_keptMutex;
std::shared_ptr<const Kept> g_kept;  // the last large mesh built

}  // namespace

void DropKeptMeshTree() {
  std::lock_guard<std::mutex> lock(g_keptMutex);
  g_kept.reset();
}

std::unique_ptr<btCollisionShape> BuildTriangleMeshShape(const std::shared_ptr<const CollisionMesh>& meshRef,
                                                         const Vector3& scale,
                                                         std::unique_ptr<btTriangleIndexVertexArray>& array,
                                                         std::shared_ptr<const void>& keepAlive) {
  const CollisionMesh& mesh = *meshRef;
  const size_t triangles = mesh.indices.size() / 3;
  array = std::make_unique<btTriangleIndexVertexArray>(
      int(triangles), reinterpret_cast<int*>(const_cast<uint32_t*>(mesh.indices.data())), int(3 * sizeof(uint32_t)),
      int(mesh.vertices.size()), const_cast<float*>(&mesh.vertices[0].x), int(sizeof(Vector3)));
  if (triangles <= kKeepTreeAbove) {
    keepAlive = meshRef;
    auto shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
    if (scale != Vector3(1)) shape->setLocalScaling(Bt(scale));
    return shape;
  }

  // The shape's bounds come from the (scaled) mesh exactly as when it builds its own tree; the
  // tree is then the one it would have built, or the kept one for the very same mesh.
  if (scale != Vector3(1)) array->setScaling(Bt(scale));
  auto shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true, false);
  std::shared_ptr<const Kept> kept;
  {
    std::lock_guard<std::mutex> lock(g_keptMutex);
    kept = g_kept;
  }
  const bool reuse = kept && kept->scale == scale &&
                     (kept->mesh == meshRef ||
                      (SameBytes(kept->mesh->vertices, mesh.vertices) && SameBytes(kept->mesh->indices, mesh.indices)));
  auto mine = std::make_shared<Kept>();
  mine->mesh = meshRef;
  mine->scale = scale;
  if (reuse) {
    mine->tree = kept->tree;
  } else {
    mine->tree = std::shared_ptr<btOptimizedBvh>(new btOptimizedBvh());
    mine->tree->build(array.get(), true, shape->getLocalAabbMin(), shape->getLocalAabbMax());
    std::lock_guard<std::mutex> lock(g_keptMutex);
    g_kept = mine;
  }
  shape->setOptimizedBvh(mine->tree.get(), Bt(scale));
  keepAlive = mine;
  return shape;
}

}  // namespace rl::detail
