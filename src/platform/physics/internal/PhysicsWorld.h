// Private to src/platform/physics: the Bullet side of the PhysicsSystem. Never included by a
// public header.
#pragma once

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/internal/BoxRay.h"
#include "platform/physics/internal/MeshRayGrid.h"
#include "platform/physics/internal/RayGuard.h"

namespace rl {
class WheelCollider;
class Joint;
}  // namespace rl

namespace rl::detail {

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

// What a btCollisionObject's user pointer leads to.
struct ObjectTag {
  BodyRec* body = nullptr;          // the Rigidbody it moves with (null: static)
  ColliderRec* collider = nullptr;  // the collider it stands for (null: a body's compound)
  int layer = 0;
  bool trigger = false;
  bool dynamic = false;  // part of a non-kinematic body
  uint32_t id = 0;
};

inline ObjectTag* TagOf(const btCollisionObject* o) {
  return o ? static_cast<ObjectTag*>(o->getUserPointer()) : nullptr;
}

// The values a collider's shape was built from; any change rebuilds it.
using ShapeKey = std::array<float, 14>;

struct ColliderRec {
  Collider* comp = nullptr;
  ObjectTag tag;  // of `object`
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::shared_ptr<const void> keepAlive;                 // mesh or terrain data the shape reads
  btTransform shapeOffset = btTransform::getIdentity();  // collider object frame -> shape frame
  float volume = 0;
  ShapeKey key{};
  const void* dataKey = nullptr;
  // A standalone collision object: a static collider, or a trigger (static, or following its body).
  std::unique_ptr<btCollisionObject> object;
  bool inWorld = false;
  BodyRec* owner = nullptr;
  int child = -1;                                        // index in the owner's compound
  btTransform localToBody = btTransform::getIdentity();  // collider object frame in the body object frame
  uint64_t version = 0;                                  // Transform version last synced (static colliders)
  // The Transform's world scale, read again only when its version moved (every query flushes).
  Vector3 scale{1, 1, 1};
  uint64_t scaleVersion = 0;
  // Large static meshes: the height map that lets rays passing above skip the BVH walk (shared
  // with the same mesh loaded again: KeptRayGuard).
  std::shared_ptr<const RayGuard> rayGuard;
  bool rayGuardTried = false;
  // ... and the grid that gives short rays its triangles without the tree walk.
  std::unique_ptr<MeshRayGrid> rayGrid;
  bool rayGridTried = false;
  bool hullWarned = false;
  bool pending = true;  // needs attaching at the next flush
  // A terrain, or a triangle mesh whose triangles nearly all face up (a road, a verge): shapes
  // meet it from above (not a barrier, whose sides make most of it).
  bool ground = false;
};

struct Applied {
  float mass = -1, drag = -1, angularDrag = -1;
  int constraints = -1;
  int gravityOn = -1;
  int kinematic = -1;
  Vector3 inertia{-1, -1, -1};
};

// One object a bundle of nearby rays may meet, found by one broadphase query for the bundle,
// with what every ray asks of it worked out once.
struct RayCandidate {
  btCollisionObject* object = nullptr;
  btVector3 lo{0, 0, 0}, hi{0, 0, 0};                // its broadphase bounds
  const RayGuard* guard = nullptr;                   // a large mesh's height map
  bool box = false;                                  // a standalone box: met by the exact slab test
  btTransform toLocal = btTransform::getIdentity();  // world -> the guard's frame (or the bounds' frame)
  bool shared = false;                               // its mesh is under the shared height map
  // Anything else (a body's compound): its shape's bounds in its own frame, tighter than the
  // broadphase's world-aligned box around a turned body.
  bool bounded = false;
  btVector3 localLo{0, 0, 0}, localHi{0, 0, 0};
  // A compound of boxes alone: its children are met exactly (BoxRay.h), as standalone boxes are.
  bool boxChildren = false;
};

// The colliders without a body that a bundle of rays in some box may meet, gathered over a wider
// box and kept while the bundle stays inside it and no such collider comes, goes or moves.
struct StillCandidates {
  std::vector<RayCandidate> list;
  btVector3 lo{0, 0, 0}, hi{0, 0, 0};
  uint64_t epoch = 0;
  int layerMask = 0;
  bool triggers = false;
  bool ready = false;
};

struct BodyRec {
  Rigidbody* comp = nullptr;
  ObjectTag tag;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  btEmptyShape empty;
  std::vector<ColliderRec*> children;  // compound order
  std::vector<ColliderRec*> triggers;  // attached triggers
  std::vector<WheelCollider*> wheels;
  Vector3 com{0, 0, 0};      // local centre of mass
  Vector3 inertia{1, 1, 1};  // in effect (kg·m²)
  Vector3 autoCom{0, 0, 0};
  Vector3 autoInertiaPerKg{1, 1, 1};
  Applied applied;
  bool inWorld = false;
  bool dirty = true;  // compound needs a rebuild
  bool kinematicMoved = false;
  bool hasMovePos = false, hasMoveRot = false;
  uint64_t moveVersion = 0;  // the Transform's version when the last of them was asked for
  Vector3 movePos{0, 0, 0};
  Quaternion moveRot{1, 0, 0, 0};
  Vector3 prevPos{0, 0, 0}, curPos{0, 0, 0};
  Quaternion prevRot{1, 0, 0, 0}, curRot{1, 0, 0, 0};
  uint64_t writtenVersion = 0;
  btVector3 preVelocity{0, 0, 0};                         // linear velocity before the solver (pre-tick)
  btTransform preTransform = btTransform::getIdentity();  // pose before the step (pre-tick)
  // What its wheels' rays may meet this step (one broadphase query for all of them).
  std::vector<RayCandidate> wheelCandidates;
  bool wheelCandidatesReady = false;
  StillCandidates wheelStill;  // what of that does not move
  // This step's verdict of the merged height map on its broadphase bounds (near-phase pairs).
  uint64_t clearStep = 0;
  bool clearOfShared = false;
  int group = -1;  // joint group: bodies linked by joints are swept and stopped as one (-1: alone)
  std::vector<BodyRec*> passes;  // bodies it passes through (Physics::IgnoreCollision), both ways
  int depth = 0;                 // ancestors of its Transform: poses are written parents first
  bool untouched = false;        // scratch of Interpolate: its Transform still shows our last write

  bool kinematic() const { return applied.kinematic == 1; }
  bool PassesThrough(const BodyRec* other) const {
    return other && !passes.empty() && std::find(passes.begin(), passes.end(), other) != passes.end();
  }
  // Its Transform was set since the last step wrote it (the body takes that pose at the next step).
  bool Teleported() const;
  btTransform ComFrame() const { return btTransform(btQuaternion::getIdentity(), ToBt(com)); }
  // Object pose <-> Bullet world transform (whose origin is the centre of mass).
  btTransform BodyFromPose(const Vector3& p, const Quaternion& q) const { return ToBt(p, q) * ComFrame(); }
  void PoseFromBody(const btTransform& t, Vector3& p, Quaternion& q) const {
    btTransform o = t * ComFrame().inverse();
    p = FromBt(o.getOrigin());
    q = FromBt(o.getRotation());
  }
};

struct JointRec {
  Joint* comp = nullptr;
  BodyRec* a = nullptr;
  BodyRec* b = nullptr;  // null: the world
  std::unique_ptr<btTypedConstraint> constraint;
  btVector3 pivotA{0, 0, 0}, pivotB{0, 0, 0};  // the anchor in each body's frame (B: world when null)
};

// Ray and sweep filters honouring layer masks, triggers and an object to skip.
struct QueryFilter {
  int layerMask = ~0;
  bool hitTriggers = true;
  const BodyRec* skipBody = nullptr;
  bool Accepts(const btCollisionObject* o) const {
    const ObjectTag* t = TagOf(o);
    if (!t) return false;
    if (!(unsigned(layerMask) & (1u << unsigned(t->layer)))) return false;
    if (t->trigger && !hitTriggers) return false;
    if (skipBody && t->body == skipBody) return false;
    if (skipBody && skipBody->PassesThrough(t->body)) return false;  // (skipBody: the asking body)
    return true;
  }
};

// True when the segment from → to (world frame) certainly meets nothing of `o`, a standalone
// collider's object whose triangle mesh carries a RayGuard (built here on first use). False
// means only "not proven": the object must be tested.
bool RayClearsMesh(const btCollisionObject* o, const btVector3& from, const btVector3& to);
// The height map of such an object (built here on first use), or null.
const RayGuard* RayGuardOf(const btCollisionObject* o);
// The height map of a large mesh shape, or of several placed at once: built, or the very map made
// earlier from the same corners (the same vertices, indices and scale; the same parts at the same
// places), kept from the last scene loaded for a load of the same circuit (a restart, the next race
// on it). A map is made from those alone, so a kept one is the one a new build would give.
std::shared_ptr<const RayGuard> KeptRayGuard(const btBvhTriangleMeshShape& shape);
std::shared_ptr<const RayGuard> KeptMergedGuard(std::span<const std::shared_ptr<const RayGuard>> parts,
                                                std::span<const btVector3> offsets);
// Forgets the kept maps no collider holds any more (a scene's load has taken those it needs).
void ForgetUnusedRayGuards();
// A short segment (world frame) onto such an object: the triangles of its MeshRayGrid (built
// here on first use) are tested and their hits reported to `cb` as Bullet's own mesh ray test
// reports them. False when the object has no grid or the segment is too long for it: the caller
// lets Bullet walk the mesh's tree. `nearestOnly`: `cb` keeps only the nearest hit.
bool RayOntoMeshGrid(const btCollisionObject* o, const btVector3& from, const btVector3& to,
                     btCollisionWorld::RayResultCallback& cb, bool nearestOnly);

// A body's compound of boxes alone (a bike's frame): rays meet its children exactly, as they meet
// standalone boxes, never through Bullet's convex cast.
inline bool IsBoxCompound(const btCollisionObject* o) {
  const btCollisionShape* shape = o ? o->getCollisionShape() : nullptr;
  if (!shape || shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return false;
  const auto& compound = static_cast<const btCompoundShape&>(*shape);
  for (int i = 0; i < compound.getNumChildShapes(); ++i)
    if (compound.getChildShape(i)->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
  return compound.getNumChildShapes() > 0;
}

// The children of a compound of boxes that from → to enters, reported to `cb` as Bullet reports a
// compound's children (the child's index as the triangle index).
inline void MeetChildBoxes(const btCollisionObject& o, const btVector3& from, const btVector3& to,
                           btCollisionWorld::RayResultCallback& cb) {
  const auto& compound = static_cast<const btCompoundShape&>(*o.getCollisionShape());
  const btTransform& pose = o.getWorldTransform();
  for (int i = 0; i < compound.getNumChildShapes(); ++i) {
    btScalar fraction;
    btVector3 normal;
    const auto& box = static_cast<const btBoxShape&>(*compound.getChildShape(i));
    if (!RayEntersBoxAt(box, pose * compound.getChildTransform(i), from, to, fraction, normal)) continue;
    if (!(fraction < cb.m_closestHitFraction)) continue;
    btCollisionWorld::LocalShapeInfo info;
    info.m_shapePart = -1;
    info.m_triangleIndex = i;
    btCollisionWorld::LocalRayResult hit(&o, &info, normal, fraction);
    cb.addSingleResult(hit, true);
  }
}

// The nearest hit of a ray, as every closest-hit query here takes it: the filter's objects only,
// standalone boxes met exactly (BoxRay.h, never by Bullet), large meshes proven clear by their
// height map left out, short rays onto them through their grid. Call Finish() after the cast.
struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
  QueryFilter f;
  int child = -1;
  // The nearest standalone box met: tested here exactly (BoxRay.h), never by Bullet.
  mutable btScalar boxFraction = 2;
  mutable btVector3 boxNormal{0, 1, 0};
  mutable const btCollisionObject* box = nullptr;
  ClosestRay(const btVector3& a, const btVector3& b, QueryFilter filter)
      : ClosestRayResultCallback(a, b), f(filter) {
    // The default sub-simplex cast misses by centimetres on large convex shapes; GJK is exact.
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  bool needsCollision(btBroadphaseProxy* p) const override {
    const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    if (!f.Accepts(o)) return false;
    if (IsBoxObject(o)) {
      MeetBox(*o);
      return false;
    }
    if (IsBoxCompound(o)) {
      MeetChildBoxes(*o, m_rayFromWorld, m_rayToWorld, const_cast<ClosestRay&>(*this));
      return false;
    }
    if (RayClearsMesh(o, m_rayFromWorld, m_rayToWorld)) return false;
    // A short ray onto a large mesh meets its triangles here (the hit goes to this callback).
    return !RayOntoMeshGrid(o, m_rayFromWorld, m_rayToWorld, const_cast<ClosestRay&>(*this), true);
  }
  void MeetBox(const btCollisionObject& o) const {
    btScalar fraction;
    btVector3 normal;
    if (RayEntersBox(o, m_rayFromWorld, m_rayToWorld, fraction, normal) && fraction < boxFraction) {
      boxFraction = fraction;
      boxNormal = normal;
      box = &o;
    }
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
  }
  // After the cast: the box met, when it lies nearer than anything Bullet found.
  void Finish() {
    if (!box || (hasHit() && boxFraction >= m_closestHitFraction)) return;
    m_closestHitFraction = boxFraction;
    m_collisionObject = box;
    m_hitNormalWorld = boxNormal;
    m_hitPointWorld = m_rayFromWorld.lerp(m_rayToWorld, boxFraction);
    child = -1;
  }
};

// Casts from → to over candidates gathered for its bundle, meeting what Bullet's broadphase ray
// walk would: the objects whose broadphase bounds the segment crosses (the same slab test on the
// same bounds), each as the ray callbacks take it: a standalone box by cb.MeetBox, a large mesh
// left out when its height map (or `shared`, the map over all of them) proves it clear and met
// through its grid when the ray is short, anything else by Bullet's single-object test. `cb` is
// a closest-hit callback.
template <class Callback>
void CastAmong(const std::vector<RayCandidate>& candidates, const btVector3& from, const btVector3& to,
               Callback& cb, const RayGuard* shared) {
  btVector3 rayDir = to - from;
  rayDir.normalize();
  const btVector3 inverse(rayDir[0] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / rayDir[0],
                          rayDir[1] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / rayDir[1],
                          rayDir[2] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / rayDir[2]);
  const unsigned int signs[3] = {inverse[0] < 0, inverse[1] < 0, inverse[2] < 0};
  const btScalar lambdaMax = rayDir.dot(to - from);
  const btTransform fromT(btMatrix3x3::getIdentity(), from), toT(btMatrix3x3::getIdentity(), to);
  int sharedClear = -1;  // the shared map's verdict on this ray, found when first needed
  // The ray as far as the nearest hit so far: a mesh it clears cannot give a nearer one.
  auto reach = [&] {
    const btScalar f = std::min(cb.m_closestHitFraction, cb.boxFraction);
    return f < btScalar(1) ? from.lerp(to, f) : to;
  };
  for (const RayCandidate& c : candidates) {
    if (cb.m_closestHitFraction == btScalar(0)) break;
    // The shared map's verdict holds for every mesh it covers, whatever their bounds.
    if (c.shared && shared) {
      if (sharedClear < 0) sharedClear = shared->Clears(from, reach()) ? 1 : 0;
      if (sharedClear) continue;
    }
    const btVector3 bounds[2] = {c.lo, c.hi};
    btScalar tmin = 1;
    if (!btRayAabb2(from, inverse, signs, bounds, tmin, 0, lambdaMax)) continue;
    if (c.guard && c.guard->Clears(c.toLocal * from, c.toLocal * reach())) continue;
    if (c.box) {
      cb.MeetBox(*c.object);
      continue;
    }
    if (c.guard && RayOntoMeshGrid(c.object, from, to, cb, true)) continue;
    if (c.bounded &&
        !SegmentMayMeetBox(c.toLocal * from, c.toLocal * reach(), c.localLo, c.localHi, btScalar(0.01)))
      continue;
    if (c.boxChildren) {
      MeetChildBoxes(*c.object, from, to, cb);
      continue;
    }
    btCollisionWorld::rayTestSingle(fromT, toT, c.object, c.object->getCollisionShape(),
                                    c.object->getWorldTransform(), cb);
  }
}

// Fills a RaycastHit from a Bullet hit; `child` is the compound child index (or -1).
void FillHit(const btCollisionObject* o, int child, const btVector3& point, const btVector3& normal,
             float distance, RaycastHit& hit);
// The collider a contact or hit on `o` belongs to (child index for compounds).
Collider* ColliderOf(const btCollisionObject* o, int child);

// Bullet's contact manifolds and pair algorithms come from pools made up front, 4,096 of each by
// default (about 4 MB). A race touches a few dozen at once: small pools do, and Bullet takes any
// beyond them from the heap.
inline btDefaultCollisionConstructionInfo CollisionPools() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 256;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  return info;
}

}  // namespace rl::detail

namespace rl {

struct PhysicsSystem::Impl {
  explicit Impl(PhysicsSystem& s);
  ~Impl();

  PhysicsSystem& sys;
  btDefaultCollisionConfiguration config{detail::CollisionPools()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
  struct Filter : btOverlapFilterCallback {
    Impl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
  } filter;

  std::vector<std::unique_ptr<detail::BodyRec>> bodies;
  std::vector<std::unique_ptr<detail::ColliderRec>> colliders;
  std::vector<std::unique_ptr<detail::JointRec>> joints;
  std::vector<WheelCollider*> wheels;
  // Bodies in the order their poses are written: a parent's write moves its children's
  // Transforms, so a child body is written after it.
  std::vector<detail::BodyRec*> writeOrder;
  bool writeOrderDirty = true;
  // Per joint group: linked to the world, held this step (anchored or with a kinematic member:
  // never swept, its joints hold it), and the fraction of this step's motion its members keep.
  struct JointGroup {
    bool anchored = false;
    bool held = false;
    float keep = 1.0f;
  };
  std::vector<JointGroup> groups;
  std::vector<int> groupScratch;  // union-find over `bodies`
  // Joints in the order they pull their groups back together after a step: from the world or
  // the group's root body outwards, each moving its `child` onto the anchor of its `parent`.
  struct Projection {
    detail::BodyRec* child = nullptr;
    detail::BodyRec* parent = nullptr;  // null: the world
    btVector3 childPivot{0, 0, 0}, parentPivot{0, 0, 0};
  };
  std::vector<Projection> projections;
  std::vector<int> queueScratch;
  std::array<uint32_t, 32> collideMask{};  // row of the collision matrix per layer
  uint32_t nextId = 1;
  bool topologyDirty = false;
  bool jointsDirty = false;
  float stepDt = 0.02f;

  // Contacts between collision objects, per step, sorted by key.
  struct PairState {
    uint64_t key = 0;
    const btCollisionObject* a = nullptr;
    const btCollisionObject* b = nullptr;
    bool trigger = false;
  };
  std::vector<PairState> pairs, previousPairs;
  struct ManifoldRef {
    uint64_t key;
    btPersistentManifold* m;
  };
  std::vector<ManifoldRef> manifoldRefs;
  std::vector<ContactPoint> contactBuffer;
  struct Event {
    int type;  // 0 enter, 1 stay, 2 exit
    bool trigger;
    Handle<Collider> colliderA, colliderB;
    Handle<Rigidbody> bodyA, bodyB;
    Vector3 velocityA{0, 0, 0}, velocityB{0, 0, 0};
    Vector3 impulse{0, 0, 0};  // on A
    uint32_t firstContact = 0, contactCount = 0;
  };
  std::vector<Event> events;
  std::vector<ContactPoint> sideContacts;
  // Scratch of RaycastBatch: the broadphase's answer, and what each ray needs of those accepted.
  std::vector<btBroadphaseProxy*> batchProxies;
  using BatchCandidate = detail::RayCandidate;
  std::vector<BatchCandidate> batchCandidates;
  // Fills `out` with what a bundle of rays within lo…hi may meet that `filter` accepts (the
  // hierarchy `passThrough`, if any, left out whole).
  void GatherRayCandidates(const btVector3& lo, const btVector3& hi, const detail::QueryFilter& filter,
                           const Transform* passThrough, std::vector<BatchCandidate>& out);
  // Each wheeled body's candidates for its wheels' rays this step.
  void GatherWheelCandidates();
  // The large static meshes placed without rotation, under one height map: a bundle's ray proven
  // clear of it skips all of them with one test. Rebuilt when one of them is dropped, reshaped or
  // moved, or another appears.
  struct SharedGuard {
    struct Part {
      const btCollisionObject* object;
      const btCollisionShape* shape;
      btVector3 origin;
    };
    std::shared_ptr<const detail::RayGuard> map;
    std::vector<Part> parts;
    uint64_t epoch = 0;
  } sharedGuard;
  uint64_t guardEpoch = 1;  // moves whenever a mesh's own height map is dropped
  // Marks the candidates under the shared map (rebuilding it first when stale); null: none.
  const detail::RayGuard* SharedGuardFor(std::vector<BatchCandidate>& candidates);
  // Moves on whenever a collider without a body is added, removed or moved, or a height map is
  // dropped: what was gathered of them before is stale.
  uint64_t stillEpoch = 1;
  // GatherRayCandidates for a bundle in lo…hi, the colliders without a body taken from `still`
  // (gathered again over a box `reach` wider when the bundle leaves it or they changed), the
  // bodies and their triggers looked at where they are now. `passThrough` as for the batch.
  void GatherNear(detail::StillCandidates& still, const btVector3& lo, const btVector3& hi,
                  const btVector3& reach, const detail::QueryFilter& filter, const Transform* passThrough,
                  std::vector<BatchCandidate>& out);
  // The sensor bundles' still candidates, by the hierarchy they look past.
  std::unordered_map<const Transform*, detail::StillCandidates> sensorStill;
  // What every ray of a bundle asks of one object, worked out once.
  void FillCandidate(btCollisionObject* o, const btBroadphaseProxy* proxy, BatchCandidate& c) const;
  void BuildSharedGuard();  // over every large unrotated mesh in the world as it stands
  // True when the merged map covers `mesh` as it stands (its shape and place as the map has them).
  bool SharedCovers(const btCollisionObject* mesh) const;
  uint64_t stepCount = 0;

  // ---- registration and synchronisation ----
  void Flush();  // topology and field changes, before a step or query
  detail::BodyRec* FindOwner(const Collider& c) const;
  void Attach(detail::ColliderRec& c, detail::BodyRec* owner);
  void BuildShape(detail::ColliderRec& c);
  detail::ShapeKey KeyOf(detail::ColliderRec& r) const;
  bool KeyHolds(detail::ColliderRec& r) const;
  void AddStandalone(detail::ColliderRec& c);
  void RemoveStandalone(detail::ColliderRec& c);
  void ReaddStandalone(detail::ColliderRec& c);  // same object, new layer or flags
  void RebuildBody(detail::BodyRec& b);
  void ApplySettings(detail::BodyRec& b);
  void AddBodyToWorld(detail::BodyRec& b);
  void RemoveBodyFromWorld(detail::BodyRec& b, bool forget = false);
  void ReaddAll();
  void SyncBeforeStep();
  void SyncAfterStep();
  // Continuous collision for fast bodies: the fraction of this step's motion `b` may keep.
  float FirstHit(const detail::BodyRec& b);
  void StopAt(detail::BodyRec& b, float keep, bool turnToo);
  void SortWriteOrder();
  void BuildGroups();
  void ProjectJoints();
  void WritePose(detail::BodyRec& b, const Vector3& p, const Quaternion& q);
  void Interpolate(float alpha);
  void PlaceTriggers(detail::BodyRec& b);
  void DropPairsOf(const btCollisionObject* o);
  void BuildJoints();
  void RemoveJoint(detail::JointRec& j);
  void ProcessContacts();
  void Dispatch();
  void UpdateFriction(btPersistentManifold& m);
  detail::BodyRec* BodyOfComponent(const Rigidbody* rb) const;
  btVector3 GravityBt() const { return detail::ToBt(sys.gravity()); }
};

}  // namespace rl
