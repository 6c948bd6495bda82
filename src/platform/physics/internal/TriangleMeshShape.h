// Private to src/platform/physics: the Bullet shape of a static triangle-mesh collider.
//
// A mesh of up to kTileTriangles * 2 triangles becomes one btBvhTriangleMeshShape. A larger one
// (a terrain) is cut into square tiles by triangle centre on the horizontal plane, each tile a
// btBvhTriangleMeshShape of its own built on a few threads at once, gathered in a compound at the
// identity: Bullet's tree build costs n log n and runs on one core, which made loading a race
// scene wait a quarter of a second for the terrain. The triangles, their vertices and their
// order within a tile are those of the mesh, so a ray finds the same triangle at the same point
// as before; the tiles are fixed by the mesh alone, so the result never depends on the threads.
//
// Created by the PhysicsSystem when it builds a MeshCollider's shape; the returned shape (and,
// for one tree, `array`) is owned by the collider's record. Both read the mesh's vertex and
// index arrays in place: the mesh must outlive them. Local space of the collider, metres.
#pragma once

#include <memory>

#include <btBulletDynamicsCommon.h>

#include "platform/core/Math.h"
#include "platform/physics/MeshCollider.h"

namespace rl::detail {

// Triangles a tile aims at: trees of this size build quickly and stay in cache.
constexpr size_t kTileTriangles = 20000;

// The mesh's indices must all be below its vertex count (checked by the caller). `scale` is the
// collider's lossy scale (1 for none).
std::unique_ptr<btCollisionShape> BuildTriangleMeshShape(const CollisionMesh& mesh, const Vector3& scale,
                                                         std::unique_ptr<btTriangleIndexVertexArray>& array);

}  // namespace rl::detail
