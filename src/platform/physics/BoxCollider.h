// BoxCollider: a box of `size` (metres, local axes) centred on `center` (local space). See
// Collider.h for ownership, registration and scaling.
#pragma once

#include "platform/core/Math.h"
#include "platform/physics/Collider.h"

namespace rl {

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(Kind::Box) {}
  Vector3 center{0, 0, 0};
  Vector3 size{1, 1, 1};
};

}  // namespace rl
