// SensorRay: the ray casts a racer makes from its own position (AI sensors, slipstream). A ray
// starting on the surface of the racer's own body would report that body at distance 0; these
// casts look past the racer's own colliders. World frame, metres.
#pragma once

#include <span>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/physics/Physics.h"

namespace Zelvo {

// Closest hit within `reach` along `direction` that is not part of `self`'s hierarchy.
inline bool SensorRaycast(const rl::Transform& self, rl::Vector3 origin, const rl::Vector3& direction,
                          rl::RaycastHit& hit, float reach) {
  const rl::Transform& root = self.root();
  const rl::Vector3 dir = rl::Vec3::Normalized(direction);
  for (int attempt = 0; attempt < 4 && reach > 0; ++attempt) {
    if (!rl::Physics::Raycast(origin, dir, hit, reach)) return false;
    const rl::Transform* t = hit.transform.get();
    if (!t || &t->root() != &root) return true;
    // Our own body: continue from just past where the ray touched it.
    const float skip = hit.distance + 0.01f;
    origin += dir * skip;
    reach -= skip;
  }
  return false;
}

// SensorRaycast for each ray of `rays` (direction, reach as maxDistance), cast together: the same
// hits, one broadphase pass for the bundle.
inline void SensorRaycastBatch(const rl::Transform& self, std::span<rl::BatchRay> rays) {
  rl::Physics::RaycastBatch(rays, &self.root());
}

}  // namespace Zelvo
