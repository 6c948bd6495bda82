// Writing objects out as a scene file.
#include <unordered_map>

#include "platform/core/World.h"
#include "platform/data/Event.h"
#include "platform/data/internal/SceneFileParts.h"

namespace rl {

using namespace scenefile;

namespace {

// Maps the key of each live object and component to its id in the file. NumberTree fills both maps
// from one counter, so an id is unique across them and a bare {"ref": 5} is unambiguous.
struct SaveCtx {
  std::unordered_map<uint64_t, int> objects;
  std::unordered_map<uint64_t, int> components;
};

// A reference that is unset, or whose target is not among the saved objects, becomes null, so the
// file never refers to an id it does not contain.
json Ref(const std::unordered_map<uint64_t, int>& ids, SlotId id) {
  if (id.gen == 0) return nullptr;
  auto it = ids.find(id.Key());
  if (it == ids.end()) return nullptr;
  return json{{"ref", it->second}};
}

// The counterpart of ReadValue: each kind is written in a form that ReadValue accepts.
json WriteValue(const void* src, const ValueType& t, const SaveCtx& s) {
  switch (t.kind) {
    case ValueKind::Int:
      return t.getInt(src);
    case ValueKind::Float:
      // Widening keeps the float's exact value, so 0.1f appears as 0.10000000149011612 and narrows
      // back to the same float.
      return t.isDouble ? *static_cast<const double*>(src) : double(*static_cast<const float*>(src));
    case ValueKind::Bool:
      return *static_cast<const bool*>(src);
    case ValueKind::String:
      return *static_cast<const std::string*>(src);
    case ValueKind::Enum: {
      int64_t v = t.getInt(src);
      // The first name with this value is used; a value without a name is written as its number.
      for (const auto& [n, x] : t.enumValues)
        if (x == v) return n;
      return v;
    }
    case ValueKind::Vector2:
    case ValueKind::Vector3:
    case ValueKind::Vector4: {
      int n = t.kind == ValueKind::Vector2 ? 2 : t.kind == ValueKind::Vector3 ? 3 : 4;
      json a = json::array();
      for (int i = 0; i < n; ++i) a.push_back(double(static_cast<const float*>(src)[i]));
      return a;
    }
    case ValueKind::Quaternion: {
      const Quaternion& q = *static_cast<const Quaternion*>(src);
      // Written as an object with its four parts, so no precision is lost in a conversion to
      // angles.
      return json{{"x", double(q.x)}, {"y", double(q.y)}, {"z", double(q.z)}, {"w", double(q.w)}};
    }
    case ValueKind::Color: {
      const Color& c = *static_cast<const Color*>(src);
      return json::array({double(c.r), double(c.g), double(c.b), double(c.a)});
    }
    case ValueKind::Record: {
      json o = json::object();
      // The const_cast is there because access takes a mutable pointer; the value is only read.
      for (const FieldInfo& f : t.fields)
        o[f.name] = WriteValue(f.access(const_cast<void*>(src)), *f.type, s);
      return o;
    }
    case ValueKind::List:
    case ValueKind::FixedArray: {
      json a = json::array();
      size_t n = t.size(src);
      for (size_t i = 0; i < n; ++i) a.push_back(WriteValue(t.at(const_cast<void*>(src), i), *t.element, s));
      return a;
    }
    case ValueKind::ObjectRef:
    case ValueKind::TransformRef:
      return Ref(s.objects, t.getRef(src));
    case ValueKind::ComponentRef:
      return Ref(s.components, t.getRef(src));
    case ValueKind::Asset: {
      const std::string path = t.assetPath ? t.assetPath(src) : static_cast<const AssetRef*>(src)->path;
      // Null is what ReadAsset takes as an empty asset.
      return path.empty() ? json(nullptr) : json(path);
    }
    case ValueKind::Binding: {
      const EventBinding& b = *static_cast<const EventBinding*>(src);
      // "target" is written even when it is null, because ReadBinding refuses a call without that
      // key.
      json o{
          {"target", Ref(s.objects, b.target.id())}, {"component", b.component}, {"operation", b.operation}};
      switch (b.arg.kind) {
        case ArgKind::None:
          break;
        case ArgKind::Int:
          o["arg"] = b.arg.intValue;
          break;
        case ArgKind::Float:
          o["arg"] = double(b.arg.floatValue);
          break;
        case ArgKind::Bool:
          o["arg"] = b.arg.boolValue;
          break;
        case ArgKind::String:
          o["arg"] = b.arg.stringValue;
          break;
        case ArgKind::Object:
          o["arg"] = Ref(s.objects, b.arg.objectValue.id());
          break;
      }
      return o;
    }
  }
  return nullptr;
}

// Numbers an object, then its components, then its children: a root with two registered components
// and one child gives 1, 2, 3 and 4. Components of unregistered types get no id, so references to
// them are saved as null.
void NumberTree(const GameObject& go, SaveCtx& s, int& next) {
  s.objects[go.id().Key()] = next++;
  for (const auto& c : go.components())
    if (TypeRegistry::Instance().TypeOf(*c)) s.components[detail::IdOf(c.get()).Key()] = next++;
  for (const Transform* t : go.transform().children()) NumberTree(t->gameObject(), s, next);
}

// NumberTree must have covered this object first, since the at() lookups throw for an unknown key.
// Default values and empty lists are left out to keep the file short.
json WriteObject(const GameObject& go, const SaveCtx& s) {
  json o;
  o["name"] = go.name();
  o["id"] = s.objects.at(go.id().Key());
  if (go.tag() != "Untagged") o["tag"] = go.tag();
  if (go.layer() != 0) o["layer"] = go.layer();
  if (!go.activeSelf()) o["active"] = false;
  const Transform& t = go.transform();
  // The rotation goes out as three euler degrees, the array form that ReadRotation accepts.
  Vector3 p = t.localPosition(), e = Quat::EulerAngles(t.localRotation()), sc = t.localScale();
  o["transform"] = {{"position", {double(p.x), double(p.y), double(p.z)}},
                    {"rotation", {double(e.x), double(e.y), double(e.z)}},
                    {"scale", {double(sc.x), double(sc.y), double(sc.z)}}};
  json comps = json::array();
  for (const auto& c : go.components()) {
    const ComponentType* type = TypeRegistry::Instance().TypeOf(*c);
    // Skips exactly the components that NumberTree left without an id; otherwise the at() below
    // would throw.
    if (!type) continue;
    json cj{{"type", type->name()}, {"id", s.components.at(detail::IdOf(c.get()).Key())}};
    if (!c->enabled()) cj["enabled"] = false;
    json fields = json::object();
    const void* self = type->Self(*c);
    for (const FieldInfo& f : type->fields())
      fields[f.name] = WriteValue(f.access(const_cast<void*>(self)), *f.type, s);
    if (!fields.empty()) cj["fields"] = std::move(fields);
    comps.push_back(std::move(cj));
  }
  if (!comps.empty()) o["components"] = std::move(comps);
  json kids = json::array();
  for (const Transform* k : t.children()) kids.push_back(WriteObject(k->gameObject(), s));
  if (!kids.empty()) o["children"] = std::move(kids);
  return o;
}

}  // namespace

// Works in two passes: all trees are numbered before anything is written, because a reference may
// point to an object that comes later or sits under another root. Without roots the result has an
// empty "objects" list.
std::string SceneFile::Save(const std::vector<const GameObject*>& roots) {
  SaveCtx s;
  // One counter runs on through all the roots, so ids do not repeat between trees.
  int next = 1;
  for (const GameObject* r : roots) NumberTree(*r, s, next);
  json objects = json::array();
  for (const GameObject* r : roots) objects.push_back(WriteObject(*r, s));
  return json{{"objects", std::move(objects)}}.dump(2);
}

std::string SceneFile::SaveWorld(const World& world) {
  std::vector<const GameObject*> roots;
  for (GameObject* go : world.RootObjects()) roots.push_back(go);
  return Save(roots);
}

}  // namespace rl
