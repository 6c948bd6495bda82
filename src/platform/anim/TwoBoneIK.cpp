#include "platform/anim/TwoBoneIK.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"

namespace rl {

namespace {
// A unit vector perpendicular to `dir` (unit), as close as possible to `towards`; false when
// `towards` is (nearly) parallel to `dir`.
bool Perpendicular(const Vector3& dir, const Vector3& towards, Vector3& out) {
  const Vector3 p = towards - dir * glm::dot(towards, dir);
  const float len = glm::length(p);
  if (len < 1e-6f) return false;
  out = p / len;
  return true;
}
}  // namespace

void SolveTwoBoneIK(Transform& upper, Transform& lower, Transform& end, const Vector3& target,
                    const Vector3& hint) {
  const Vector3 a = upper.position(), b = lower.position(), c = end.position();
  const float lab = glm::length(b - a), lbc = glm::length(c - b);
  if (lab < 1e-6f || lbc < 1e-6f) return;
  Vector3 toTarget = target - a;
  float dist = glm::length(toTarget);
  if (dist < 1e-6f) return;  // no direction to reach in
  const Vector3 dir = toTarget / dist;
  dist = std::clamp(dist, std::abs(lab - lbc) + 1e-5f, lab + lbc);

  // Where the middle joint goes: on the circle of the two spheres, on the hint's side.
  const float along = (lab * lab - lbc * lbc + dist * dist) / (2 * dist);
  const float height = std::sqrt(std::max(0.0f, lab * lab - along * along));
  Vector3 bend{1, 0, 0};
  if (!Perpendicular(dir, hint - a, bend) && !Perpendicular(dir, b - a, bend) &&
      !Perpendicular(dir, Vec3::up, bend))
    Perpendicular(dir, Vec3::right, bend);
  const Vector3 middle = a + dir * along + bend * height;

  upper.set_rotation(Quat::FromToRotation(b - a, middle - a) * upper.rotation());
  const Vector3 b1 = lower.position(), c1 = end.position();
  const Vector3 reach = a + dir * dist;
  lower.set_rotation(Quat::FromToRotation(c1 - b1, reach - b1) * lower.rotation());
}

}  // namespace rl
