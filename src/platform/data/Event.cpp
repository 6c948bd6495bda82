#include "platform/data/Event.h"

namespace rl {

const ValueType& ValueTypeOf<EventBinding>::Get() {
  static const ValueType t = [] {
    ValueType v;
    v.kind = ValueKind::Binding;
    v.name = "event call";
    return v;
  }();
  return t;
}

const ValueType& ValueTypeOf<Event>::Get() {
  static const ValueType t = [] {
    ValueType v;
    v.kind = ValueKind::List;
    v.element = &ValueTypeOf<EventBinding>::Get();
    v.name = "event";
    v.size = [](const void* p) { return static_cast<const Event*>(p)->bindings.size(); };
    v.resize = [](void* p, size_t n) { static_cast<Event*>(p)->bindings.resize(n); };
    v.at = [](void* p, size_t i) -> void* { return &static_cast<Event*>(p)->bindings[i]; };
    return v;
  }();
  return t;
}

const OperationInfo* EventBinding::Resolve() const {
  if (op_) return op_;
  const ComponentType* t = TypeRegistry::Instance().Find(component);
  if (!t) return nullptr;
  type_ = t;
  op_ = t->FindOperation(operation);
  return op_;
}

bool EventBinding::Invoke() const {
  GameObject* go = target.get();
  if (!go) return false;
  const OperationInfo* op = Resolve();
  if (!op) return false;
  for (Component* c : go->GetComponents<Component>()) {  // live components only
    if (!type_->IsInstance(*c)) continue;
    EventArg arg = this->arg;  // the call may change this binding's owner
    op->call(*c, arg);
    return true;
  }
  return false;
}

void Event::Invoke() const {
  // By index: a call may add or remove entries (a listener that unbinds itself).
  for (size_t i = 0; i < bindings.size(); ++i) bindings[i].Invoke();
  const size_t n = listeners.size();
  for (size_t i = 0; i < n && i < listeners.size(); ++i) {
    auto fn = listeners[i];  // a copy: the listener may clear the list while it runs
    if (fn) fn();
  }
}

}  // namespace rl
