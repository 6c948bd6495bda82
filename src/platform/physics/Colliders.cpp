/*
 * Turns shared surface values, collider registration and height grids into answers for the physics
 * step. Enabling a collider registers it, and the record this leaves later tells which body owns
 * it. Until that record is settled, the owner is searched for up the Transform chain.
 */
#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/physics/internal/PhysicsWorld.h"

namespace rl {

const PhysicMaterial& PhysicMaterial::Default() {
  static const PhysicMaterial m{
      "Default", 0.6f, 0.6f, 0.0f, PhysicMaterialCombine::Average, PhysicMaterialCombine::Average};
  return m;
}

float PhysicMaterial::Combine(float a, PhysicMaterialCombine ma, float b, PhysicMaterialCombine mb) {
  // The enum values double as priorities, so their order matters: Average (0) with Multiply (2)
  // picks Multiply, and 0.6 with 0.5 gives 0.3.
  switch (std::max(ma, mb)) {
    case PhysicMaterialCombine::Average:
      return 0.5f * (a + b);
    case PhysicMaterialCombine::Minimum:
      return std::min(a, b);
    case PhysicMaterialCombine::Multiply:
      return a * b;
    case PhysicMaterialCombine::Maximum:
      return std::max(a, b);
  }
  return 0.5f * (a + b);
}

Collider::~Collider() {
  if (rec_ && system_) system_->Unregister(*this);
}

void Collider::OnEnable() {
  PhysicsSystem& s = Physics::Install(world());
  s.Register(*this);
}

void Collider::OnDisable() {
  if (system_) system_->Unregister(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (rec_ && rec_->owner) return rec_->owner->comp;
  // A settled record without an owner means static, so the search below is skipped.
  if (rec_ && !rec_->pending) return nullptr;
  // Not placed yet: the nearest enabled Rigidbody above.
  for (const Transform* t = &transform(); t; t = t->parent())
    for (const auto& c : t->gameObject().components())
      if (auto* rb = FastCast<Rigidbody>(c.get()); rb && rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

float HeightFieldData::SampleHeight(float x, float z) const {
  if (width < 2 || length < 2 || heights.size() != size_t(width) * size_t(length)) return 0;
  float fx = std::clamp(x / size.x * float(width - 1), 0.0f, float(width - 1));
  float fz = std::clamp(z / size.z * float(length - 1), 0.0f, float(length - 1));
  // Stopping one short of the last sample keeps ix + 1 inside the grid: with width 5 and x =
  // size.x, fx is 4, ix 3 and tx 1, which yields the last column exactly.
  int ix = std::min(int(fx), width - 2), iz = std::min(int(fz), length - 2);
  float tx = fx - float(ix), tz = fz - float(iz);
  auto h = [&](int i, int k) { return heights[size_t(k) * size_t(width) + size_t(i)]; };
  float a = h(ix, iz) + (h(ix + 1, iz) - h(ix, iz)) * tx;
  float b = h(ix, iz + 1) + (h(ix + 1, iz + 1) - h(ix, iz + 1)) * tx;
  return (a + (b - a) * tz) * size.y;
}

}  // namespace rl
