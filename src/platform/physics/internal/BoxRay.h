// Private to src/platform/physics: the exact hit of a ray on a standalone box collider (a static
// or trigger box, whose collision object's shape is the btBoxShape itself), for every ray query
// and the wheels' suspension rays. Bullet's convex ray casts miss a large box now and then: a ray
// 0.5 m long over a 2 km slab missed it on 15 % of the rays more than 120 m from its centre.
//
// A slab test in the box's frame (metres, world frame in and out). A ray that starts inside the
// box meets no surface of it and reports nothing, as Bullet's ray test of a box does.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace rl::detail {

// True when `o`'s own shape is a box: its ray hits come from RayEntersBox, not from Bullet.
inline bool IsBoxObject(const btCollisionObject* o) {
  return o && o->getCollisionShape() && o->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE;
}

// Where the segment from → to enters the box of `o` (IsBoxObject): the share of the segment
// before it (0…1) and the face's outward normal. False when it misses or starts inside.
// The same for a box shape placed at `pose` (world frame): a compound's child.
inline bool RayEntersBoxAt(const btBoxShape& shape, const btTransform& pose, const btVector3& from,
                           const btVector3& to, btScalar& fraction, btVector3& normal) {
  const btVector3 h = shape.getHalfExtentsWithMargin();
  const btTransform toLocal = pose.inverse();
  const btVector3 a = toLocal * from, d = toLocal * to - a;
  btScalar enter = 0, leave = 1;
  int axis = -1;
  btScalar side = 0;
  for (int k = 0; k < 3; ++k) {
    if (std::fabs(d[k]) < btScalar(1e-12)) {
      if (a[k] < -h[k] || a[k] > h[k]) return false;
      continue;
    }
    btScalar t0 = (-h[k] - a[k]) / d[k], t1 = (h[k] - a[k]) / d[k];
    btScalar s0 = -1;
    if (t0 > t1) {
      std::swap(t0, t1);
      s0 = 1;
    }
    if (t0 > enter) {
      enter = t0;
      axis = k;
      side = s0;
    }
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  if (axis < 0) return false;  // starts inside: no surface to meet
  btVector3 n(0, 0, 0);
  n[axis] = side;
  fraction = enter;
  normal = pose.getBasis() * n;
  return true;
}

inline bool RayEntersBox(const btCollisionObject& o, const btVector3& from, const btVector3& to,
                         btScalar& fraction, btVector3& normal) {
  return RayEntersBoxAt(static_cast<const btBoxShape&>(*o.getCollisionShape()), o.getWorldTransform(), from,
                        to, fraction, normal);
}

// False when the segment a → b (the box's frame) certainly passes the box lo…hi by: each of its
// points lies more than `pad` outside the box.
inline bool SegmentMayMeetBox(const btVector3& a, const btVector3& b, const btVector3& lo,
                              const btVector3& hi, btScalar pad) {
  const btVector3 d = b - a;
  btScalar enter = 0, leave = 1;
  for (int k = 0; k < 3; ++k) {
    const btScalar l = lo[k] - pad, h = hi[k] + pad;
    if (std::fabs(d[k]) < btScalar(1e-12)) {
      if (a[k] < l || a[k] > h) return false;
      continue;
    }
    btScalar t0 = (l - a[k]) / d[k], t1 = (h - a[k]) / d[k];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  return true;
}

}  // namespace rl::detail
