// GameObject and Transform: the scene's object tree.
//
// A GameObject is a named node with a tag, a layer (0…31), an active flag, one Transform and a list
// of components. The World creates and owns every object (World::CreateObject, Instantiate, the
// scene loader) and ends them with World::Destroy (deferred to the end of the frame, children too)
// or when their scene unloads. Keep a Handle<GameObject> / Handle<Transform>, never a pointer.
//
// Transform: position in metres, rotation as a quaternion, scale; local values are relative to the
// parent, world values to the scene. Euler angles in degrees (x pitch, y heading, z roll; order Z,
// X, Y; read back in 0…360). Left-handed, Y up, +Z forward, +X right. World values are cached and
// recomputed lazily after any change up the hierarchy.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/TypeCast.h"

namespace rl {

class World;
class GameObject;

class Transform {
 public:
  GameObject& gameObject() const noexcept { return *go_; }
  const std::string& name() const noexcept;

  Vector3 position() const {
    if (dirty_) EnsureWorld();
    return worldPosition_;
  }
  void set_position(const Vector3& p);
  Vector3 localPosition() const noexcept { return localPosition_; }
  void set_localPosition(const Vector3& p);
  Quaternion rotation() const {
    if (dirty_) EnsureWorld();
    return worldRotation_;
  }
  void set_rotation(const Quaternion& q);
  Quaternion localRotation() const noexcept { return localRotation_; }
  void set_localRotation(const Quaternion& q);
  Vector3 eulerAngles() const;
  void set_eulerAngles(const Vector3& degrees);
  Vector3 localEulerAngles() const;
  void set_localEulerAngles(const Vector3& degrees);
  Vector3 localScale() const noexcept { return localScale_; }
  void set_localScale(const Vector3& s);
  Vector3 lossyScale() const;
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
  void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q);

  Vector3 forward() const;
  Vector3 right() const;
  Vector3 up() const;
  void set_forward(const Vector3& f);  // LookRotation(f)

  Vector3 TransformPoint(const Vector3& local) const;
  Vector3 InverseTransformPoint(const Vector3& world) const;
  Vector3 TransformDirection(const Vector3& local) const;  // rotation only
  Vector3 InverseTransformDirection(const Vector3& world) const;
  Vector3 TransformVector(const Vector3& local) const;  // rotation and scale
  Vector3 InverseTransformVector(const Vector3& world) const;
  Matrix4 localToWorldMatrix() const;
  Matrix4 worldToLocalMatrix() const;

  // Moves in world space (relativeToSelf = false) or along the object's own axes.
  void Translate(const Vector3& delta, bool relativeToSelf = true);
  void Rotate(const Vector3& eulerDegrees, bool relativeToSelf = true);
  void Rotate(const Vector3& axis, float degrees, bool relativeToSelf = true);
  void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
  void LookAt(const Vector3& worldTarget, const Vector3& worldUp = Vec3::up);
  void LookAt(const Transform& target, const Vector3& worldUp = Vec3::up);

  Transform* parent() const noexcept { return parent_; }
  Transform& root() noexcept;
  const Transform& root() const noexcept { return const_cast<Transform*>(this)->root(); }
  // Reparents; worldPositionStays keeps the world placement, false keeps the local values.
  // A null parent moves the object to the scene root. Refuses (and logs) a cycle.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const noexcept { return int(children_.size()); }
  Transform* GetChild(int index) const noexcept;
  int GetSiblingIndex() const noexcept;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  // Finds a descendant by name, or by a path of names separated by '/' ("Body/Wheel").
  Transform* Find(std::string_view nameOrPath) const;
  bool IsChildOf(const Transform& other) const noexcept;  // true for itself too
  const std::vector<Transform*>& children() const noexcept { return children_; }

  // Bumped on every change of this transform's world placement (own or a parent's).
  uint64_t version() const noexcept { return version_; }

 private:
  friend class GameObject;
  friend class World;
  void MarkDirty();
  void EnsureWorld() const;
  Vector3 LocalPositionFor(const Vector3& p) const;
  Quaternion LocalRotationFor(const Quaternion& q) const;

  GameObject* go_ = nullptr;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1, 1, 1};
  mutable Vector3 worldPosition_{0, 0, 0};
  mutable Quaternion worldRotation_{1, 0, 0, 0};
  mutable Vector3 worldScale_{1, 1, 1};
  mutable bool dirty_ = true;
  mutable uint64_t version_ = 1;
};

class GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  World& world() const noexcept { return *world_; }
  Transform& transform() noexcept { return transform_; }
  const Transform& transform() const noexcept { return transform_; }
  Handle<GameObject> handle() const noexcept { return Handle<GameObject>::FromId(id_); }
  SlotId id() const noexcept { return id_; }

  const std::string& name() const noexcept { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }
  const std::string& tag() const noexcept { return tag_; }
  void set_tag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const noexcept { return tag_ == t; }
  int layer() const noexcept { return layer_; }
  void set_layer(int layer) noexcept { layer_ = layer; }

  bool activeSelf() const noexcept { return activeSelf_; }
  bool activeInHierarchy() const noexcept { return activeInHierarchy_; }
  // Activates or deactivates the object and its subtree (OnEnable/OnDisable, Awake on first use).
  void SetActive(bool active);

  // Template objects (loaded prefabs) are never awake, updated or found; Instantiate copies them.
  bool isTemplate() const noexcept { return template_; }
  bool persistent() const noexcept;  // kept across scene loads (decided by the root)
  int scene() const noexcept { return scene_; }

  template <class T, class... Args>
  T& AddComponent(Args&&... args);
  // Adds a component made elsewhere (the scene loader). cloner copies it for Instantiate.
  Component& AddComponentRaw(std::unique_ptr<Component> c,
                             std::unique_ptr<Component> (*cloner)(const Component&),
                             std::string typeName = {});

  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const noexcept { return components_; }

 private:
  friend class World;
  friend class Transform;
  explicit GameObject(World& w);

  World* world_;
  SlotId id_{};
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool template_ = false;
  bool persistent_ = false;
  bool destroyed_ = false;
  int scene_ = 0;
  uint64_t order_ = 0;  // creation order, for deterministic finds
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

// ---- templates ----

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent<T>: T must derive from Component");
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  std::unique_ptr<Component> (*cloner)(const Component&) = nullptr;
  if constexpr (std::is_copy_constructible_v<T>)
    cloner = [](const Component& src) -> std::unique_ptr<Component> {
      return std::make_unique<T>(static_cast<const T&>(src));
    };
  return static_cast<T&>(AddComponentRaw(std::move(c), cloner));
}

template <class T>
T* GameObject::GetComponent() const {
  if constexpr (std::is_same_v<T, Transform>) {
    return const_cast<Transform*>(&transform_);
  } else {
    for (const auto& c : components_)
      if (!c->destroyed_)
        if (T* t = FastCast<T>(c.get())) return t;
    return nullptr;
  }
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (!c->destroyed_)
      if (T* t = FastCast<T>(c.get())) out.push_back(t);
  return out;
}

namespace detail {
template <class T, class F>
void VisitTree(const Transform& t, bool includeInactive, F&& f) {
  if (!includeInactive && !t.gameObject().activeInHierarchy()) return;
  f(t.gameObject());
  for (Transform* c : t.children()) VisitTree<T>(*c, includeInactive, f);
}
}  // namespace detail

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  T* found = nullptr;
  // Depth-first, the object itself first, as hierarchy order.
  std::vector<const Transform*> stack{&transform_};
  while (!stack.empty() && !found) {
    const Transform* t = stack.back();
    stack.pop_back();
    if (!includeInactive && !t->gameObject().activeInHierarchy()) continue;
    found = t->gameObject().GetComponent<T>();
    for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
  }
  return found;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  detail::VisitTree<T>(transform_, includeInactive, [&](const GameObject& go) {
    for (T* t : go.GetComponents<T>()) out.push_back(t);
  });
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (T* c = t->gameObject().GetComponent<T>()) return c;
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return go_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool inc) const {
  return go_->GetComponentInChildren<T>(inc);
}
template <class T>
T* Component::GetComponentInParent() const {
  return go_->GetComponentInParent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
  return go_->GetComponents<T>();
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool inc) const {
  return go_->GetComponentsInChildren<T>(inc);
}
inline Transform& Component::transform() const noexcept { return go_->transform(); }
inline const std::string& Component::name() const noexcept { return go_->name(); }

}  // namespace rl
