#include "platform/physics/internal/TriangleMeshShape.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include <LinearMath/btScalar.h>

namespace rl::detail {

uint64_t MixBytes(uint64_t h, const void* data, size_t bytes) {
  const auto* p = static_cast<const unsigned char*>(data);
  size_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  for (; i < bytes; ++i) h = (h ^ p[i]) * 0x94D049BB133111EBull;
  h ^= h >> 29;
  return h;
}

namespace {

inline btVector3 Bt(const Vector3& v) { return {v.x, v.y, v.z}; }

template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// A 64-bit fingerprint of the mesh and scale a saved tree was made for.
uint64_t Fingerprint(const CollisionMesh& mesh, const Vector3& scale) {
  uint64_t h = kFingerprintSeed;
  h = MixBytes(h, mesh.vertices.data(), mesh.vertices.size() * sizeof(Vector3));
  h = MixBytes(h, mesh.indices.data(), mesh.indices.size() * sizeof(uint32_t));
  return MixBytes(h, &scale, sizeof(scale));
}

// The head of a saved tree; the tree's own bytes follow at kTreeOffset (16-byte aligned).
struct SavedHead {
  char magic[8];
  uint32_t bulletVersion;
  uint32_t scalarBytes;
  uint64_t triangles;
  uint64_t vertices;
  uint64_t fingerprint;
  uint64_t treeBytes;
};
constexpr char kMagic[8] = {'R', 'L', 'T', 'R', 'E', 'E', '1', 0};
constexpr size_t kTreeOffset = 64;
static_assert(sizeof(SavedHead) <= kTreeOffset);

// What a large mesh's shape reads besides its array: the mesh, and the tree it may share.
struct Kept {
  std::shared_ptr<const CollisionMesh> mesh;
  Vector3 scale{1, 1, 1};
  std::shared_ptr<btOptimizedBvh> tree;
};

std::mutex g_mutex;
std::shared_ptr<const Kept> g_kept;  // the last large mesh built
// Saved trees not used yet (a circuit offers one for each of its meshes), newest last; at most
// kMaxOffered, the oldest going first.
std::vector<std::shared_ptr<std::vector<uint8_t>>> g_offered;
constexpr size_t kMaxOffered = 16;

bool ReadHead(const std::vector<uint8_t>& bytes, SavedHead& head) {
  if (bytes.size() < kTreeOffset) return false;
  std::memcpy(&head, bytes.data(), sizeof(head));
  return std::memcmp(head.magic, kMagic, sizeof(kMagic)) == 0 &&
         head.bulletVersion == unsigned(btGetVersion()) && head.scalarBytes == sizeof(btScalar) &&
         head.treeBytes == bytes.size() - kTreeOffset;
}

// The offered tree made for this mesh and scale, if any (then it is used up; the others stay
// offered).
std::shared_ptr<btOptimizedBvh> TakeOffered(const CollisionMesh& mesh, const Vector3& scale) {
  std::vector<std::shared_ptr<std::vector<uint8_t>>> offered;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    offered = g_offered;
  }
  std::shared_ptr<std::vector<uint8_t>> bytes;
  SavedHead head;
  uint64_t fingerprint = 0;
  bool fingerprinted = false;
  for (const auto& candidate : offered) {
    if (!ReadHead(*candidate, head) || head.triangles != mesh.indices.size() / 3 ||
        head.vertices != mesh.vertices.size())
      continue;
    if (!fingerprinted) fingerprint = Fingerprint(mesh, scale);
    fingerprinted = true;
    if (head.fingerprint == fingerprint) {
      bytes = candidate;
      break;
    }
  }
  if (!bytes) return nullptr;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::erase(g_offered, bytes);
  }
  // The tree is laid out in the bytes themselves, which therefore live as long as it does.
  if (reinterpret_cast<uintptr_t>(bytes->data() + kTreeOffset) % 16 != 0) return nullptr;
  btOptimizedBvh* tree =
      btOptimizedBvh::deSerializeInPlace(bytes->data() + kTreeOffset, unsigned(head.treeBytes), false);
  if (!tree || !tree->isQuantized()) return nullptr;
  return std::shared_ptr<btOptimizedBvh>(bytes, tree);
}

std::unique_ptr<btTriangleIndexVertexArray> ArrayOver(const CollisionMesh& mesh) {
  return std::make_unique<btTriangleIndexVertexArray>(
      int(mesh.indices.size() / 3), reinterpret_cast<int*>(const_cast<uint32_t*>(mesh.indices.data())),
      int(3 * sizeof(uint32_t)), int(mesh.vertices.size()), const_cast<float*>(&mesh.vertices[0].x),
      int(sizeof(Vector3)));
}

// A large mesh's shape without its tree, its bounds taken from the (scaled) mesh exactly as when
// it builds its own.
std::unique_ptr<btBvhTriangleMeshShape> TreelessShape(btTriangleIndexVertexArray& array,
                                                      const Vector3& scale) {
  if (scale != Vector3(1)) array.setScaling(Bt(scale));
  // The bounds of the scaled corners of every triangle, found in one pass: what the shape would
  // find by six support-point searches over all its triangles (a third of loading a terrain).
  const unsigned char *vertices = nullptr, *indices = nullptr;
  int numVerts = 0, vertexStride = 0, indexStride = 0, numFaces = 0;
  PHY_ScalarType vertexType, indexType;
  array.getLockedReadOnlyVertexIndexBase(&vertices, numVerts, vertexType, vertexStride, &indices, indexStride,
                                         numFaces, indexType, 0);
  if (array.getNumSubParts() == 1 && vertexType == PHY_FLOAT && indexType == PHY_INTEGER && numFaces > 0) {
    const btVector3 s = array.getScaling();
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT),
        hi(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
    bool finite = true;
    for (int f = 0; f < numFaces && finite; ++f) {
      const auto* idx = reinterpret_cast<const uint32_t*>(indices + size_t(f) * size_t(indexStride));
      for (int k = 0; k < 3; ++k) {
        const float* p = reinterpret_cast<const float*>(vertices + size_t(idx[k]) * size_t(vertexStride));
        const btVector3 c(p[0] * s.x(), p[1] * s.y(), p[2] * s.z());
        finite = finite && std::isfinite(c.x()) && std::isfinite(c.y()) && std::isfinite(c.z());
        lo.setMin(c);
        hi.setMax(c);
      }
    }
    if (finite) array.setPremadeAabb(lo, hi);
  }
  array.unLockReadOnlyVertexBase(0);
  return std::make_unique<btBvhTriangleMeshShape>(&array, true, false);
}

std::shared_ptr<btOptimizedBvh> BuildTree(btTriangleIndexVertexArray& array,
                                          const btBvhTriangleMeshShape& shape) {
  auto tree = std::shared_ptr<btOptimizedBvh>(new btOptimizedBvh());
  tree->build(&array, true, shape.getLocalAabbMin(), shape.getLocalAabbMax());
  return tree;
}

}  // namespace

std::unique_ptr<btCollisionShape> BuildTriangleMeshShape(const std::shared_ptr<const CollisionMesh>& meshRef,
                                                         const Vector3& scale,
                                                         std::unique_ptr<btTriangleIndexVertexArray>& array,
                                                         std::shared_ptr<const void>& keepAlive) {
  const CollisionMesh& mesh = *meshRef;
  const size_t triangles = mesh.indices.size() / 3;
  array = ArrayOver(mesh);
  if (triangles <= kKeepTreeAbove) {
    // A small mesh's tree as its shape builds it, or the same tree saved by the build (unscaled
    // meshes only: a scaled shape builds its tree again once scaled).
    std::shared_ptr<btOptimizedBvh> saved;
    if (scale == Vector3(1) && triangles >= kSaveTreeFrom) saved = TakeOffered(mesh, scale);
    if (saved) {
      // Its bounds found in one pass, as the shape's six support searches would find them.
      auto shape = TreelessShape(*array, scale);
      shape->setOptimizedBvh(saved.get(), btVector3(1, 1, 1));
      auto mine = std::make_shared<Kept>();
      mine->mesh = meshRef;
      mine->tree = std::move(saved);
      keepAlive = mine;
      return shape;
    }
    keepAlive = meshRef;
    auto shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
    if (scale != Vector3(1)) shape->setLocalScaling(Bt(scale));
    return shape;
  }

  auto shape = TreelessShape(*array, scale);
  std::shared_ptr<const Kept> kept;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    kept = g_kept;
  }
  auto mine = std::make_shared<Kept>();
  mine->mesh = meshRef;
  mine->scale = scale;
  if (kept && kept->scale == scale &&
      (kept->mesh == meshRef ||
       (SameBytes(kept->mesh->vertices, mesh.vertices) && SameBytes(kept->mesh->indices, mesh.indices)))) {
    mine->tree = kept->tree;
    // A tree offered for this same mesh (read again with its circuit) is not needed after all.
    std::lock_guard<std::mutex> lock(g_mutex);
    std::erase_if(g_offered, [&](const std::shared_ptr<std::vector<uint8_t>>& offered) {
      SavedHead head;
      return ReadHead(*offered, head) && head.triangles == triangles && head.vertices == mesh.vertices.size();
    });
  } else {
    mine->tree = TakeOffered(mesh, scale);
    if (!mine->tree) mine->tree = BuildTree(*array, *shape);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_kept = mine;
  }
  shape->setOptimizedBvh(mine->tree.get(), Bt(scale));
  keepAlive = mine;
  return shape;
}

}  // namespace rl::detail

namespace rl {

bool SaveMeshTree(const CollisionMesh& mesh, const Vector3& scale, std::vector<uint8_t>& out) {
  out.clear();
  const size_t triangles = mesh.indices.size() / 3;
  const bool small = triangles <= detail::kKeepTreeAbove;
  if (triangles < detail::kSaveTreeFrom || mesh.vertices.empty() || (small && scale != Vector3(1)))
    return false;
  if (std::any_of(mesh.indices.begin(), mesh.indices.end(),
                  [&](uint32_t i) { return i >= mesh.vertices.size(); }))
    return false;
  auto array = detail::ArrayOver(mesh);
  // The very tree the collider's shape would build: a small mesh's shape builds its own over the
  // bounds it finds itself, a large one's is built over bounds found in one pass.
  std::unique_ptr<btBvhTriangleMeshShape> shape;
  std::shared_ptr<btOptimizedBvh> built;
  btOptimizedBvh* tree = nullptr;
  if (small) {
    shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
    tree = shape->getOptimizedBvh();
  } else {
    shape = detail::TreelessShape(*array, scale);
    built = detail::BuildTree(*array, *shape);
    tree = built.get();
  }
  const unsigned treeBytes = tree->calculateSerializeBufferSize();
  out.assign(detail::kTreeOffset + treeBytes, 0);
  detail::SavedHead head{};
  std::memcpy(head.magic, detail::kMagic, sizeof(head.magic));
  head.bulletVersion = unsigned(btGetVersion());
  head.scalarBytes = sizeof(btScalar);
  head.triangles = triangles;
  head.vertices = mesh.vertices.size();
  head.fingerprint = detail::Fingerprint(mesh, scale);
  head.treeBytes = treeBytes;
  std::memcpy(out.data(), &head, sizeof(head));
  if (!tree->serializeInPlace(out.data() + detail::kTreeOffset, treeBytes, false)) {
    out.clear();
    return false;
  }
  return true;
}

bool OfferMeshTree(std::vector<uint8_t> bytes) {
  detail::SavedHead head;
  if (!detail::ReadHead(bytes, head)) return false;
  auto offered = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
  std::lock_guard<std::mutex> lock(detail::g_mutex);
  // The same tree offered again replaces the one still waiting.
  std::erase_if(detail::g_offered, [&](const std::shared_ptr<std::vector<uint8_t>>& waiting) {
    detail::SavedHead other;
    return detail::ReadHead(*waiting, other) && other.fingerprint == head.fingerprint &&
           other.triangles == head.triangles && other.vertices == head.vertices;
  });
  if (detail::g_offered.size() >= detail::kMaxOffered) detail::g_offered.erase(detail::g_offered.begin());
  detail::g_offered.push_back(std::move(offered));
  return true;
}

}  // namespace rl
