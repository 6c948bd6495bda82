// Component: the base of every behaviour attached to a GameObject.
//
// Components are created by GameObject::AddComponent<T>() (or by the scene loader) and owned by
// their object; World::Destroy ends them at the end of the frame. Game code never keeps a raw
// pointer to one across frames: it keeps a Handle<T>.
//
// The lifecycle, in the order the World runs one frame:
//   Awake            once, when the component exists on an object that is active in the hierarchy
//                    (at once when added to an active object, else when the object first activates)
//   OnEnable         after Awake, and each time the component or its object becomes enabled/active
//   Start            once, before the component's first FixedUpdate or Update. A component created
//                    during Update (or later in a frame) starts at the beginning of the next frame;
//                    one created by a fixed step starts before that frame's Update.
//   -- per frame --
//   input
//   FixedUpdate      as many fixed steps as scaled time owes (0.02 s each), each followed by the
//                    physics step, trigger and collision callbacks, then WaitForFixedUpdate routines
//   Update
//   timed calls (Invoke) and coroutines, in scaled game time
//   LateUpdate
//   animation: OnAnimatorIK(layer) for components on animated objects, then OnAfterAnimation
//   render
//   deferred destruction: OnDisable then OnDestroy for what was destroyed this frame
//   --
//   OnDisable        when the component is disabled or its object deactivated (coroutines of the
//                    object stop on deactivation; timed calls keep running)
//   OnDestroy        once, when destroyed (only if Awake ran)
//
// Hooks run only for enabled components on objects active in the hierarchy, except that trigger
// and collision callbacks also reach disabled components of active objects, as players of games
// built this way expect.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Coroutine.h"
#include "platform/core/Handle.h"

namespace rl {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;

class Component {
 public:
  Component() = default;
  // Copying a component copies its fields, not its identity (used by Instantiate).
  Component(const Component& o) : enabled_(o.enabled_) {}
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  GameObject& gameObject() const noexcept { return *go_; }
  Transform& transform() const noexcept;
  World& world() const noexcept;
  const std::string& name() const noexcept;

  bool enabled() const noexcept { return enabled_; }
  void set_enabled(bool on);
  bool isActiveAndEnabled() const noexcept;
  bool CompareTag(std::string_view tag) const noexcept;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  // Timed calls in scaled game time. A name identifies the call for CancelInvoke/IsInvoking.
  void Invoke(std::string name, float delay, std::function<void()> fn);
  void InvokeRepeating(std::string name, float delay, float rate, std::function<void()> fn);
  void CancelInvoke(std::string_view name);
  void CancelInvoke();  // all of this component's timed calls
  bool IsInvoking(std::string_view name) const;

  // Coroutines owned by this component. Starting one on an inactive object logs and does nothing.
  CoroutineHandle StartCoroutine(Coroutine routine);
  void StopCoroutine(CoroutineHandle h);
  void StopAllCoroutines();

  // The registered type name (set by the scene loader's registry; empty for types added in code).
  const std::string& typeName() const noexcept { return typeName_; }

  // -- lifecycle hooks (see the header comment for the order) --
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Physics callbacks (filled by the physics layer).
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerStay(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionStay(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}
  // Animation callbacks (filled by the animation layer).
  virtual void OnAnimatorIK(int /*layerIndex*/) {}
  virtual void OnAfterAnimation() {}
  // The window gained or lost focus (a phone app going to the background).
  virtual void OnApplicationFocus(bool /*hasFocus*/) {}

  // True for components that override Update/FixedUpdate/LateUpdate; the World skips the rest.
  // Defaults to true; a component with no per-frame work may return false to save a call.
  virtual bool WantsUpdate() const { return true; }

 private:
  friend class World;
  friend class GameObject;
  using Cloner = std::unique_ptr<Component> (*)(const Component&);

  GameObject* go_ = nullptr;
  SlotId id_{};
  Cloner cloner_ = nullptr;
  std::string typeName_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool onEnableCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool destroyed_ = false;       // being destroyed
  bool live_ = false;            // started, enabled, active and not destroyed: gets per-frame hooks
};

}  // namespace rl
