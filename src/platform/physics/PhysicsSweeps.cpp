// Sweeps of fast bodies: how much of a step's motion a body keeps before it would pass a surface.
#include <algorithm>
#include <cmath>

#include "platform/physics/internal/SystemParts.h"

namespace rl {

using namespace detail;

namespace {
// The first surface a moving child shape meets, ignoring what it slides along or moves away from.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  const BodyRec* self;
  const std::array<uint32_t, 32>* matrix;
  btVector3 dir;
  btVector3 sweptLo, sweptHi;  // world bounds of everything the swept shape passes through
  SweepCallback(const btVector3& a, const btVector3& b, const BodyRec* s, const std::array<uint32_t, 32>* m,
                const btVector3& lo, const btVector3& hi)
      : ClosestConvexResultCallback(a, b),
        self(s),
        matrix(m),
        dir((b - a).normalized()),
        sweptLo(lo),
        sweptHi(hi) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    const ObjectTag* t = TagOf(o);
    if (!t || t->trigger || t->body == self || self->PassesThrough(t->body)) return false;
    // The rest of its joint group moves with it (and its linked parts do not collide with it).
    if (self->group >= 0 && t->body && t->body->group == self->group) return false;
    if (!(((*matrix)[size_t(self->tag.layer)] >> unsigned(t->layer)) & 1u)) return false;
    return !ClearAboveMesh(o, sweptLo, sweptHi, 0.02f);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.dot(dir) > -0.05f) return m_closestHitFraction;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
  }
};
}  // namespace

namespace {
// Whether a shape moving by `motion` (world frame; its basis turned as `basis`) could pass through
// a surface between two steps, where the next step's contacts would push it on through: when its
// centre could cross any plane it starts outside of. For a box that is when the motion along one
// of its own axes exceeds its half extent there; for a sphere or capsule, when the motion exceeds
// its radius (its support in every direction is at least that). Anything else: when it moves
// farther than its bounds reach along the motion. (The depth along the motion alone, as was used
// for all, let a level bike landing nose first at 25 m/s pass the road: its long axis made it deep
// along the motion while its short one crossed the road in one step.)
bool SweepNeeded(const btCollisionShape& shape, const btMatrix3x3& basis, const btVector3& motion,
                 float distance) {
  const btVector3 local = basis.transpose() * motion;
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
      return std::fabs(local.x()) > h.x() || std::fabs(local.y()) > h.y() || std::fabs(local.z()) > h.z();
    }
    case SPHERE_SHAPE_PROXYTYPE:
      return distance > static_cast<const btSphereShape&>(shape).getRadius();
    case CAPSULE_SHAPE_PROXYTYPE:
      return distance > static_cast<const btCapsuleShape&>(shape).getRadius();
    default: {
      btVector3 mn, mx;
      shape.getAabb(btTransform(basis), mn, mx);
      const btVector3 half = (mx - mn) * 0.5f, dir = motion / distance;
      return distance >=
             std::fabs(dir.x()) * half.x() + std::fabs(dir.y()) * half.y() + std::fabs(dir.z()) * half.z();
    }
  }
}
}  // namespace

float PhysicsSystem::Impl::FirstHit(const BodyRec& b) {
  // Discrete contacts catch anything a shape overlaps in some step. Each of the body's shapes
  // whose centre could cross a surface in one step (SweepNeeded, on its own motion: the wheel of
  // a tumbling bike moves much more than its centre of mass) sweeps from the old pose to the new
  // one, and the body keeps the motion up to where the first of them meets a
  // surface; the next step's contacts do the rest.
  if (b.children.empty()) return 1.0f;
  const btRigidBody& body = *b.body;
  const btTransform& from = b.preTransform;
  const btTransform& to = body.getWorldTransform();
  float first = 1.0f, approach = 0;  // approach: metres into the surface over the whole step
  for (ColliderRec* c : b.children) {
    if (!c->shape->isConvex()) continue;
    const btTransform& local = b.compound->getChildTransform(c->child);
    const btTransform a = from * local, z = to * local;
    const btVector3 motion = z.getOrigin() - a.getOrigin();
    const float distance = motion.length();
    if (distance < 1e-4f) continue;
    if (!SweepNeeded(*c->shape, a.getBasis(), motion, distance)) continue;
    // The bounds it sweeps through: its bounds at both ends, and as far again as its turn along
    // the way carries a point off the straight line between its two places (a point r from the
    // shape's origin turning by θ strays r·(1 − cos θ/2) from its chord).
    btVector3 lo, hi, zLo, zHi;
    c->shape->getAabb(a, lo, hi);
    c->shape->getAabb(z, zLo, zHi);
    lo.setMin(zLo);
    hi.setMax(zHi);
    btVector3 centre;
    btScalar radius = 0;
    c->shape->getBoundingSphere(centre, radius);
    const btQuaternion turn = a.getRotation().inverse() * z.getRotation();
    const btScalar stray =
        (centre.length() + radius) * (btScalar(1) - std::min(std::fabs(turn.getW()), btScalar(1)));
    const btVector3 pad(stray + 1e-3f, stray + 1e-3f, stray + 1e-3f);
    lo -= pad;
    hi += pad;
    SweepCallback cb(a.getOrigin(), z.getOrigin(), &b, &collideMask, lo, hi);
    dynamics.convexSweepTest(static_cast<btConvexShape*>(c->shape.get()), a, z, cb, 0.0f);
    if (cb.hasHit() && cb.m_closestHitFraction < first) {
      first = cb.m_closestHitFraction;
      approach = -cb.m_hitNormalWorld.dot(motion);
    }
  }
  if (first >= 1.0f) return 1.0f;
  // A centimetre into the surface along its normal, so the next step meets it as a contact (the
  // impact, its speed and callbacks). Stopping short of it left a body hovering there at full
  // speed: box pairs, and any shape of a body of several, make no contacts before they touch, so
  // every step swept and stopped it again (and the cast itself stops a few millimetres early).
  return std::min(1.0f, first + 0.01f / std::max(approach, 1e-4f));
}

void PhysicsSystem::Impl::StopAt(BodyRec& b, float keep, bool turnToo) {
  // Back along this step's motion; a joint group also turns back by the same share, so the
  // points its joints hold together stay together.
  btRigidBody& body = *b.body;
  const btTransform& from = b.preTransform;
  const btTransform to = body.getWorldTransform();
  btTransform stop(to.getBasis(), from.getOrigin().lerp(to.getOrigin(), keep));
  if (turnToo) stop.setRotation(from.getRotation().slerp(to.getRotation(), keep));
  body.setWorldTransform(stop);
  body.setInterpolationWorldTransform(stop);
}

}  // namespace rl
