// MeshCollider: a collider built from a triangle mesh (local space, metres, scaled by the
// Transform).
//
// `sharedMesh` is a shared, immutable record of vertex positions and triangle indices (three per
// triangle); assign a new record to change the shape. `convex` false makes an exact triangle mesh
// (static colliders only: roads, walls); `convex` true uses the convex hull of the vertices, and
// is what a collider on a moving Rigidbody gets (a triangle mesh under a Rigidbody is used as its
// hull, with a log line). The collision tree of the last very large triangle mesh (a terrain:
// more than 50,000 triangles) is kept after its collider goes, and a new collider with exactly the
// same mesh and scale (the same circuit loaded again) gets that tree instead of a new build.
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
    sharedMesh = std::make_shared<const CollisionMesh>(CollisionMesh{std::move(vertices), std::move(indices)});
  }
};

}  // namespace rl
