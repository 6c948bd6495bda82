// SphereCollider: a sphere of `radius` (metres) centred on `center` (local space); a non-uniform
// scale uses its largest axis. See Collider.h for ownership, registration and scaling.
#pragma once

#include "platform/core/Math.h"
#include "platform/physics/Collider.h"

namespace rl {

class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(Kind::Sphere) {}
  Vector3 center{0, 0, 0};
  float radius = 0.5f;
};

}  // namespace rl
