// MeshCollider: a collider built from a triangle mesh (local space, metres, scaled by the
// Transform).
//
// `sharedMesh` is a shared, immutable record of vertex positions and triangle indices (three per
// triangle); assign a new record to change the shape. `convex` false makes an exact triangle mesh
// (static colliders only: roads, walls); `convex` true uses the convex hull of the vertices, and
// is what a collider on a moving Rigidbody gets (a triangle mesh under a Rigidbody is used as its
// hull, with a log line).
//
// Building the collision tree of a very large triangle mesh (a terrain: more than 50,000
// triangles) takes a quarter of a second. Two ways spare it, both giving the very tree a build
// would give: the tree of the last such mesh is kept after its collider goes, for a new collider
// with exactly the same mesh and scale (the same circuit loaded again); and a tree saved ahead of
// time (SaveMeshTree, by a build step) can be handed over with OfferMeshTree before the collider
// is built (also for the smaller meshes of a circuit: road, kerbs, run-off, barriers). A saved tree that does
// not match the mesh, the scale or this Bullet build is ignored.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/Collider.h"

namespace rl {

struct CollisionMesh {
  std::vector<Vector3> vertices;
  std::vector<uint32_t> indices;  // three per triangle
};

class MeshCollider : public Collider {
 public:
  MeshCollider() : Collider(Kind::Mesh) {}
  std::shared_ptr<const CollisionMesh> sharedMesh;
  bool convex = false;

  void SetMesh(std::vector<Vector3> vertices, std::vector<uint32_t> indices) {
    sharedMesh =
        std::make_shared<const CollisionMesh>(CollisionMesh{std::move(vertices), std::move(indices)});
  }
};

// The collision tree a static MeshCollider of this mesh at this scale gets, as bytes to keep in a
// file; false (and `out` empty) for a mesh too small to bother (under 1,024 triangles), a scaled
// mesh of 50,000 triangles or fewer, or one with an index past its vertices.
bool SaveMeshTree(const CollisionMesh& mesh, const Vector3& scale, std::vector<uint8_t>& out);
// Hands a saved tree to the physics, for the next collider built with its mesh and scale (held
// until then; up to 16 wait, one per mesh, the oldest dropped first). Bytes of any other kind are
// refused (false).
bool OfferMeshTree(std::vector<uint8_t> bytes);

}  // namespace rl
