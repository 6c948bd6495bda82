// Contacts with the ground: broadphase pairs over large meshes passed over while their height map
// proves them apart, and ground met from above.
#include "platform/physics/internal/SystemParts.h"

#include <BulletCollision/CollisionShapes/btTriangleShape.h>

namespace rl {

using namespace detail;

namespace {

constexpr float kGroundFacing = 0.5f;  // the up part of a triangle's facing that makes it ground (60°)
constexpr float kGroundShare = 0.9f;   // the share of a mesh's area that must face up for it to be ground
constexpr float kOverEdge =
    0.001f;  // metres outside a ground triangle's edge a point still counts as over it

// How far above a mesh's height map a body's bounds must stay for the pair to be passed over:
// wider than any collision margin or contact threshold of ours.
constexpr float kMeshClearance = 0.1f;

}  // namespace

bool detail::ClearAboveMesh(const btCollisionObject* mesh, const btVector3& lo, const btVector3& hi,
                            float clearance) {
  const RayGuard* guard = RayGuardOf(mesh);
  if (!guard) return false;
  btVector3 localLo, localHi;
  btTransformAabb(lo, hi, 0, mesh->getWorldTransform().inverse(), localLo, localHi);
  return guard->Above(localLo, localHi, clearance);
}

namespace {

bool ClearOfSharedMap(const btCollisionObject* mesh, const btBroadphaseProxy* other) {
  PhysicsSystem::Impl* impl = g_stepping;
  if (!impl || !impl->SharedCovers(mesh)) return false;
  const auto* o = static_cast<const btCollisionObject*>(other->m_clientObject);
  const ObjectTag* t = TagOf(o);
  const RayGuard& map = *impl->sharedGuard.map;
  if (!t || t->collider || !t->body || t->body->body.get() != o)  // not a body's own object: no cache
    return map.Above(other->m_aabbMin, other->m_aabbMax, kMeshClearance);
  BodyRec& b = *t->body;
  if (b.clearStep != impl->stepCount) {
    b.clearStep = impl->stepCount;
    b.clearOfShared = map.Above(other->m_aabbMin, other->m_aabbMax, kMeshClearance);
  }
  return b.clearOfShared;
}

}  // namespace

bool detail::FacesUp(const CollisionMesh& mesh, const Vector3& scale) {
  double up = 0, all = 0;
  for (size_t k = 0; k + 2 < mesh.indices.size(); k += 3) {
    const Vector3 a = mesh.vertices[mesh.indices[k]] * scale, b = mesh.vertices[mesh.indices[k + 1]] * scale,
                  c = mesh.vertices[mesh.indices[k + 2]] * scale;
    const Vector3 n = glm::cross(b - a, c - a);
    const double area = glm::length(n);
    all += area;
    if (area > 0 && n.y >= kGroundFacing * area) up += area;
  }
  return all > 0 && up >= kGroundShare * all;
}

namespace {

// Ground meets shapes as a height field does: from above, straight up. Bullet meets a triangle
// from either side and pushes a shape out the nearer way, one point a triangle a step: a crashed
// bike's box pressed past halfway into a thin road or the terrain was pushed on down through it,
// one near a triangle's edge was pushed sideways along the ground, and a box lying on the ground
// rocked on one corner at a time and, pressed down hard, sank while it rocked. Where Bullet finds
// a box, ball or capsule touching an up-facing triangle of ground (a terrain, or a static mesh
// whose area nearly all faces up: a road, a verge, not a barrier; a mesh's triangle faces along
// (b - a) x (c - a), the way the game's meshes wind, a height field's up), it gets instead one
// contact for each of the shape's lowest points over that triangle that is under (or just over)
// its plane, along its face: a box's corners, a ball's bottom, a capsule's two ends. Walls and
// other steep triangles, and other shapes, keep Bullet's contacts.
class GroundResult : public btManifoldResult {
 public:
  using btManifoldResult::btManifoldResult;

  // Points and normals come as Bullet's algorithms give them: A is the manifold's first body
  // (whichever of this result's two sides that is), the normal points from B to A.
  void addContactPoint(const btVector3& normalOnBInWorld, const btVector3& pointInWorld,
                       btScalar depth) override {
    const btCollisionObjectWrapper* tri = IsGroundTriangle(m_body0Wrap)   ? m_body0Wrap
                                          : IsGroundTriangle(m_body1Wrap) ? m_body1Wrap
                                                                          : nullptr;
    const btCollisionObjectWrapper* other = tri == m_body0Wrap ? m_body1Wrap : m_body0Wrap;
    if (!tri || !m_manifoldPtr ||
        !FromAbove(tri, *other, m_manifoldPtr->getBody0() == tri->getCollisionObject()))
      btManifoldResult::addContactPoint(normalOnBInWorld, pointInWorld, depth);
  }

 private:
  static bool IsGroundTriangle(const btCollisionObjectWrapper* w) {
    if (w->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE) return false;
    const ObjectTag* t = TagOf(w->getCollisionObject());
    return t && t->collider && t->collider->ground && !t->body;
  }

  // Adds the contacts from above; false when the triangle is no ground or the shape is of
  // another kind (Bullet's contact stands).
  bool FromAbove(const btCollisionObjectWrapper* tri, const btCollisionObjectWrapper& other,
                 bool triangleIsA) {
    const auto& t = *static_cast<const btTriangleShape*>(tri->getCollisionShape());
    const btTransform& tt = tri->getWorldTransform();
    const btVector3 a = tt * t.m_vertices1[0], b = tt * t.m_vertices1[1], c = tt * t.m_vertices1[2];
    btVector3 face = (b - a).cross(c - a);
    if (face.length2() < 1e-12f) return false;
    face.normalize();
    const btCollisionShape* whole = tri->getCollisionObject()->getCollisionShape();
    if (whole->getShapeType() == TERRAIN_SHAPE_PROXYTYPE && (tt.getBasis().transpose() * face).y() < 0)
      face = -face;
    if (face.y() < kGroundFacing) return false;

    btVector3 low[8];
    int count = 0;
    const btTransform& ot = other.getWorldTransform();
    const btCollisionShape* shape = other.getCollisionShape();
    switch (shape->getShapeType()) {
      case BOX_SHAPE_PROXYTYPE: {
        const auto& box = *static_cast<const btBoxShape*>(shape);
        for (int i = 0; i < 8; ++i) {
          box.getVertex(i, low[count]);
          low[count] = ot * low[count];
          ++count;
        }
        break;
      }
      case SPHERE_SHAPE_PROXYTYPE:
        low[count++] = ot.getOrigin() - face * static_cast<const btSphereShape*>(shape)->getRadius();
        break;
      case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& capsule = *static_cast<const btCapsuleShape*>(shape);
        btVector3 axis(0, 0, 0);
        axis[capsule.getUpAxis()] = capsule.getHalfHeight();
        for (const btScalar end : {btScalar(1), btScalar(-1)})
          low[count++] = ot * (axis * end) - face * capsule.getRadius();
        break;
      }
      default:
        return false;
    }

    // Over the triangle: inside its three edges, seen along its face (a hair outside counts, so
    // nothing slips between two triangles).
    const btVector3 edges[3][2] = {{a, b}, {b, c}, {c, a}};
    const btScalar reach = m_manifoldPtr->getContactBreakingThreshold();
    for (int i = 0; i < count; ++i) {
      const btVector3& p = low[i];
      const btScalar depth = (p - a).dot(face);  // negative under the plane
      if (depth > reach) continue;
      bool over = true;
      for (const auto& e : edges) {
        const btVector3 inward = face.cross(e[1] - e[0]);
        over = over && (p - e[0]).dot(inward) >= -kOverEdge * inward.length();
      }
      if (!over) continue;
      const btVector3 onFace = p - face * depth;
      if (triangleIsA)
        btManifoldResult::addContactPoint(-face, p, depth);
      else
        btManifoldResult::addContactPoint(face, onFace, depth);
    }
    return true;
  }
};

// Bullet's own near callback, with ground met from above.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (!dispatcher.needsCollision(o0, o1)) return;
  btCollisionObjectWrapper w0(nullptr, o0->getCollisionShape(), o0, o0->getWorldTransform(), -1, -1);
  btCollisionObjectWrapper w1(nullptr, o1->getCollisionShape(), o1, o1->getWorldTransform(), -1, -1);
  if (!pair.m_algorithm)
    pair.m_algorithm = dispatcher.findAlgorithm(&w0, &w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
  if (!pair.m_algorithm) return;
  GroundResult result(&w0, &w1);
  if (info.m_dispatchFunc == btDispatcherInfo::DISPATCH_DISCRETE) {
    pair.m_algorithm->processCollision(&w0, &w1, info, &result);
  } else {
    const btScalar toi = pair.m_algorithm->calculateTimeOfImpact(o0, o1, info, &result);
    if (info.m_timeOfImpact > toi) info.m_timeOfImpact = toi;
  }
}

}  // namespace

// Bikes ride over road and terrain meshes of many thousand triangles, and the narrow phase would
// walk the mesh's tree for every collider of every bike at every step. While a large mesh's
// height map (or the merged one) proves the other object's bounds (the broadphase's, widened by
// the contact threshold) lie clear above every triangle under them, the pair is passed over and
// its contact points are dropped, as Bullet drops points that far apart.
void detail::GuardedNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                 const btDispatcherInfo& info) {
  const btBroadphaseProxy* sides[2] = {pair.m_pProxy0, pair.m_pProxy1};
  for (int i = 0; i < 2; ++i) {
    const auto* mesh = static_cast<const btCollisionObject*>(sides[i]->m_clientObject);
    const btBroadphaseProxy* other = sides[1 - i];
    if (!ClearOfSharedMap(mesh, other) &&
        !ClearAboveMesh(mesh, other->m_aabbMin, other->m_aabbMax, kMeshClearance))
      continue;
    if (pair.m_algorithm) {
      static thread_local btManifoldArray manifolds;
      manifolds.resize(0);
      pair.m_algorithm->getAllContactManifolds(manifolds);
      for (int m = 0; m < manifolds.size(); ++m) manifolds[m]->clearManifold();
    }
    return;
  }
  NearCallback(pair, dispatcher, info);
}

}  // namespace rl
