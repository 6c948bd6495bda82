/*
 * Keeps a tree of placements whose local values are the source of truth and whose world values are
 * a cache, and passes changes of objects and components on to the World. A Transform setter writes
 * local values and marks the subtree stale; the next read of a world value brings stale ancestors
 * up to date first, then the node itself. World-space setters convert their input through the
 * parent into local values. GameObject and Component methods update their own flag or list before
 * they call the World, so it sees the new state.
 */
#include "platform/core/Object.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace rl {

// ---------------- Transform ----------------

const std::string& Transform::name() const noexcept { return go_->name(); }

// Walks the whole subtree even when this node is already dirty, because version() has to move on
// every change, not just on the first one since the last read.
void Transform::MarkDirty() {
  // Children inherit the change: their world placement and version move with it.
  ++version_;
  dirty_ = true;
  for (Transform* c : children_) c->MarkDirty();
}

// Relies on a clean node having only clean ancestors, which MarkDirty keeps true by dirtying all
// descendants. Example: a parent at (10,0,0), heading 90, scale 2 puts a child with local position
// (0,0,1) at (12,0,0): scaled to 2, turned from +Z to +X, then offset.
void Transform::EnsureWorld() const {
  if (!dirty_) return;
  if (parent_) {
    parent_->EnsureWorld();
    worldRotation_ = Quat::Normalize(parent_->worldRotation_ * localRotation_);
    // Scales multiply per axis without regard to rotation, so a rotated child under an unevenly
    // scaled parent gets an approximation, not a skew.
    worldScale_ = parent_->worldScale_ * localScale_;
    worldPosition_ =
        parent_->worldPosition_ + parent_->worldRotation_ * (parent_->worldScale_ * localPosition_);
  } else {
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
    worldPosition_ = localPosition_;
  }
  dirty_ = false;
}

Vector3 Transform::lossyScale() const {
  EnsureWorld();
  return worldScale_;
}

void Transform::set_localPosition(const Vector3& p) {
  localPosition_ = p;
  MarkDirty();
}
// Normalising on entry lets EnsureWorld copy a root's rotation unchanged.
void Transform::set_localRotation(const Quaternion& q) {
  localRotation_ = Quat::Normalize(q);
  MarkDirty();
}
void Transform::set_localScale(const Vector3& s) {
  localScale_ = s;
  MarkDirty();
}

// The local values that put this transform at world position p / rotation q under its parent.
Vector3 Transform::LocalPositionFor(const Vector3& p) const {
  return parent_ ? parent_->InverseTransformPoint(p) : p;
}
// World rotation is parent * local, so the parent's inverse goes on the left.
Quaternion Transform::LocalRotationFor(const Quaternion& q) const {
  return parent_ ? Quat::Normalize(Quat::Inverse(parent_->rotation()) * q) : Quat::Normalize(q);
}

void Transform::set_position(const Vector3& p) {
  localPosition_ = LocalPositionFor(p);
  MarkDirty();
}

void Transform::set_rotation(const Quaternion& q) {
  localRotation_ = LocalRotationFor(q);
  MarkDirty();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  // Both read only the parent: one walk over the children marks them.
  localPosition_ = LocalPositionFor(p);
  localRotation_ = LocalRotationFor(q);
  MarkDirty();
}
void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
  localPosition_ = p;
  localRotation_ = Quat::Normalize(q);
  MarkDirty();
}

Vector3 Transform::eulerAngles() const { return Quat::EulerAngles(rotation()); }
void Transform::set_eulerAngles(const Vector3& d) { set_rotation(Quat::Euler(d)); }
Vector3 Transform::localEulerAngles() const { return Quat::EulerAngles(localRotation_); }
void Transform::set_localEulerAngles(const Vector3& d) { set_localRotation(Quat::Euler(d)); }

Vector3 Transform::forward() const { return rotation() * Vec3::forward; }
Vector3 Transform::right() const { return rotation() * Vec3::right; }
Vector3 Transform::up() const { return rotation() * Vec3::up; }
// Uses the default world up, so any roll is lost; a zero vector resets the world rotation to
// identity.
void Transform::set_forward(const Vector3& f) { set_rotation(Quat::LookRotation(f)); }

Vector3 Transform::TransformPoint(const Vector3& p) const {
  EnsureWorld();
  return worldPosition_ + worldRotation_ * (worldScale_ * p);
}
// Undoes TransformPoint in reverse order: offset, rotation, scale. An axis with zero scale yields
// 0 instead of a division by zero, so the original coordinate on that axis cannot be recovered.
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  EnsureWorld();
  Vector3 local = Quat::Inverse(worldRotation_) * (p - worldPosition_);
  auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  return {safeDiv(local.x, worldScale_.x), safeDiv(local.y, worldScale_.y), safeDiv(local.z, worldScale_.z)};
}
Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return Quat::Inverse(rotation()) * d; }
Vector3 Transform::TransformVector(const Vector3& v) const {
  EnsureWorld();
  return worldRotation_ * (worldScale_ * v);
}
Vector3 Transform::InverseTransformVector(const Vector3& v) const {
  EnsureWorld();
  Vector3 local = Quat::Inverse(worldRotation_) * v;
  auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  return {safeDiv(local.x, worldScale_.x), safeDiv(local.y, worldScale_.y), safeDiv(local.z, worldScale_.z)};
}
Matrix4 Transform::localToWorldMatrix() const {
  EnsureWorld();
  return TRS(worldPosition_, worldRotation_, worldScale_);
}
Matrix4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

// The object's own axes give the direction only; scale is ignored. With scale 2, a delta of
// (0,0,1) still moves one metre in the world.
void Transform::Translate(const Vector3& d, bool relativeToSelf) {
  set_position(position() + (relativeToSelf ? TransformDirection(d) : d));
}
// Multiplying on the right turns about the object's own axes, on the left about the world's.
// Swapping the operands would swap the two meanings.
void Transform::Rotate(const Vector3& e, bool relativeToSelf) {
  Quaternion r = Quat::Euler(e);
  if (relativeToSelf)
    set_localRotation(localRotation_ * r);
  else
    set_rotation(r * rotation());
}
void Transform::Rotate(const Vector3& axis, float degrees, bool relativeToSelf) {
  Quaternion r = Quat::AngleAxis(degrees, axis);
  if (relativeToSelf)
    set_localRotation(localRotation_ * r);
  else
    set_rotation(r * rotation());
}
// Swings the offset from the point, then turns the object by the same rotation so it keeps facing
// the pivot the same way. Example: 90 degrees about +Y around the origin takes (0,0,2) to (2,0,0).
void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
  Quaternion r = Quat::AngleAxis(degrees, axis);
  set_position(point + r * (position() - point));
  set_rotation(r * rotation());
}
void Transform::LookAt(const Vector3& target, const Vector3& up) {
  Vector3 d = target - position();
  // Closer than about 1e-6 metres there is no usable direction; returning keeps the current
  // rotation, where LookRotation could fall back to identity.
  if (Vec3::SqrMagnitude(d) < 1e-12f) return;
  set_rotation(Quat::LookRotation(d, up));
}
void Transform::LookAt(const Transform& target, const Vector3& up) { LookAt(target.position(), up); }

Transform& Transform::root() noexcept {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

Transform* Transform::GetChild(int index) const noexcept {
  return index >= 0 && index < int(children_.size()) ? children_[size_t(index)] : nullptr;
}

// A root reports 0, as no sibling list exists for it here.
int Transform::GetSiblingIndex() const noexcept {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return int(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::find(s.begin(), s.end(), this));
  // Clamped after the erase, so index is the final position and a huge value means last. Moving A
  // to 1 in [A,B,C] gives [B,A,C].
  index = std::clamp(index, 0, int(s.size()));
  s.insert(s.begin() + index, this);
}

bool Transform::IsChildOf(const Transform& other) const noexcept {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent && newParent->IsChildOf(*this)) {
    Log("SetParent refused: '" + name() + "' cannot become a child of its own descendant '" +
        newParent->name() + "'");
    return;
  }
  // Must be read before parent_ changes, since a stale cache is rebuilt through the current
  // parent.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  if (parent_) {
    auto& s = parent_->children_;
    s.erase(std::find(s.begin(), s.end(), this));
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  // Solves for the local values under the new parent. Example: world x 12 and scale 1 under an
  // unrotated parent at x 10 with scale 2 become local x 1 and scale 0.5.
  if (worldPositionStays) {
    if (parent_) {
      localPosition_ = parent_->InverseTransformPoint(wp);
      localRotation_ = Quat::Normalize(Quat::Inverse(parent_->rotation()) * wr);
      Vector3 ps = parent_->lossyScale();
      auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
      localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    }
  }
  // Needed even when the local values are kept, because the cached world values still belong to
  // the old parent.
  MarkDirty();
  // A child moved out of (or into) an inactive parent changes its effective activity.
  go_->world().ActivationChanged(*go_);
}

// Matches each part against direct children only and takes the first hit without backtracking: if
// two children are called "Body" and only the second has "Wheel", "Body/Wheel" gives null. An
// empty path returns this transform. Inactive objects are found, destroyed ones skipped.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->name() == part && !c->go_->destroyed_) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

// ---------------- GameObject ----------------

bool GameObject::persistent() const noexcept { return transform_.root().gameObject().persistent_; }

GameObject::GameObject(World& w) : world_(&w) { transform_.go_ = this; }

GameObject::~GameObject() = default;

// Changes only the object's own flag; activeInHierarchy_ is not touched here.
void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  world_->ActivationChanged(*this);
}

Component& GameObject::AddComponentRaw(std::unique_ptr<Component> c,
                                       std::unique_ptr<Component> (*cloner)(const Component&),
                                       std::string typeName) {
  // Stays valid after the move and when the vector grows, because the component itself remains at
  // its heap address.
  Component& ref = *c;
  ref.go_ = this;
  ref.cloner_ = cloner;
  if (!typeName.empty()) ref.typeName_ = std::move(typeName);
  components_.push_back(std::move(c));
  // Comes last so that the World receives a component that already has its owner, cloner and type
  // name.
  world_->RegisterComponent(*this, ref);
  return ref;
}

// ---------------- Component ----------------

World& Component::world() const noexcept { return go_->world(); }

void Component::set_enabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  go_->world().ComponentEnabledChanged(*this);
}

// Being enabled is not enough: an inactive ancestor or a template object also makes this false.
bool Component::isActiveAndEnabled() const noexcept {
  return enabled_ && go_->activeInHierarchy() && !go_->isTemplate();
}

bool Component::CompareTag(std::string_view tag) const noexcept { return go_->CompareTag(tag); }

// This and the calls below reach the World through go_, which AddComponentRaw sets after
// construction, so a component's constructor cannot use them.
void Component::Invoke(std::string name, float delay, std::function<void()> fn) {
  go_->world().AddTimer(*this, std::move(name), delay, 0, std::move(fn));
}
// A rate of zero or less is passed as 0, which makes the call the same as Invoke.
void Component::InvokeRepeating(std::string name, float delay, float rate, std::function<void()> fn) {
  go_->world().AddTimer(*this, std::move(name), delay, rate > 0 ? rate : 0, std::move(fn));
}
void Component::CancelInvoke(std::string_view name) { go_->world().CancelTimers(*this, name, false); }
// The true flag, not the empty name, sets this apart from cancelling by name.
void Component::CancelInvoke() { go_->world().CancelTimers(*this, {}, true); }
bool Component::IsInvoking(std::string_view name) const { return go_->world().HasTimer(*this, name); }

CoroutineHandle Component::StartCoroutine(Coroutine routine) {
  return go_->world().StartRoutine(*this, std::move(routine));
}
void Component::StopCoroutine(CoroutineHandle h) { go_->world().StopRoutine(*this, h); }
void Component::StopAllCoroutines() { go_->world().StopRoutines(*this); }

}  // namespace rl
