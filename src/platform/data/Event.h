// Event and EventBinding: button events set up in scene files (what a click calls).
//
// An EventBinding names a target object, a registered component type on it, one of that type's
// operations and at most one argument. An Event is the list a button holds as a field; the
// widget calls Invoke() on click. Both are plain values owned by the component that holds them;
// Instantiate copies them and their target then points into the copy.
//
// In a scene file (the loader checks that the operation exists and the argument kind matches):
//   "onClick": [ {"target": {"ref": 12}, "component": "RaceUI", "operation": "PauseGame", "arg": 2} ]
//
// In code:
//   rl::Event onClick;                       // a field of the button component
//   onClick.AddListener([] { ... });         // code listeners run after the bound calls
//   onClick.Invoke();
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/data/Reflection.h"

namespace rl {

struct EventBinding {
  Handle<GameObject> target;
  std::string component;  // registered type name
  std::string operation;
  EventArg arg;

  EventBinding() = default;
  EventBinding(Handle<GameObject> t, std::string componentType, std::string op, EventArg a = {})
      : target(t), component(std::move(componentType)), operation(std::move(op)), arg(std::move(a)) {}

  // Calls the operation on the target's first component of the type (active or not: the button
  // decides whether it is clickable). Does nothing when the target is gone, the object has no such
  // component or the operation is unknown. Returns true when a call was made.
  bool Invoke() const;

  // The registered operation, looked up once and kept (the registry never moves its entries).
  const OperationInfo* Resolve() const;

 private:
  mutable const ComponentType* type_ = nullptr;
  mutable const OperationInfo* op_ = nullptr;
};

struct Event {
  std::vector<EventBinding> bindings;            // from the scene file
  std::vector<std::function<void()>> listeners;  // added from code

  void AddListener(std::function<void()> fn) { listeners.push_back(std::move(fn)); }
  void RemoveAllListeners() { listeners.clear(); }
  size_t size() const noexcept { return bindings.size() + listeners.size(); }
  bool empty() const noexcept { return bindings.empty() && listeners.empty(); }
  // Bound calls in file order, then code listeners in the order they were added. A call that
  // adds or removes listeners of this event does not disturb the ones still to run.
  void Invoke() const;
};

}  // namespace rl
