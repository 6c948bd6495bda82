// Handle<T>: the only way to keep hold of a scene object or component across frames.
//
// A handle is a small value (slot index + generation) that resolves through the current World.
// It tests false once the object is destroyed or its scene unloaded, so a stale shared instance
// (`RaceManager::instance` left over from the last scene) simply reads as absent. Copying a handle
// is cheap. Handles to GameObject and Transform resolve through the object table; handles to
// components through the component table.
//
//   rl::Handle<rl::Transform> target;      // a field set from the scene
//   if (target) target->position();        // resolves each time; never dangles
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

namespace rl {

class GameObject;
class Transform;
class Component;

// Raw identity shared by every handle kind. Generation 0 is the null handle.
struct SlotId {
  uint32_t index = 0;
  uint32_t gen = 0;
  bool operator==(const SlotId&) const = default;
  uint64_t Key() const { return (uint64_t(index) << 32) | gen; }
};

namespace detail {
// The current World's slot tables, which that World keeps up to date (World.cpp): a handle
// resolves inline, with no call, as the game's components resolve millions of them a race.
struct ObjectSlot {
  GameObject* ptr = nullptr;
  uint32_t gen = 0;
};
struct ComponentSlot {
  Component* ptr = nullptr;
  uint32_t gen = 0;
};
struct SlotTables {
  const ObjectSlot* objects = nullptr;
  size_t objectCount = 0;
  const ComponentSlot* components = nullptr;
  size_t componentCount = 0;
};
extern SlotTables g_slots;
// Resolution goes through the current World. Returns null for a dead or null id.
inline GameObject* ResolveObject(SlotId id) noexcept {
  return id.index < g_slots.objectCount && g_slots.objects[id.index].gen == id.gen
             ? g_slots.objects[id.index].ptr
             : nullptr;
}
inline Component* ResolveComponent(SlotId id) noexcept {
  return id.index < g_slots.componentCount && g_slots.components[id.index].gen == id.gen
             ? g_slots.components[id.index].ptr
             : nullptr;
}
SlotId IdOf(const GameObject* go) noexcept;
SlotId IdOf(const Component* c) noexcept;
// While an Instantiate copies components, handles copied into the clone are redirected from the
// source hierarchy to the copy. Null outside that window.
SlotId RemapObject(SlotId id) noexcept;
SlotId RemapComponent(SlotId id) noexcept;
extern thread_local bool g_remapActive;
GameObject& ObjectOf(Transform* t) noexcept;
Transform& TransformOf(GameObject* go) noexcept;
}  // namespace detail

template <class T>
class Handle {
  static constexpr bool kObject =
      std::is_same_v<std::remove_const_t<T>, GameObject> || std::is_same_v<std::remove_const_t<T>, Transform>;

 public:
  Handle() noexcept = default;
  Handle(std::nullptr_t) noexcept {}
  Handle(T* p) noexcept { Assign(p); }
  Handle(T& r) noexcept { Assign(&r); }
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
  Handle(const Handle<U>& other) noexcept : id_(other.id()) {}

  Handle(const Handle& o) noexcept : id_(o.id_) {
    if (detail::g_remapActive) id_ = kObject ? detail::RemapObject(id_) : detail::RemapComponent(id_);
  }
  Handle& operator=(const Handle& o) noexcept {
    id_ = o.id_;
    if (detail::g_remapActive) id_ = kObject ? detail::RemapObject(id_) : detail::RemapComponent(id_);
    return *this;
  }
  Handle& operator=(T* p) noexcept {
    Assign(p);
    return *this;
  }
  Handle& operator=(std::nullptr_t) noexcept {
    id_ = {};
    return *this;
  }

  // Builds a handle of a component type from a base handle; null when the type does not match.
  template <class U>
  static Handle Cast(const Handle<U>& other) noexcept {
    return Handle(dynamic_cast<T*>(other.get()));
  }

  T* get() const noexcept {
    if (id_.gen == 0) return nullptr;
    if constexpr (std::is_same_v<std::remove_const_t<T>, GameObject>) {
      return detail::ResolveObject(id_);
    } else if constexpr (std::is_same_v<std::remove_const_t<T>, Transform>) {
      GameObject* go = detail::ResolveObject(id_);
      return go ? &detail::TransformOf(go) : nullptr;
    } else {
      return static_cast<T*>(detail::ResolveComponent(id_));
    }
  }
  T* operator->() const noexcept { return get(); }
  T& operator*() const noexcept { return *get(); }
  explicit operator bool() const noexcept { return get() != nullptr; }
  bool operator==(const Handle& o) const noexcept { return id_ == o.id_ || (!get() && !o.get()); }
  bool operator==(std::nullptr_t) const noexcept { return get() == nullptr; }
  bool operator==(const T* p) const noexcept { return get() == p; }

  SlotId id() const noexcept { return id_; }
  static Handle FromId(SlotId id) noexcept {
    Handle h;
    h.id_ = id;
    return h;
  }

 private:
  void Assign(T* p) noexcept {
    if (!p) {
      id_ = {};
      return;
    }
    if constexpr (std::is_same_v<std::remove_const_t<T>, Transform>)
      id_ = detail::IdOf(&detail::ObjectOf(const_cast<Transform*>(p)));
    else
      id_ = detail::IdOf(p);
  }
  SlotId id_{};
};

}  // namespace rl

template <class T>
struct std::hash<rl::Handle<T>> {
  size_t operator()(const rl::Handle<T>& h) const noexcept { return std::hash<uint64_t>()(h.id().Key()); }
};
