/*
 * Runs a World: it owns the game objects, hands out generation-checked handles to them and their
 * components, and drives their hooks, systems, timers and coroutines one frame at a time. Objects
 * and components sit in slot tables published through detail::g_slots, so a handle resolves by
 * index and stops matching once its slot gets a new generation. Frame advances the clock, then
 * runs starts, fixed steps, updates, timers and coroutines, renders, and finally carries out
 * queued destruction. Hooks may create, destroy or deactivate things at nearly any point, so loops
 * walk by index or resolve ids again, and dead list entries become null until Compact removes
 * them.
 */
#include "platform/core/World.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace rl {

namespace {
// The World made last; each World remembers the one before it and puts it back when it ends.
World* g_current = nullptr;
// Generations come from one process-wide counter, so a handle kept from an ended World (a static
// shared instance between tests, between runs) never matches a slot of the next one.
uint32_t g_nextGeneration = 0;
// Skips 0 when the counter wraps, because generation 0 marks a null handle.
uint32_t NextGeneration() {
  if (++g_nextGeneration == 0) ++g_nextGeneration;
  return g_nextGeneration;
}
// Repeated subtraction can leave the accumulator a hair under a whole step; without this slack
// that step would slip to the next frame.
constexpr double kTimeEpsilon = 1e-9;
// Delays arrive as floats (0.1f is 0.1000000015): a due time within this of now counts as reached.
constexpr double kDueEpsilon = 1e-6;
}  // namespace

namespace detail {
// Raised by Instantiate just around its cloner calls, while the two remap tables are set.
thread_local bool g_remapActive = false;

// Raw pointers into the current World's slot vectors. They go stale when a vector reallocates, so
// growth of either one must be followed by PublishSlots.
SlotTables g_slots;
SlotId IdOf(const GameObject* go) noexcept { return go ? go->id() : SlotId{}; }
SlotId IdOf(const Component* c) noexcept;
GameObject& ObjectOf(Transform* t) noexcept { return t->gameObject(); }
Transform& TransformOf(GameObject* go) noexcept { return go->transform(); }

// Translates a source id to its copy's id during Instantiate. An id outside the copied subtree is
// not in the table and comes back unchanged, so the copy keeps sharing that outside object.
SlotId RemapObject(SlotId id) noexcept {
  if (!g_current || !g_current->remapObjects()) return id;
  auto it = g_current->remapObjects()->find(id.Key());
  return it == g_current->remapObjects()->end() ? id : it->second;
}
// Works like RemapObject. A source component that could not be cloned has no entry, so a handle to
// it still leads to the source.
SlotId RemapComponent(SlotId id) noexcept {
  if (!g_current || !g_current->remapComponents()) return id;
  auto it = g_current->remapComponents()->find(id.Key());
  return it == g_current->remapComponents()->end() ? id : it->second;
}

// With no current World, these clock readers return 0.
double NowGame() noexcept { return g_current ? g_current->clock().time : 0; }
double NowReal() noexcept { return g_current ? g_current->clock().unscaledTime : 0; }
int64_t NowFrame() noexcept { return g_current ? g_current->clock().frameCount : 0; }
int64_t NowFixedStep() noexcept { return g_current ? g_current->clock().fixedStepCount : 0; }
}  // namespace detail

// Component identity is private to the World; this is the one accessor handles need.
SlotId detail::IdOf(const Component* c) noexcept { return c ? World::IdOfComponent(*c) : SlotId{}; }

// Becomes current at once and keeps the previous World for the destructor to restore, so nested
// Worlds must end in reverse order of creation.
World::World() {
  previous_ = g_current;
  g_current = this;
  objSlots_.push_back({});  // index 0 is never used: generation 0 means null
  compSlots_.push_back({});
  PublishSlots();
}

// Does nothing for a World that is not current, so a shadowed World can grow its tables without
// replacing the published ones. Its tables are published when it becomes current again.
void World::PublishSlots() noexcept {
  if (g_current != this) return;
  detail::g_slots = {objSlots_.data(), objSlots_.size(), compSlots_.data(), compSlots_.size()};
}

World::~World() {
  destroyingAll_ = true;
  // End the newest roots first so later objects never outlive what they were built on.
  std::vector<GameObject*> roots;
  for (GameObject* go : objects_)
    if (go && !go->transform().parent()) roots.push_back(go);
  for (auto it = roots.rbegin(); it != roots.rend(); ++it)
    if (ResolveObject((*it)->id())) DestroyNow(**it);
  // Coroutine frames are released by hand here, since the entries hold bare handles.
  for (auto& r : routines_)
    if (r.h) r.h.destroy();
  routines_.clear();
  // Systems outlive the objects, because DestroyNow reports each destroyed object to them. They
  // then go from the back, highest order first.
  timers_.clear();
  while (!systems_.empty()) systems_.pop_back();
  g_current = previous_;
  if (previous_)
    previous_->PublishSlots();
  else
    detail::g_slots = {};
}

World* World::Current() noexcept { return g_current; }

// ---------------- objects ----------------

GameObject& World::NewObject(std::string name, Transform* parent, bool isTemplate) {
  // Takes a freed slot if there is one, otherwise grows the table. The fresh generation keeps
  // handles to a slot's former occupant from matching the new object.
  uint32_t index;
  if (!freeObjSlots_.empty()) {
    index = freeObjSlots_.back();
    freeObjSlots_.pop_back();
  } else {
    index = uint32_t(objSlots_.size());
    objSlots_.push_back({});
    // The push may have moved the vector, and its size has changed, so the published view must
    // follow.
    PublishSlots();
  }
  ObjSlot& slot = objSlots_[index];
  slot.gen = NextGeneration();
  auto owned = std::unique_ptr<GameObject>(new GameObject(*this));
  GameObject* go = owned.get();
  slot.ptr = go;
  go->id_ = {index, slot.gen};
  go->name_ = std::move(name);
  go->order_ = nextOrder_++;
  go->scene_ = currentScene_;
  // Children of a template are templates too, whatever the caller asked for.
  go->template_ = isTemplate || (parent && parent->gameObject().isTemplate());
  owned_.emplace(go, std::move(owned));
  objects_.push_back(go);
  if (parent) {
    go->transform_.parent_ = parent;
    parent->children_.push_back(&go->transform_);
  }
  // Set directly, with no hooks: the object has no components yet, so there is nothing to wake.
  // Templates stay inactive here, which keeps them out of Awake, OnEnable and Start.
  go->activeInHierarchy_ =
      go->activeSelf_ && !go->template_ && (!parent || parent->gameObject().activeInHierarchy_);
  return *go;
}

GameObject& World::CreateObject(std::string name, Transform* parent) {
  return NewObject(std::move(name), parent, false);
}

GameObject& World::CreateTemplate(std::string name, Transform* parent) {
  return NewObject(std::move(name), parent, true);
}

SlotId World::IdOfComponent(const Component& c) noexcept { return c.id_; }

// The per-frame loops read one flag instead of four.
void World::RefreshLive(Component& c) {
  // Since started_ is one of the inputs, a component gets no frame hooks before RunStarts has
  // reached it. Code that changes an input must call this again, or the flag goes stale.
  c.live_ = c.started_ && c.enabled_ && !c.destroyed_ && c.go_->activeInHierarchy();
}

// Gives out an id whose slot still points to nothing; RegisterComponent fills it in. Instantiate
// relies on this to know the ids of copies before the components exist.
SlotId World::ReserveComponentSlot() {
  uint32_t index;
  if (!freeCompSlots_.empty()) {
    index = freeCompSlots_.back();
    freeCompSlots_.pop_back();
  } else {
    index = uint32_t(compSlots_.size());
    compSlots_.push_back({});
    PublishSlots();
  }
  CompSlot& slot = compSlots_[index];
  slot.gen = NextGeneration();
  slot.ptr = nullptr;
  return {index, slot.gen};
}

void World::RegisterComponent(GameObject& go, Component& c, SlotId reserved) {
  // A reserved id with generation 0 means the caller has none, so a slot is taken now.
  c.id_ = reserved.gen ? reserved : ReserveComponentSlot();
  compSlots_[c.id_.index].ptr = &c;
  components_.push_back(&c);
  ++componentsVersion_;
  // Template components keep their slot and list place, so handles to them work, but they get no
  // hooks.
  if (go.template_) return;
  // The whole object is queued, once per component added. Repeats do no harm, because
  // AwakeAndEnable checks what has already been called.
  if (awakeSuspended_ > 0) {
    pendingAwake_.push_back(go.id_);
    return;
  }
  if (go.activeInHierarchy_) {
    if (!c.awoken_) {
      c.awoken_ = true;
      c.Awake();
    }
    // Every condition is tested again after Awake, which may have disabled or destroyed the
    // component or deactivated its object.
    if (c.enabled_ && !c.onEnableCalled_ && !c.destroyed_ && go.activeInHierarchy_) {
      c.onEnableCalled_ = true;
      c.OnEnable();
      pendingStart_.push_back(c.id_);
    }
  }
}

// Suspensions nest; the hooks wait for the outermost ResumeAwake.
void World::SuspendAwake() { ++awakeSuspended_; }

void World::ResumeAwake() {
  // An unmatched call is ignored, and an inner one just lowers the count.
  if (awakeSuspended_ == 0 || --awakeSuspended_ > 0) return;
  // The queue is swapped out first, because the hooks run below may queue more objects. Ids are
  // resolved one by one, so an object destroyed by an earlier hook is skipped.
  std::vector<SlotId> pending;
  pending.swap(pendingAwake_);
  for (SlotId id : pending)
    if (GameObject* go = ResolveObject(id))
      if (go->activeInHierarchy_) AwakeAndEnable(*go);
}

void World::AwakeAndEnable(GameObject& go) {
  // Components added by an Awake are handled by RegisterComponent itself.
  for (size_t i = 0; i < go.components_.size(); ++i) {
    // Fetched by index on each turn, since an Awake that adds a component can reallocate the
    // vector.
    Component* c = go.components_[i].get();
    if (!go.activeInHierarchy_) return;  // a hook deactivated the object
    if (c->destroyed_) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
    }
    if (c->enabled_ && !c->onEnableCalled_ && go.activeInHierarchy_ && !c->destroyed_) {
      c->onEnableCalled_ = true;
      c->OnEnable();
      // Start runs once in a component's life, so re-enabling one that has started does not queue
      // it again.
      if (!c->started_) pendingStart_.push_back(c->id_);
    }
  }
}

void World::ActivationChanged(GameObject& root) {
  // Recompute the subtree's effective activity, then call the hooks of what changed.
  std::vector<std::pair<SlotId, bool>> changed;
  // Walks parents before children, because a child's result depends on its parent's new value.
  std::vector<GameObject*> stack{&root};
  while (!stack.empty()) {
    GameObject* go = stack.back();
    stack.pop_back();
    Transform* p = go->transform_.parent_;
    bool now = go->activeSelf_ && !go->template_ && (!p || p->gameObject().activeInHierarchy_);
    if (now != go->activeInHierarchy_) {
      go->activeInHierarchy_ = now;
      // Changes are recorded and the hooks held back until the whole subtree has its new values,
      // so no hook sees a half-updated hierarchy.
      changed.emplace_back(go->id_, now);
    } else if (go != &root) {
      // For example, a child switched off by its own flag stays inactive when the parent turns on,
      // so its whole branch is skipped. The root is exempt: its children are checked even if its
      // own value stayed the same.
      continue;  // nothing below changes either
    }
    for (auto it = go->transform_.children_.rbegin(); it != go->transform_.children_.rend(); ++it)
      stack.push_back(&(*it)->gameObject());
  }
  for (auto& [id, active] : changed) {
    GameObject* go = ResolveObject(id);
    // An earlier hook may have destroyed this object or switched it back; a switch back was dealt
    // with by its own nested call.
    if (!go || go->activeInHierarchy_ != active) continue;
    for (auto& comp : go->components_) RefreshLive(*comp);
    if (awakeSuspended_ > 0) {
      if (active) pendingAwake_.push_back(id);
      continue;
    }
    if (active) {
      AwakeAndEnable(*go);
    } else {
      // Deactivating an object ends its coroutines for good; activating it again does not resume
      // them.
      StopRoutinesOf(*go);
      for (size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        if (c->onEnableCalled_) {
          c->onEnableCalled_ = false;
          c->OnDisable();
        }
      }
    }
  }
}

void World::ComponentEnabledChanged(Component& c) {
  // Calls OnEnable or OnDisable to match the new flag. A component that has not awoken is left
  // alone, since AwakeAndEnable will read the flag later. Unlike deactivating the object,
  // disabling a component does not stop its coroutines.
  GameObject& go = *c.go_;
  RefreshLive(c);
  if (go.template_ || !go.activeInHierarchy_ || !c.awoken_ || c.destroyed_) return;
  RefreshLive(c);
  if (c.enabled_ && !c.onEnableCalled_) {
    c.onEnableCalled_ = true;
    c.OnEnable();
    if (!c.started_) pendingStart_.push_back(c.id_);
  } else if (!c.enabled_ && c.onEnableCalled_) {
    c.onEnableCalled_ = false;
    c.OnDisable();
  }
}

GameObject& World::Instantiate(const GameObject& source) {
  return Instantiate(source, source.transform().position(), source.transform().rotation());
}

GameObject& World::Instantiate(const GameObject& source, Transform* parent, bool worldPositionStays) {
  // The copy is made as a root at the source's world pose and parented afterwards, so its Awake
  // and OnEnable have normally run before it gets the parent.
  GameObject& copy = Instantiate(source, source.transform().position(), source.transform().rotation());
  if (parent) {
    if (worldPositionStays) {
      // Keeps the world pose taken from the source; the other branch gives the copy the source's
      // local pose under the new parent.
      copy.transform().SetParent(parent, true);
    } else {
      copy.transform().SetParent(parent, false);
      copy.transform().SetLocalPositionAndRotation(source.transform().localPosition(),
                                                   source.transform().localRotation());
    }
  }
  return copy;
}

GameObject& World::Instantiate(const GameObject& source, const Vector3& position, const Quaternion& rotation,
                               Transform* parent) {
  // Holds back all hooks until the subtree is complete, so an Awake can already reach any copied
  // sibling or child.
  SuspendAwake();
  // Source subtree in hierarchy order, with each node's parent index.
  std::vector<std::pair<const GameObject*, int>> nodes;
  {
    // A depth-first walk that pushes children in reverse so they come off in order. If A has
    // children B and C, and B has child D, nodes becomes (A,-1), (B,0), (D,1), (C,0). A parent
    // comes before its children, so copies[parent] exists when a child needs it.
    std::vector<std::pair<const GameObject*, int>> stack{{&source, -1}};
    while (!stack.empty()) {
      auto [go, parentIndex] = stack.back();
      stack.pop_back();
      int me = int(nodes.size());
      nodes.emplace_back(go, parentIndex);
      const auto& kids = go->transform().children();
      for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (!(*it)->gameObject().destroyed_) stack.emplace_back(&(*it)->gameObject(), me);
    }
  }

  // Identities first, so every handle copied below can be pointed into the copy.
  std::unordered_map<uint64_t, SlotId> omap, cmap;
  std::vector<GameObject*> copies;
  std::vector<std::vector<SlotId>> compIds(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    const GameObject* s = nodes[i].first;
    Transform* p = nodes[i].second >= 0 ? &copies[size_t(nodes[i].second)]->transform_ : nullptr;
    // The copy is an ordinary object even when the source is a template.
    GameObject& d = NewObject(i == 0 ? s->name_ + "(Clone)" : s->name_, p, false);
    d.tag_ = s->tag_;
    d.layer_ = s->layer_;
    // NewObject worked out the effective activity before this flag was copied; the loop near the
    // end works it out again.
    d.activeSelf_ = s->activeSelf_;
    d.transform_.localPosition_ = s->transform_.localPosition_;
    d.transform_.localRotation_ = s->transform_.localRotation_;
    d.transform_.localScale_ = s->transform_.localScale_;
    omap[s->id_.Key()] = d.id_;
    copies.push_back(&d);
    for (const auto& sc : s->components_) {
      // Destroyed components and those without a cloner get a null id. It is still stored, so
      // compIds[i][k] keeps lining up with the source's component k.
      SlotId id = sc->destroyed_ || !sc->cloner_ ? SlotId{} : ReserveComponentSlot();
      if (id.gen) cmap[sc->id_.Key()] = id;
      compIds[i].push_back(id);
    }
  }

  // Copy the components with their fields; handles into the source now lead into the copy.
  remapObjects_ = &omap;
  remapComponents_ = &cmap;
  // From here until the flag drops, the cloners copy handles with both tables filled for the whole
  // subtree, so even a reference to a component not yet cloned can be redirected.
  detail::g_remapActive = true;
  std::vector<std::pair<GameObject*, std::unique_ptr<Component>>> made;
  std::vector<SlotId> madeIds;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const GameObject* s = nodes[i].first;
    for (size_t k = 0; k < s->components_.size(); ++k) {
      const Component& sc = *s->components_[k];
      if (!compIds[i][k].gen) {
        if (!sc.destroyed_)
          Log("Instantiate: a component" +
              (sc.typeName_.empty() ? std::string() : " '" + sc.typeName_ + "'") + " on '" + s->name_ +
              "' cannot be copied; the copy has none");
        continue;
      }
      made.emplace_back(copies[i], sc.cloner_(sc));
      madeIds.push_back(compIds[i][k]);
      Component& c = *made.back().second;
      c.cloner_ = sc.cloner_;
      c.typeName_ = sc.typeName_;
    }
  }
  // Must be cleared before any hook can run, or ordinary handle copies would be redirected as
  // well. The tables are locals of this call, so the pointers to them must not outlast it.
  detail::g_remapActive = false;
  remapObjects_ = nullptr;
  remapComponents_ = nullptr;
  for (size_t i = 0; i < made.size(); ++i) {
    auto& [go, c] = made[i];
    Component& ref = *c;
    // The owner must be set before registration, since later steps such as RefreshLive go through
    // go_. With Awake suspended, registering only fills the reserved slot and queues the object.
    ref.go_ = go;
    go->components_.push_back(std::move(c));
    RegisterComponent(*go, ref, madeIds[i]);
  }

  GameObject& root = *copies[0];
  // Parent first, then pose, so that position and rotation hold as world values under the new
  // parent.
  if (parent) root.transform_.SetParent(parent, false);
  root.transform_.SetPositionAndRotation(position, rotation);
  // Activity of the new subtree follows its flags and its new parent.
  for (GameObject* go : copies) {
    Transform* p = go->transform_.parent_;
    go->activeInHierarchy_ = go->activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
    pendingAwake_.push_back(go->id_);
  }
  // Unless an outer suspension is open, Awake and OnEnable run here, before the caller gets the
  // copy.
  ResumeAwake();
  return root;
}

void World::Destroy(GameObject& go, float delay) {
  // A positive delay counts in game time, so timeScale stretches it and a pause halts it.
  // Otherwise the object is queued and stays usable until DestroyPending runs late in the frame.
  if (delay > 0) {
    delayedDestroys_.push_back({go.id_, {}, clock_.time + delay});
    return;
  }
  pendingDestroyObjects_.push_back(go.id_);
}

void World::Destroy(Component& c, float delay) {
  if (delay > 0) {
    // Each entry carries one real id and one null one; DestroyPending tells objects from
    // components by the object's generation.
    delayedDestroys_.push_back({{}, c.id_, clock_.time + delay});
    return;
  }
  pendingDestroyComponents_.push_back(c.id_);
}

void World::DestroyImmediate(GameObject& go) { DestroyNow(go); }

// Marks the root of the tree, since UnloadScene tests the flag on roots.
void World::DontDestroyOnLoad(GameObject& go) { go.transform_.root().gameObject().persistent_ = true; }

void World::EndComponent(Component& c) {
  // Ends a component without freeing it. The flag is set before the hooks, so a hook that destroys
  // the same component again returns here.
  if (c.destroyed_) return;
  c.destroyed_ = true;
  ++componentsVersion_;
  c.live_ = false;
  if (c.onEnableCalled_) {
    c.onEnableCalled_ = false;
    c.OnDisable();
  }
  // OnDestroy goes only to a component that had its Awake. Timers and coroutines are cleared after
  // the hooks, so what a hook schedules on its way out goes too.
  if (c.awoken_) c.OnDestroy();
  CancelTimers(c, {}, true);
  StopRoutines(c);
}

void World::DestroyNow(GameObject& root) {
  // Works in phases: mark the subtree, end its components, tell the systems, unlink the root, free
  // the memory. Objects stay allocated through all hooks, so an OnDestroy can still look at its
  // relatives in the subtree.
  if (root.destroyed_) return;
  std::vector<GameObject*> tree;
  {
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
      GameObject* go = stack.back();
      stack.pop_back();
      if (go->destroyed_) continue;
      go->destroyed_ = true;
      tree.push_back(go);
      for (auto it = go->transform_.children_.rbegin(); it != go->transform_.children_.rend(); ++it)
        stack.push_back(&(*it)->gameObject());
    }
  }
  std::vector<SlotId> ids;
  for (GameObject* go : tree) ids.push_back(go->id_);
  for (SlotId id : ids) {
    GameObject* go = ResolveObject(id);
    if (!go) continue;
    for (size_t i = 0; i < go->components_.size(); ++i) EndComponent(*go->components_[i]);
  }
  for (SlotId id : ids)
    if (GameObject* go = ResolveObject(id))
      for (auto& s : systems_) s->OnObjectDestroyed(*go);
  // Only the root is unlinked, since its parent survives; links inside the subtree vanish with it.
  if (Transform* p = root.transform_.parent_) {
    auto& s = p->children_;
    s.erase(std::find(s.begin(), s.end(), &root.transform_));
    root.transform_.parent_ = nullptr;
  }
  for (SlotId id : ids)
    if (GameObject* go = ResolveObject(id)) FreeObject(go);
}

void World::FreeObject(GameObject* go) {
  for (auto& c : go->components_) ReleaseComponentSlot(*c);
  ObjSlot& os = objSlots_[go->id_.index];
  // The new generation makes old handles fail at once, even before the slot is reused.
  os.ptr = nullptr;
  os.gen = NextGeneration();
  freeObjSlots_.push_back(go->id_.index);
  auto it = std::find(objects_.begin(), objects_.end(), go);
  // Nulled rather than erased, so a walk over objects_ further up the call stack keeps its
  // position. Compact closes the gaps.
  if (it != objects_.end()) *it = nullptr;
  needsCompaction_ = true;
  // Deletes the object and the components it owns, so this must come last.
  owned_.erase(go);
}

// Old handles to the component test false from here on; its place in the update list empties.
void World::ReleaseComponentSlot(Component& c) {
  CompSlot& cs = compSlots_[c.id_.index];
  // The check keeps one index from entering the free list twice.
  if (cs.ptr == &c) {
    cs.ptr = nullptr;
    cs.gen = NextGeneration();
    freeCompSlots_.push_back(c.id_.index);
  }
  auto it = std::find(components_.begin(), components_.end(), &c);
  if (it != components_.end()) *it = nullptr;
  ++componentsVersion_;
}

void World::DestroyComponentNow(Component& c) {
  // Hooks come first, while handles still resolve. The final erase deletes the component, so the
  // reference is dead afterwards.
  EndComponent(c);
  GameObject& go = *c.go_;
  ReleaseComponentSlot(c);
  needsCompaction_ = true;
  auto& v = go.components_;
  v.erase(std::find_if(v.begin(), v.end(), [&](const auto& p) { return p.get() == &c; }));
}

void World::DestroyPending() {
  // Moves due delayed requests to the ordinary queues. The index stays put after an erase, because
  // the next entry slides into its place.
  for (size_t i = 0; i < delayedDestroys_.size();) {
    if (delayedDestroys_[i].due <= clock_.time + kDueEpsilon) {
      if (delayedDestroys_[i].object.gen)
        pendingDestroyObjects_.push_back(delayedDestroys_[i].object);
      else
        pendingDestroyComponents_.push_back(delayedDestroys_[i].component);
      delayedDestroys_.erase(delayedDestroys_.begin() + long(i));
    } else {
      ++i;
    }
  }
  // Destroying can make more destroy requests (an OnDestroy that destroys something else).
  for (int round = 0; round < 16 && (!pendingDestroyObjects_.empty() || !pendingDestroyComponents_.empty());
       ++round) {
    // The queues are swapped out so that requests made by hooks form the next round. Rounds stop
    // at 16, so hooks that keep spawning and destroying cannot hang the frame; what is left waits
    // for the next call.
    std::vector<SlotId> comps, objs;
    comps.swap(pendingDestroyComponents_);
    objs.swap(pendingDestroyObjects_);
    for (SlotId id : comps)
      if (Component* c = ResolveComponent(id)) DestroyComponentNow(*c);
    for (SlotId id : objs)
      if (GameObject* go = ResolveObject(id)) DestroyNow(*go);
  }
}

void World::Compact() {
  if (!needsCompaction_) return;
  needsCompaction_ = false;
  components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
  // Removing nulls shifts indices, so the version must rise to make RunFrameHook rebuild its
  // cached index list.
  ++componentsVersion_;
  objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
}

// ---------------- finding ----------------

GameObject* World::Find(std::string_view nameOrPath) const {
  // A plain name matches any active object, in creation order. A path starts at a root: "Arm/Hand"
  // looks for Hand below a root named Arm, and "/Arm" accepts roots only. Roots that share the
  // name are tried in turn until one leads to an active object.
  if (nameOrPath.empty()) return nullptr;
  bool rooted = nameOrPath.front() == '/';
  if (rooted) nameOrPath.remove_prefix(1);
  size_t slash = nameOrPath.find('/');
  if (slash == std::string_view::npos && !rooted) {
    for (GameObject* go : objects_)
      if (go && !go->destroyed_ && go->activeInHierarchy_ && go->name_ == nameOrPath) return go;
    return nullptr;
  }
  std::string_view first = nameOrPath.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view{} : nameOrPath.substr(slash + 1);
  for (GameObject* go : objects_) {
    if (!go || go->destroyed_ || go->template_ || go->transform_.parent_ || go->name_ != first) continue;
    Transform* t = rest.empty() ? &go->transform_ : go->transform_.Find(rest);
    if (t && t->gameObject().activeInHierarchy_) return &t->gameObject();
  }
  return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  for (GameObject* go : objects_)
    if (go && !go->destroyed_ && go->activeInHierarchy_ && go->tag_ == tag) return go;
  return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (GameObject* go : objects_)
    if (go && !go->destroyed_ && go->activeInHierarchy_ && go->tag_ == tag) out.push_back(go);
  return out;
}

std::vector<GameObject*> World::AllObjects() const {
  std::vector<GameObject*> out;
  // Inactive objects are included, unlike in the tag searches.
  for (GameObject* go : objects_)
    if (go && !go->destroyed_ && !go->template_) out.push_back(go);
  return out;
}

std::vector<GameObject*> World::RootObjects() const {
  std::vector<GameObject*> out;
  for (GameObject* go : objects_)
    if (go && !go->destroyed_ && !go->template_ && !go->transform_.parent_) out.push_back(go);
  return out;
}

// ---------------- scenes ----------------

void World::UnloadScene() {
  // Collects ids first, because destroying one root may run hooks that destroy another. Parentless
  // templates go too unless marked persistent.
  std::vector<SlotId> roots;
  for (GameObject* go : objects_)
    if (go && !go->destroyed_ && !go->transform_.parent_ && !go->persistent_) roots.push_back(go->id_);
  for (auto it = roots.rbegin(); it != roots.rend(); ++it)
    if (GameObject* go = ResolveObject(*it)) DestroyNow(*go);
  delayedDestroys_.clear();
  // Objects created from here on carry the new scene number.
  ++currentScene_;
  for (auto& s : systems_) s->OnSceneUnloaded();
  Compact();
}

void World::SceneLoaded() {
  for (auto& s : systems_) s->OnSceneLoaded();
}

void World::RunAtEndOfFrame(std::function<void()> fn) { endOfFrame_.push_back(std::move(fn)); }

void World::RunEndOfFrameWork() {
  // Inside a frame one batch runs and newly added work waits for the next frame; outside a frame
  // the loop goes on until nothing is left.
  while (!endOfFrame_.empty()) {
    std::vector<std::function<void()>> work;
    work.swap(endOfFrame_);
    for (auto& fn : work) fn();
    if (inFrame_) return;  // asked for by this work: the next frame's end
  }
}

World::EventScope::~EventScope() {
  // When the outermost event scope closes outside a frame, no frame end is coming soon to run the
  // queued work, so it runs here.
  if (--w_.eventDepth_ == 0 && !w_.inFrame_) w_.RunEndOfFrameWork();
}

// ---------------- frame ----------------

void World::RunStarts() {
  if (pendingStart_.empty()) return;
  std::vector<SlotId> pending;
  // Components queued by a Start wait for the next RunStarts call.
  pending.swap(pendingStart_);
  for (SlotId id : pending) {
    Component* c = ResolveComponent(id);
    if (!c || c->started_ || c->destroyed_) continue;
    // Dropping the id loses nothing: started_ is still false, so the next enabling queues it
    // again.
    if (!c->isActiveAndEnabled()) continue;  // starts when next enabled
    c->started_ = true;
    // Goes live before Start is called, so its update hooks can follow in the same frame.
    RefreshLive(*c);
    c->Start();
  }
}

void World::RunFrameHook(void (Component::*hook)()) {
  // Caches the indices of components that want frame hooks, so a pass skips the rest. Whatever
  // changes components_ must raise componentsVersion_, or these indices would point to the wrong
  // entries.
  if (frameHookedVersion_ != componentsVersion_) {
    frameHooked_.clear();
    for (size_t i = 0; i < components_.size(); ++i)
      if (components_[i] && components_[i]->WantsUpdate()) frameHooked_.push_back(uint32_t(i));
    frameHookedVersion_ = componentsVersion_;
  }
  const uint64_t version = componentsVersion_;
  for (const uint32_t i : frameHooked_) {
    Component* c = components_[i];
    if (c && c->live_) (c->*hook)();
    if (componentsVersion_ != version) {
      // The list changed under the hook (a component added, ended or the list compacted): the
      // rest of the pass walks the list itself, as it stands now.
      for (size_t j = size_t(i) + 1; j < components_.size(); ++j) {
        Component* d = components_[j];
        // A component added during the pass is not live until its Start, so it is passed over
        // here.
        if (d && d->live_ && d->WantsUpdate()) (d->*hook)();
      }
      return;
    }
  }
}

void World::RunFixedSteps() {
  const double step = clock_.fixedDeltaTime;
  // With a step of 0.02 s, a frame of 0.05 s runs two steps and carries 0.01 s over to the next
  // frame.
  clock_.accumulator += clock_.deltaTime;
  while (clock_.accumulator >= step - kTimeEpsilon) {
    clock_.accumulator -= step;
    clock_.fixedTime += step;
    clock_.inFixedStep = true;
    RunFrameHook(&Component::FixedUpdate);
    for (auto& s : systems_) s->OnFixedStep(float(step));
    // Counted before the coroutines run, so a FixedStep wait recorded earlier in this step is
    // already satisfied.
    ++clock_.fixedStepCount;
    RunRoutines(true);
    clock_.inFixedStep = false;
  }
}

void World::Frame(double realDeltaTime) {
  // Negative time counts as zero, and the cap keeps a long stall from causing a burst of fixed
  // steps.
  if (realDeltaTime < 0) realDeltaTime = 0;
  clock_.realDeltaTime = std::min(realDeltaTime, clock_.maximumDeltaTime);
  clock_.realTime += clock_.realDeltaTime;
  // Paused, the game's clocks stand still: it resumes where it stood.
  clock_.unscaledDeltaTime = appPaused_ ? 0 : clock_.realDeltaTime;
  // At timeScale 0 no fixed time builds up, yet Update, LateUpdate and unscaled time go on.
  clock_.deltaTime = clock_.unscaledDeltaTime * clock_.timeScale;
  clock_.unscaledTime += clock_.unscaledDeltaTime;
  clock_.time += clock_.deltaTime;
  ++clock_.frameCount;

  // Systems added during the last frame join now, before inFrame_ is set; otherwise AddSystemRaw
  // would queue them again.
  if (!pendingSystems_.empty()) {
    std::vector<std::unique_ptr<System>> joining;
    joining.swap(pendingSystems_);
    for (auto& s : joining) AddSystemRaw(std::move(s));
  }
  inFrame_ = true;
  for (auto& s : systems_) s->OnFrameBegin();
  if (!appPaused_) {
    // Start comes before a component's first FixedUpdate. The second call catches components
    // created during the fixed steps, so they start before this frame's Update.
    RunStarts();
    RunFixedSteps();
    RunStarts();
    RunFrameHook(&Component::Update);
    RunTimers();
    RunRoutines(false);
    RunFrameHook(&Component::LateUpdate);
    for (auto& s : systems_) s->OnAnimate();
  }
  // Rendering, destruction and end-of-frame work go on while paused. Destruction comes after
  // rendering, so an object passed to Destroy during Update is still there for this frame's
  // render.
  for (auto& s : systems_) s->OnRender();
  DestroyPending();
  RunEndOfFrameWork();
  Compact();
  for (auto& s : systems_) s->OnFrameEnd();
  inFrame_ = false;
}

void World::RunFrames(int count, double realDeltaTime) {
  for (int i = 0; i < count; ++i) Frame(realDeltaTime);
}

void World::RunSeconds(double seconds, double realDeltaTime) {
  if (realDeltaTime <= 0) return;
  // Rounds to the nearest whole frame: 0.1 s at 0.03 s gives int(3.83), so 3 frames. A step of
  // zero or less has returned already, which avoids the division by zero.
  auto frames = int64_t(seconds / realDeltaTime + 0.5);
  for (int64_t i = 0; i < frames; ++i) Frame(realDeltaTime);
}

void World::BroadcastFocus(bool hasFocus) {
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    // Disabled components are told too, as long as they have awoken and their object is active.
    if (c && !c->destroyed_ && c->awoken_ && c->go_->activeInHierarchy_) c->OnApplicationFocus(hasFocus);
  }
}

void World::AddSystemRaw(std::unique_ptr<System> s) {
  // Inserting now could invalidate a loop over systems_ that is still running, so the system waits
  // for the next frame.
  if (inFrame_) {
    pendingSystems_.push_back(std::move(s));
    return;
  }
  // Equal orders keep the sequence in which they were added, as upper_bound lands after them.
  auto pos = std::upper_bound(systems_.begin(), systems_.end(), s->order,
                              [](int order, const std::unique_ptr<System>& x) { return order < x->order; });
  systems_.insert(pos, std::move(s));
}

// ---------------- timed calls ----------------

void World::AddTimer(Component& c, std::string name, double delay, double rate, std::function<void()> fn) {
  if (delay < 0) delay = 0;
  timers_.push_back({c.id_, std::move(name), clock_.time + delay, rate, nextTimerSeq_++, std::move(fn)});
}

void World::CancelTimers(const Component& c, std::string_view name, bool all) {
  std::erase_if(timers_, [&](const Timer& t) { return t.owner == c.id_ && (all || t.name == name); });
}

bool World::HasTimer(const Component& c, std::string_view name) const {
  // An empty name asks whether the component has any timer at all.
  return std::any_of(timers_.begin(), timers_.end(),
                     [&](const Timer& t) { return t.owner == c.id_ && (name.empty() || t.name == name); });
}

void World::RunTimers() {
  // Each turn scans for the earliest due timer instead of sorting, because a callback may add or
  // cancel timers. With rate 0.1, due 1.0 and the clock at 1.25, a timer fires for 1.0, 1.1 and
  // 1.2, then waits for 1.3. A pass handles at most 10000 entries, which bounds tiny rates.
  const uint64_t passStart = nextTimerSeq_;
  // Fire due calls in order of due time, then of scheduling; calls made now wait for the next pass.
  for (int guard = 0; guard < 10000; ++guard) {
    size_t best = timers_.size();
    for (size_t i = 0; i < timers_.size(); ++i) {
      const Timer& t = timers_[i];
      if (t.seq >= passStart || t.due > clock_.time + kDueEpsilon) continue;
      if (best == timers_.size() || t.due < timers_[best].due ||
          (t.due == timers_[best].due && t.seq < timers_[best].seq))
        best = i;
    }
    if (best == timers_.size()) return;
    Timer& t = timers_[best];
    if (!ResolveComponent(t.owner)) {
      timers_.erase(timers_.begin() + long(best));
      continue;
    }
    // Copied because the entry may be erased below, or moved when the callback adds or cancels
    // timers.
    std::function<void()> fn = t.fn;
    if (t.rate > 0) {
      // Rescheduled before the call, so a callback that cancels its own timer also ends the
      // repeats.
      t.due += t.rate;
    } else {
      timers_.erase(timers_.begin() + long(best));
    }
    fn();
  }
}

// ---------------- coroutines ----------------

CoroutineHandle World::StartRoutine(Component& c, Coroutine routine) {
  // Runs the routine at once up to its first suspension. The returned handle is empty if it was
  // refused, was stopped or finished within that first stretch.
  if (!c.go_->activeInHierarchy_ || c.go_->template_) {
    Log("Coroutine couldn't be started because the game object '" + c.go_->name_ + "' is inactive");
    return {};
  }
  Coroutine::Handle h = routine.Release();
  if (!h) return {};
  uint64_t id = nextRoutineId_++;
  // Listed before it runs, so the body can be stopped from inside; the running_ entry keeps
  // StopRoutineEntry from destroying a frame that is executing.
  routines_.push_back({c.id_, id, h, false});
  running_.push_back(id);
  h.resume();
  running_.pop_back();
  // Looked up by id, because routines started by the body may have reallocated the vector.
  auto it = std::find_if(routines_.begin(), routines_.end(), [&](const Routine& r) { return r.id == id; });
  if (it != routines_.end() && (it->stopped || h.done())) {
    h.destroy();
    it->h = {};
    it->stopped = true;
    sweepRoutines_ = true;
    // Sweeping shifts entries, so it waits until no routine is executing and no pass is walking
    // the list.
    if (running_.empty() && routinePassDepth_ == 0) SweepRoutines();
    return {};
  }
  return {id};
}

void World::StopRoutineEntry(Routine& r) {
  if (r.stopped) return;
  r.stopped = true;
  sweepRoutines_ = true;
  // A routine that is running right now (it stopped itself) ends once it next suspends.
  if (std::find(running_.begin(), running_.end(), r.id) != running_.end()) return;
  // The entry stays behind with an empty handle, so indices hold until SweepRoutines removes it.
  if (r.h) r.h.destroy();
  r.h = {};
}

void World::StopRoutine(const Component& c, CoroutineHandle h) {
  // Both id and owner must match, so a component cannot stop another's routine.
  for (auto& r : routines_)
    if (r.id == h.id && r.owner == c.id_) StopRoutineEntry(r);
}

void World::StopRoutines(const Component& c) {
  for (auto& r : routines_)
    if (r.owner == c.id_) StopRoutineEntry(r);
}

void World::StopRoutinesOf(const GameObject& go) {
  for (auto& comp : go.components_) StopRoutines(*comp);
}

void World::SweepRoutines() {
  if (!sweepRoutines_) return;
  sweepRoutines_ = false;
  std::erase_if(routines_, [](const Routine& r) { return r.stopped && !r.h; });
}

bool World::StepRoutine(Coroutine::Handle h, bool fixedPhase) {
  // Advances the innermost waiting routine and returns true once h has finished. When a child
  // finishes, the parent resumes in the same call, so nesting costs no extra frame.
  auto& p = h.promise();
  if (p.child) {
    if (!StepRoutine(p.child, fixedPhase)) return false;
    p.child.destroy();
    p.child = {};
  } else {
    const WaitState& w = p.wait;
    bool ready = false;
    switch (w.kind) {
      case WaitKind::None:
        // A routine with no particular wait moves on in the per-frame pass, not in fixed steps.
        ready = !fixedPhase;
        break;
      case WaitKind::GameSeconds:
        // The frame test makes even a zero-second wait last until a later frame.
        ready = !fixedPhase && clock_.frameCount > w.frame && clock_.time + kDueEpsilon >= w.until;
        break;
      case WaitKind::RealSeconds:
        // Uses unscaled time, so the wait runs on at timeScale 0.
        ready = !fixedPhase && clock_.frameCount > w.frame && clock_.unscaledTime + kDueEpsilon >= w.until;
        break;
      case WaitKind::NextFrame:
        ready = !fixedPhase && clock_.frameCount > w.frame;
        break;
      case WaitKind::FixedStep:
        ready = fixedPhase && clock_.fixedStepCount > w.fixedStep;
        break;
      case WaitKind::Child:
        // Reached only with no child left to wait for, so the parent goes straight on.
        ready = true;
        break;
    }
    if (!ready) return false;
  }
  // Cleared before resuming, because the body records its next wait as it runs and clearing later
  // would erase it.
  p.wait = {};
  h.resume();
  return h.done();
}

void World::RunRoutines(bool fixedPhase) {
  ++routinePassDepth_;
  // The count is fixed at the start: routines added during the pass have already run their first
  // stretch and wait for the next one.
  for (size_t i = 0, n = routines_.size(); i < n && i < routines_.size(); ++i) {
    if (routines_[i].stopped || !routines_[i].h) continue;
    uint64_t id = routines_[i].id;
    Coroutine::Handle h = routines_[i].h;
    // Covers an owner that is gone while its routine is still listed.
    if (!ResolveComponent(routines_[i].owner)) {
      StopRoutineEntry(routines_[i]);
      continue;
    }
    running_.push_back(id);
    bool done = StepRoutine(h, fixedPhase);
    running_.pop_back();
    // The vector may have grown while the routine ran; find the entry again.
    Routine& r = routines_[i];
    // The index still fits, as sweeping is held off during a pass. A routine that stopped itself
    // was only marked, so its frame is destroyed here, now that it has suspended.
    if (done || r.stopped) {
      h.destroy();
      r.h = {};
      r.stopped = true;
      sweepRoutines_ = true;
    }
  }
  --routinePassDepth_;
  if (routinePassDepth_ == 0 && running_.empty()) SweepRoutines();
}

}  // namespace rl
