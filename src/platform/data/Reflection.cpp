/*
 * Stores component types under both their registered name and their C++ type, and answers lookups
 * of types, fields, operations and layers. Insert creates a bare entry; the Component template in
 * the header then fills in its factory, casts and fields, after which AddTo can build instances.
 * Lookups give null, or -1 for layers, when nothing matches.
 */
#include "platform/data/Reflection.h"

#include <cxxabi.h>

#include <cstdlib>

#include "platform/data/Resources.h"

namespace rl {

std::filesystem::path AssetRef::FullPath() const { return Resources::FindAsset(path); }

const char* ArgKindName(ArgKind k) noexcept {
  switch (k) {
    case ArgKind::None:
      return "no";
    case ArgKind::Int:
      return "an int";
    case ArgKind::Float:
      return "a float";
    case ArgKind::Bool:
      return "a bool";
    case ArgKind::String:
      return "a string";
    case ArgKind::Object:
      return "an object";
  }
  return "?";
}

const FieldInfo* ValueType::FindField(std::string_view n) const noexcept {
  for (const FieldInfo& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const FieldInfo* ComponentType::FindField(std::string_view n) const noexcept {
  // The first match wins, so where a copied base field and a later field share a name, the one
  // registered earlier is found.
  for (const FieldInfo& f : fields_)
    if (f.name == n) return &f;
  return nullptr;
}

const OperationInfo* ComponentType::FindOperation(std::string_view n) const noexcept {
  for (const OperationInfo& o : operations_)
    if (o.name == n) return &o;
  return nullptr;
}

// clone_ is null for a type that cannot be copy constructed.
Component& ComponentType::AddTo(GameObject& go) const { return go.AddComponentRaw(create_(), clone_, name_); }

namespace detail {
// Gives records and enums a provisional name, which registration replaces. The demangled buffer
// comes from malloc, hence free; if demangling fails, the mangled name is used.
std::string ShortTypeName(const std::type_info& t) {
  int status = 0;
  char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  std::string full = status == 0 && d ? d : t.name();
  std::free(d);
  // "Zelvo::RaceState" -> "RaceState"
  size_t colon = full.rfind("::");
  return colon == std::string::npos ? full : full.substr(colon + 2);
}
}  // namespace detail

TypeRegistry::TypeRegistry() {
  layers_ = {{"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4}, {"UI", 5}};
}

TypeRegistry& TypeRegistry::Instance() {
  static TypeRegistry registry;
  return registry;
}

ComponentType* TypeRegistry::Insert(std::string name, const std::type_info& t, bool& existed) {
  // The C++ type is the identity: registering it again under another name returns the first entry
  // and drops the new name.
  if (auto it = byType_.find(std::type_index(t)); it != byType_.end()) {
    existed = true;
    return it->second;
  }
  existed = false;
  auto ct = std::make_unique<ComponentType>();
  ct->name_ = std::move(name);
  ct->cppType_ = &t;
  // The entry lives on the heap, so this pointer stays valid when types_ grows; both maps rely on
  // that.
  ComponentType* raw = ct.get();
  types_.push_back(std::move(ct));
  byName_[raw->name_] = raw;  // a later type of the same name wins the name
  byType_[std::type_index(t)] = raw;
  return raw;
}

const ComponentType* TypeRegistry::Find(std::string_view name) const noexcept {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const ComponentType* TypeRegistry::Find(const std::type_info& t) const noexcept {
  auto it = byType_.find(std::type_index(t));
  return it == byType_.end() ? nullptr : it->second;
}

const ComponentType* TypeRegistry::TypeOf(const rl::Component& c) const noexcept {
  if (!c.typeName().empty())
    if (const ComponentType* t = Find(c.typeName())) return t;
  // typeid gives the exact dynamic type, so an unregistered subclass does not resolve to its
  // registered base here.
  return Find(typeid(c));
}

std::vector<const ComponentType*> TypeRegistry::All() const {
  std::vector<const ComponentType*> out;
  for (const auto& t : types_) out.push_back(t.get());
  return out;
}

void TypeRegistry::Layer(std::string name, int number) {
  // A known name is renumbered in place, so names stay unique, while two names may share a number.
  for (auto& [n, v] : layers_)
    if (n == name) {
      v = number;
      return;
    }
  layers_.emplace_back(std::move(name), number);
}

int TypeRegistry::LayerNumber(std::string_view name) const noexcept {
  for (const auto& [n, v] : layers_)
    if (n == name) return v;
  return -1;
}

}  // namespace rl
