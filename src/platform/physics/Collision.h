// Collision and ContactPoint: what OnCollisionEnter/Stay/Exit receive.
//
// The physics system builds a Collision for each side of a touching pair after a physics step and
// passes it by const reference; it is valid only during the call (`contacts` points into the
// system's buffer). Everything it names is a handle, so a callback that destroys objects leaves
// the record safe to read. World frame, metres, m/s.
//
// Seen from the object receiving the call: `collider`, `rigidbody`, `gameObject` and `transform`
// are the OTHER side; `relativeVelocity` is the other body's velocity minus ours, both read
// before the solver resolved the impact (a drop from height h gives |relativeVelocity| = √(2gh));
// each contact `normal` points from the other collider towards ours.
//
// One call per touching pair per step, not per pair of colliders: a Rigidbody and all the
// colliders it carries count as one side, so a bike whose body box and fairing both hit a wall
// gets one OnCollisionEnter with all their contact points (`contacts[i].thisCollider` tells
// which of its colliders touched); each collider without a Rigidbody (a wall, a road piece) is
// a side of its own. `collider` is the other side's collider at the first contact point.
#pragma once

#include <span>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace rl {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct ContactPoint {
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 1, 0};
  float separation = 0;  // negative while penetrating (metres)
  Handle<Collider> thisCollider;
  Handle<Collider> otherCollider;
};

struct Collision {
  Vector3 relativeVelocity{0, 0, 0};
  Vector3 impulse{0, 0, 0};  // total impulse the solver applied this step (N·s), on our side
  Handle<Collider> collider;
  Handle<Rigidbody> rigidbody;  // null when the other side is static
  Handle<GameObject> gameObject;
  Handle<Transform> transform;
  std::span<const ContactPoint> contacts;  // empty for Exit

  int contactCount() const noexcept { return int(contacts.size()); }
  const ContactPoint& GetContact(int i) const { return contacts[size_t(i)]; }
};

}  // namespace rl
