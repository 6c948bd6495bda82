#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/physics/WheelCollider.h"
#include "platform/physics/internal/BoxRay.h"
#include "platform/physics/internal/PhysicsWorld.h"
#include "platform/physics/internal/TriangleMeshShape.h"

#include <BulletCollision/CollisionShapes/btTriangleShape.h>

namespace rl {

using namespace detail;

namespace {

constexpr float kStaticSlideSpeed = 0.1f;  // m/s: below it a contact holds with static friction
constexpr float kGroundFacing = 0.5f;      // the up part of a triangle's facing that makes it ground (60°)
constexpr float kGroundShare = 0.9f;       // the share of a mesh's area that must face up for it to be ground
constexpr float kOverEdge =
    0.001f;  // metres outside a ground triangle's edge a point still counts as over it
constexpr float kMaxRayLength = 1.0e5f;
constexpr int kJointIterations = 30;  // solver passes for islands that hold joints (others: 10)

PhysicsSystem* g_cacheSystem = nullptr;
World* g_cacheWorld = nullptr;

PhysicsSystem* CurrentSystem() {
  World* w = World::Current();
  if (!w) return nullptr;
  if (w == g_cacheWorld && g_cacheSystem) return g_cacheSystem;
  return &Physics::Install(*w);
}

// The surface values of one side of a contact.
const PhysicMaterial& MaterialOf(const btCollisionObject* o, int child) {
  Collider* c = ColliderOf(o, child);
  return c ? c->material() : PhysicMaterial::Default();
}

void CombineMaterials(btManifoldPoint& cp, const btCollisionObject* o0, int child0,
                      const btCollisionObject* o1, int child1) {
  const PhysicMaterial& m0 = MaterialOf(o0, child0);
  const PhysicMaterial& m1 = MaterialOf(o1, child1);
  btVector3 v(0, 0, 0);
  if (const btRigidBody* b = btRigidBody::upcast(o0))
    v += b->getVelocityInLocalPoint(cp.getPositionWorldOnA() - b->getCenterOfMassPosition());
  if (const btRigidBody* b = btRigidBody::upcast(o1))
    v -= b->getVelocityInLocalPoint(cp.getPositionWorldOnB() - b->getCenterOfMassPosition());
  const btVector3& n = cp.m_normalWorldOnB;
  btVector3 tangential = v - n * n.dot(v);
  bool sliding = tangential.length2() > kStaticSlideSpeed * kStaticSlideSpeed;
  cp.m_combinedFriction = sliding ? PhysicMaterial::Combine(m0.dynamicFriction, m0.frictionCombine,
                                                            m1.dynamicFriction, m1.frictionCombine)
                                  : PhysicMaterial::Combine(m0.staticFriction, m0.frictionCombine,
                                                            m1.staticFriction, m1.frictionCombine);
  cp.m_combinedRestitution =
      PhysicMaterial::Combine(m0.bounciness, m0.bounceCombine, m1.bounciness, m1.bounceCombine);
}

bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                  const btCollisionObjectWrapper* w1, int, int index1) {
  CombineMaterials(cp, w0->getCollisionObject(), index0, w1->getCollisionObject(), index1);
  return true;
}

void PreTick(btDynamicsWorld* world, btScalar) {
  auto* impl = static_cast<PhysicsSystem::Impl*>(world->getWorldUserInfo());
  for (auto& b : impl->bodies)
    if (b->body) {
      b->preVelocity = b->body->getLinearVelocity();
      b->preTransform = b->body->getWorldTransform();
    }
}

// Bullet damping per second from a per-step loss of drag·dt.
float DampingFor(float drag, float dt) {
  if (drag <= 0) return 0;
  float keep = std::max(0.0f, 1.0f - drag * dt);
  if (keep <= 0) return 1;
  return 1.0f - std::pow(keep, 1.0f / dt);
}

btMatrix3x3 BasisFrom(const btVector3& first, const btVector3& hint, int firstAxis) {
  // An orthonormal basis whose column `firstAxis` is `first` and whose next column is as close
  // to `hint` as possible.
  btVector3 a = first.normalized();
  btVector3 h = hint - a * a.dot(hint);
  if (h.length2() < 1e-8f) {
    btVector3 alt = std::fabs(a.x()) < 0.9f ? btVector3(1, 0, 0) : btVector3(0, 1, 0);
    h = alt - a * a.dot(alt);
  }
  h.normalize();
  btVector3 c = a.cross(h);
  btVector3 cols[3];
  cols[firstAxis] = a;
  cols[(firstAxis + 1) % 3] = h;
  cols[(firstAxis + 2) % 3] = c;
  return btMatrix3x3(cols[0].x(), cols[1].x(), cols[2].x(), cols[0].y(), cols[1].y(), cols[2].y(),
                     cols[0].z(), cols[1].z(), cols[2].z());
}

}  // namespace

// ---------------- helpers shared with the components ----------------

Collider* detail::ColliderOf(const btCollisionObject* o, int child) {
  const ObjectTag* t = TagOf(o);
  if (!t) return nullptr;
  if (t->collider) return t->collider->comp;
  if (t->body) {
    const auto& kids = t->body->children;
    if (child >= 0 && size_t(child) < kids.size()) return kids[size_t(child)]->comp;
    if (!kids.empty()) return kids.front()->comp;
  }
  return nullptr;
}

void detail::FillHit(const btCollisionObject* o, int child, const btVector3& point, const btVector3& normal,
                     float distance, RaycastHit& hit) {
  hit = RaycastHit{};
  hit.point = FromBt(point);
  hit.normal = Vec3::Normalized(FromBt(normal));
  hit.distance = distance;
  Collider* c = ColliderOf(o, child);
  hit.collider = c;
  if (const ObjectTag* t = TagOf(o); t && t->body) hit.rigidbody = t->body->comp;
  if (c) {
    hit.gameObject = c->gameObject().handle();
    hit.transform = Handle<Transform>(&c->transform());
  }
}

const RayGuard* detail::RayGuardOf(const btCollisionObject* o) {
  constexpr int kGuardedTriangles = 256;  // smaller meshes are walked at once
  const ObjectTag* t = TagOf(o);
  if (!t || !t->collider) return nullptr;
  ColliderRec& r = *t->collider;
  if (!r.rayGuardTried) {
    r.rayGuardTried = true;
    if (r.object.get() == o && r.shape && r.shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE &&
        r.meshArray && r.meshArray->getIndexedMeshArray().size() > 0 &&
        r.meshArray->getIndexedMeshArray()[0].m_numTriangles >= kGuardedTriangles)
      r.rayGuard = std::make_unique<RayGuard>(static_cast<const btBvhTriangleMeshShape&>(*r.shape));
  }
  if (!r.rayGuard || o->getCollisionShape() != r.shape.get()) return nullptr;
  return r.rayGuard.get();
}

bool detail::RayOntoMeshGrid(const btCollisionObject* o, const btVector3& from, const btVector3& to,
                             btCollisionWorld::RayResultCallback& cb, bool nearestOnly) {
  const ObjectTag* t = TagOf(o);
  if (!t || !t->collider) return false;
  ColliderRec& r = *t->collider;
  if (!r.rayGridTried) {
    // The same meshes that get a height map; built only when a short ray first reaches one.
    if (!RayGuardOf(o)) return false;
    r.rayGridTried = true;
    r.rayGrid = std::make_unique<MeshRayGrid>(static_cast<const btBvhTriangleMeshShape&>(*r.shape));
  }
  if (!r.rayGrid || o->getCollisionShape() != r.shape.get()) return false;
  const btTransform& world = o->getWorldTransform();
  const btTransform toLocal = world.inverse();
  return r.rayGrid->Cast(toLocal * from, toLocal * to, cb.m_flags, cb.m_closestHitFraction, nearestOnly,
                         [&](const btVector3& normal, btScalar fraction, int part, int triangle) {
                           btCollisionWorld::LocalShapeInfo info;
                           info.m_shapePart = part;
                           info.m_triangleIndex = triangle;
                           btCollisionWorld::LocalRayResult hit(o, &info, world.getBasis() * normal,
                                                                fraction);
                           return cb.addSingleResult(hit, true);
                         });
}

bool detail::RayClearsMesh(const btCollisionObject* o, const btVector3& from, const btVector3& to) {
  const RayGuard* guard = RayGuardOf(o);
  if (!guard) return false;
  const btTransform toLocal = o->getWorldTransform().inverse();
  return guard->Clears(toLocal * from, toLocal * to);
}

// ---------------- Physics functions ----------------

PhysicsSystem& Physics::Install(World& world) {
  if (&world == g_cacheWorld && g_cacheSystem) return *g_cacheSystem;
  PhysicsSystem* s = world.GetSystem<PhysicsSystem>();
  if (!s) s = &world.AddSystem<PhysicsSystem>(world);
  g_cacheWorld = &world;
  g_cacheSystem = s;
  return *s;
}

Vector3 Physics::gravity() {
  PhysicsSystem* s = CurrentSystem();
  return s ? s->gravity() : Vector3(0, -9.81f, 0);
}
void Physics::set_gravity(const Vector3& g) {
  if (PhysicsSystem* s = CurrentSystem()) s->set_gravity(g);
}
bool Physics::queriesHitTriggers() {
  PhysicsSystem* s = CurrentSystem();
  return s ? s->queriesHitTriggers : true;
}
void Physics::set_queriesHitTriggers(bool hit) {
  if (PhysicsSystem* s = CurrentSystem()) s->queriesHitTriggers = hit;
}
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
  PhysicsSystem* s = CurrentSystem();
  return s && s->Raycast(origin, direction, &hit, maxDistance, layerMask, triggers);
}
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  PhysicsSystem* s = CurrentSystem();
  return s && s->Raycast(origin, direction, nullptr, maxDistance, layerMask, triggers);
}
std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> out;
  if (PhysicsSystem* s = CurrentSystem())
    s->RaycastAll(origin, direction, maxDistance, layerMask, triggers, out);
  return out;
}
void Physics::RaycastBatch(std::span<BatchRay> rays, const Transform* passThrough, int layerMask,
                           QueryTriggerInteraction triggers) {
  if (PhysicsSystem* s = CurrentSystem()) {
    s->RaycastBatch(rays, passThrough, layerMask, triggers);
  } else {
    for (BatchRay& r : rays) r.hit = false;
  }
}
bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  PhysicsSystem* s = CurrentSystem();
  return s && s->SphereCast(origin, radius, direction, &hit, maxDistance, layerMask, triggers);
}
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (PhysicsSystem* s = CurrentSystem()) s->IgnoreLayerCollision(a, b, ignore);
}
bool Physics::GetIgnoreLayerCollision(int a, int b) {
  PhysicsSystem* s = CurrentSystem();
  return s && s->GetIgnoreLayerCollision(a, b);
}
void Physics::IgnoreCollision(Rigidbody& a, Rigidbody& b, bool ignore) {
  if (PhysicsSystem* s = CurrentSystem()) s->IgnoreCollision(a, b, ignore);
}
bool Physics::GetIgnoreCollision(const Rigidbody& a, const Rigidbody& b) {
  PhysicsSystem* s = CurrentSystem();
  return s && s->GetIgnoreCollision(a, b);
}

// ---------------- PhysicsSystem ----------------

PhysicsSystem::PhysicsSystem(World& world) : world_(world), impl_(std::make_unique<Impl>(*this)) {
  order = 100;
}

PhysicsSystem::~PhysicsSystem() {
  if (g_cacheSystem == this) {
    g_cacheSystem = nullptr;
    g_cacheWorld = nullptr;
  }
}

namespace {

// How far above a mesh's height map a body's bounds must stay for the pair to be passed over:
// wider than any collision margin or contact threshold of ours.
constexpr float kMeshClearance = 0.1f;

// True when `mesh` has a height map that proves the world box lies clear above all its triangles.
bool ClearAboveMesh(const btCollisionObject* mesh, const btVector3& lo, const btVector3& hi,
                    float clearance) {
  const RayGuard* guard = RayGuardOf(mesh);
  if (!guard) return false;
  btVector3 localLo, localHi;
  btTransformAabb(lo, hi, 0, mesh->getWorldTransform().inverse(), localLo, localHi);
  return guard->Above(localLo, localHi, clearance);
}

// The world being stepped: its merged height map answers for a body and all the large meshes it
// covers at once (one look per body per step, not one per mesh).
PhysicsSystem::Impl* g_stepping = nullptr;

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

// True when nearly all of a mesh's area (scaled, in its own frame) faces up.
bool FacesUp(const CollisionMesh& mesh, const Vector3& scale) {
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

// Bikes ride over road and terrain meshes of many thousand triangles, and the narrow phase would
// walk the mesh's tree for every collider of every bike at every step. While a large mesh's
// height map (or the merged one) proves the other object's bounds (the broadphase's, widened by
// the contact threshold) lie clear above every triangle under them, the pair is passed over and
// its contact points are dropped, as Bullet drops points that far apart.
void GuardedNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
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

}  // namespace

PhysicsSystem::Impl::Impl(PhysicsSystem& s) : sys(s) {
  filter.impl = this;
  dispatcher.setNearCallback(GuardedNearCallback);
  dynamics.getPairCache()->setOverlapFilterCallback(&filter);
  dynamics.setGravity(GravityBt());
  dynamics.setInternalTickCallback(PreTick, this, true);
  // Only awake objects have their broadphase bounds refreshed each step. Colliders without a body
  // rest (asleep, as Bullet keeps its static bodies) and are refreshed when they are moved.
  dynamics.setForceUpdateAllAabbs(false);
  // A moving body's leaf in the broadphase reaches ahead along its motion, so a bike at speed
  // is not taken out and put back in (and paired again) every step.
  broadphase.setVelocityPrediction(2);
  collideMask.fill(~0u);
  gContactAddedCallback = ContactAdded;
}

PhysicsSystem::Impl::~Impl() {
  for (auto& j : joints) {
    RemoveJoint(*j);
    if (j->comp) j->comp->rec_.p = nullptr;
  }
  for (auto& c : colliders) {
    RemoveStandalone(*c);
    c->comp->rec_.p = nullptr;
  }
  for (auto& b : bodies) {
    RemoveBodyFromWorld(*b, true);
    b->comp->rec_.p = nullptr;
  }
}

bool PhysicsSystem::Impl::Filter::needBroadphaseCollision(btBroadphaseProxy* p0,
                                                          btBroadphaseProxy* p1) const {
  const ObjectTag* a = TagOf(static_cast<btCollisionObject*>(p0->m_clientObject));
  const ObjectTag* b = TagOf(static_cast<btCollisionObject*>(p1->m_clientObject));
  if (!a || !b) return false;
  if (a->body && a->body == b->body) return false;  // a body never meets its own triggers
  if (!a->body && !b->body) return false;           // static against static
  if (a->body && a->body->PassesThrough(b->body)) return false;
  if (!a->dynamic && !b->dynamic && !a->trigger && !b->trigger) return false;
  return (impl->collideMask[size_t(a->layer)] >> unsigned(b->layer)) & 1u;
}

void PhysicsSystem::set_gravity(const Vector3& g) {
  gravity_ = g;
  impl_->dynamics.setGravity(ToBt(g));
  for (auto& b : impl_->bodies)
    if (b->body && b->comp->useGravity) b->body->activate();
}

int PhysicsSystem::bodyCount() const noexcept { return int(impl_->bodies.size()); }
int PhysicsSystem::colliderCount() const noexcept { return int(impl_->colliders.size()); }
int PhysicsSystem::heightMapCount() const noexcept {
  int n = 0;
  for (const auto& r : impl_->colliders) n += r->rayGuard != nullptr;
  return n;
}

void PhysicsSystem::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log("Physics.IgnoreLayerCollision: layer numbers must be 0..31");
    return;
  }
  auto& m = impl_->collideMask;
  if (ignore) {
    m[size_t(a)] &= ~(1u << unsigned(b));
    m[size_t(b)] &= ~(1u << unsigned(a));
  } else {
    m[size_t(a)] |= 1u << unsigned(b);
    m[size_t(b)] |= 1u << unsigned(a);
  }
  impl_->ReaddAll();
}

bool PhysicsSystem::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return !((impl_->collideMask[size_t(a)] >> unsigned(b)) & 1u);
}

void PhysicsSystem::IgnoreCollision(Rigidbody& a, Rigidbody& b, bool ignore) {
  BodyRec* ra = a.rec_.p;
  BodyRec* rb = b.rec_.p;
  if (!ra || !rb) {
    Log("Physics.IgnoreCollision: both bodies must be enabled (" + a.gameObject().name() + ", " +
        b.gameObject().name() + ")");
    return;
  }
  if (ra == rb || ra->PassesThrough(rb) == ignore) return;
  if (ignore) {
    ra->passes.push_back(rb);
    rb->passes.push_back(ra);
  } else {
    std::erase(ra->passes, rb);
    std::erase(rb->passes, ra);
  }
  // Taken out and put back, so that the broadphase drops (or finds again) their pairs at once.
  auto& I = *impl_;
  for (BodyRec* r : {ra, rb}) {
    for (ColliderRec* t : r->triggers) I.ReaddStandalone(*t);
    if (!r->inWorld) continue;
    I.RemoveBodyFromWorld(*r);
    I.AddBodyToWorld(*r);
  }
}

bool PhysicsSystem::GetIgnoreCollision(const Rigidbody& a, const Rigidbody& b) const {
  return a.rec_.p && a.rec_.p->PassesThrough(b.rec_.p);
}

// ---- registration ----

void PhysicsSystem::Register(Rigidbody& rb) {
  if (rb.rec_) return;
  auto& I = *impl_;
  auto rec = std::make_unique<BodyRec>();
  BodyRec& b = *rec;
  b.comp = &rb;
  b.tag.body = &b;
  b.tag.id = I.nextId++;
  b.tag.dynamic = !rb.isKinematic;
  b.tag.layer = rb.gameObject().layer();
  btRigidBody::btRigidBodyConstructionInfo info(std::max(rb.mass, 1e-4f), nullptr, &b.empty,
                                                btVector3(1, 1, 1));
  b.body = std::make_unique<btRigidBody>(info);
  b.body->setUserPointer(&b.tag);
  b.body->setCollisionFlags(b.body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  b.body->setSleepingThresholds(0.02f, 0.02f);
  Transform& t = rb.transform();
  b.curPos = b.prevPos = t.position();
  b.curRot = b.prevRot = t.rotation();
  b.writtenVersion = t.version();
  b.body->setWorldTransform(b.BodyFromPose(b.curPos, b.curRot));
  b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
  b.body->setLinearVelocity(ToBt(rb.pendingVelocity_));
  b.body->setAngularVelocity(ToBt(rb.pendingAngularVelocity_));
  rb.rec_.p = &b;
  rb.system_.p = this;
  I.bodies.push_back(std::move(rec));
  I.writeOrderDirty = true;
  I.topologyDirty = true;
  I.jointsDirty = true;
  I.RebuildBody(b);
}

void PhysicsSystem::Unregister(Rigidbody& rb) {
  if (!rb.rec_) return;
  auto& I = *impl_;
  BodyRec* b = rb.rec_.p;
  rb.pendingVelocity_ = FromBt(b->body->getLinearVelocity());
  rb.pendingAngularVelocity_ = FromBt(b->body->getAngularVelocity());
  for (auto& j : I.joints)
    if (j->a == b || j->b == b) I.RemoveJoint(*j);
  for (ColliderRec* c : b->triggers) I.RemoveStandalone(*c);
  for (auto& c : I.colliders)
    if (c->owner == b) {
      c->owner = nullptr;
      c->child = -1;
      c->pending = true;
    }
  I.RemoveBodyFromWorld(*b, true);
  for (BodyRec* other : b->passes) std::erase(other->passes, b);
  rb.rec_.p = nullptr;
  std::erase_if(I.bodies, [&](const auto& p) { return p.get() == b; });
  I.writeOrderDirty = true;
  I.topologyDirty = true;
  I.jointsDirty = true;
}

void PhysicsSystem::Register(Collider& c) {
  if (c.rec_) return;
  auto& I = *impl_;
  auto rec = std::make_unique<ColliderRec>();
  rec->comp = &c;
  rec->key.fill(
      std::nanf(""));  // matches no real key (the trigger entry is 0 or 1): the first flush builds the shape
  c.rec_.p = rec.get();
  c.system_.p = this;
  if (c.kind() == Collider::Kind::Wheel) I.wheels.push_back(static_cast<WheelCollider*>(&c));
  I.colliders.push_back(std::move(rec));
  I.topologyDirty = true;
}

void PhysicsSystem::Unregister(Collider& c) {
  if (!c.rec_) return;
  auto& I = *impl_;
  ColliderRec* r = c.rec_.p;
  if (BodyRec* old = r->owner) {
    std::erase(old->children, r);
    std::erase(old->triggers, r);
    if (c.kind() == Collider::Kind::Wheel) std::erase(old->wheels, static_cast<WheelCollider*>(&c));
    old->dirty = true;
  }
  I.RemoveStandalone(*r);
  if (c.kind() == Collider::Kind::Wheel) std::erase(I.wheels, static_cast<WheelCollider*>(&c));
  c.rec_.p = nullptr;
  std::erase_if(I.colliders, [&](const auto& p) { return p.get() == r; });
}

void PhysicsSystem::Register(Joint& j) {
  if (j.rec_) return;
  auto rec = std::make_unique<JointRec>();
  rec->comp = &j;
  j.rec_.p = rec.get();
  j.system_.p = this;
  impl_->joints.push_back(std::move(rec));
  impl_->jointsDirty = true;
}

void PhysicsSystem::Unregister(Joint& j) {
  if (!j.rec_) return;
  JointRec* r = j.rec_.p;
  impl_->RemoveJoint(*r);
  j.rec_.p = nullptr;
  std::erase_if(impl_->joints, [&](const auto& p) { return p.get() == r; });
}

void PhysicsSystem::OnObjectDestroyed(GameObject&) {
  // Components leave in OnDisable, before this; nothing of a destroyed object remains here.
}

void PhysicsSystem::OnSceneLoaded() {
  Impl& I = *impl_;
  I.Flush();
  for (auto& r : I.colliders)
    if (r->object && r->inWorld) RayGuardOf(r->object.get());
  I.BuildSharedGuard();
}

void PhysicsSystem::OnSceneUnloaded() {
  impl_->pairs.clear();
  impl_->previousPairs.clear();
}

// ---- synchronisation ----

BodyRec* PhysicsSystem::Impl::BodyOfComponent(const Rigidbody* rb) const { return rb ? rb->rec_.p : nullptr; }

BodyRec* PhysicsSystem::Impl::FindOwner(const Collider& c) const {
  if (c.kind() == Collider::Kind::Terrain) return nullptr;
  for (const Transform* t = &c.transform(); t; t = t->parent()) {
    for (const auto& comp : t->gameObject().components())
      if (auto* rb = FastCast<Rigidbody>(comp.get()))
        if (rb->rec_) return rb->rec_.p;
  }
  return nullptr;
}

namespace {
// The shape's inputs in key order, each handed to `f(index, value)` until it returns false: the
// world scale (0-2), the trigger flag (3), the kind's own fields (4-10). False when `f` stopped.
template <class F>
[[gnu::always_inline]] inline bool ForEachKeyField(ColliderRec& r, F&& f) {
  const Collider& c = *r.comp;
  const Collider::Kind kind = c.kind();
  Vector3 s(1);
  if (kind != Collider::Kind::Wheel && kind != Collider::Kind::Terrain) {
    // Any change of the world scale (own or a parent's) moves the Transform's version.
    const Transform& t = c.transform();
    if (t.version() != r.scaleVersion) {
      r.scale = t.lossyScale();
      r.scaleVersion = t.version();
    }
    s = r.scale;
  }
  auto three = [&f](size_t at, const Vector3& v) { return f(at, v.x) && f(at + 1, v.y) && f(at + 2, v.z); };
  if (!three(0, s) || !f(3, c.isTrigger ? 1.0f : 0.0f)) return false;
  switch (kind) {
    case Collider::Kind::Box: {
      auto& b = static_cast<const BoxCollider&>(c);
      return three(4, b.center) && three(7, b.size);
    }
    case Collider::Kind::Sphere: {
      auto& b = static_cast<const SphereCollider&>(c);
      return three(4, b.center) && f(7, b.radius);
    }
    case Collider::Kind::Capsule: {
      auto& b = static_cast<const CapsuleCollider&>(c);
      return three(4, b.center) && f(7, b.radius) && f(8, b.height) && f(9, float(b.direction));
    }
    case Collider::Kind::Mesh:
      return f(10, static_cast<const MeshCollider&>(c).convex ? 1.0f : 0.0f);
    default:
      return true;
  }
}
}  // namespace

ShapeKey PhysicsSystem::Impl::KeyOf(ColliderRec& r) const {
  ShapeKey k{};
  ForEachKeyField(r, [&k](size_t i, float v) {
    k[i] = v;
    return true;
  });
  return k;
}

// True while the shape's inputs are, bit for bit, what its key holds: read in place, as every
// query checks every collider (a NaN field matches itself and does not rebuild the shape each time).
[[gnu::always_inline]] inline bool PhysicsSystem::Impl::KeyHolds(ColliderRec& r) const {
  const ShapeKey& k = r.key;
  return ForEachKeyField(
      r, [&k](size_t i, float v) { return std::bit_cast<uint32_t>(v) == std::bit_cast<uint32_t>(k[i]); });
}

void PhysicsSystem::Impl::BuildShape(ColliderRec& r) {
  Collider& c = *r.comp;
  r.shape.reset();
  r.meshArray.reset();
  r.keepAlive.reset();
  r.shapeOffset.setIdentity();
  r.volume = 0;
  r.ground = false;
  const Vector3 s = glm::abs(Vector3(r.key[0], r.key[1], r.key[2]));
  auto offset = [&](const Vector3& center) {
    r.shapeOffset.setOrigin(ToBt(center * Vector3(r.key[0], r.key[1], r.key[2])));
  };
  switch (c.kind()) {
    case Collider::Kind::Box: {
      auto& b = static_cast<BoxCollider&>(c);
      Vector3 h = glm::max(glm::abs(b.size) * s * 0.5f, Vector3(1e-3f));
      r.shape = std::make_unique<btBoxShape>(ToBt(h));
      r.volume = 8 * h.x * h.y * h.z;
      offset(b.center);
      break;
    }
    case Collider::Kind::Sphere: {
      auto& b = static_cast<SphereCollider&>(c);
      float rad = std::max(std::fabs(b.radius) * std::max({s.x, s.y, s.z}), 1e-3f);
      r.shape = std::make_unique<btSphereShape>(rad);
      r.volume = 4.18879f * rad * rad * rad;
      offset(b.center);
      break;
    }
    case Collider::Kind::Capsule: {
      auto& b = static_cast<CapsuleCollider&>(c);
      int dir = std::clamp(b.direction, 0, 2);
      float axisScale = s[dir];
      float radScale = std::max(s[(dir + 1) % 3], s[(dir + 2) % 3]);
      float rad = std::max(std::fabs(b.radius) * radScale, 1e-3f);
      float cyl = std::max(std::fabs(b.height) * axisScale - 2 * rad, 0.0f);
      if (dir == 0)
        r.shape = std::make_unique<btCapsuleShapeX>(rad, cyl);
      else if (dir == 1)
        r.shape = std::make_unique<btCapsuleShape>(rad, cyl);
      else
        r.shape = std::make_unique<btCapsuleShapeZ>(rad, cyl);
      r.volume = 3.14159265f * rad * rad * cyl + 4.18879f * rad * rad * rad;
      offset(b.center);
      break;
    }
    case Collider::Kind::Mesh: {
      auto& m = static_cast<MeshCollider&>(c);
      r.dataKey = m.sharedMesh.get();
      if (!m.sharedMesh || m.sharedMesh->vertices.empty()) break;
      const CollisionMesh& mesh = *m.sharedMesh;
      bool hull = m.convex || FindOwner(c) != nullptr;
      if (hull && !m.convex && !r.hullWarned) {
        r.hullWarned = true;
        Log("MeshCollider on '" + c.gameObject().name() +
            "': a triangle mesh cannot move with a Rigidbody; using its convex hull");
      }
      Vector3 scale(r.key[0], r.key[1], r.key[2]);
      if (hull) {
        auto shape = std::make_unique<btConvexHullShape>();
        for (const Vector3& v : mesh.vertices) shape->addPoint(ToBt(v * scale), false);
        shape->recalcLocalAabb();
        shape->setMargin(0.01f);
        r.shape = std::move(shape);
      } else {
        if (mesh.indices.size() < 3) break;
        // Bullet reads indices unchecked: a mesh pointing past its vertices gets no shape.
        const size_t vertexCount = mesh.vertices.size();
        if (std::any_of(mesh.indices.begin(), mesh.indices.end(),
                        [&](uint32_t i) { return i >= vertexCount; })) {
          Log("MeshCollider on '" + c.gameObject().name() + "': a triangle index points past the " +
              std::to_string(vertexCount) + " vertices; the collider is ignored");
          break;
        }
        r.shape = BuildTriangleMeshShape(m.sharedMesh, scale, r.meshArray, r.keepAlive);
        r.ground = FacesUp(mesh, scale);
      }
      btVector3 mn, mx;
      r.shape->getAabb(btTransform::getIdentity(), mn, mx);
      btVector3 e = mx - mn;
      r.volume = std::max(e.x() * e.y() * e.z(), 1e-6f);
      break;
    }
    case Collider::Kind::Terrain: {
      auto& tc = static_cast<TerrainCollider&>(c);
      r.dataKey = tc.terrainData.get();
      const HeightFieldData* d = tc.terrainData.get();
      if (!d) break;
      if (d->width < 2 || d->length < 2 || d->heights.size() != size_t(d->width) * size_t(d->length)) {
        Log("TerrainCollider on '" + c.gameObject().name() +
            "': the height grid needs width x length samples (at least 2 x 2)");
        break;
      }
      auto [lo, hi] = std::minmax_element(d->heights.begin(), d->heights.end());
      float mn = *lo, mx = std::max(*hi, *lo + 1e-4f);
      r.keepAlive = tc.terrainData;
      auto shape = std::make_unique<btHeightfieldTerrainShape>(d->width, d->length, d->heights.data(), mn, mx,
                                                               1, false);
      shape->setLocalScaling(
          btVector3(d->size.x / float(d->width - 1), d->size.y, d->size.z / float(d->length - 1)));
      // Bullet centres the grid on its middle and on (min + max) / 2 of the heights.
      r.shapeOffset.setOrigin(btVector3(d->size.x * 0.5f, (mn + mx) * 0.5f * d->size.y, d->size.z * 0.5f));
      r.shape = std::move(shape);
      r.ground = true;
      break;
    }
    case Collider::Kind::Wheel:
      break;
  }
}

void PhysicsSystem::Impl::AddStandalone(ColliderRec& r) {
  RemoveStandalone(r);
  if (!r.shape) return;
  Collider& c = *r.comp;
  r.tag = ObjectTag{};
  r.tag.collider = &r;
  r.tag.body = r.owner;
  r.tag.trigger = c.isTrigger;
  r.tag.dynamic = r.owner && !r.owner->kinematic();
  r.tag.layer = c.gameObject().layer() & 31;
  r.tag.id = nextId++;
  r.object = std::make_unique<btCollisionObject>();
  r.object->setCollisionShape(r.shape.get());
  r.object->setUserPointer(&r.tag);
  int flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  r.object->setCollisionFlags(flags);
  // A body's trigger follows the body every step and stays awake; a collider of its own rests.
  if (!r.owner) r.object->setActivationState(ISLAND_SLEEPING);
  if (r.owner) {
    btTransform bodyPose = r.owner->body->getWorldTransform() * r.owner->ComFrame().inverse();
    r.object->setWorldTransform(bodyPose * r.localToBody * r.shapeOffset);
  } else {
    Transform& t = c.transform();
    r.object->setWorldTransform(ToBt(t.position(), t.rotation()) * r.shapeOffset);
    r.version = t.version();
  }
  dynamics.addCollisionObject(r.object.get(), int(1u << unsigned(r.tag.layer)),
                              int(collideMask[size_t(r.tag.layer)]));
  r.inWorld = true;
  ++stillEpoch;
}

void PhysicsSystem::Impl::ReaddStandalone(ColliderRec& r) {
  if (!r.object) return;
  ++stillEpoch;
  if (r.inWorld) dynamics.removeCollisionObject(r.object.get());
  r.tag.layer = r.comp->gameObject().layer() & 31;
  r.tag.dynamic = r.owner && !r.owner->kinematic();
  dynamics.addCollisionObject(r.object.get(), int(1u << unsigned(r.tag.layer)),
                              int(collideMask[size_t(r.tag.layer)]));
  r.inWorld = true;
}

void PhysicsSystem::Impl::RemoveStandalone(ColliderRec& r) {
  if (!r.object) return;
  ++stillEpoch;
  if (r.rayGuard) ++guardEpoch;
  DropPairsOf(r.object.get());
  if (r.inWorld) dynamics.removeCollisionObject(r.object.get());
  r.inWorld = false;
  r.object.reset();
}

void PhysicsSystem::Impl::Attach(ColliderRec& r, BodyRec* owner) {
  if (BodyRec* old = r.owner) {
    std::erase(old->children, &r);
    std::erase(old->triggers, &r);
    if (r.comp->kind() == Collider::Kind::Wheel) std::erase(old->wheels, static_cast<WheelCollider*>(r.comp));
    old->dirty = true;
  }
  RemoveStandalone(r);
  r.owner = owner;
  r.child = -1;
  if (r.comp->kind() == Collider::Kind::Wheel) {
    if (owner) owner->wheels.push_back(static_cast<WheelCollider*>(r.comp));
    return;
  }
  if (!r.shape) return;
  if (owner) {
    Transform& bt = owner->comp->transform();
    Transform& ct = r.comp->transform();
    r.localToBody = ToBt(bt.position(), bt.rotation()).inverse() * ToBt(ct.position(), ct.rotation());
    if (r.comp->isTrigger) {
      owner->triggers.push_back(&r);
      AddStandalone(r);
    } else {
      owner->children.push_back(&r);
      owner->dirty = true;
    }
  } else {
    AddStandalone(r);
  }
}

void PhysicsSystem::Impl::Flush() {
  // Shapes whose fields, scale or trigger flag changed are rebuilt and re-attached.
  bool topology = topologyDirty;
  topologyDirty = false;
  for (auto& rp : colliders) {
    ColliderRec& r = *rp;
    Collider& c = *r.comp;
    // A wheel has no shape: none of its fields changes what is built, only its owner counts.
    if (c.kind() == Collider::Kind::Wheel && !topology && !r.pending) continue;
    const void* data = nullptr;
    if (c.kind() == Collider::Kind::Mesh) data = static_cast<MeshCollider&>(c).sharedMesh.get();
    if (c.kind() == Collider::Kind::Terrain) data = static_cast<TerrainCollider&>(c).terrainData.get();
    BodyRec* owner = topology ? FindOwner(c) : r.owner;
    bool changed = !KeyHolds(r) || data != r.dataKey;
    if (changed) {
      r.key = KeyOf(r);
      if (r.rayGuard) ++guardEpoch;
      ++stillEpoch;
      r.rayGuard.reset();
      r.rayGuardTried = false;
      r.rayGrid.reset();
      r.rayGridTried = false;
      BuildShape(r);
    }
    if (changed || owner != r.owner || r.pending) {
      r.pending = false;
      Attach(r, owner);
    }
  }
  for (auto& b : bodies)
    if (b->dirty) RebuildBody(*b);
}

void PhysicsSystem::Impl::AddBodyToWorld(BodyRec& b) {
  if (b.inWorld) return;
  b.tag.layer = b.comp->gameObject().layer() & 31;
  dynamics.addRigidBody(b.body.get(), int(1u << unsigned(b.tag.layer)),
                        int(collideMask[size_t(b.tag.layer)]));
  b.inWorld = true;
}

void PhysicsSystem::Impl::RemoveBodyFromWorld(BodyRec& b, bool forget) {
  if (forget) DropPairsOf(b.body.get());
  if (!b.inWorld) return;
  dynamics.removeRigidBody(b.body.get());
  b.inWorld = false;
}

void PhysicsSystem::Impl::ReaddAll() {
  for (auto& b : bodies) {
    if (!b->inWorld) continue;
    RemoveBodyFromWorld(*b);
    AddBodyToWorld(*b);
  }
  for (auto& c : colliders) ReaddStandalone(*c);
}

void PhysicsSystem::Impl::RebuildBody(BodyRec& b) {
  Rigidbody& rb = *b.comp;
  Vector3 pos;
  Quaternion rot;
  b.PoseFromBody(b.body->getWorldTransform(), pos, rot);
  RemoveBodyFromWorld(b);
  for (auto& j : joints)
    if (j->a == &b || j->b == &b) RemoveJoint(*j);
  jointsDirty = true;

  auto compound = std::make_unique<btCompoundShape>(true, int(b.children.size()));
  // Centre of mass: the volume-weighted centre of the solid colliders.
  float totalVolume = 0;
  Vector3 weighted(0);
  for (ColliderRec* c : b.children) {
    float v = std::max(c->volume, 1e-9f);
    totalVolume += v;
    weighted += FromBt((c->localToBody * c->shapeOffset).getOrigin()) * v;
  }
  b.autoCom = totalVolume > 0 ? weighted / totalVolume : Vector3(0);
  b.com = rb.centerOfMassSet_ ? rb.centerOfMass_ : b.autoCom;
  btTransform toCom = b.ComFrame().inverse();
  btMatrix3x3 inertia(0, 0, 0, 0, 0, 0, 0, 0, 0);
  for (size_t i = 0; i < b.children.size(); ++i) {
    ColliderRec* c = b.children[i];
    btTransform local = toCom * c->localToBody * c->shapeOffset;
    compound->addChildShape(local, c->shape.get());
    c->child = int(i);
    // Inertia per kilogram of body: each child's share by volume, moved to the centre of mass.
    float share = std::max(c->volume, 1e-9f) / totalVolume;
    btVector3 li;
    c->shape->calculateLocalInertia(share, li);
    const btMatrix3x3& R = local.getBasis();
    btMatrix3x3 D(li.x(), 0, 0, 0, li.y(), 0, 0, 0, li.z());
    btMatrix3x3 rotated = R * D * R.transpose();
    btVector3 d = local.getOrigin();
    float dd = d.length2();
    btMatrix3x3 parallel(share * (dd - d.x() * d.x()), -share * d.x() * d.y(), -share * d.x() * d.z(),
                         -share * d.y() * d.x(), share * (dd - d.y() * d.y()), -share * d.y() * d.z(),
                         -share * d.z() * d.x(), -share * d.z() * d.y(), share * (dd - d.z() * d.z()));
    for (int r = 0; r < 3; ++r) inertia[r] += rotated[r] + parallel[r];
  }
  b.autoInertiaPerKg = b.children.empty() ? Vector3(0) : Vector3(inertia[0][0], inertia[1][1], inertia[2][2]);
  b.compound = std::move(compound);
  b.body->setCollisionShape(b.children.empty() ? static_cast<btCollisionShape*>(&b.empty) : b.compound.get());

  btTransform world = b.BodyFromPose(pos, rot);
  b.body->setWorldTransform(world);
  b.body->setInterpolationWorldTransform(world);
  b.body->setCcdMotionThreshold(0);  // Bullet's own sweep handles convex bodies only; ours are compounds
  b.applied = Applied{};
  b.dirty = false;
  ApplySettings(b);
  AddBodyToWorld(b);
  PlaceTriggers(b);
}

void PhysicsSystem::Impl::ApplySettings(BodyRec& b) {
  Rigidbody& rb = *b.comp;
  btRigidBody& body = *b.body;
  Applied& a = b.applied;
  const int kin = rb.isKinematic ? 1 : 0;
  const int layer = rb.gameObject().layer() & 31;
  bool readd = layer != b.tag.layer;
  if (kin != a.kinematic) {
    bool wasIn = b.inWorld;
    RemoveBodyFromWorld(b);
    int flags = body.getCollisionFlags();
    if (kin) {
      body.setMassProps(0, btVector3(0, 0, 0));
      flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
      body.setCollisionFlags(flags);
      body.forceActivationState(DISABLE_DEACTIVATION);
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
      body.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      body.forceActivationState(ACTIVE_TAG);
      body.setDeactivationTime(0);
    }
    a.kinematic = kin;
    a.mass = -1;  // mass properties again below
    b.tag.dynamic = !kin;
    b.kinematicMoved = false;
    if (wasIn) AddBodyToWorld(b);
    for (ColliderRec* t : b.triggers) ReaddStandalone(*t);
    readd = false;
  }
  if (readd && b.inWorld) {
    RemoveBodyFromWorld(b);
    AddBodyToWorld(b);
  }
  if (!kin) {
    Vector3 inertia = rb.inertiaTensorSet_ ? rb.inertiaTensor_
                      : b.children.empty() ? Vector3(1)
                                           : b.autoInertiaPerKg * std::max(rb.mass, 1e-4f);
    if (rb.mass != a.mass || int(rb.constraints) != a.constraints || inertia != a.inertia) {
      float m = std::max(rb.mass, 1e-4f);
      body.setMassProps(m, ToBt(inertia));
      body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
      const RigidbodyConstraints c = rb.constraints;
      body.setLinearFactor(btVector3(HasFlag(c, RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
                                     HasFlag(c, RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
                                     HasFlag(c, RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f));
      // Rotation locks act about the body's own axes: no torque or impulse turns it about them.
      btVector3 inv = body.getInvInertiaDiagLocal();
      bool fx = HasFlag(c, RigidbodyConstraints::FreezeRotationX);
      bool fy = HasFlag(c, RigidbodyConstraints::FreezeRotationY);
      bool fz = HasFlag(c, RigidbodyConstraints::FreezeRotationZ);
      body.setInvInertiaDiagLocal(btVector3(fx ? 0.0f : inv.x(), fy ? 0.0f : inv.y(), fz ? 0.0f : inv.z()));
      // Bullet's implicit gyroscopic term inverts the inertia: a locked axis (zero inverse) would
      // feed it a singular tensor and spin the body about that very axis (a roll-locked box on
      // two wheels rolled past 90° in 20 steps). The term comes back when the locks are lifted.
      if (fx || fy || fz)
        body.setFlags(body.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
      else
        body.setFlags(body.getFlags() | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
      body.updateInertiaTensor();
      if (fx || fy || fz) {
        btVector3 w = body.getAngularVelocity() * body.getWorldTransform().getBasis();  // to local
        if (fx) w.setX(0);
        if (fy) w.setY(0);
        if (fz) w.setZ(0);
        body.setAngularVelocity(body.getWorldTransform().getBasis() * w);
      }
      b.inertia = inertia;
      a.mass = rb.mass;
      a.constraints = int(rb.constraints);
      a.inertia = inertia;
    }
    int g = rb.useGravity ? 1 : 0;
    if (g != a.gravityOn) {
      if (g) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(GravityBt());
      } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
      }
      a.gravityOn = g;
    }
  }
  if (rb.drag != a.drag || rb.angularDrag != a.angularDrag) {
    body.setDamping(DampingFor(rb.drag, stepDt), DampingFor(rb.angularDrag, stepDt));
    a.drag = rb.drag;
    a.angularDrag = rb.angularDrag;
  }
}

void PhysicsSystem::Impl::PlaceTriggers(BodyRec& b) {
  if (b.triggers.empty()) return;
  btTransform pose = b.body->getWorldTransform() * b.ComFrame().inverse();
  for (ColliderRec* t : b.triggers)
    if (t->object) t->object->setWorldTransform(pose * t->localToBody * t->shapeOffset);
}

bool BodyRec::Teleported() const {
  return !kinematic() && comp && comp->transform().version() != writtenVersion;
}

void PhysicsSystem::Impl::WritePose(BodyRec& b, const Vector3& p, const Quaternion& q) {
  Transform& t = b.comp->transform();
  t.SetPositionAndRotation(p, q);
  b.writtenVersion = t.version();
}

void PhysicsSystem::Impl::SyncBeforeStep() {
  for (auto& bp : bodies) {
    BodyRec& b = *bp;
    ApplySettings(b);
    btRigidBody& body = *b.body;
    Transform& t = b.comp->transform();
    if (!b.kinematic()) {
      bool moved = t.version() != b.writtenVersion;
      // A move asked for before the Transform was set again (a respawn later in the frame) was
      // worked out from where the body was: the Transform wins. One asked for after it stands.
      const bool stands = !moved || b.moveVersion == t.version();
      const bool movePos = b.hasMovePos && stands, moveRot = b.hasMoveRot && stands;
      if (moved || movePos || moveRot) {
        Vector3 p = moved ? t.position() : b.curPos;
        Quaternion q = moved ? t.rotation() : b.curRot;
        if (movePos) p = b.movePos;
        if (moveRot) q = b.moveRot;
        btTransform w = b.BodyFromPose(p, q);
        body.setWorldTransform(w);
        body.setInterpolationWorldTransform(w);
        body.activate(true);
        b.prevPos = b.curPos = p;
        b.prevRot = b.curRot = q;
        if (movePos || moveRot)
          WritePose(b, p, q);
        else
          b.writtenVersion = t.version();
      }
      float maxW = std::max(b.comp->maxAngularVelocity, 0.0f);
      btVector3 w = body.getAngularVelocity();
      if (w.length2() > maxW * maxW) body.setAngularVelocity(w * (maxW / w.length()));
    } else {
      Vector3 p = b.curPos;
      Quaternion q = b.curRot;
      if (b.hasMovePos || b.hasMoveRot) {
        if (b.hasMovePos) p = b.movePos;
        if (b.hasMoveRot) q = b.moveRot;
        b.kinematicMoved = true;
      } else if (!b.kinematicMoved || t.version() != b.writtenVersion) {
        p = t.position();
        q = t.rotation();
        b.kinematicMoved = false;
      }
      body.setWorldTransform(b.BodyFromPose(p, q));
      b.prevPos = b.curPos;
      b.prevRot = b.curRot;
      b.curPos = p;
      b.curRot = q;
    }
    b.hasMovePos = b.hasMoveRot = false;
    PlaceTriggers(b);
  }
  for (auto& cp : colliders) {
    ColliderRec& r = *cp;
    if (!r.object || r.owner) continue;
    Transform& t = r.comp->transform();
    if ((r.comp->gameObject().layer() & 31) != r.tag.layer) ReaddStandalone(r);
    if (t.version() != r.version) {
      r.object->setWorldTransform(ToBt(t.position(), t.rotation()) * r.shapeOffset);
      r.version = t.version();
      dynamics.updateSingleAabb(r.object.get());
      ++stillEpoch;
    }
  }
}

void PhysicsSystem::Impl::SortWriteOrder() {
  if (writeOrderDirty) {
    writeOrder.clear();
    for (auto& b : bodies) writeOrder.push_back(b.get());
    writeOrderDirty = false;
  }
  // Reparenting at run time changes depths, so they are read every step (a short walk).
  for (BodyRec* b : writeOrder) {
    int d = 0;
    for (const Transform* p = b->comp->transform().parent(); p; p = p->parent()) ++d;
    b->depth = d;
  }
  auto shallower = [](const BodyRec* x, const BodyRec* y) { return x->depth < y->depth; };
  if (!std::is_sorted(writeOrder.begin(), writeOrder.end(), shallower))
    std::sort(writeOrder.begin(), writeOrder.end(), [](const BodyRec* x, const BodyRec* y) {
      return x->depth != y->depth ? x->depth < y->depth : x->tag.id < y->tag.id;
    });
}

namespace {
bool OffCentre(const BodyRec& b) {
  for (const ColliderRec* c : b.children)
    if (b.compound->getChildTransform(c->child).getOrigin().length2() > 1e-6f) return true;
  return false;
}
}  // namespace

void PhysicsSystem::Impl::SyncAfterStep() {
  // Fast bodies stop at the first surface they meet; a joint group stops as one, at the
  // smallest fraction any member keeps, or its joints would tear it apart.
  if (!groups.empty()) {
    for (JointGroup& g : groups) {
      g.keep = 1.0f;
      g.held = g.anchored;
    }
    for (auto& bp : bodies)
      if (bp->group >= 0 && bp->kinematic()) groups[size_t(bp->group)].held = true;
  }
  for (auto& bp : bodies) {
    BodyRec& b = *bp;
    if (b.kinematic()) continue;
    if (b.group < 0) {
      // A body whose shapes sit off its centre of mass turns back too: its shapes stop where the
      // sweep met the surface, not where this step's turn would swing them (through it).
      const float keep = FirstHit(b);
      if (keep < 1.0f) StopAt(b, keep, OffCentre(b));
    } else if (JointGroup& g = groups[size_t(b.group)]; !g.held) {
      g.keep = std::min(g.keep, FirstHit(b));
    }
  }
  if (!groups.empty())
    for (auto& bp : bodies)
      if (bp->group >= 0 && !bp->kinematic() && groups[size_t(bp->group)].keep < 1.0f)
        StopAt(*bp, groups[size_t(bp->group)].keep, true);
  ProjectJoints();
  SortWriteOrder();
  for (BodyRec* bp : writeOrder) {
    BodyRec& b = *bp;
    btRigidBody& body = *b.body;
    if (!b.kinematic()) {
      float maxW = std::max(b.comp->maxAngularVelocity, 0.0f);
      btVector3 w = body.getAngularVelocity();
      if (w.length2() > maxW * maxW) body.setAngularVelocity(w * (maxW / w.length()));
      Vector3 p;
      Quaternion q;
      b.PoseFromBody(body.getWorldTransform(), p, q);
      b.prevPos = b.curPos;
      b.prevRot = b.curRot;
      b.curPos = p;
      b.curRot = q;
      // Written when it moved, or when a parent's write moved its Transform.
      if (body.isActive() || b.prevPos != p || b.prevRot != q ||
          b.comp->transform().version() != b.writtenVersion)
        WritePose(b, p, q);
    } else if (b.kinematicMoved) {
      WritePose(b, b.curPos, b.curRot);
    }
  }
}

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

void PhysicsSystem::Impl::Interpolate(float alpha) {
  alpha = std::clamp(alpha, 0.0f, 1.0f);
  SortWriteOrder();
  // Decided before any write: a parent's write moves its children's Transforms too.
  for (BodyRec* bp : writeOrder) bp->untouched = bp->comp->transform().version() == bp->writtenVersion;
  for (BodyRec* bp : writeOrder) {
    BodyRec& b = *bp;
    if (!b.untouched) continue;  // moved by game code: it teleports next step
    const bool shown =
        b.comp->interpolation != RigidbodyInterpolation::None && (!b.kinematic() || b.kinematicMoved);
    if (!shown) {
      // A simulated body keeps its own pose when an interpolated parent moves; an animated
      // (kinematic) one follows its parent.
      if (!b.kinematic() && b.comp->transform().version() != b.writtenVersion)
        WritePose(b, b.curPos, b.curRot);
      continue;
    }
    if (b.comp->interpolation == RigidbodyInterpolation::Interpolate) {
      WritePose(b, Vec3::LerpUnclamped(b.prevPos, b.curPos, alpha), Quat::Slerp(b.prevRot, b.curRot, alpha));
    } else {
      float ahead = alpha * stepDt;
      Vector3 v = FromBt(b.body->getLinearVelocity());
      Vector3 w = FromBt(b.body->getAngularVelocity());
      float angle = glm::length(w) * ahead;
      Quaternion q = b.curRot;
      if (angle > 1e-6f) q = glm::angleAxis(angle, w / glm::length(w)) * q;
      WritePose(b, b.curPos + v * ahead, q);
    }
  }
}

void PhysicsSystem::OnFrameBegin() {
  const Clock& c = world_.clock();
  const double owed = c.accumulator + c.deltaTime;
  if (owed < c.fixedDeltaTime - 1e-9 && c.fixedDeltaTime > 0)
    impl_->Interpolate(float(owed / c.fixedDeltaTime));
}

// ---- joints ----

void PhysicsSystem::Impl::RemoveJoint(JointRec& j) {
  if (j.constraint) {
    dynamics.removeConstraint(j.constraint.get());
    j.constraint.reset();
  }
  j.a = j.b = nullptr;
  jointsDirty = true;
}

void PhysicsSystem::Impl::BuildJoints() {
  if (!jointsDirty) return;
  jointsDirty = false;
  for (auto& jp : joints) {
    JointRec& j = *jp;
    if (j.constraint) continue;
    Joint& joint = *j.comp;
    BodyRec* a = BodyOfComponent(joint.GetComponent<Rigidbody>());
    // A connected body that was set and has since been destroyed leaves the joint unlinked (it
    // does not fall back to the world: a limb whose parent is gone must not hang in the air).
    const bool wantsBody = joint.connectedBody.id().gen != 0;
    BodyRec* b = wantsBody ? BodyOfComponent(joint.connectedBody.get()) : nullptr;
    if (!a || !a->inWorld || (wantsBody && (!b || !b->inWorld)) || a == b) continue;
    Transform& t = joint.transform();
    btVector3 anchorW = ToBt(t.TransformPoint(joint.anchor));
    btVector3 axisW = ToBt(Vec3::Normalized(t.TransformDirection(joint.axis)));
    if (axisW.length2() < 1e-6f) axisW = btVector3(1, 0, 0);
    const btTransform& wa = a->body->getWorldTransform();
    btTransform wb = b ? b->body->getWorldTransform() : btTransform::getIdentity();
    btMatrix3x3 basisW;
    if (auto* cj = dynamic_cast<CharacterJoint*>(&joint)) {
      btVector3 swingW = ToBt(t.TransformDirection(cj->swingAxis));
      basisW = BasisFrom(axisW, swingW, 0);  // twist about X, first swing about Y
    } else {
      basisW = BasisFrom(axisW, btVector3(0, 1, 0), 2);  // hinge about Z
    }
    btTransform frameW(basisW, anchorW);
    btTransform frameA = wa.inverse() * frameW;
    btTransform frameB = wb.inverse() * frameW;
    btRigidBody& ra = *a->body;
    btRigidBody& rb = b ? *b->body : btTypedConstraint::getFixedBody();
    if (auto* cj = dynamic_cast<CharacterJoint*>(&joint)) {
      float lo = cj->lowTwistLimit.limit * Mathf::Deg2Rad, hi = cj->highTwistLimit.limit * Mathf::Deg2Rad;
      if (lo > hi) std::swap(lo, hi);
      float mid = 0.5f * (lo + hi), span = std::max(0.5f * (hi - lo), 1e-3f);
      // Bullet's twist range is symmetric about the frames' agreement, and measures the turn of
      // A (this body) relative to B: turning B's frame by +mid centres it on lo…hi.
      frameB.setBasis(frameB.getBasis() * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), mid)));
      auto c = std::make_unique<btConeTwistConstraint>(ra, rb, frameA, frameB);
      c->setLimit(std::max(cj->swing1Limit.limit, 0.1f) * Mathf::Deg2Rad,
                  std::max(cj->swing2Limit.limit, 0.1f) * Mathf::Deg2Rad, span);
      j.constraint = std::move(c);
    } else if (auto* hj = dynamic_cast<HingeJoint*>(&joint)) {
      auto c = std::make_unique<btHingeConstraint>(ra, rb, frameA, frameB);
      if (hj->useLimits) {
        // Bullet's defaults (bias 0.3 on the stop ERP, full bounce) let a pushed hinge rest
        // degrees past its stop; a firm stop without bounce holds it within a degree.
        c->setLimit(hj->limits.min * Mathf::Deg2Rad, hj->limits.max * Mathf::Deg2Rad, 0.9f, 1.0f, 0.0f);
        c->setParam(BT_CONSTRAINT_STOP_ERP, 0.5f);
      }
      j.constraint = std::move(c);
    } else {
      continue;
    }
    // A ragdoll's chain of light limbs needs more solver passes than loose bodies do; only the
    // islands holding joints pay for them.
    j.constraint->setOverrideNumSolverIterations(kJointIterations);
    j.a = a;
    j.b = b;
    j.pivotA = frameA.getOrigin();
    j.pivotB = frameB.getOrigin();
    dynamics.addConstraint(j.constraint.get(), !joint.enableCollision);
    ra.activate(true);
    if (b) rb.activate(true);
  }
  BuildGroups();
}

void PhysicsSystem::Impl::BuildGroups() {
  // Union-find over the bodies the linked joints join; a group exists only where a joint does.
  groups.clear();
  const int n = int(bodies.size());
  std::vector<int>& up = groupScratch;
  up.assign(size_t(2 * n), -1);
  for (int i = 0; i < n; ++i) {
    up[size_t(i)] = i;
    bodies[size_t(i)]->group = i;  // its index, for the joints below
  }
  auto find = [&](int i) {
    while (up[size_t(i)] != i) i = up[size_t(i)] = up[size_t(up[size_t(i)])];
    return i;
  };
  for (auto& j : joints)
    if (j->constraint && j->b) {
      int ra = find(j->a->group), rb = find(j->b->group);
      if (ra != rb) up[size_t(ra)] = rb;
    }
  int* slot = up.data() + n;  // group of each root
  for (auto& j : joints) {
    if (!j->constraint) continue;
    int root = find(j->a->group);
    if (slot[root] < 0) {
      slot[root] = int(groups.size());
      groups.emplace_back();
    }
    if (!j->b) groups[size_t(slot[root])].anchored = true;
  }
  for (int i = 0; i < n; ++i) bodies[size_t(i)]->group = slot[find(i)];

  // Projection order: breadth first from the world, then from each group's root (a kinematic
  // body, else the heaviest).
  projections.clear();
  if (groups.empty()) return;
  std::vector<int>& seen = groupScratch;  // the union-find is no longer needed
  seen.assign(size_t(n), 0);
  std::vector<int>& queue = queueScratch;
  queue.clear();
  auto index = [&](const BodyRec* b) {
    for (int i = 0; i < n; ++i)
      if (bodies[size_t(i)].get() == b) return i;
    return -1;
  };
  auto spread = [&]() {
    for (size_t q = 0; q < queue.size(); ++q) {
      BodyRec* from = bodies[size_t(queue[q])].get();
      for (auto& j : joints) {
        if (!j->constraint || !j->b || (j->a != from && j->b != from)) continue;
        const bool fromA = j->a == from;
        BodyRec* to = fromA ? j->b : j->a;
        const int k = index(to);
        if (k < 0 || seen[size_t(k)]) continue;
        seen[size_t(k)] = 1;
        queue.push_back(k);
        projections.push_back({to, from, fromA ? j->pivotB : j->pivotA, fromA ? j->pivotA : j->pivotB});
      }
    }
  };
  for (auto& j : joints)
    if (j->constraint && !j->b) {
      const int k = index(j->a);
      if (k < 0 || seen[size_t(k)]) continue;
      seen[size_t(k)] = 1;
      queue.push_back(k);
      projections.push_back({j->a, nullptr, j->pivotA, j->pivotB});
    }
  spread();
  for (int g = 0; g < int(groups.size()); ++g) {
    int root = -1;
    for (int i = 0; i < n; ++i) {
      const BodyRec& b = *bodies[size_t(i)];
      if (b.group != g || seen[size_t(i)]) continue;
      auto weight = [](const BodyRec& x) { return x.kinematic() ? 1e30f : x.comp->mass; };
      if (root < 0 || weight(b) > weight(*bodies[size_t(root)])) root = i;
    }
    if (root < 0) continue;
    seen[size_t(root)] = 1;
    queue.clear();
    queue.push_back(root);
    spread();
  }
}

void PhysicsSystem::Impl::ProjectJoints() {
  // The solver leaves joints a little apart after a hard impact (a ragdoll landing on a limb);
  // a joint more than kJointSlack apart moves its outer body back onto the anchor.
  constexpr float kJointSlack = 0.005f;
  for (const Projection& p : projections) {
    BodyRec& c = *p.child;
    if (c.kinematic()) continue;
    btRigidBody& body = *c.body;
    const btVector3 target = p.parent ? p.parent->body->getWorldTransform() * p.parentPivot : p.parentPivot;
    const btVector3 d = target - body.getWorldTransform() * p.childPivot;
    if (d.length2() <= kJointSlack * kJointSlack) continue;
    btTransform t = body.getWorldTransform();
    t.setOrigin(t.getOrigin() + d);
    body.setWorldTransform(t);
    body.setInterpolationWorldTransform(t);
    body.activate(true);
  }
}

// ---- contacts and callbacks ----

void PhysicsSystem::Impl::DropPairsOf(const btCollisionObject* o) {
  auto gone = [o](const PairState& p) { return p.a == o || p.b == o; };
  std::erase_if(pairs, gone);
  std::erase_if(previousPairs, gone);
}

void PhysicsSystem::Impl::ProcessContacts() {
  manifoldRefs.clear();
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int count = m->getNumContacts();
    if (count == 0) continue;
    const ObjectTag* ta = TagOf(m->getBody0());
    const ObjectTag* tb = TagOf(m->getBody1());
    if (!ta || !tb) continue;
    const bool trigger = ta->trigger || tb->trigger;
    bool touching = !trigger;
    if (trigger)
      for (int k = 0; k < count && !touching; ++k) touching = m->getContactPoint(k).getDistance() <= 0;
    else
      for (int k = 0; k < count; ++k) {
        btManifoldPoint& cp = m->getContactPoint(k);
        CombineMaterials(cp, m->getBody0(), cp.m_index0, m->getBody1(), cp.m_index1);
      }
    if (!touching) continue;
    uint64_t lo = std::min(ta->id, tb->id), hi = std::max(ta->id, tb->id);
    manifoldRefs.push_back({(lo << 32) | hi, m});
  }
  std::sort(manifoldRefs.begin(), manifoldRefs.end(),
            [](const ManifoldRef& x, const ManifoldRef& y) { return x.key < y.key; });

  pairs.clear();
  events.clear();
  contactBuffer.clear();
  size_t prev = 0;
  auto exitPrevious = [&](const PairState& p) {
    Event e{};
    e.type = 2;
    e.trigger = p.trigger;
    const ObjectTag* ta = TagOf(p.a);
    const ObjectTag* tb = TagOf(p.b);
    e.colliderA = ColliderOf(p.a, -1);
    e.colliderB = ColliderOf(p.b, -1);
    if (ta && ta->body) {
      e.bodyA = ta->body->comp;
      e.velocityA = FromBt(ta->body->preVelocity);
    }
    if (tb && tb->body) {
      e.bodyB = tb->body->comp;
      e.velocityB = FromBt(tb->body->preVelocity);
    }
    events.push_back(e);
  };
  for (size_t i = 0; i < manifoldRefs.size();) {
    size_t end = i;
    while (end < manifoldRefs.size() && manifoldRefs[end].key == manifoldRefs[i].key) ++end;
    const uint64_t key = manifoldRefs[i].key;
    btPersistentManifold* first = manifoldRefs[i].m;
    const btCollisionObject* oa = first->getBody0();
    const btCollisionObject* ob = first->getBody1();
    if (TagOf(oa)->id > TagOf(ob)->id) std::swap(oa, ob);
    const ObjectTag* ta = TagOf(oa);
    const ObjectTag* tb = TagOf(ob);
    PairState ps{key, oa, ob, ta->trigger || tb->trigger};
    while (prev < previousPairs.size() && previousPairs[prev].key < key) exitPrevious(previousPairs[prev++]);
    bool stay = prev < previousPairs.size() && previousPairs[prev].key == key;
    if (stay) ++prev;
    pairs.push_back(ps);

    Event e{};
    e.type = stay ? 1 : 0;
    e.trigger = ps.trigger;
    if (ta->body) {
      e.bodyA = ta->body->comp;
      e.velocityA = FromBt(ta->body->preVelocity);
    }
    if (tb->body) {
      e.bodyB = tb->body->comp;
      e.velocityB = FromBt(tb->body->preVelocity);
    }
    e.firstContact = uint32_t(contactBuffer.size());
    btVector3 impulse(0, 0, 0);
    for (size_t r = i; r < end; ++r) {
      btPersistentManifold* m = manifoldRefs[r].m;
      const bool aIs0 = m->getBody0() == oa;
      for (int k = 0; k < m->getNumContacts(); ++k) {
        const btManifoldPoint& cp = m->getContactPoint(k);
        if (ps.trigger && cp.getDistance() > 0) continue;
        ContactPoint c;
        btVector3 nA = aIs0 ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;  // from B towards A
        c.normal = FromBt(nA);
        c.point = FromBt((cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f);
        c.separation = cp.getDistance();
        c.thisCollider = ColliderOf(oa, aIs0 ? cp.m_index0 : cp.m_index1);
        c.otherCollider = ColliderOf(ob, aIs0 ? cp.m_index1 : cp.m_index0);
        impulse += nA * cp.getAppliedImpulse();
        contactBuffer.push_back(c);
      }
    }
    e.contactCount = uint32_t(contactBuffer.size()) - e.firstContact;
    if (e.contactCount > 0) {
      e.colliderA = contactBuffer[e.firstContact].thisCollider;
      e.colliderB = contactBuffer[e.firstContact].otherCollider;
    } else {
      e.colliderA = ColliderOf(oa, -1);
      e.colliderB = ColliderOf(ob, -1);
    }
    e.impulse = FromBt(impulse);
    events.push_back(e);
    i = end;
  }
  while (prev < previousPairs.size()) exitPrevious(previousPairs[prev++]);
  std::swap(pairs, previousPairs);
}

namespace {

// Calls a physics callback on every component of the object (disabled ones too), re-checking the
// object after each call: a callback may destroy it or deactivate it.
template <class F>
void CallObject(Handle<GameObject> target, F&& call) {
  for (size_t i = 0;; ++i) {
    GameObject* go = target.get();
    if (!go || !go->activeInHierarchy() || i >= go->components().size()) return;
    call(*go->components()[i].get());
  }
}

Handle<GameObject> ObjectOfCollider(const Handle<Collider>& c) {
  Collider* p = c.get();
  return p ? p->gameObject().handle() : Handle<GameObject>();
}
Handle<GameObject> ObjectOfBody(const Handle<Rigidbody>& b) {
  Rigidbody* p = b.get();
  return p ? p->gameObject().handle() : Handle<GameObject>();
}

}  // namespace

void PhysicsSystem::Impl::Dispatch() {
  for (size_t ei = 0; ei < events.size(); ++ei) {
    const Event e = events[ei];
    for (int side = 0; side < 2; ++side) {
      const Handle<Collider>& self = side == 0 ? e.colliderA : e.colliderB;
      const Handle<Collider>& other = side == 0 ? e.colliderB : e.colliderA;
      const Handle<Rigidbody>& selfBody = side == 0 ? e.bodyA : e.bodyB;
      const Handle<Rigidbody>& otherBody = side == 0 ? e.bodyB : e.bodyA;
      if (!self.get() || !other.get()) continue;
      Handle<GameObject> targets[2] = {ObjectOfCollider(self), ObjectOfBody(selfBody)};
      if (targets[1] == targets[0]) targets[1] = nullptr;
      if (e.trigger) {
        for (const auto& target : targets) {
          if (!target) continue;
          CallObject(target, [&](Component& c) {
            Collider* o = other.get();
            if (!o) return;
            if (e.type == 0)
              c.OnTriggerEnter(*o);
            else if (e.type == 1)
              c.OnTriggerStay(*o);
            else
              c.OnTriggerExit(*o);
          });
        }
        continue;
      }
      sideContacts.assign(contactBuffer.begin() + e.firstContact,
                          contactBuffer.begin() + e.firstContact + e.contactCount);
      if (side == 1)
        for (ContactPoint& c : sideContacts) {
          c.normal = -c.normal;
          std::swap(c.thisCollider, c.otherCollider);
        }
      Collision col;
      Vector3 vSelf = side == 0 ? e.velocityA : e.velocityB;
      Vector3 vOther = side == 0 ? e.velocityB : e.velocityA;
      col.relativeVelocity = vOther - vSelf;
      col.impulse = side == 0 ? e.impulse : -e.impulse;
      col.collider = other;
      col.rigidbody = otherBody;
      col.gameObject = ObjectOfCollider(other);
      if (Collider* o = other.get()) col.transform = Handle<Transform>(&o->transform());
      col.contacts = std::span<const ContactPoint>(sideContacts.data(), sideContacts.size());
      for (const auto& target : targets) {
        if (!target) continue;
        CallObject(target, [&](Component& c) {
          if (e.type == 0)
            c.OnCollisionEnter(col);
          else if (e.type == 1)
            c.OnCollisionStay(col);
          else
            c.OnCollisionExit(col);
        });
      }
    }
  }
}

// ---- the step ----

void PhysicsSystem::OnFixedStep(float dt) {
  Impl& I = *impl_;
  I.stepDt = dt;
  I.Flush();
  I.SyncBeforeStep();
  I.BuildJoints();
  // Wheels only push on their bodies: every wheel's ray sees the poses as they are now, so each
  // body's wheels share one broadphase query.
  I.GatherWheelCandidates();
  for (size_t i = 0; i < I.wheels.size(); ++i) {
    WheelCollider* w = I.wheels[i];
    if (w->rec_ && w->rec_->owner) w->Step(*this, dt);
  }
  ++I.stepCount;
  g_stepping = &I;
  I.dynamics.stepSimulation(dt, 0);
  g_stepping = nullptr;
  I.SyncAfterStep();
  I.ProcessContacts();
  const Clock& c = world_.clock();
  if (c.accumulator < c.fixedDeltaTime - 1e-9 && c.fixedDeltaTime > 0)
    I.Interpolate(float(c.accumulator / c.fixedDeltaTime));
  I.Dispatch();
}

// ---- queries ----

namespace {

struct AllRays : btCollisionWorld::RayResultCallback {
  struct Hit {
    const btCollisionObject* o;
    int child;
    float fraction;
    btVector3 normal;
  };
  QueryFilter f;
  btVector3 from, to;
  mutable std::vector<Hit> hits;  // standalone boxes are added as the broadphase meets them
  AllRays(const btVector3& a, const btVector3& b, QueryFilter filter) : f(filter), from(a), to(b) {
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  bool needsCollision(btBroadphaseProxy* p) const override {
    const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    if (!f.Accepts(o)) return false;
    if (IsBoxObject(o)) {
      btScalar fraction;
      btVector3 normal;
      if (RayEntersBox(*o, from, to, fraction, normal)) hits.push_back({o, -1, fraction, normal});
      return false;
    }
    if (IsBoxCompound(o)) {
      MeetChildBoxes(*o, from, to, const_cast<AllRays&>(*this));
      return false;
    }
    if (RayClearsMesh(o, from, to)) return false;
    return !RayOntoMeshGrid(o, from, to, const_cast<AllRays&>(*this), false);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    m_collisionObject = r.m_collisionObject;
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hits.push_back({r.m_collisionObject, child, r.m_hitFraction, n});
    return m_closestHitFraction;
  }
};

struct ClosestSweep : btCollisionWorld::ClosestConvexResultCallback {
  QueryFilter f;
  int child = -1;
  ClosestSweep(const btVector3& a, const btVector3& b, QueryFilter filter)
      : ClosestConvexResultCallback(a, b), f(filter) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    return f.Accepts(static_cast<const btCollisionObject*>(p->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
  }
};

bool HitTriggers(const PhysicsSystem& s, QueryTriggerInteraction q) {
  return q == QueryTriggerInteraction::Collide ||
         (q == QueryTriggerInteraction::UseGlobal && s.queriesHitTriggers);
}

}  // namespace

bool PhysicsSystem::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit,
                            float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  impl_->Flush();
  Vector3 dir = Vec3::Normalized(direction);
  if (dir == Vector3(0) || !(maxDistance > 0)) return false;
  float len = std::min(maxDistance, kMaxRayLength);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * len);
  ClosestRay cb(from, to, QueryFilter{layerMask, HitTriggers(*this, triggers), nullptr});
  impl_->dynamics.rayTest(from, to, cb);
  cb.Finish();
  if (!cb.hasHit()) return false;
  if (hit)
    FillHit(cb.m_collisionObject, cb.child, cb.m_hitPointWorld, cb.m_hitNormalWorld,
            cb.m_closestHitFraction * len, *hit);
  return true;
}

void PhysicsSystem::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                               int layerMask, QueryTriggerInteraction triggers,
                               std::vector<RaycastHit>& out) {
  out.clear();
  impl_->Flush();
  Vector3 dir = Vec3::Normalized(direction);
  if (dir == Vector3(0) || !(maxDistance > 0)) return;
  float len = std::min(maxDistance, kMaxRayLength);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * len);
  AllRays cb(from, to, QueryFilter{layerMask, HitTriggers(*this, triggers), nullptr});
  impl_->dynamics.rayTest(from, to, cb);
  std::sort(cb.hits.begin(), cb.hits.end(),
            [](const auto& a, const auto& b) { return a.fraction < b.fraction; });
  for (size_t i = 0; i < cb.hits.size(); ++i) {
    const auto& h = cb.hits[i];
    Collider* c = ColliderOf(h.o, h.child);
    bool seen = false;
    for (size_t k = 0; k < i && !seen; ++k) seen = ColliderOf(cb.hits[k].o, cb.hits[k].child) == c;
    if (seen) continue;  // one hit per collider, the nearest
    RaycastHit rh;
    FillHit(h.o, h.child, from.lerp(to, h.fraction), h.normal, h.fraction * len, rh);
    out.push_back(rh);
  }
}

namespace {

struct GatherProxies : btBroadphaseAabbCallback {
  std::vector<btBroadphaseProxy*>& out;
  explicit GatherProxies(std::vector<btBroadphaseProxy*>& o) : out(o) {}
  bool process(const btBroadphaseProxy* p) override {
    out.push_back(const_cast<btBroadphaseProxy*>(p));
    return true;
  }
};

}  // namespace

namespace {

bool Unrotated(const btTransform& t) { return t.getBasis() == btMatrix3x3::getIdentity(); }

}  // namespace

void PhysicsSystem::Impl::GatherRayCandidates(const btVector3& lo, const btVector3& hi,
                                              const QueryFilter& filter, const Transform* passThrough,
                                              std::vector<BatchCandidate>& out) {
  // Wide enough for the rounding between the bundle's rays and in the broadphase's own ray test.
  const btScalar extent = std::max({std::abs(lo.x()), std::abs(lo.y()), std::abs(lo.z()), std::abs(hi.x()),
                                    std::abs(hi.y()), std::abs(hi.z())});
  const btScalar pad = 0.05f + 1e-5f * extent;
  std::vector<btBroadphaseProxy*>& proxies = batchProxies;
  proxies.clear();
  GatherProxies gather(proxies);
  broadphase.aabbTest(lo - btVector3(pad, pad, pad), hi + btVector3(pad, pad, pad), gather);
  // The hierarchy the rays look past is left out whole: its colliders are never tested.
  auto ownHierarchy = [passThrough](const btCollisionObject* o) {
    if (!passThrough) return false;
    const ObjectTag* t = TagOf(o);
    const Component* owner = !t            ? nullptr
                             : t->collider ? static_cast<const Component*>(t->collider->comp)
                             : t->body     ? static_cast<const Component*>(t->body->comp)
                                           : nullptr;
    return owner && &owner->transform().root() == passThrough;
  };
  // What every ray asks of a candidate, found once for the bundle: the filter, and for a large
  // mesh its height map and the frame the map lives in.
  out.clear();
  for (btBroadphaseProxy* p : proxies) {
    auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
    if (!filter.Accepts(o) || ownHierarchy(o)) continue;
    FillCandidate(o, p, out.emplace_back());
  }
}

void PhysicsSystem::Impl::FillCandidate(btCollisionObject* o, const btBroadphaseProxy* proxy,
                                        BatchCandidate& c) const {
  c = BatchCandidate{};
  c.object = o;
  const btDbvtNode* leaf = static_cast<const btDbvtProxy*>(proxy)->leaf;
  c.lo = leaf->volume.Mins();
  c.hi = leaf->volume.Maxs();
  c.guard = RayGuardOf(o);
  c.box = IsBoxObject(o);
  if (c.guard) c.toLocal = o->getWorldTransform().inverse();
  c.bounded = !c.guard && !c.box && o->getCollisionShape();
  if (c.bounded) {
    c.toLocal = o->getWorldTransform().inverse();
    o->getCollisionShape()->getAabb(btTransform::getIdentity(), c.localLo, c.localHi);
    c.boxChildren = IsBoxCompound(o);
  }
}

void PhysicsSystem::Impl::GatherWheelCandidates() {
  for (auto& bp : bodies) {
    BodyRec& b = *bp;
    b.wheelCandidatesReady = false;
    if (b.wheels.empty() || !b.inWorld || b.kinematic()) continue;
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT),
        hi(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
    bool any = false;
    for (WheelCollider* w : b.wheels) {
      if (!w->PrepareMount()) continue;
      const Vector3 from = w->mount_.origin, to = from - w->mount_.up * w->mount_.length;
      lo.setMin(ToBt(from));
      lo.setMin(ToBt(to));
      hi.setMax(ToBt(from));
      hi.setMax(ToBt(to));
      any = true;
    }
    if (!any || !((hi - lo).length2() < 1e6f)) continue;  // spread over a kilometre (or NaN): one by one
    const int layerMask = int(unsigned(Physics::DefaultRaycastLayers) & collideMask[size_t(b.tag.layer)]);
    const QueryFilter filter{layerMask, false, &b};
    // Gathered again every few steps at racing speed, for good at rest.
    GatherNear(b.wheelStill, lo, hi, btVector3(6, 2, 6), filter, nullptr, b.wheelCandidates);
    // A large mesh whose height map proves the box of all the rays clear (a barrier beside the
    // road, the ground under a bridge) is met by none of them this step.
    std::erase_if(b.wheelCandidates, [&lo, &hi](const BatchCandidate& c) {
      if (!c.guard) return false;
      btVector3 localLo, localHi;
      btTransformAabb(lo, hi, 0, c.toLocal, localLo, localHi);
      return c.guard->Above(localLo, localHi, 0);
    });
    b.wheelCandidatesReady = true;
  }
}

void PhysicsSystem::Impl::GatherNear(StillCandidates& still, const btVector3& lo, const btVector3& hi,
                                     const btVector3& reach, const QueryFilter& filter,
                                     const Transform* passThrough, std::vector<BatchCandidate>& out) {
  auto inside = [&] {
    return still.lo.x() <= lo.x() && still.lo.y() <= lo.y() && still.lo.z() <= lo.z() &&
           hi.x() <= still.hi.x() && hi.y() <= still.hi.y() && hi.z() <= still.hi.z();
  };
  if (!still.ready || still.epoch != stillEpoch || still.layerMask != filter.layerMask ||
      still.triggers != filter.hitTriggers || !inside()) {
    still.lo = lo - reach;
    still.hi = hi + reach;
    // (Kept by the caller for one hierarchy to look past: none of its own are among them.)
    GatherRayCandidates(still.lo, still.hi, QueryFilter{filter.layerMask, filter.hitTriggers, nullptr},
                        passThrough, still.list);
    std::erase_if(still.list, [](const BatchCandidate& c) {
      const ObjectTag* t = TagOf(c.object);
      return !t || t->body;  // bodies and their triggers move: looked at below, each time
    });
    still.epoch = stillEpoch;
    still.layerMask = filter.layerMask;
    still.triggers = filter.hitTriggers;
    still.ready = true;
  }
  // The ones whose bounds reach the bundle's box, as the broadphase would find them (with its
  // margin for rounding).
  const btScalar extent = std::max({std::abs(lo.x()), std::abs(lo.y()), std::abs(lo.z()), std::abs(hi.x()),
                                    std::abs(hi.y()), std::abs(hi.z())});
  const btScalar pad = 0.05f + 1e-5f * extent;
  const btVector3 qLo = lo - btVector3(pad, pad, pad), qHi = hi + btVector3(pad, pad, pad);
  out.clear();
  for (const BatchCandidate& c : still.list)
    if (TestAabbAgainstAabb2(c.lo, c.hi, qLo, qHi)) out.push_back(c);
  // Bodies and their triggers where they are now; none of the hierarchy the rays look past.
  auto consider = [&](btCollisionObject* o) {
    const btBroadphaseProxy* proxy = o ? o->getBroadphaseHandle() : nullptr;
    if (!proxy) return;
    const btDbvtNode* leaf = static_cast<const btDbvtProxy*>(proxy)->leaf;
    if (!TestAabbAgainstAabb2(leaf->volume.Mins(), leaf->volume.Maxs(), qLo, qHi) || !filter.Accepts(o))
      return;
    FillCandidate(o, proxy, out.emplace_back());
  };
  for (auto& op : bodies) {
    BodyRec& other = *op;
    if (!other.inWorld || &other == filter.skipBody) continue;
    if (passThrough && &other.comp->transform().root() == passThrough) continue;
    consider(other.body.get());
    for (ColliderRec* t : other.triggers)
      if (t->inWorld && !(passThrough && &t->comp->transform().root() == passThrough))
        consider(t->object.get());
  }
}

const RayGuard* PhysicsSystem::Impl::SharedGuardFor(std::vector<BatchCandidate>& candidates) {
  SharedGuard& g = sharedGuard;
  // Marks each large mesh among the candidates that the map covers as it stands; false when one
  // that could be covered is not (the map is stale).
  auto mark = [this, &candidates]() {
    bool current = true;
    for (BatchCandidate& c : candidates) {
      c.shared = c.guard && SharedCovers(c.object);
      if (c.guard && !c.shared && Unrotated(c.object->getWorldTransform())) current = false;
    }
    return current;
  };
  if (g.epoch == guardEpoch && mark()) return g.map.get();
  BuildSharedGuard();
  mark();
  return g.map.get();
}

bool PhysicsSystem::Impl::SharedCovers(const btCollisionObject* mesh) const {
  const SharedGuard& g = sharedGuard;
  if (!g.map || g.epoch != guardEpoch) return false;
  for (const SharedGuard::Part& p : g.parts)
    if (p.object == mesh) {
      const btTransform& pose = mesh->getWorldTransform();
      return p.shape == mesh->getCollisionShape() && p.origin == pose.getOrigin() && Unrotated(pose);
    }
  return false;
}

void PhysicsSystem::Impl::BuildSharedGuard() {
  SharedGuard& g = sharedGuard;
  g.parts.clear();
  std::vector<RayGuard::Placed> placed;
  for (auto& rp : colliders) {
    const btCollisionObject* o = rp->object.get();
    if (!o || !rp->inWorld || !Unrotated(o->getWorldTransform())) continue;
    const RayGuard* own = RayGuardOf(o);
    if (!own) continue;
    g.parts.push_back({o, o->getCollisionShape(), o->getWorldTransform().getOrigin()});
    placed.push_back({own, o->getWorldTransform().getOrigin()});
  }
  g.map = placed.empty() ? nullptr : std::make_unique<RayGuard>(std::span<const RayGuard::Placed>(placed));
  g.epoch = guardEpoch;
}

void PhysicsSystem::RaycastBatch(std::span<BatchRay> rays, const Transform* passThrough, int layerMask,
                                 QueryTriggerInteraction triggers) {
  Impl& I = *impl_;
  I.Flush();
  const QueryFilter filter{layerMask, HitTriggers(*this, triggers), nullptr};
  // The segment Raycast would test; false when it would test none.
  auto segment = [](const Vector3& origin, const Vector3& direction, float maxDistance, btVector3& from,
                    btVector3& to, float& len) {
    const Vector3 dir = Vec3::Normalized(direction);
    if (dir == Vector3(0) || !(maxDistance > 0)) return false;
    len = std::min(maxDistance, kMaxRayLength);
    from = ToBt(origin);
    to = ToBt(origin + dir * len);
    return true;
  };

  // One broadphase pass over the bounds of every ray (a ray's later casts lie on its first).
  btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT),
      hi(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
  bool any = false;
  for (BatchRay& r : rays) {
    r.hit = false;
    btVector3 from, to;
    float len = 0;
    if (!segment(r.origin, r.direction, r.maxDistance, from, to, len)) continue;
    lo.setMin(from);
    lo.setMin(to);
    hi.setMax(from);
    hi.setMax(to);
    any = true;
  }
  if (!any) return;
  std::vector<Impl::BatchCandidate>& candidates = I.batchCandidates;
  // A sensor bundle moves with its rider: what does not move around it is kept from frame to frame.
  if (passThrough) {
    if (I.sensorStill.size() > 64 && !I.sensorStill.contains(passThrough)) I.sensorStill.clear();
    I.GatherNear(I.sensorStill[passThrough], lo, hi, btVector3(12, 4, 12), filter, passThrough, candidates);
  } else {
    I.GatherRayCandidates(lo, hi, filter, passThrough, candidates);
  }
  const RayGuard* shared = I.SharedGuardFor(candidates);

  // Each ray as Raycast would cast it, over the bundle's candidates.
  for (BatchRay& r : rays) {
    btVector3 from, to;
    float len = 0;
    if (!segment(r.origin, r.direction, r.maxDistance, from, to, len)) continue;
    ClosestRay cb(from, to, filter);
    CastAmong(candidates, from, to, cb, shared);
    cb.Finish();
    if (!cb.hasHit()) continue;
    FillHit(cb.m_collisionObject, cb.child, cb.m_hitPointWorld, cb.m_hitNormalWorld,
            cb.m_closestHitFraction * len, r.result);
    r.hit = true;
  }
}

bool PhysicsSystem::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit* hit,
                               float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  impl_->Flush();
  Vector3 dir = Vec3::Normalized(direction);
  if (dir == Vector3(0) || !(maxDistance > 0) || !(radius > 0)) return false;
  float len = std::min(maxDistance, kMaxRayLength);
  btSphereShape sphere(radius);
  btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * len));
  ClosestSweep cb(from.getOrigin(), to.getOrigin(),
                  QueryFilter{layerMask, HitTriggers(*this, triggers), nullptr});
  impl_->dynamics.convexSweepTest(&sphere, from, to, cb);
  if (!cb.hasHit()) return false;
  if (hit)
    FillHit(cb.m_hitCollisionObject, cb.child, cb.m_hitPointWorld, cb.m_hitNormalWorld,
            cb.m_closestHitFraction * len, *hit);
  return true;
}

}  // namespace rl
