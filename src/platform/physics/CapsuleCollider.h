// CapsuleCollider: a capsule along local axis `direction` (0 = X, 1 = Y, 2 = Z), `height` metres
// end to end including both caps (never less than 2 × radius), centred on `center` (local space).
// See Collider.h for ownership, registration and scaling.
#pragma once

#include "platform/core/Math.h"
#include "platform/physics/Collider.h"

namespace rl {

class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() : Collider(Kind::Capsule) {}
  Vector3 center{0, 0, 0};
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;
};

}  // namespace rl
