// World: owns every object and component and runs the frame loop.
//
// One World is current at a time (the app's, or a test's); handles resolve through it and the
// static Time functions read its clock. Constructing a World makes it current; destroying it
// restores the previous one and ends every object still alive (OnDisable/OnDestroy run).
//
// Frame(realDt) runs one frame in the order written in Component.h. Platform layers plug into the
// loop as Systems (input, physics, animation, audio, render, UI) without the core knowing them.
// Tests drive frames directly: world.RunFrames(60, 1.0 / 60).
//
//   rl::World world;
//   GameObject& go = world.CreateObject("Bike");
//   go.AddComponent<BikeControl>();
//   world.RunFrames(10, 0.02);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Coroutine.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace rl {

// A platform service taking part in the frame. Systems run in ascending `order` within each slot.
class System {
 public:
  virtual ~System() = default;
  virtual void OnFrameBegin() {}                         // input gathering, before anything else
  virtual void OnFixedStep(float /*dt*/) {}              // after FixedUpdate of components: the physics step
  virtual void OnAnimate() {}                            // after LateUpdate: animation and IK passes
  virtual void OnRender() {}                             // after animation
  virtual void OnFrameEnd() {}                           // after deferred destruction
  virtual void OnObjectDestroyed(GameObject& /*go*/) {}  // before its components are freed
  virtual void OnSceneUnloaded() {}
  virtual void OnSceneLoaded() {}  // a scene's objects are built and awake: work best done while loading
  int order = 0;
};

struct Clock {
  double time = 0, unscaledTime = 0, fixedTime = 0, levelLoadTime = 0;
  double deltaTime = 0, unscaledDeltaTime = 0;
  double realDeltaTime = 0;  // this frame's capped real time, counted also while the app is paused
  double realTime = 0;       // the sum of realDeltaTime: real time the app has run, paused or not
  double fixedDeltaTime = 0.02, maximumDeltaTime = 1.0 / 3.0;
  double timeScale = 1;
  double accumulator = 0;
  int64_t frameCount = 0;
  int64_t fixedStepCount = 0;
  bool inFixedStep = false;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World* Current() noexcept;

  // ---- objects ----
  GameObject& CreateObject(std::string name = "GameObject", Transform* parent = nullptr);
  // A template object: never awake, updated or found. The scene loader's prefabs are these.
  GameObject& CreateTemplate(std::string name = "GameObject", Transform* parent = nullptr);
  // Deep copy of a hierarchy (components with their fields; handles inside the copy point into the
  // copy). The copy's name ends in "(Clone)". It is live even when the source is a template.
  GameObject& Instantiate(const GameObject& source);
  GameObject& Instantiate(const GameObject& source, const Vector3& position, const Quaternion& rotation,
                          Transform* parent = nullptr);
  GameObject& Instantiate(const GameObject& source, Transform* parent, bool worldPositionStays = false);
  template <class T>
  T& Instantiate(const T& component, const Vector3& position, const Quaternion& rotation) {
    GameObject& copy = Instantiate(component.gameObject(), position, rotation);
    return *ComponentAtSamePlace(component, copy);
  }

  // Ends the object (and its children) or the component at the end of this frame, or after
  // `delay` seconds of game time.
  void Destroy(GameObject& go, float delay = 0);
  void Destroy(Component& c, float delay = 0);
  // Ends at once (loader clean-up, tests). Not for use from inside a hook of the same object.
  void DestroyImmediate(GameObject& go);
  // Keeps a root object (and its subtree) across scene loads.
  void DontDestroyOnLoad(GameObject& go);

  // ---- finding (live, active objects only, in creation order) ----
  GameObject* Find(std::string_view nameOrPath) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  // Every live, non-template object in creation order (roots and children).
  std::vector<GameObject*> AllObjects() const;
  std::vector<GameObject*> RootObjects() const;

  // ---- scenes ----
  // Destroys at once every root object not kept across loads (DontDestroyOnLoad; loaded resource
  // templates are kept that way), then starts a new scene id. Handles to the old objects test false.
  void UnloadScene();
  void SceneLoaded();
  int currentScene() const noexcept { return currentScene_; }
  void ResetLevelTime() { clock_.levelLoadTime = clock_.time; }

  // ---- frame ----
  void Frame(double realDeltaTime);
  void RunFrames(int count, double realDeltaTime);
  void RunSeconds(double seconds, double realDeltaTime);
  Clock& clock() noexcept { return clock_; }
  const Clock& clock() const noexcept { return clock_; }
  // Calls OnApplicationFocus on every live component.
  void BroadcastFocus(bool hasFocus);
  // The app is paused: something outside the game has the screen (a full-screen ad, as a phone
  // pauses an app under one). A frame that starts paused advances no clock but realDeltaTime;
  // while paused, frames run the systems' input phase (OnFrameBegin: input, the UI's pointer
  // events, the ads), rendering, deferred destruction and end-of-frame work, and nothing of the
  // game: no Start, fixed step, physics, Update, timed call, coroutine, LateUpdate or animation.
  // Sound sources hold. Clearing it lets the next frame (or the rest of this one, when it is
  // cleared in the input phase) go on from where the game stood.
  void SetAppPaused(bool paused) noexcept { appPaused_ = paused; }
  bool appPaused() const noexcept { return appPaused_; }

  // ---- systems ----
  template <class T, class... Args>
  T& AddSystem(Args&&... args) {
    auto s = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *s;
    AddSystemRaw(std::move(s));
    return ref;
  }
  // A system added while a frame runs joins at the start of the next frame.
  void AddSystemRaw(std::unique_ptr<System> s);
  template <class T>
  T* GetSystem() const {
    for (const auto& s : systems_)
      if (T* t = FastCast<T>(s.get())) return t;
    for (const auto& s : pendingSystems_)
      if (T* t = FastCast<T>(s.get())) return t;
    return nullptr;
  }

  // Every live component in creation order (for systems that scan, e.g. the physics layer).
  template <class F>
  void ForEachComponent(F&& f) const {
    for (size_t i = 0; i < components_.size(); ++i)
      if (components_[i] && !components_[i]->destroyed_) f(*components_[i]);
  }

  // Bumped whenever a component joins the list ForEachComponent walks, starts being destroyed or
  // leaves it: a system may keep what it found in that list until the number moves.
  uint64_t componentsVersion() const noexcept { return componentsVersion_; }

  // ---- internals used by GameObject, Component and handles ----
  GameObject* ResolveObject(SlotId id) const noexcept {
    return id.index < objSlots_.size() && objSlots_[id.index].gen == id.gen ? objSlots_[id.index].ptr
                                                                            : nullptr;
  }
  Component* ResolveComponent(SlotId id) const noexcept {
    return id.index < compSlots_.size() && compSlots_[id.index].gen == id.gen ? compSlots_[id.index].ptr
                                                                              : nullptr;
  }
  void RegisterComponent(GameObject& go, Component& c, SlotId reserved = {});
  static SlotId IdOfComponent(const Component& c) noexcept;
  // While suspended, new objects and components wait for their Awake/OnEnable until the last
  // ResumeAwake (the scene loader sets every field first; Instantiate copies the whole tree first).
  void SuspendAwake();
  void ResumeAwake();
  // Runs after this frame's deferred destruction (scene loads requested from inside a hook).
  void RunAtEndOfFrame(std::function<void()> fn);
  // True while a frame runs, or an EventScope is open: work that would end objects still in use
  // (a scene load asked for by a button's handler) waits for the end of that work.
  bool deferringWork() const noexcept { return inFrame_ || eventDepth_ > 0; }
  // Open while input is dispatched outside a frame (a test tapping a control between frames):
  // end-of-frame work asked for inside it runs when the outermost scope closes. Inside a frame it
  // only waits for the frame's end.
  class EventScope {
   public:
    explicit EventScope(World& w) : w_(w) { ++w_.eventDepth_; }
    ~EventScope();
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;

   private:
    World& w_;
  };
  void ActivationChanged(GameObject& root);
  void ComponentEnabledChanged(Component& c);
  void AddTimer(Component& c, std::string name, double delay, double rate, std::function<void()> fn);
  void CancelTimers(const Component& c, std::string_view name, bool all);
  bool HasTimer(const Component& c, std::string_view name) const;
  CoroutineHandle StartRoutine(Component& c, Coroutine routine);
  void StopRoutine(const Component& c, CoroutineHandle h);
  void StopRoutines(const Component& c);
  void StopRoutinesOf(const GameObject& go);
  std::unordered_map<uint64_t, SlotId>* remapObjects() noexcept { return remapObjects_; }
  std::unordered_map<uint64_t, SlotId>* remapComponents() noexcept { return remapComponents_; }

 private:
  template <class T>
  T* ComponentAtSamePlace(const T& c, GameObject& copy);
  GameObject& NewObject(std::string name, Transform* parent, bool isTemplate);
  void FreeObject(GameObject* go);
  void AwakeAndEnable(GameObject& go);
  void RunStarts();
  void RunFixedSteps();
  void RunTimers();
  void RunRoutines(bool fixedPhase);
  bool StepRoutine(Coroutine::Handle h, bool fixedPhase);
  void DestroyPending();
  void RunEndOfFrameWork();
  void DestroyNow(GameObject& go);
  void DestroyComponentNow(Component& c);
  void ReleaseComponentSlot(Component& c);
  void EndComponent(Component& c);
  void Compact();
  // Calls a per-frame hook (FixedUpdate, Update, LateUpdate) on every live component in creation
  // order, skipping those that want none (WantsUpdate false, their hooks are empty).
  void RunFrameHook(void (Component::*hook)());
  static void RefreshLive(Component& c);
  SlotId ReserveComponentSlot();
  struct Routine;
  void StopRoutineEntry(Routine& r);
  void SweepRoutines();

  using ObjSlot = detail::ObjectSlot;
  using CompSlot = detail::ComponentSlot;
  // Points the handles' slot tables at this World's (after it becomes current or a table grows).
  void PublishSlots() noexcept;
  struct Timer {
    SlotId owner;
    std::string name;
    double due;
    double rate;  // <= 0: one shot
    uint64_t seq;
    std::function<void()> fn;
  };
  struct Routine {
    SlotId owner;
    uint64_t id;
    Coroutine::Handle h;
    bool stopped;
  };
  struct DelayedDestroy {
    SlotId object, component;
    double due;
  };

  World* previous_ = nullptr;
  Clock clock_;
  int currentScene_ = 1;
  uint64_t nextOrder_ = 1;
  uint64_t nextTimerSeq_ = 1;
  uint64_t nextRoutineId_ = 1;
  std::vector<ObjSlot> objSlots_;
  std::vector<uint32_t> freeObjSlots_;
  std::vector<CompSlot> compSlots_;
  std::vector<uint32_t> freeCompSlots_;
  std::vector<GameObject*> objects_;  // live objects in creation order (owned by owned_)
  std::unordered_map<GameObject*, std::unique_ptr<GameObject>> owned_;
  std::vector<Component*> components_;  // live components in creation order
  std::vector<SlotId> pendingStart_;
  std::vector<SlotId> pendingDestroyObjects_;
  std::vector<SlotId> pendingDestroyComponents_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<Timer> timers_;
  std::vector<Routine> routines_;
  std::vector<std::unique_ptr<System>> systems_;
  std::vector<std::unique_ptr<System>> pendingSystems_;
  bool inFrame_ = false;
  bool appPaused_ = false;
  int eventDepth_ = 0;
  std::unordered_map<uint64_t, SlotId>* remapObjects_ = nullptr;
  std::unordered_map<uint64_t, SlotId>* remapComponents_ = nullptr;
  std::vector<SlotId> pendingAwake_;
  std::vector<std::function<void()>> endOfFrame_;
  std::vector<uint64_t> running_;  // routines being resumed right now, innermost last
  int awakeSuspended_ = 0;
  int routinePassDepth_ = 0;
  bool sweepRoutines_ = false;
  bool needsCompaction_ = false;
  bool destroyingAll_ = false;
  uint64_t componentsVersion_ = 1;
  // Positions in components_ of the components that want per-frame hooks, as of the version.
  std::vector<uint32_t> frameHooked_;
  uint64_t frameHookedVersion_ = 0;
};

// ---- templates ----

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
  for (Component* c : components_) {
    if (!c || c->destroyed_ || c->go_->isTemplate()) continue;
    if (!includeInactive && !c->go_->activeInHierarchy()) continue;
    if (T* t = FastCast<T>(c)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (Component* c : components_) {
    if (!c || c->destroyed_ || c->go_->isTemplate()) continue;
    if (!includeInactive && !c->go_->activeInHierarchy()) continue;
    if (T* t = FastCast<T>(c)) out.push_back(t);
  }
  return out;
}

template <class T>
T* World::ComponentAtSamePlace(const T& c, GameObject& copy) {
  // The copy's root is the component's own object; the component sits at the same index.
  const auto& srcComps = c.gameObject().components();
  for (size_t i = 0; i < srcComps.size(); ++i)
    if (srcComps[i].get() == &c) return static_cast<T*>(copy.components()[i].get());
  return nullptr;
}

}  // namespace rl
