// Queries: the helpers rays share with the components, rays, batches of rays and sphere casts.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/core/Object.h"
#include "platform/physics/WheelCollider.h"
#include "platform/physics/internal/BoxRay.h"
#include "platform/physics/internal/SystemParts.h"
#include "platform/physics/internal/TriangleMeshShape.h"

namespace rl {

using namespace detail;

namespace {

// Answers ray and sphere queries against the Bullet world and hands the results back as
// RaycastHit. A single query calls Flush, normalizes the direction, caps the length and runs one
// filtered Bullet test; a batch gathers candidates once for the box round all its rays, then casts
// each ray over that list. Large triangle meshes get a height map that can prove a ray or a box
// clear of them, and the maps of unrotated ones are merged into a shared map. Both kinds of map
// are kept behind one mutex, so meshes loaded again can reuse them. Wheel rays and sensor bundles
// also keep the unmoving candidates of a wider region, and look at bodies afresh each time.
constexpr float kMaxRayLength = 1.0e5f;

// The height maps kept for a load of the same meshes: one per mesh, and the last map over several.
struct KeptGuard {
  // Taken over the raw arrays, which know nothing of the mesh's scaling, so the scale is kept
  // beside it as the other half of the key.
  uint64_t fingerprint;
  btVector3 scale;
  std::shared_ptr<const RayGuard> guard;
};
// The parts and offsets are the key to the map. Parts are compared by pointer, and holding them
// here keeps their addresses from being reused, so equal pointers do mean the same height maps.
struct KeptMerge {
  std::vector<std::shared_ptr<const RayGuard>> parts;
  std::vector<btVector3> offsets;
  std::shared_ptr<const RayGuard> map;
};
// Guards both the list and the merged map. It is held to look up and to store but not while a map
// is built, so a slow build does not hold up other threads.
std::mutex g_keptMutex;
std::vector<KeptGuard> g_keptGuards;
KeptMerge g_keptMerge;
// Past this the oldest entry is dropped from the list; its map lives on for as long as a collider
// still shares it.
constexpr size_t kMaxKeptGuards = 32;

// A fingerprint of everything a mesh's height map is made from: its parts' vertex and index
// arrays as they lie, with their layouts.
uint64_t CornersPrint(const btStridingMeshInterface& mesh) {
  uint64_t h = kFingerprintSeed;
  for (int part = 0; part < mesh.getNumSubParts(); ++part) {
    const unsigned char *vertices = nullptr, *indices = nullptr;
    // Index stride is counted per triangle, so faces times stride gives the bytes to hash: 256
    // triangles of three 32-bit indices have a stride of 12 and give 3072 bytes.
    int layout[4] = {0, 0, 0, 0};  // vertices, vertex stride, index stride, faces
    PHY_ScalarType types[2];
    mesh.getLockedReadOnlyVertexIndexBase(&vertices, layout[0], types[0], layout[1], &indices, layout[2],
                                          layout[3], types[1], part);
    // The layout goes in ahead of the data, so the same bytes cut up with another stride or count
    // give another print.
    h = MixBytes(h, layout, sizeof(layout));
    h = MixBytes(h, types, sizeof(types));
    // Counts are clamped at zero before the cast, since a negative int would turn into an enormous
    // size_t and the hash would run off the array.
    h = MixBytes(h, vertices, size_t(std::max(0, layout[0])) * size_t(std::max(0, layout[1])));
    h = MixBytes(h, indices, size_t(std::max(0, layout[3])) * size_t(std::max(0, layout[2])));
    mesh.unLockReadOnlyVertexBase(part);
  }
  return h;
}

}  // namespace

// Looks for a map with the same print and scale, and builds and stores one if there is none. Two
// threads that miss together each build their own; later lookups return whichever was stored
// first.
std::shared_ptr<const RayGuard> detail::KeptRayGuard(const btBvhTriangleMeshShape& shape) {
  const btStridingMeshInterface* mesh = shape.getMeshInterface();
  // Without a mesh interface there is nothing to fingerprint, so the map is built for this caller
  // alone and not kept.
  if (!mesh) return std::make_shared<const RayGuard>(shape);
  const uint64_t print = CornersPrint(*mesh);
  const btVector3 scale = mesh->getScaling();
  {
    std::lock_guard<std::mutex> lock(g_keptMutex);
    for (const KeptGuard& k : g_keptGuards)
      if (k.fingerprint == print && k.scale == scale) return k.guard;
  }
  auto guard = std::make_shared<const RayGuard>(shape);
  std::lock_guard<std::mutex> lock(g_keptMutex);
  if (g_keptGuards.size() >= kMaxKeptGuards) g_keptGuards.erase(g_keptGuards.begin());
  g_keptGuards.push_back({print, scale, guard});
  return guard;
}

// Reuses the last merged map only for the same parts at the same offsets in the same order;
// otherwise it builds a new one, which takes the old one's place.
std::shared_ptr<const RayGuard> detail::KeptMergedGuard(
    std::span<const std::shared_ptr<const RayGuard>> parts, std::span<const btVector3> offsets) {
  {
    std::lock_guard<std::mutex> lock(g_keptMutex);
    const KeptMerge& k = g_keptMerge;
    // The four-iterator form of equal compares lengths too, so a longer or shorter set of parts is
    // a miss. The test of the map keeps the empty initial state from matching empty input.
    if (k.map && std::equal(parts.begin(), parts.end(), k.parts.begin(), k.parts.end()) &&
        std::equal(offsets.begin(), offsets.end(), k.offsets.begin(), k.offsets.end()))
      return k.map;
  }
  std::vector<RayGuard::Placed> placed;
  // Only raw pointers go in here; the caller's shared pointers keep the parts alive through the
  // build.
  for (size_t i = 0; i < parts.size() && i < offsets.size(); ++i)
    placed.push_back({parts[i].get(), offsets[i]});
  auto map = std::make_shared<const RayGuard>(std::span<const RayGuard::Placed>(placed));
  std::lock_guard<std::mutex> lock(g_keptMutex);
  g_keptMerge = {{parts.begin(), parts.end()}, {offsets.begin(), offsets.end()}, map};
  return map;
}

void detail::ForgetUnusedRayGuards() {
  std::lock_guard<std::mutex> lock(g_keptMutex);
  // The kept map over several holds its parts: it goes first when nothing else holds it.
  if (g_keptMerge.map && g_keptMerge.map.use_count() == 1) g_keptMerge = {};
  // A count of 1 means only this list holds the map, and under the lock nobody can take another
  // share. A map that was held by the list and the merged entry had 2; dropping the merged entry
  // above brings it to 1, so it goes in this same call.
  std::erase_if(g_keptGuards, [](const KeptGuard& k) { return k.guard.use_count() == 1; });
}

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
  // Starts from a blank hit, so an object without a collider or a body leaves those fields empty
  // instead of keeping those of an earlier query.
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

// Gives the object's height map, made on first request, or null when it has none. Callers take
// null as "not proven clear" and test the mesh in the ordinary way.
const RayGuard* detail::RayGuardOf(const btCollisionObject* o) {
  constexpr int kGuardedTriangles = 256;  // smaller meshes are walked at once
  const ObjectTag* t = TagOf(o);
  if (!t || !t->collider) return nullptr;
  ColliderRec& r = *t->collider;
  if (!r.rayGuardTried) {
    // Set before the checks, so a mesh that turns out too small or of another kind is not examined
    // again at every ray.
    r.rayGuardTried = true;
    // Only the first part's triangle count decides: 255 gives no map, 256 does.
    if (r.object.get() == o && r.shape && r.shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE &&
        r.meshArray && r.meshArray->getIndexedMeshArray().size() > 0 &&
        r.meshArray->getIndexedMeshArray()[0].m_numTriangles >= kGuardedTriangles)
      r.rayGuard = KeptRayGuard(static_cast<const btBvhTriangleMeshShape&>(*r.shape));
  }
  // The map describes the collider's own shape; an object now carrying a different one must not be
  // judged by it.
  if (!r.rayGuard || o->getCollisionShape() != r.shape.get()) return nullptr;
  return r.rayGuard.get();
}

// True tells the caller that the grid has dealt with the ray and Bullet need not walk the mesh;
// false leaves the mesh to Bullet. Hits reach the callback in the form Bullet would give them.
bool detail::RayOntoMeshGrid(const btCollisionObject* o, const btVector3& from, const btVector3& to,
                             btCollisionWorld::RayResultCallback& cb, bool nearestOnly) {
  const ObjectTag* t = TagOf(o);
  if (!t || !t->collider) return false;
  ColliderRec& r = *t->collider;
  if (!r.rayGridTried) {
    // The same meshes that get a height map; built only when a short ray first reaches one.
    if (!RayGuardOf(o)) return false;
    // RayGuardOf gives maps only to colliders it found to hold a triangle mesh, which is what
    // makes the cast below valid.
    r.rayGridTried = true;
    r.rayGrid = std::make_unique<MeshRayGrid>(static_cast<const btBvhTriangleMeshShape&>(*r.shape));
  }
  if (!r.rayGrid || o->getCollisionShape() != r.shape.get()) return false;
  const btTransform& world = o->getWorldTransform();
  const btTransform toLocal = world.inverse();
  // The ray is cast in the mesh's frame, but a fraction along a segment is the same in both
  // frames, so the callback's closest fraction goes in and hit fractions come out unconverted.
  return r.rayGrid->Cast(toLocal * from, toLocal * to, cb.m_flags, cb.m_closestHitFraction, nearestOnly,
                         [&](const btVector3& normal, btScalar fraction, int part, int triangle) {
                           // Lives on the stack and the result only points to it, so a callback
                           // must copy the indices it wants before it returns.
                           btCollisionWorld::LocalShapeInfo info;
                           info.m_shapePart = part;
                           info.m_triangleIndex = triangle;
                           btCollisionWorld::LocalRayResult hit(o, &info, world.getBasis() * normal,
                                                                fraction);
                           return cb.addSingleResult(hit, true);
                         });
}

// False means only that the map could not prove the ray clear, not that the ray hits.
bool detail::RayClearsMesh(const btCollisionObject* o, const btVector3& from, const btVector3& to) {
  const RayGuard* guard = RayGuardOf(o);
  if (!guard) return false;
  const btTransform toLocal = o->getWorldTransform().inverse();
  return guard->Clears(toLocal * from, toLocal * to);
}

// ---- queries ----

namespace {

// Collects every hit along the ray. Much of the work happens in needsCollision: boxes, compounds
// of boxes and meshes with a grid are met there and refused to Bullet, so that nothing is reported
// twice; other shapes come back through addSingleResult.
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
    // Has Bullet cast rays at convex shapes with its GJK caster in place of the default simplex
    // one; or-ing it in keeps flags already set.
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
    // Bullet reports a compound's child index in the triangle field, so one number serves both;
    // ColliderOf ignores it when the tag names a collider.
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hits.push_back({r.m_collisionObject, child, r.m_hitFraction, n});
    // Returned unchanged, so Bullet does not shorten the ray to this hit and goes on to report
    // those behind it.
    return m_closestHitFraction;
  }
};

// Bullet passes on only results no farther than the closest so far, so the child saved last
// belongs to the hit the base class keeps.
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
  // Written as a negation so that a NaN distance is refused along with zero and negative ones.
  if (dir == Vector3(0) || !(maxDistance > 0)) return false;
  // Keeps the end point finite when the caller asks for an infinite distance. Fractions are of
  // this capped length: with 100000, a hit at fraction 0.25 lies 25000 away.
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
  // Emptied ahead of the early return, so a refused ray leaves no hits from an earlier call.
  out.clear();
  impl_->Flush();
  Vector3 dir = Vec3::Normalized(direction);
  if (dir == Vector3(0) || !(maxDistance > 0)) return;
  float len = std::min(maxDistance, kMaxRayLength);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * len);
  AllRays cb(from, to, QueryFilter{layerMask, HitTriggers(*this, triggers), nullptr});
  impl_->dynamics.rayTest(from, to, cb);
  // The loop below keeps the first hit it sees of each collider, which is the nearest only because
  // of this order. Over a length of 100, hits on A at 0.2, B at 0.5 and A at 0.6 give A at 20 and
  // B at 50.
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

// An exact comparison: the slightest turn counts as rotated. Merged maps place their parts by
// offset alone, so a turned mesh cannot be in one.
bool Unrotated(const btTransform& t) { return t.getBasis() == btMatrix3x3::getIdentity(); }

}  // namespace

// Fills out with every object near the box that passes the filter and lies outside the passThrough
// hierarchy. passThrough must itself be a root, because it is compared with each owner's root.
void PhysicsSystem::Impl::GatherRayCandidates(const btVector3& lo, const btVector3& hi,
                                              const QueryFilter& filter, const Transform* passThrough,
                                              std::vector<BatchCandidate>& out) {
  // Wide enough for the rounding between the bundle's rays and in the broadphase's own ray test.
  const btScalar extent = std::max({std::abs(lo.x()), std::abs(lo.y()), std::abs(lo.z()), std::abs(hi.x()),
                                    std::abs(hi.y()), std::abs(hi.z())});
  // Grows with distance from the origin as float rounding does: coordinates up to 1000 give 0.05 +
  // 0.01 = 0.06.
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

// Sorts a candidate into one of three kinds: a mesh with a height map, a lone box, or anything
// else with a shape, tested first by its bounds. toLocal is filled for the first and last kinds
// only, so it must not be read for a lone box.
void PhysicsSystem::Impl::FillCandidate(btCollisionObject* o, const btBroadphaseProxy* proxy,
                                        BatchCandidate& c) const {
  c = BatchCandidate{};
  c.object = o;
  // The cast holds only while the broadphase is Bullet's dynamic tree, whose proxies carry their
  // leaf.
  const btDbvtNode* leaf = static_cast<const btDbvtProxy*>(proxy)->leaf;
  c.lo = leaf->volume.Mins();
  c.hi = leaf->volume.Maxs();
  c.guard = RayGuardOf(o);
  c.box = IsBoxObject(o);
  if (c.guard) c.toLocal = o->getWorldTransform().inverse();
  c.bounded = !c.guard && !c.box && o->getCollisionShape();
  if (c.bounded) {
    c.toLocal = o->getWorldTransform().inverse();
    // Under the identity transform these are the bounds in the object's own frame, to be used with
    // rays taken through toLocal.
    o->getCollisionShape()->getAabb(btTransform::getIdentity(), c.localLo, c.localHi);
    c.boxChildren = IsBoxCompound(o);
  }
}

// Gives each moving body with wheels one candidate list for all its wheel rays. The ready flag is
// cleared first and set last, so a body skipped on the way never offers a list from an earlier
// step.
void PhysicsSystem::Impl::GatherWheelCandidates() {
  for (auto& bp : bodies) {
    BodyRec& b = *bp;
    b.wheelCandidatesReady = false;
    if (b.wheels.empty() || !b.inWorld || b.kinematic()) continue;
    // Starts inside out, so the first point sets both corners.
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT),
        hi(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
    bool any = false;
    for (WheelCollider* w : b.wheels) {
      // Must come before mount_ is read; a wheel that cannot be prepared adds nothing to the box.
      if (!w->PrepareMount()) continue;
      const Vector3 from = w->mount_.origin, to = from - w->mount_.up * w->mount_.length;
      lo.setMin(ToBt(from));
      lo.setMin(ToBt(to));
      hi.setMax(ToBt(from));
      hi.setMax(ToBt(to));
      any = true;
    }
    if (!any || !((hi - lo).length2() < 1e6f)) continue;  // spread over a kilometre (or NaN): one by one
    // A layer has to be in the default raycast layers and also be one that the body's own layer
    // collides with.
    const int layerMask = int(unsigned(Physics::DefaultRaycastLayers) & collideMask[size_t(b.tag.layer)]);
    const QueryFilter filter{layerMask, false, &b};
    // Gathered again every few steps at racing speed, for good at rest.
    GatherNear(b.wheelStill, lo, hi, btVector3(6, 2, 6), filter, nullptr, b.wheelCandidates);
    // A large mesh whose height map proves the box of all the rays clear (a barrier beside the
    // road, the ground under a bridge) is met by none of them this step.
    std::erase_if(b.wheelCandidates, [&lo, &hi](const BatchCandidate& c) {
      // Erases from this step's list only; the kept list still has the mesh for when the body
      // comes near it. The transformed box encloses the world one, so a proof for it covers every
      // ray.
      if (!c.guard) return false;
      btVector3 localLo, localHi;
      btTransformAabb(lo, hi, 0, c.toLocal, localLo, localHi);
      return c.guard->Above(localLo, localHi, 0);
    });
    b.wheelCandidatesReady = true;
  }
}

// Gathers what lies near lo…hi in two parts: colliders without a body come from a kept list over a
// wider region, bodies and their triggers from where they are now. The kept list is gathered
// without skipBody, which matters only to the second part, so skipBody is not among the things
// that make it stale.
void PhysicsSystem::Impl::GatherNear(StillCandidates& still, const btVector3& lo, const btVector3& hi,
                                     const btVector3& reach, const QueryFilter& filter,
                                     const Transform* passThrough, std::vector<BatchCandidate>& out) {
  auto inside = [&] {
    return still.lo.x() <= lo.x() && still.lo.y() <= lo.y() && still.lo.z() <= lo.z() &&
           hi.x() <= still.hi.x() && hi.y() <= still.hi.y() && hi.z() <= still.hi.z();
  };
  if (!still.ready || still.epoch != stillEpoch || still.layerMask != filter.layerMask ||
      still.triggers != filter.hitTriggers || !inside()) {
    // With a reach of 6, a box from 10 to 12 in x keeps the region 4 to 18. The same box at 15 to
    // 17 still uses the list; at 17 to 19 it sticks out past 18 and the region is gathered anew
    // around it.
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
    // No proxy means the object is not in the broadphase, so it has no bounds to test.
    const btBroadphaseProxy* proxy = o ? o->getBroadphaseHandle() : nullptr;
    if (!proxy) return;
    const btDbvtNode* leaf = static_cast<const btDbvtProxy*>(proxy)->leaf;
    if (!TestAabbAgainstAabb2(leaf->volume.Mins(), leaf->volume.Maxs(), qLo, qHi) || !filter.Accepts(o))
      return;
    FillCandidate(o, proxy, out.emplace_back());
  };
  for (auto& op : bodies) {
    BodyRec& other = *op;
    // Skips the body's triggers along with the body itself.
    if (!other.inWorld || &other == filter.skipBody) continue;
    if (passThrough && &other.comp->transform().root() == passThrough) continue;
    consider(other.body.get());
    for (ColliderRec* t : other.triggers)
      if (t->inWorld && !(passThrough && &t->comp->transform().root() == passThrough))
        consider(t->object.get());
  }
}

// Returns the merged map, rebuilt if stale, and marks which candidates it covers. Null when no
// large unrotated mesh is in the world.
const RayGuard* PhysicsSystem::Impl::SharedGuardFor(std::vector<BatchCandidate>& candidates) {
  SharedGuard& g = sharedGuard;
  // Marks each large mesh among the candidates that the map covers as it stands; false when one
  // that could be covered is not (the map is stale).
  auto mark = [this, &candidates]() {
    bool current = true;
    for (BatchCandidate& c : candidates) {
      c.shared = c.guard && SharedCovers(c.object);
      // Rotated meshes can never be covered; counting them as stale would rebuild the map at every
      // batch.
      if (c.guard && !c.shared && Unrotated(c.object->getWorldTransform())) current = false;
    }
    return current;
  };
  // The epoch alone does not settle it: a mesh moved since the build fails its mark, and that
  // forces a rebuild too.
  if (g.epoch == guardEpoch && mark()) return g.map.get();
  BuildSharedGuard();
  // Marks again because the first pass judged the candidates by the old map.
  mark();
  return g.map.get();
}

// True only while the mesh has the shape, position and lack of rotation it was merged with; once
// it has moved, the map says nothing about it.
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
  std::vector<std::shared_ptr<const RayGuard>> guards;
  std::vector<btVector3> offsets;
  for (auto& rp : colliders) {
    const btCollisionObject* o = rp->object.get();
    if (!o || !rp->inWorld || !Unrotated(o->getWorldTransform())) continue;
    if (!RayGuardOf(o)) continue;
    // Added only after RayGuardOf has succeeded, since that call is what fills the rayGuard pushed
    // next. Guards and offsets must stay in step, as they are paired by index.
    g.parts.push_back({o, o->getCollisionShape(), o->getWorldTransform().getOrigin()});
    guards.push_back(rp->rayGuard);
    offsets.push_back(o->getWorldTransform().getOrigin());
  }
  g.map = guards.empty() ? nullptr : KeptMergedGuard(guards, offsets);
  // Recorded even when there is no map, so a world without large meshes is not searched again
  // until the epoch changes.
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
    // Cleared for every ray before any can be skipped, so unusable rays also end as misses.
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
  // A member reused from call to call to save allocations, so its contents last only until the
  // next batch.
  std::vector<Impl::BatchCandidate>& candidates = I.batchCandidates;
  // A sensor bundle moves with its rider: what does not move around it is kept from frame to frame.
  if (passThrough) {
    // At 65 kept hierarchies a new one empties the whole map, which also clears out entries for
    // hierarchies no longer used.
    if (I.sensorStill.size() > 64 && !I.sensorStill.contains(passThrough)) I.sensorStill.clear();
    I.GatherNear(I.sensorStill[passThrough], lo, hi, btVector3(12, 4, 12), filter, passThrough, candidates);
  } else {
    I.GatherRayCandidates(lo, hi, filter, passThrough, candidates);
  }
  // Has to follow the gathering, since it marks the candidates that the casts below read.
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
    // The result is written only on a hit; after a miss it keeps its old contents, so callers must
    // check hit first.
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
  // The distance reported is how far the sphere's centre travels before touching, not how far off
  // the contact point is: radius 0.5 towards a wall 10 away over a length of 100 stops near
  // fraction 0.095, a distance of about 9.5.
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
