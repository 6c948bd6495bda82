// Forward declarations shared by the physics headers, and the small pointer type components use
// to reach their private simulation state without exposing Bullet.
#pragma once

namespace rl {

class Collider;
class Rigidbody;
class WheelCollider;
class Joint;
class PhysicsSystem;

namespace detail {
struct BodyRec;
struct ColliderRec;
struct JointRec;

// A pointer to simulation state owned by the PhysicsSystem. Copying a component (Instantiate)
// copies its fields but never its registration, so a copy of this pointer is null.
template <class T>
struct Detached {
  T* p = nullptr;
  Detached() = default;
  Detached(const Detached&) noexcept {}
  Detached& operator=(const Detached&) noexcept { return *this; }
  T* operator->() const noexcept { return p; }
  explicit operator bool() const noexcept { return p != nullptr; }
};
}  // namespace detail

}  // namespace rl
