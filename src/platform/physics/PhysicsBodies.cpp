// Shapes, bodies and their sync: colliders built into shapes and attached to their bodies, body
// settings, poses carried between the Transforms and Bullet around each step, and interpolation.
#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/physics/WheelCollider.h"
#include "platform/physics/internal/SystemParts.h"
#include "platform/physics/internal/TriangleMeshShape.h"

namespace rl {

using namespace detail;

namespace {

// Bullet damping per second from a per-step loss of drag·dt.
float DampingFor(float drag, float dt) {
  // Bullet scales a velocity by pow(1 - damping, dt) in each step, so the result is the damping
  // whose effect over one step is exactly `keep`. With drag 5 and dt 0.02, keep is 0.9 and the
  // damping is 1 - 0.9^50, about 0.9948.
  if (drag <= 0) return 0;
  float keep = std::max(0.0f, 1.0f - drag * dt);
  // A drag of 1/dt or more takes the whole velocity in a single step, which is full damping.
  if (keep <= 0) return 1;
  return 1.0f - std::pow(keep, 1.0f / dt);
}

}  // namespace

// ---- synchronisation ----

BodyRec* PhysicsSystem::Impl::BodyOfComponent(const Rigidbody* rb) const { return rb ? rb->rec_.p : nullptr; }

// Walks from the collider's own object up through its parents, so the nearest Rigidbody that has a
// record wins. Null means the collider stands on its own, and terrain gets that answer even below
// a body.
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
  // Wheels and terrain keep a scale of 1 in their key, so scaling their objects does not rebuild
  // anything.
  if (kind != Collider::Kind::Wheel && kind != Collider::Kind::Terrain) {
    // Any change of the world scale (own or a parent's) moves the Transform's version.
    const Transform& t = c.transform();
    // The world scale is worked out again only after the version has moved; otherwise the cached
    // one serves, which keeps the frequent KeyHolds check cheap.
    if (t.version() != r.scaleVersion) {
      r.scale = t.lossyScale();
      r.scaleVersion = t.version();
    }
    s = r.scale;
  }
  // The && chain stops at the first field `f` refuses, which is what lets KeyHolds leave early.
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
      // The mesh itself is not part of the key: Flush compares its pointer with dataKey instead.
      return f(10, static_cast<const MeshCollider&>(c).convex ? 1.0f : 0.0f);
    default:
      return true;
  }
}
}  // namespace

// Slots the kind does not use stay zero. BuildShape reads the scale back from slots 0 to 2, so the
// slot numbers here and there must agree.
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
  // Comparing bits also tells 0.0 from -0.0; that costs one rebuild, after which the key holds the
  // new bits.
  const ShapeKey& k = r.key;
  return ForEachKeyField(
      r, [&k](size_t i, float v) { return std::bit_cast<uint32_t>(v) == std::bit_cast<uint32_t>(k[i]); });
}

// Builds the shape, its offset and its volume from the key's scale and the component's own fields,
// so r.key has to be fresh before the call. With nothing usable to collide with, r.shape stays
// null, and Attach then records the owner but puts nothing in the world.
void PhysicsSystem::Impl::BuildShape(ColliderRec& r) {
  Collider& c = *r.comp;
  // The shape goes first, because a mesh or terrain shape reads data that meshArray and keepAlive
  // hold.
  r.shape.reset();
  r.meshArray.reset();
  r.keepAlive.reset();
  r.shapeOffset.setIdentity();
  r.volume = 0;
  r.ground = false;
  // Sizes use the absolute scale while the centre keeps its sign: at an x scale of -2, a centre at
  // x = 1 lands at -2 but the extents stay positive.
  const Vector3 s = glm::abs(Vector3(r.key[0], r.key[1], r.key[2]));
  auto offset = [&](const Vector3& center) {
    r.shapeOffset.setOrigin(ToBt(center * Vector3(r.key[0], r.key[1], r.key[2])));
  };
  switch (c.kind()) {
    case Collider::Kind::Box: {
      auto& b = static_cast<BoxCollider&>(c);
      // Bullet takes half extents: size 1 at scale 2 gives 1. The floor of 1e-3 keeps a flat or
      // zero-sized box from degenerating.
      Vector3 h = glm::max(glm::abs(b.size) * s * 0.5f, Vector3(1e-3f));
      r.shape = std::make_unique<btBoxShape>(ToBt(h));
      r.volume = 8 * h.x * h.y * h.z;
      offset(b.center);
      break;
    }
    case Collider::Kind::Sphere: {
      auto& b = static_cast<SphereCollider&>(c);
      // A sphere cannot be stretched, so the largest axis scale sets its radius.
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
      // The radius follows the larger scale of the two axes across the capsule, found by stepping
      // round x, y, z from `dir`.
      float radScale = std::max(s[(dir + 1) % 3], s[(dir + 2) % 3]);
      float rad = std::max(std::fabs(b.radius) * radScale, 1e-3f);
      // The component's height includes both caps, while Bullet wants just the cylinder between
      // them. Height 2 and radius 0.5 leave 1; a height below the diameter leaves 0, and the
      // capsule becomes a sphere.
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
      // Recorded before the early exits, so that a missing or empty mesh does not look changed on
      // every Flush.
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
        // Passing false puts off the bounds update for each point; recalcLocalAabb then does it
        // once for the whole hull.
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
      // The bounding box stands in for the true volume. Its floor keeps a flat mesh from weighing
      // nothing when RebuildBody shares out the mass.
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
      // Level ground would give an empty height range, so the top is held at least 1e-4 above the
      // bottom.
      float mn = *lo, mx = std::max(*hi, *lo + 1e-4f);
      r.keepAlive = tc.terrainData;
      // Bullet keeps a pointer to the samples and does not copy them, which is why keepAlive holds
      // the terrain data for as long as the shape. The 1 makes y the up axis.
      auto shape = std::make_unique<btHeightfieldTerrainShape>(d->width, d->length, d->heights.data(), mn, mx,
                                                               1, false);
      // Samples sit one unit apart in Bullet's grid, so the scale is the cell size: 129 samples
      // across 256 m are 128 cells of 2 m. Heights are multiplied by size.y.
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

// Gives the collider a collision object of its own, used for colliders without a body and for a
// body's triggers. Any earlier object is removed first, so calling it twice leaves one object in
// the world.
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
  // A new object gets a new id, so ProcessContacts sees its contacts as new pairs.
  r.tag.id = nextId++;
  r.object = std::make_unique<btCollisionObject>();
  r.object->setCollisionShape(r.shape.get());
  r.object->setUserPointer(&r.tag);
  // The custom material flag makes Bullet run its contact-added callback for this object's
  // contacts, which is where the surfaces are combined.
  int flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  r.object->setCollisionFlags(flags);
  // A body's trigger follows the body every step and stays awake; a collider of its own rests.
  if (!r.owner) r.object->setActivationState(ISLAND_SLEEPING);
  if (r.owner) {
    // Bullet's body transform sits at the centre of mass. Undoing ComFrame gives the Rigidbody's
    // own pose, from which the collider and then the shape offset follow.
    btTransform bodyPose = r.owner->body->getWorldTransform() * r.owner->ComFrame().inverse();
    r.object->setWorldTransform(bodyPose * r.localToBody * r.shapeOffset);
  } else {
    Transform& t = c.transform();
    r.object->setWorldTransform(ToBt(t.position(), t.rotation()) * r.shapeOffset);
    // SyncBeforeStep compares this version with the Transform's to notice later moves.
    r.version = t.version();
  }
  // The layer picks one bit as the group, so layer 3 gives 8, and the mask holds the layers it
  // collides with.
  dynamics.addCollisionObject(r.object.get(), int(1u << unsigned(r.tag.layer)),
                              int(collideMask[size_t(r.tag.layer)]));
  r.inWorld = true;
  ++stillEpoch;
}

// Bullet fixes group and mask when an object is added, so a changed layer or mask takes effect
// only by removing and adding it. The object and its id survive, and with them its pairs: an
// ongoing contact goes on as a stay.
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
  // The pair lists hold raw pointers to this object, so they must let go of it before the reset
  // below. No exit is reported for the dropped pairs.
  DropPairsOf(r.object.get());
  if (r.inWorld) dynamics.removeCollisionObject(r.object.get());
  r.inWorld = false;
  r.object.reset();
}

// Unhooks the collider from its old owner and hooks it to the new one, which may be the same body
// or null. Solid shapes wait in `children` for RebuildBody, while triggers and ownerless colliders
// enter the world at once.
void PhysicsSystem::Impl::Attach(ColliderRec& r, BodyRec* owner) {
  if (BodyRec* old = r.owner) {
    std::erase(old->children, &r);
    std::erase(old->triggers, &r);
    if (r.comp->kind() == Collider::Kind::Wheel) std::erase(old->wheels, static_cast<WheelCollider*>(r.comp));
    // The old compound still holds this collider's shape, so its body has to be rebuilt even when
    // nothing replaces it.
    old->dirty = true;
  }
  RemoveStandalone(r);
  r.owner = owner;
  // The index in the compound is unknown until RebuildBody hands it out.
  r.child = -1;
  if (r.comp->kind() == Collider::Kind::Wheel) {
    if (owner) owner->wheels.push_back(static_cast<WheelCollider*>(r.comp));
    return;
  }
  if (!r.shape) return;
  if (owner) {
    Transform& bt = owner->comp->transform();
    Transform& ct = r.comp->transform();
    // The pose relative to the body is measured here, without scale, which the shape already
    // carries. A body at x = 2 and a collider at x = 5, both unrotated, give 3.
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

// Brings shapes and bodies up to date with the components in two passes: colliders are rebuilt and
// attached first, which marks bodies dirty, and then each dirty body is rebuilt once, however many
// of its colliders changed.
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
    // Owners are searched again only after a topology change; otherwise the walk up the parents is
    // saved.
    BodyRec* owner = topology ? FindOwner(c) : r.owner;
    bool changed = !KeyHolds(r) || data != r.dataKey;
    if (changed) {
      r.key = KeyOf(r);
      if (r.rayGuard) ++guardEpoch;
      ++stillEpoch;
      // The ray helpers belong to the old shape; clearing the Tried flags lets them be made again
      // for the new one.
      r.rayGuard.reset();
      r.rayGuardTried = false;
      r.rayGrid.reset();
      r.rayGridTried = false;
      BuildShape(r);
    }
    // An unchanged shape is still attached when its owner differs or it has been waiting as
    // pending.
    if (changed || owner != r.owner || r.pending) {
      r.pending = false;
      Attach(r, owner);
    }
  }
  for (auto& b : bodies)
    if (b->dirty) RebuildBody(*b);
}

// Does nothing for a body already in the world. The layer is read afresh here, since Bullet takes
// group and mask only on adding.
void PhysicsSystem::Impl::AddBodyToWorld(BodyRec& b) {
  if (b.inWorld) return;
  b.tag.layer = b.comp->gameObject().layer() & 31;
  dynamics.addRigidBody(b.body.get(), int(1u << unsigned(b.tag.layer)),
                        int(collideMask[size_t(b.tag.layer)]));
  b.inWorld = true;
}

// With `forget` the body's contact pairs vanish without an exit report, even if it is out of the
// world already. Without it they are kept, so a remove and add between steps does not turn a stay
// into a new enter.
void PhysicsSystem::Impl::RemoveBodyFromWorld(BodyRec& b, bool forget) {
  if (forget) DropPairsOf(b.body.get());
  if (!b.inWorld) return;
  dynamics.removeRigidBody(b.body.get());
  b.inWorld = false;
}

// Carries the current collideMask into Bullet for what is in the world. Bodies that are out stay
// out.
void PhysicsSystem::Impl::ReaddAll() {
  for (auto& b : bodies) {
    if (!b->inWorld) continue;
    RemoveBodyFromWorld(*b);
    AddBodyToWorld(*b);
  }
  for (auto& c : colliders) ReaddStandalone(*c);
}

// Builds the compound, centre of mass and inertia anew from the attached children, keeping the
// Rigidbody's pose where it was. Flush calls it once the children are final.
void PhysicsSystem::Impl::RebuildBody(BodyRec& b) {
  Rigidbody& rb = *b.comp;
  Vector3 pos;
  Quaternion rot;
  // The pose has to be read while b.com is still the old centre; with the new one the same Bullet
  // transform would mean another place.
  b.PoseFromBody(b.body->getWorldTransform(), pos, rot);
  RemoveBodyFromWorld(b);
  for (auto& j : joints)
    if (j->a == &b || j->b == &b) RemoveJoint(*j);
  // Constraint frames are relative to the centre of mass, which may move, so the joints on this
  // body were removed above and are flagged to be made again.
  jointsDirty = true;

  auto compound = std::make_unique<btCompoundShape>(true, int(b.children.size()));
  // Centre of mass: the volume-weighted centre of the solid colliders.
  float totalVolume = 0;
  Vector3 weighted(0);
  for (ColliderRec* c : b.children) {
    // The floor keeps totalVolume above zero for the division by it below. Volumes 1 at x = 0 and
    // 3 at x = 4 put the centre at x = 3.
    float v = std::max(c->volume, 1e-9f);
    totalVolume += v;
    weighted += FromBt((c->localToBody * c->shapeOffset).getOrigin()) * v;
  }
  b.autoCom = totalVolume > 0 ? weighted / totalVolume : Vector3(0);
  // A centre set by hand wins, but the computed one is still kept in autoCom.
  b.com = rb.centerOfMassSet_ ? rb.centerOfMass_ : b.autoCom;
  btTransform toCom = b.ComFrame().inverse();
  btMatrix3x3 inertia(0, 0, 0, 0, 0, 0, 0, 0, 0);
  for (size_t i = 0; i < b.children.size(); ++i) {
    ColliderRec* c = b.children[i];
    // Children are placed relative to the centre of mass, because Bullet turns a body about its
    // origin.
    btTransform local = toCom * c->localToBody * c->shapeOffset;
    compound->addChildShape(local, c->shape.get());
    c->child = int(i);
    // Inertia per kilogram of body: each child's share by volume, moved to the centre of mass.
    float share = std::max(c->volume, 1e-9f) / totalVolume;
    btVector3 li;
    c->shape->calculateLocalInertia(share, li);
    const btMatrix3x3& R = local.getBasis();
    btMatrix3x3 D(li.x(), 0, 0, 0, li.y(), 0, 0, 0, li.z());
    // Turns the child's diagonal inertia from its own axes into the body's.
    btMatrix3x3 rotated = R * D * R.transpose();
    btVector3 d = local.getOrigin();
    float dd = d.length2();
    // Parallel-axis theorem, share times (|d|² on the diagonal minus d·dᵀ). A share of 0.5 at d =
    // (2, 0, 0) adds nothing about x and 2 about y and z.
    btMatrix3x3 parallel(share * (dd - d.x() * d.x()), -share * d.x() * d.y(), -share * d.x() * d.z(),
                         -share * d.y() * d.x(), share * (dd - d.y() * d.y()), -share * d.y() * d.z(),
                         -share * d.z() * d.x(), -share * d.z() * d.y(), share * (dd - d.z() * d.z()));
    for (int r = 0; r < 3; ++r) inertia[r] += rotated[r] + parallel[r];
  }
  // Bullet takes a diagonal inertia in the body's axes, so only the diagonal is passed on. The
  // shares add up to 1, hence the value is for one kilogram and ApplySettings multiplies it by the
  // mass.
  b.autoInertiaPerKg = b.children.empty() ? Vector3(0) : Vector3(inertia[0][0], inertia[1][1], inertia[2][2]);
  b.compound = std::move(compound);
  // A body without solid colliders still needs a shape in Bullet, so it gets the empty one and can
  // go on moving.
  b.body->setCollisionShape(b.children.empty() ? static_cast<btCollisionShape*>(&b.empty) : b.compound.get());

  // The pose saved at the start is turned back with the new centre. Setting the interpolation
  // transform as well keeps the shift of centre from looking like motion.
  btTransform world = b.BodyFromPose(pos, rot);
  b.body->setWorldTransform(world);
  b.body->setInterpolationWorldTransform(world);
  b.body->setCcdMotionThreshold(0);  // Bullet's own sweep handles convex bodies only; ours are compounds
  // Forgetting what was applied makes ApplySettings compare against a blank record. It runs before
  // the body is added, because Bullet looks at the static and gravity flags on adding.
  b.applied = Applied{};
  b.dirty = false;
  ApplySettings(b);
  AddBodyToWorld(b);
  PlaceTriggers(b);
}

// Pushes component settings into Bullet where they differ from the record in b.applied. It runs
// for each body before a step, so unchanged settings must cost little and must not wake or re-add
// the body.
void PhysicsSystem::Impl::ApplySettings(BodyRec& b) {
  Rigidbody& rb = *b.comp;
  btRigidBody& body = *b.body;
  Applied& a = b.applied;
  const int kin = rb.isKinematic ? 1 : 0;
  const int layer = rb.gameObject().layer() & 31;
  bool readd = layer != b.tag.layer;
  if (kin != a.kinematic) {
    // Bullet files a body by its flags when it is added, so the switch between kinematic and
    // dynamic is made while it is out of the world.
    bool wasIn = b.inWorld;
    RemoveBodyFromWorld(b);
    int flags = body.getCollisionFlags();
    if (kin) {
      body.setMassProps(0, btVector3(0, 0, 0));
      // Setting a mass of 0 makes Bullet flag the body static; that flag is taken off again so
      // that it counts as kinematic alone.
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
    // The triggers' tags carry the owner's dynamic state, which re-adding refreshes.
    for (ColliderRec* t : b.triggers) ReaddStandalone(*t);
    // The re-add above has already picked up a changed layer.
    readd = false;
  }
  if (readd && b.inWorld) {
    RemoveBodyFromWorld(b);
    AddBodyToWorld(b);
  }
  if (!kin) {
    // A tensor set by hand wins, then 1 on each axis for a body without colliders, then the
    // computed value times the mass. A unit cube has 1/6 per kilogram, so at 6 kg it gets 1.
    Vector3 inertia = rb.inertiaTensorSet_ ? rb.inertiaTensor_
                      : b.children.empty() ? Vector3(1)
                                           : b.autoInertiaPerKg * std::max(rb.mass, 1e-4f);
    if (rb.mass != a.mass || int(rb.constraints) != a.constraints || inertia != a.inertia) {
      // Bullet would treat a mass of 0 as static, hence the floor. The record below stores the
      // component's own value, so a mass of 0 is not applied again at each step.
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
      // setMassProps has just written a full inverse, so a lock lifted since the last time gets
      // its axis back here.
      body.setInvInertiaDiagLocal(btVector3(fx ? 0.0f : inv.x(), fy ? 0.0f : inv.y(), fz ? 0.0f : inv.z()));
      // Bullet's implicit gyroscopic term inverts the inertia: a locked axis (zero inverse) would
      // feed it a singular tensor and spin the body about that very axis (a roll-locked box on
      // two wheels rolled past 90° in 20 steps). The term comes back when the locks are lifted.
      if (fx || fy || fz)
        body.setFlags(body.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
      else
        body.setFlags(body.getFlags() | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
      // The solver uses the world-space inverse inertia, which has to be worked out again from the
      // changed local one.
      body.updateInertiaTensor();
      if (fx || fy || fz) {
        // A zero inverse stops new torque but not spin the body already has, so the part about
        // each locked axis is taken out. A vector times the basis goes to local axes, the basis
        // times a vector back to world.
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
      // The flag decides whether Bullet overwrites the body's gravity when it is added or when the
      // world's changes. This follows the mass block because setGravity turns the acceleration
      // into a force with the mass.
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
  // Same chain as in AddStandalone: from centre of mass to the body's pose, then to the collider,
  // then to its shape.
  btTransform pose = b.body->getWorldTransform() * b.ComFrame().inverse();
  for (ColliderRec* t : b.triggers)
    if (t->object) t->object->setWorldTransform(pose * t->localToBody * t->shapeOffset);
}

bool BodyRec::Teleported() const {
  // A version other than the one WritePose left means something else has moved the Transform
  // since, a parent included. Kinematic bodies follow their Transform, so for them it is no
  // teleport.
  return !kinematic() && comp && comp->transform().version() != writtenVersion;
}

void PhysicsSystem::Impl::WritePose(BodyRec& b, const Vector3& p, const Quaternion& q) {
  Transform& t = b.comp->transform();
  t.SetPositionAndRotation(p, q);
  // Read after the write, which itself moves the version; otherwise the next step would take our
  // own write for a teleport.
  b.writtenVersion = t.version();
}

// Carries game-side changes into Bullet: settings first, then poses, then triggers, and at the end
// the colliders without a body.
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
        // Position and rotation are decided apart: a move that sets just the position keeps the
        // rotation of the Transform or of the last step.
        Vector3 p = moved ? t.position() : b.curPos;
        Quaternion q = moved ? t.rotation() : b.curRot;
        if (movePos) p = b.movePos;
        if (moveRot) q = b.moveRot;
        btTransform w = b.BodyFromPose(p, q);
        body.setWorldTransform(w);
        // Current, interpolation and previous pose all jump together, so neither Bullet nor
        // Interpolate sees the jump as travel.
        body.setInterpolationWorldTransform(w);
        body.activate(true);
        b.prevPos = b.curPos = p;
        b.prevRot = b.curRot = q;
        if (movePos || moveRot)
          WritePose(b, p, q);
        else
          b.writtenVersion = t.version();
      }
      // Scaling keeps the axis and cuts the speed: 14 rad/s with a limit of 7 is halved. A
      // negative limit counts as 0.
      float maxW = std::max(b.comp->maxAngularVelocity, 0.0f);
      btVector3 w = body.getAngularVelocity();
      if (w.length2() > maxW * maxW) body.setAngularVelocity(w * (maxW / w.length()));
    } else {
      // After a move request a kinematic body holds the pose it was given until its Transform is
      // set by someone else; without one it follows the Transform.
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
      // The interpolation transform is left alone on purpose: Bullet derives a kinematic body's
      // velocity from the difference between the two, and that velocity is what pushes and carries
      // other bodies.
      body.setWorldTransform(b.BodyFromPose(p, q));
      b.prevPos = b.curPos;
      b.prevRot = b.curRot;
      b.curPos = p;
      b.curRot = q;
    }
    // Requests last for one step, whether they were used or overruled by the Transform.
    b.hasMovePos = b.hasMoveRot = false;
    PlaceTriggers(b);
  }
  for (auto& cp : colliders) {
    ColliderRec& r = *cp;
    // A body's triggers were placed with their body above.
    if (!r.object || r.owner) continue;
    Transform& t = r.comp->transform();
    if ((r.comp->gameObject().layer() & 31) != r.tag.layer) ReaddStandalone(r);
    if (t.version() != r.version) {
      r.object->setWorldTransform(ToBt(t.position(), t.rotation()) * r.shapeOffset);
      r.version = t.version();
      // The object rests, so its broadphase box is refreshed here for the coming step to find it
      // at its new place.
      dynamics.updateSingleAabb(r.object.get());
      ++stillEpoch;
    }
  }
}

// Orders bodies with parents before children. Writing a parent's Transform moves its children, so
// a child written first would be carried off its pose.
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
      // The id settles equal depths, since std::sort alone may put them in any order.
      return x->depth != y->depth ? x->depth < y->depth : x->tag.id < y->tag.id;
    });
}

namespace {
// True when a child's shape origin lies more than 1 mm from the centre of mass; the limit is a
// squared length. It relies on the child indices RebuildBody gave out.
bool OffCentre(const BodyRec& b) {
  for (const ColliderRec* c : b.children)
    if (b.compound->getChildTransform(c->child).getOrigin().length2() > 1e-6f) return true;
  return false;
}
}  // namespace

// Carries the step's result back: fast bodies are stopped, joints projected, and then poses are
// written to the Transforms, parents first.
void PhysicsSystem::Impl::SyncAfterStep() {
  // Fast bodies stop at the first surface they meet; a joint group stops as one, at the
  // smallest fraction any member keeps, or its joints would tear it apart.
  if (!groups.empty()) {
    for (JointGroup& g : groups) {
      g.keep = 1.0f;
      // A group that is anchored or has a kinematic member is left out of the stopping below.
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
      // This pass only collects the smallest fraction and the next one applies it, as it is known
      // only after every member was swept. Members at 1, 0.4 and 0.7 all stop at 0.4.
      g.keep = std::min(g.keep, FirstHit(b));
    }
  }
  if (!groups.empty())
    for (auto& bp : bodies)
      if (bp->group >= 0 && !bp->kinematic() && groups[size_t(bp->group)].keep < 1.0f)
        StopAt(*bp, groups[size_t(bp->group)].keep, true);
  // Comes after the stops and before the poses are read, so what it does to the bodies reaches the
  // Transforms in this step.
  ProjectJoints();
  SortWriteOrder();
  for (BodyRec* bp : writeOrder) {
    BodyRec& b = *bp;
    btRigidBody& body = *b.body;
    if (!b.kinematic()) {
      // The step may have added spin, so the limit from SyncBeforeStep is applied again to its
      // result.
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

// Writes the poses to show between two steps, with alpha as the part of a step since the last one.
// Going through WritePose keeps these writes from looking like teleports, and Bullet's own
// transforms stay untouched.
void PhysicsSystem::Impl::Interpolate(float alpha) {
  alpha = std::clamp(alpha, 0.0f, 1.0f);
  SortWriteOrder();
  // Decided before any write: a parent's write moves its children's Transforms too.
  for (BodyRec* bp : writeOrder) bp->untouched = bp->comp->transform().version() == bp->writtenVersion;
  for (BodyRec* bp : writeOrder) {
    BodyRec& b = *bp;
    if (!b.untouched) continue;  // moved by game code: it teleports next step
    // A kinematic body that follows its Transform has no pose of its own to show.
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
      // Shows the body up to one step late: from x = 0 to x = 1 with alpha 0.25 it appears at
      // 0.25.
      WritePose(b, Vec3::LerpUnclamped(b.prevPos, b.curPos, alpha), Quat::Slerp(b.prevRot, b.curRot, alpha));
    } else {
      // Runs the last velocity ahead of the latest pose: at 10 m/s, a step of 0.02 s and alpha
      // 0.5, by 0.1 m.
      float ahead = alpha * stepDt;
      Vector3 v = FromBt(b.body->getLinearVelocity());
      Vector3 w = FromBt(b.body->getAngularVelocity());
      float angle = glm::length(w) * ahead;
      Quaternion q = b.curRot;
      // The threshold avoids dividing by a zero spin. The turn is about a world axis, so it
      // multiplies from the left.
      if (angle > 1e-6f) q = glm::angleAxis(angle, w / glm::length(w)) * q;
      WritePose(b, b.curPos + v * ahead, q);
    }
  }
}

}  // namespace rl
