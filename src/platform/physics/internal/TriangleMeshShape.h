// Private to src/platform/physics: the Bullet shape of a static triangle-mesh collider.
//
// One btBvhTriangleMeshShape over the mesh's own vertex and index arrays. Bullet's tree build
// costs n log n on one core: a circuit's terrain (300,000 triangles) took a quarter of a second of
// every race scene's load. The tree of the last large mesh built (more than kKeepTreeAbove
// triangles) is kept, and a later mesh with the very same vertices, indices and scale (the same
// circuit loaded again: a restart, the next race on it) is given that tree instead of a new one.
// A tree saved ahead of time (SaveMeshTree) and offered (OfferMeshTree) is used for the mesh it
// was made for (any unscaled mesh of kSaveTreeFrom triangles or more, or a large one at its scale;
// several may wait, one for each mesh of a circuit). Either tree is the one Bullet would build again, so
// rays, contacts and races are unchanged.
//
// Created by the PhysicsSystem when it builds a MeshCollider's shape; the returned shape, `array`
// and `keepAlive` (the mesh and the tree the shape reads) are owned by the collider's record.
// Local space of the collider, metres.
#pragma once

#include <cstdint>
#include <memory>

#include <btBulletDynamicsCommon.h>

#include "platform/core/Math.h"
#include "platform/physics/MeshCollider.h"

namespace rl::detail {

constexpr size_t kKeepTreeAbove = 50000;
// The fewest triangles whose tree is worth saving ahead of time.
constexpr size_t kSaveTreeFrom = 1024;

// The mesh's indices must all be below its vertex count (checked by the caller). `scale` is the
// collider's lossy scale (1 for none).
// A running 64-bit fingerprint: h (kFingerprintSeed to start) with `bytes` more bytes mixed in.
constexpr uint64_t kFingerprintSeed = 0x9E3779B97F4A7C15ull;
uint64_t MixBytes(uint64_t h, const void* data, size_t bytes);

std::unique_ptr<btCollisionShape> BuildTriangleMeshShape(const std::shared_ptr<const CollisionMesh>& mesh,
                                                         const Vector3& scale,
                                                         std::unique_ptr<btTriangleIndexVertexArray>& array,
                                                         std::shared_ptr<const void>& keepAlive);

}  // namespace rl::detail
