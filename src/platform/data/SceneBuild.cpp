// Building a checked description into a World: objects and components first, then every field,
// a template's own values before the overrides of the file that instances it.
#include "platform/core/World.h"
#include "platform/data/internal/SceneFileParts.h"

namespace rl::scenefile {

// Holds the live objects made from one use of a description. Two instances of the same template
// get two scopes, so the same id in that template leads to a different object in each. The scope
// and the description in a ValueCtx must belong together, since BuildRef uses the description's
// indices on the scope's vectors.
struct BuildScope {
  const SceneDescription* desc = nullptr;
  std::vector<GameObject*> objects;             // by object index
  std::vector<std::vector<SlotId>> components;  // by object index, then component index
};

// Writes the target of a checked reference into dst. The id gives an object or component index in
// the description, and the scope gives what was built for it. An unknown id returns false with dst
// untouched; a path that leads nowhere returns false with dst emptied.
bool BuildRef(const json& j, const ValueType& t, void* dst, ValueCtx& c) {
  // The file was checked: the id exists and fits.
  const json& id = j.at("ref");
  std::string key;
  IdKey(id, key);
  auto it = c.desc->ids.find(key);
  if (it == c.desc->ids.end()) return false;
  const RefTarget& target = it->second;
  BuildScope& s = *c.scope;
  if (target.component >= 0) {
    SlotId cid = s.components[size_t(target.object)][size_t(target.component)];
    if (t.kind == ValueKind::ComponentRef) {
      t.setRef(dst, cid);
    } else {
      Component* comp = detail::ResolveComponent(cid);
      t.setRef(dst, comp ? comp->gameObject().id() : SlotId{});
    }
    return true;
  }
  GameObject* go = s.objects[size_t(target.object)];
  // The walk runs over built objects, so it can reach children that came from a template.
  if (go && j.contains("path")) {
    Transform* at = FindChildPath(go->transform(), j.at("path").get_ref<const std::string&>());
    go = at ? &at->gameObject() : nullptr;
  }
  if (!go) {
    t.setRef(dst, SlotId{});
    return false;
  }
  if (t.kind == ValueKind::ComponentRef) {
    // The file was checked: the object has a component of the field's type (narrowed or not).
    const ComponentType* narrowed = c.refersTo ? TypeRegistry::Instance().Find(*c.refersTo) : nullptr;
    SlotId cid{};
    // The first match in component order wins, so with two fitting components on one object the
    // later one has to be referenced by its own id.
    for (const auto& comp : go->components())
      if (t.acceptsInstance(comp.get()) && (!narrowed || narrowed->IsInstance(*comp))) {
        cid = detail::IdOf(comp.get());
        break;
      }
    t.setRef(dst, cid);
  } else {
    t.setRef(dst, go->id());
  }
  return true;
}

namespace {

void ApplyObjectProps(GameObject& go, const ObjDesc& o) {
  if (o.hasName) go.set_name(o.name);
  if (o.hasTag) go.set_tag(o.tag);
  if (o.hasLayer) go.set_layer(o.layer);
  // The whole transform is replaced: a part the instance left out takes the value in ObjDesc, not
  // the template's. ApplyOverrides sets position, rotation and scale one by one instead.
  if (o.hasTransform) {
    go.transform().SetLocalPositionAndRotation(o.position, o.rotation);
    go.transform().set_localScale(o.scale);
  }
}

// Creates the object at index and its children, without field values; those wait for the second
// pass in BuildAll. A template instance first builds the template's root in a scope of its own,
// then puts this file's properties, components and children on that same object.
GameObject* BuildObject(BuildScope& s, int index, Transform* parent, bool asTemplate, World& w,
                        std::vector<std::unique_ptr<BuildScope>>& scopes) {
  const ObjDesc& o = s.desc->objects[size_t(index)];
  GameObject* go;
  if (o.templ) {
    auto inner = std::make_unique<BuildScope>();
    inner->desc = o.templ.get();
    inner->objects.assign(o.templ->objects.size(), nullptr);
    inner->components.resize(o.templ->objects.size());
    // The reference stays good after the move below, because the BuildScope is on the heap and
    // just its pointer goes into scopes.
    BuildScope& in = *inner;
    scopes.push_back(std::move(inner));  // before the template's own instances: built fields run in reverse
    go = BuildObject(in, o.templ->roots[0], parent, asTemplate, w, scopes);
    ApplyObjectProps(*go, o);
  } else {
    // In template mode the parentless object goes through CreateTemplate; what lies below it is
    // created as its child.
    go = asTemplate && !parent ? &w.CreateTemplate(o.name, nullptr) : &w.CreateObject(o.name, parent);
    go->set_tag(o.tag);
    go->set_layer(o.layer);
    go->transform().SetLocalPositionAndRotation(o.position, o.rotation);
    go->transform().set_localScale(o.scale);
  }
  s.objects[size_t(index)] = go;
  auto& ids = s.components[size_t(index)];
  ids.reserve(o.comps.size());
  for (const CompDesc& cd : o.comps) {
    Component& comp = cd.type->AddTo(*go);
    if (!cd.enabled) comp.set_enabled(false);
    // Ids are kept in the order of o.comps, because RefTarget::component and the field pass in
    // BuildAll index both lists alike.
    ids.push_back(detail::IdOf(&comp));
  }
  for (int child : o.children) BuildObject(s, child, &go->transform(), asTemplate, w, scopes);
  // An instance that says nothing about "active" keeps the state its template set.
  if (o.hasActive || !o.templ) go->SetActive(o.active);
  return go;
}

void ApplyFields(const SceneDescription& d, BuildScope& s, int object, Component& comp,
                 const ComponentType& type, const json& fields, const std::string& prefixLabel) {
  ValueCtx c;
  c.desc = &d;
  c.scope = &s;
  c.object = object;
  c.prefix = prefixLabel;
  void* self = type.Self(comp);
  for (auto it = fields.begin(); it != fields.end(); ++it)
    if (const FieldInfo* f = type.FindField(it.key())) {
      c.segs.clear();
      c.segs.push_back({f->name});
      ReadFieldValue(it.value(), *f, f->access(self), c);
    }
}

void ApplyOverrides(BuildScope& s, int index) {
  const ObjDesc& o = s.desc->objects[size_t(index)];
  GameObject* root = s.objects[size_t(index)];
  if (!o.overrides || !root) return;
  for (auto it = o.overrides->begin(); it != o.overrides->end(); ++it) {
    Transform* t = it.key().empty() ? &root->transform() : FindChildPath(root->transform(), it.key());
    if (!t) continue;
    GameObject& go = t->gameObject();
    const json& ov = it.value();
    if (auto n = ov.find("name"); n != ov.end()) go.set_name(n->get<std::string>());
    if (auto n = ov.find("tag"); n != ov.end()) go.set_tag(n->get<std::string>());
    if (auto n = ov.find("layer"); n != ov.end())
      go.set_layer(n->is_string() ? TypeRegistry::Instance().LayerNumber(n->get_ref<const std::string&>())
                                  : n->get<int>());
    if (auto n = ov.find("transform"); n != ov.end()) {
      ValueCtx c;
      c.desc = s.desc;
      c.scope = &s;
      if (auto p = n->find("position"); p != n->end()) {
        Vector3 v;
        if (ReadValue(*p, ValueTypeOf<Vector3>::Get(), &v, c)) t->set_localPosition(v);
      }
      if (auto p = n->find("rotation"); p != n->end()) {
        Quaternion q;
        if (ReadRotation(*p, q, c)) t->set_localRotation(q);
      }
      if (auto p = n->find("scale"); p != n->end()) {
        Vector3 v;
        if (ReadValue(*p, ValueTypeOf<Vector3>::Get(), &v, c)) t->set_localScale(v);
      }
    }
    if (auto comps = ov.find("components"); comps != ov.end())
      for (auto ct = comps->begin(); ct != comps->end(); ++ct) {
        const ComponentType* type = TypeRegistry::Instance().Find(ct.key());
        if (!type) continue;
        for (const auto& comp : go.components())
          if (comp->typeName() == ct.key()) {
            // References in override values resolve against the file that holds the instance,
            // since s is its scope, even though the component came from the template.
            ApplyFields(*s.desc, s, index, *comp, *type, ct.value(), ct.key());
            break;
          }
      }
    if (auto n = ov.find("active"); n != ov.end()) go.SetActive(n->get<bool>());
  }
}

}  // namespace

// Builds in two passes, objects then fields, so a reference can point to an object that comes
// later in the file. SuspendAwake and ResumeAwake enclose both passes, so fields, references and
// overrides are in place when awaking resumes.
GameObject* BuildAll(const SceneDescription& d, World& w, bool asTemplate, std::vector<GameObject*>* roots) {
  w.SuspendAwake();
  std::vector<std::unique_ptr<BuildScope>> scopes;
  auto top = std::make_unique<BuildScope>();
  top->desc = &d;
  top->objects.assign(d.objects.size(), nullptr);
  top->components.resize(d.objects.size());
  BuildScope& main = *top;
  scopes.push_back(std::move(top));
  GameObject* first = nullptr;
  for (int r : d.roots) {
    GameObject* go = BuildObject(main, r, nullptr, asTemplate, w, scopes);
    if (!first) first = go;
    if (roots) roots->push_back(go);
  }
  // Fields once every object exists: a template's own values first, then the overrides of the
  // file that instances it (inner scopes were made after their outer one).
  for (auto it = scopes.rbegin(); it != scopes.rend(); ++it) {
    // With a scene S that uses template T, which itself uses U, scopes holds S, T, U and the loop
    // runs U, T, S, so where they set the same field the scene's value stays.
    BuildScope& s = **it;
    const SceneDescription& sd = *s.desc;
    for (size_t i = 0; i < sd.objects.size(); ++i) {
      if (!s.objects[i]) continue;
      const ObjDesc& o = sd.objects[i];
      for (size_t k = 0; k < o.comps.size(); ++k) {
        if (!o.comps[k].fields) continue;
        Component* comp = detail::ResolveComponent(s.components[i][k]);
        if (comp)
          ApplyFields(sd, s, int(i), *comp, *o.comps[k].type, *o.comps[k].fields, o.comps[k].type->name());
      }
      if (o.overrides) ApplyOverrides(s, int(i));
    }
  }
  // Keeps the template through scene loads, which ResourceCache relies on to hand out the same
  // root again.
  if (asTemplate && first) w.DontDestroyOnLoad(*first);
  w.ResumeAwake();
  return first;
}

}  // namespace rl::scenefile

namespace rl {

using namespace scenefile;

std::vector<GameObject*> SceneFile::Build(const SceneDescription& scene, World& world) {
  std::vector<GameObject*> roots;
  roots.reserve(scene.roots.size());
  BuildAll(scene, world, false, &roots);
  return roots;
}

// The result is dereferenced, so templ must have a root; Checker::Run gives no description for a
// template without one.
GameObject& SceneFile::BuildTemplate(const SceneDescription& templ, World& world) {
  return *BuildAll(templ, world, true, nullptr);
}

}  // namespace rl
