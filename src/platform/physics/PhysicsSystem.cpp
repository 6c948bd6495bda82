// The PhysicsSystem as a whole: the process-wide state it keeps, the Physics functions, the
// system's creation, settings and registration, and one fixed step in order. Its parts live
// beside it: PhysicsBodies.cpp (shapes, bodies and their sync with the Transforms),
// PhysicsSweeps.cpp (fast bodies), PhysicsGround.cpp (contacts with the ground), PhysicsJoints.cpp,
// PhysicsContacts.cpp (contact reports and callbacks) and PhysicsQueries.cpp (rays and sweeps).
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/physics/Joint.h"
#include "platform/physics/WheelCollider.h"
#include "platform/physics/internal/SystemParts.h"

namespace rl {

using namespace detail;

// ---------------- process-wide state ----------------
//
// Three things here belong to the process, not to one World. Several Worlds may exist at once,
// but they step one at a time on the game's thread, so none of them is guarded.
// - g_cacheWorld and g_cacheSystem: the World whose system Physics::Install last handed out, and
//   that system, so the Physics functions reach the current World's system without a look-up.
//   Cleared when that system is destroyed.
// - g_stepping: the Impl whose stepSimulation is running, null between steps. Bullet calls the
//   near callback (PhysicsGround.cpp) with the pair and the dispatcher only; this is how it reaches
//   the stepping world's merged height map.
// - Bullet's gContactAddedCallback: a single global for every Bullet world in the process, called
//   for each new contact point of an object with CF_CUSTOM_MATERIAL_CALLBACK (all of ours) to
//   combine the two surfaces' friction and bounce (ContactAdded, PhysicsContacts.cpp). Each
//   Impl's constructor sets it, overwriting what an earlier World set; all set the same function,
//   which reads only the contact's own objects, so no World depends on which one set it last.

// The world being stepped: its merged height map answers for a body and all the large meshes it
// covers at once (one look per body per step, not one per mesh).
PhysicsSystem::Impl* detail::g_stepping = nullptr;

namespace {

PhysicsSystem* g_cacheSystem = nullptr;
World* g_cacheWorld = nullptr;

PhysicsSystem* CurrentSystem() {
  World* w = World::Current();
  if (!w) return nullptr;
  if (w == g_cacheWorld && g_cacheSystem) return g_cacheSystem;
  return &Physics::Install(*w);
}

void PreTick(btDynamicsWorld* world, btScalar) {
  auto* impl = static_cast<PhysicsSystem::Impl*>(world->getWorldUserInfo());
  for (auto& b : impl->bodies)
    if (b->body) {
      b->preVelocity = b->body->getLinearVelocity();
      b->preTransform = b->body->getWorldTransform();
    }
}

}  // namespace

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
  ForgetUnusedRayGuards();
}

void PhysicsSystem::OnSceneUnloaded() {
  impl_->pairs.clear();
  impl_->previousPairs.clear();
}

void PhysicsSystem::OnFrameBegin() {
  const Clock& c = world_.clock();
  const double owed = c.accumulator + c.deltaTime;
  if (owed < c.fixedDeltaTime - 1e-9 && c.fixedDeltaTime > 0)
    impl_->Interpolate(float(owed / c.fixedDeltaTime));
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

}  // namespace rl
