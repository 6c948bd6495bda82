// Contacts: surfaces combined as contact points are made, each step's pairs turned into enter,
// stay and exit reports, and the reports sent to the components.
#include <algorithm>

#include "platform/core/Object.h"
#include "platform/physics/internal/SystemParts.h"

namespace rl {

using namespace detail;

namespace {

constexpr float kStaticSlideSpeed = 0.1f;  // m/s: below it a contact holds with static friction

// The surface values of one side of a contact.
const PhysicMaterial& MaterialOf(const btCollisionObject* o, int child) {
  Collider* c = ColliderOf(o, child);
  return c ? c->material() : PhysicMaterial::Default();
}

// Replaces the friction and restitution Bullet computed for a point with those of the two
// materials. The slide speed at the point chooses between static and dynamic friction.
void CombineMaterials(btManifoldPoint& cp, const btCollisionObject* o0, int child0,
                      const btCollisionObject* o1, int child1) {
  const PhysicMaterial& m0 = MaterialOf(o0, child0);
  const PhysicMaterial& m1 = MaterialOf(o1, child1);
  // The velocity of side 0 relative to side 1 at the contact. An object that is not a rigid body
  // adds nothing and so counts as still.
  btVector3 v(0, 0, 0);
  if (const btRigidBody* b = btRigidBody::upcast(o0))
    v += b->getVelocityInLocalPoint(cp.getPositionWorldOnA() - b->getCenterOfMassPosition());
  if (const btRigidBody* b = btRigidBody::upcast(o1))
    v -= b->getVelocityInLocalPoint(cp.getPositionWorldOnB() - b->getCenterOfMassPosition());
  const btVector3& n = cp.m_normalWorldOnB;
  // Without the part along the normal only the slide is left: (0.05, -3, 0) on level ground slides
  // at 0.05, so static friction holds despite the hard landing.
  btVector3 tangential = v - n * n.dot(v);
  bool sliding = tangential.length2() > kStaticSlideSpeed * kStaticSlideSpeed;
  cp.m_combinedFriction = sliding ? PhysicMaterial::Combine(m0.dynamicFriction, m0.frictionCombine,
                                                            m1.dynamicFriction, m1.frictionCombine)
                                  : PhysicMaterial::Combine(m0.staticFriction, m0.frictionCombine,
                                                            m1.staticFriction, m1.frictionCombine);
  cp.m_combinedRestitution =
      PhysicMaterial::Combine(m0.bounciness, m0.bounceCombine, m1.bounciness, m1.bounceCombine);
}

}  // namespace

bool detail::ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                          const btCollisionObjectWrapper* w1, int, int index1) {
  // The values are set as the point is made, so the solver already uses them in the step in which
  // two objects first touch.
  CombineMaterials(cp, w0->getCollisionObject(), index0, w1->getCollisionObject(), index1);
  return true;
}

// ---- contacts and callbacks ----

void PhysicsSystem::Impl::DropPairsOf(const btCollisionObject* o) {
  // Erasing keeps the remaining pairs in key order, which the merge in ProcessContacts depends on.
  auto gone = [o](const PairState& p) { return p.a == o || p.b == o; };
  std::erase_if(pairs, gone);
  std::erase_if(previousPairs, gone);
}

// Collects the touching manifolds under a key per object pair, sorts them, and walks them beside
// the sorted pairs of the step before. The outcome is a list of enter, stay and exit events with
// their points in contactBuffer, for Dispatch to send.
void PhysicsSystem::Impl::ProcessContacts() {
  manifoldRefs.clear();
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int count = m->getNumContacts();
    // Bullet keeps a manifold for objects whose bounds merely overlap; without points they do not
    // touch.
    if (count == 0) continue;
    const ObjectTag* ta = TagOf(m->getBody0());
    const ObjectTag* tb = TagOf(m->getBody1());
    if (!ta || !tb) continue;
    const bool trigger = ta->trigger || tb->trigger;
    // Bullet also keeps points that are still slightly apart. A solid pair counts as touching with
    // those, a trigger only once a point has no gap.
    bool touching = !trigger;
    if (trigger)
      for (int k = 0; k < count && !touching; ++k) touching = m->getContactPoint(k).getDistance() <= 0;
    else
      for (int k = 0; k < count; ++k) {
        // Points live on over several steps while the slide speed changes, so their friction is
        // chosen again each time.
        btManifoldPoint& cp = m->getContactPoint(k);
        CombineMaterials(cp, m->getBody0(), cp.m_index0, m->getBody1(), cp.m_index1);
      }
    if (!touching) continue;
    // The smaller id goes into the upper half, so ids 7 and 3 give the same key whichever body
    // Bullet lists first.
    uint64_t lo = std::min(ta->id, tb->id), hi = std::max(ta->id, tb->id);
    manifoldRefs.push_back({(lo << 32) | hi, m});
  }
  // Sorting puts several manifolds of one pair side by side and matches the order of
  // previousPairs.
  std::sort(manifoldRefs.begin(), manifoldRefs.end(),
            [](const ManifoldRef& x, const ManifoldRef& y) { return x.key < y.key; });

  pairs.clear();
  events.clear();
  contactBuffer.clear();
  size_t prev = 0;
  // An ended pair has no points left, so its colliders come from the objects themselves, and
  // impulse and contact count stay zero.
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
    // Side A is the object with the smaller id, whatever Bullet's order, so normals and impulses
    // keep one direction for the whole pair.
    if (TagOf(oa)->id > TagOf(ob)->id) std::swap(oa, ob);
    const ObjectTag* ta = TagOf(oa);
    const ObjectTag* tb = TagOf(ob);
    PairState ps{key, oa, ob, ta->trigger || tb->trigger};
    while (prev < previousPairs.size() && previousPairs[prev].key < key) exitPrevious(previousPairs[prev++]);
    // Previous keys below this one have just been reported as exits. With 2, 5, 9 before and 5, 7
    // now: 2 exits, 5 stays, 7 enters, and 9 exits after the loop.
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
    // An index rather than a pointer, because contactBuffer may move as it grows.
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
        // Sums the push on A along the normals; friction impulses are not included.
        impulse += nA * cp.getAppliedImpulse();
        contactBuffer.push_back(c);
      }
    }
    e.contactCount = uint32_t(contactBuffer.size()) - e.firstContact;
    if (e.contactCount > 0) {
      // The first point names the exact colliders, which matters for a compound body with several.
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
  // This step's pairs become the ones to compare with next time, already in key order.
  std::swap(pairs, previousPairs);
}

namespace {

// Calls a physics callback on every component of the object (disabled ones too), re-checking the
// object after each call: a callback may destroy it or deactivate it.
template <class F>
void CallObject(Handle<GameObject> target, F&& call) {
  // The index and the size are read anew in each round, since a callback may add or remove
  // components and so move the list.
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

// Sends each event to both sides, each seen from its own point of view. Callbacks run game code
// that may destroy objects, so handles are resolved again before use.
void PhysicsSystem::Impl::Dispatch() {
  for (size_t ei = 0; ei < events.size(); ++ei) {
    const Event e = events[ei];
    for (int side = 0; side < 2; ++side) {
      const Handle<Collider>& self = side == 0 ? e.colliderA : e.colliderB;
      const Handle<Collider>& other = side == 0 ? e.colliderB : e.colliderA;
      const Handle<Rigidbody>& selfBody = side == 0 ? e.bodyA : e.bodyB;
      const Handle<Rigidbody>& otherBody = side == 0 ? e.bodyB : e.bodyA;
      // An earlier callback may have destroyed either collider, and then this side gets no report.
      if (!self.get() || !other.get()) continue;
      // The collider's object and its body's object both hear of the contact; when they are the
      // same it is told once.
      Handle<GameObject> targets[2] = {ObjectOfCollider(self), ObjectOfBody(selfBody)};
      if (targets[1] == targets[0]) targets[1] = nullptr;
      if (e.trigger) {
        for (const auto& target : targets) {
          if (!target) continue;
          CallObject(target, [&](Component& c) {
            // Checked for each component, as the one called before may have destroyed the other
            // collider.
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
      // A copy for each side, because side B needs the normals turned round and the colliders
      // swapped while the buffer keeps A's view.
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
      // Velocity of the other as seen from this side: falling at (0, -5, 0) onto still ground
      // gives (0, 5, 0).
      col.relativeVelocity = vOther - vSelf;
      col.impulse = side == 0 ? e.impulse : -e.impulse;
      col.collider = other;
      col.rigidbody = otherBody;
      col.gameObject = ObjectOfCollider(other);
      if (Collider* o = other.get()) col.transform = Handle<Transform>(&o->transform());
      // The span points into sideContacts, which the next side overwrites, so a component must
      // copy the points it wants to keep beyond its callback.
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

}  // namespace rl
