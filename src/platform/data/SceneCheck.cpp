// Checking a scene or template file: every fault found, or a SceneDescription ready to build.
#include <algorithm>

#include "platform/core/World.h"
#include "platform/data/internal/SceneFileParts.h"

namespace rl::scenefile {

// ---------------- references while checking ----------------

namespace {

// Splits a reference into its id and optional path without looking either up. The two pointers
// lead into j and are valid as long as it is. An extra key is refused, so a misspelt "path"
// becomes a fault rather than a reference to the wrong object.
bool ParseRefObject(const json& j, ValueCtx& c, const json*& id, const json*& path) {
  id = nullptr;
  path = nullptr;
  if (!j.is_object()) return WrongType(c, "a reference {\"ref\": id} or null", j);
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "ref")
      id = &it.value();
    else if (it.key() == "path")
      path = &it.value();
    else
      return WrongType(c, "a reference {\"ref\": id} or null", j);
  }
  if (!id) return WrongType(c, "a reference {\"ref\": id} or null", j);
  if (path && !path->is_string()) return WrongType(c, "a path string in the reference", *path);
  return true;
}

}  // namespace

// Finds in the description what a reference names, as BuildRef later does among live objects. It
// needs desc->ids to be complete, which is why fields are checked after all objects are read; a
// reference may therefore point to an object further down in the file. found.loc is the object, or
// the owner of a component, and found.comp is set when the id names a component.
bool CheckRef(const json& j, ValueCtx& c, RefFound& found) {
  const json* id;
  const json* path;
  if (!ParseRefObject(j, c, id, path)) return false;
  std::string key;
  if (!IdKey(*id, key)) return WrongType(c, "an id (an integer or a string)", *id);
  auto it = c.desc->ids.find(key);
  if (it == c.desc->ids.end()) {
    Fault(c, "reference to id " + IdText(*id) + ", which is not in the file");
    return false;
  }
  const RefTarget& t = it->second;
  found.loc = DescLoc{c.desc, t.object};
  if (t.component >= 0) {
    if (path) {
      Fault(c, "reference " + IdText(*id) + " is a component; \"path\" applies to objects only");
      return false;
    }
    found.comp = &c.desc->objects[size_t(t.object)].comps[size_t(t.component)];
    return true;
  }
  if (path) {
    DescLoc at = WalkDescPath(found.loc, path->get_ref<const std::string&>());
    if (!at) {
      Fault(c, "reference " + IdText(*id) + ": no object '" + path->get_ref<const std::string&>() +
                   "' inside '" + ObjectPath(*c.desc, t.object) + "'");
      return false;
    }
    found.loc = at;
  }
  return true;
}

// Objects and components share one id table per file, so an object and a component cannot both use
// the id 7. The first holder of a repeated id keeps its entry.
void Checker::AddId(const json& id, RefTarget t, int object) {
  std::string key;
  if (!IdKey(id, key)) {
    Error(object, "", "id must be an integer or a string, got " + Describe(id));
    return;
  }
  if (!desc_->ids.emplace(key, t).second)
    Error(object, "", "id " + IdText(id) + " is used twice in the file");
}

// Reads the parts that are present and leaves the others in o untouched. An empty object still
// sets hasTransform, which on a template instance makes ApplyObjectProps replace the template's
// transform. CheckOverrides passes a throwaway ObjDesc to get the fault messages alone.
void Checker::ReadTransform(const json& j, ObjDesc& o, int index) {
  if (!j.is_object()) {
    Error(index, "transform", "expected {\"position\", \"rotation\", \"scale\"}, got " + Describe(j));
    return;
  }
  ValueCtx c;
  c.desc = desc_.get();
  c.checker = this;
  c.object = index;
  c.prefix = "transform";
  for (auto it = j.begin(); it != j.end(); ++it) {
    c.segs.clear();
    c.segs.push_back({it.key()});
    if (it.key() == "position")
      ReadValue(it.value(), ValueTypeOf<Vector3>::Get(), &o.position, c);
    else if (it.key() == "rotation")
      ReadRotation(it.value(), o.rotation, c);
    else if (it.key() == "scale")
      ReadValue(it.value(), ValueTypeOf<Vector3>::Get(), &o.scale, c);
    else
      Error(index, "transform", "unknown key '" + it.key() + "'");
  }
  o.hasTransform = true;
}

namespace {

bool ReadLayer(const json& v, int& layer) {
  if (v.is_number_integer() || v.is_number_unsigned()) {
    if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 31) return false;
    layer = int(v.get<int64_t>());
    return true;
  }
  if (v.is_string()) {
    layer = TypeRegistry::Instance().LayerNumber(v.get_ref<const std::string&>());
    return layer >= 0;
  }
  return false;
}

}  // namespace

// Adds j and the objects below it to the description. Objects are stored parent first: a root A
// with children B and D, where B holds C, gives A index 0, B 1, C 2 and D 3. Object 0 of a
// template is thus its root. A fault does not end the reading of the other keys, so one pass can
// report several.
void Checker::ReadObject(const json& j, int parent, int depth) {
  if (!j.is_object()) {
    if (parent >= 0)
      Error(parent, "children", "expected an object, got " + Describe(j));
    else
      FileError("expected an object, got " + Describe(j));
    return;
  }
  // A root has depth 0, so kMaxDepth levels below it are allowed; stopping here also bounds the
  // recursion within one file.
  if (depth > SceneFile::kMaxDepth) {
    Error(parent, "", "objects are nested more than " + std::to_string(SceneFile::kMaxDepth) + " deep");
    return;
  }
  const int index = int(desc_->objects.size());
  desc_->objects.emplace_back();
  desc_->objects.back().parent = parent;
  if (parent >= 0)
    desc_->objects[size_t(parent)].children.push_back(index);
  else
    desc_->roots.push_back(index);

  // The lists and the template path are remembered and handled after the loop, so the result does
  // not depend on the order of the keys in the object.
  const json* components = nullptr;
  const json* children = nullptr;
  const json* templ = nullptr;
  // Name first, so messages about the other keys name the object.
  if (auto n = j.find("name"); n != j.end()) {
    if (n->is_string()) {
      desc_->objects[size_t(index)].name = n->get<std::string>();
      desc_->objects[size_t(index)].hasName = true;
    } else {
      Error(index, "name", "expected a string, got " + Describe(*n));
    }
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const json& v = it.value();
    ObjDesc& o = desc_->objects[size_t(index)];
    if (k == "name") {
    } else if (k == "id") {
      AddId(v, RefTarget{index, -1}, index);
    } else if (k == "tag") {
      if (v.is_string()) {
        o.tag = v.get<std::string>();
        o.hasTag = true;
      } else {
        Error(index, "tag", "expected a string, got " + Describe(v));
      }
    } else if (k == "layer") {
      if (ReadLayer(v, o.layer))
        o.hasLayer = true;
      else
        Error(index, "layer", "expected a layer number 0…31 or a known layer name, got " + Describe(v));
    } else if (k == "active") {
      if (v.is_boolean()) {
        o.active = v.get<bool>();
        o.hasActive = true;
      } else {
        Error(index, "active", "expected true or false, got " + Describe(v));
      }
    } else if (k == "transform") {
      ReadTransform(v, o, index);
    } else if (k == "components") {
      if (v.is_array())
        components = &v;
      else
        Error(index, "components", "expected a list, got " + Describe(v));
    } else if (k == "children") {
      if (v.is_array())
        children = &v;
      else
        Error(index, "children", "expected a list, got " + Describe(v));
    } else if (k == "template") {
      if (v.is_string())
        templ = &v;
      else
        Error(index, "template", "expected a template path, got " + Describe(v));
    } else if (k == "overrides") {
      if (v.is_object())
        o.overrides = &v;
      else
        Error(index, "overrides", "expected an object of paths, got " + Describe(v));
    } else {
      Error(index, "", "unknown key '" + k + "'");
    }
  }
  if (templ) {
    std::string path = templ->get<std::string>();
    std::string problem;
    // This can run a whole check of another file before it returns. That file gets its own Checker
    // and description, so the indices used here are not disturbed.
    auto t = lib_.Get(path, root_, problem);
    if (!t) {
      Error(index, "template", problem);
    } else {
      desc_->objects[size_t(index)].templ = std::move(t);
      desc_->objects[size_t(index)].templatePath = std::move(path);
      // An unnamed instance goes by the name of its template's root, which is also what
      // BuildObject creates it with. hasName stays false, so ApplyObjectProps does not set the
      // name again.
      if (!desc_->objects[size_t(index)].hasName)
        desc_->objects[size_t(index)].name = desc_->objects[size_t(index)].templ->objects[0].name;
    }
  } else if (desc_->objects[size_t(index)].overrides) {
    Error(index, "overrides", "only a template instance has overrides");
    desc_->objects[size_t(index)].overrides = nullptr;
  }
  if (components) {
    for (size_t i = 0; i < components->size(); ++i) {
      const json& cj = (*components)[i];
      std::string where = "components[" + std::to_string(i) + "]";
      if (!cj.is_object()) {
        Error(index, where, "expected a component {\"type\": ...}, got " + Describe(cj));
        continue;
      }
      CompDesc cd;
      const json* id = nullptr;
      bool ok = true;
      for (auto it = cj.begin(); it != cj.end(); ++it) {
        const std::string& k = it.key();
        if (k == "type") {
          if (!it.value().is_string()) {
            Error(index, where, "expected a component type name, got " + Describe(it.value()));
            ok = false;
            continue;
          }
          cd.type = TypeRegistry::Instance().Find(it.value().get_ref<const std::string&>());
          if (!cd.type) {
            Error(index, where, "unknown component type '" + it.value().get<std::string>() + "'");
            ok = false;
          }
        } else if (k == "id") {
          id = &it.value();
        } else if (k == "enabled") {
          if (it.value().is_boolean())
            cd.enabled = it.value().get<bool>();
          else
            Error(index, where + ".enabled", "expected true or false, got " + Describe(it.value()));
        } else if (k == "fields") {
          if (it.value().is_object())
            cd.fields = &it.value();
          else
            Error(index, where + ".fields",
                  "expected an object of field values, got " + Describe(it.value()));
        } else {
          Error(index, where, "unknown key '" + k + "'");
        }
      }
      if (!cj.contains("type")) {
        Error(index, where, "a component needs a \"type\"");
        ok = false;
      }
      // An entry without a known type is dropped, so later code can use cd.type without a null
      // test.
      if (!ok) continue;
      ObjDesc& o = desc_->objects[size_t(index)];
      // The index is the place in comps, not i, since BuildObject adds components in the order of
      // comps and BuildRef looks them up by that place. If entry 0 was dropped, entry 1 becomes
      // component 0.
      if (id) AddId(*id, RefTarget{index, int(o.comps.size())}, index);
      o.comps.push_back(cd);
    }
  }
  // Children come last because adding them can move desc_->objects in memory, which would leave an
  // ObjDesc reference held across the call dangling.
  if (children)
    for (const json& cj : *children) ReadObject(cj, index, depth + 1);
}

// Checks the overrides of the instance at index against the template they change. Faults are filed
// under the instance, since its file holds the text to correct. No value is kept: ApplyOverrides
// reads the same JSON again at build time.
void Checker::CheckOverrides(int index) {
  const ObjDesc& o = desc_->objects[size_t(index)];
  DescLoc self{desc_.get(), index};
  for (auto it = o.overrides->begin(); it != o.overrides->end(); ++it) {
    std::string where = "overrides '" + it.key() + "'";
    DescLoc at = it.key().empty() ? self : WalkDescPath(self, it.key());
    if (!at) {
      Error(index, where, "no object '" + it.key() + "' in template '" + o.templatePath + "'");
      continue;
    }
    const json& ov = it.value();
    if (!ov.is_object()) {
      Error(index, where, "expected an object, got " + Describe(ov));
      continue;
    }
    for (auto kt = ov.begin(); kt != ov.end(); ++kt) {
      const std::string& k = kt.key();
      const json& v = kt.value();
      if (k == "name" || k == "tag") {
        if (!v.is_string()) Error(index, where + "." + k, "expected a string, got " + Describe(v));
      } else if (k == "layer") {
        int layer;
        if (!ReadLayer(v, layer))
          Error(index, where + ".layer",
                "expected a layer number 0…31 or a known layer name, got " + Describe(v));
      } else if (k == "active") {
        if (!v.is_boolean()) Error(index, where + ".active", "expected true or false, got " + Describe(v));
      } else if (k == "transform") {
        ObjDesc scratch;
        ReadTransform(v, scratch, index);
      } else if (k == "components") {
        if (!v.is_object()) {
          Error(index, where + ".components", "expected an object of component types, got " + Describe(v));
          continue;
        }
        for (auto ct = v.begin(); ct != v.end(); ++ct) {
          const ComponentType* type = TypeRegistry::Instance().Find(ct.key());
          bool has = false;
          if (type) ForEachEffectiveComponent(at, [&](const CompDesc& cd) { has = has || cd.type == type; });
          if (!type) {
            Error(index, where, "unknown component type '" + ct.key() + "'");
            continue;
          }
          if (!has) {
            Error(index, where, "the template object has no " + ct.key() + " component");
            continue;
          }
          if (!ct.value().is_object()) {
            Error(index, where + " " + ct.key(),
                  "expected an object of field values, got " + Describe(ct.value()));
            continue;
          }
          ValueCtx c;
          c.desc = desc_.get();
          c.checker = this;
          c.object = index;
          c.prefix = where + " " + ct.key();
          for (auto ft = ct.value().begin(); ft != ct.value().end(); ++ft) {
            const FieldInfo* f = type->FindField(ft.key());
            if (!f) {
              Error(index, c.prefix, "unknown field '" + ft.key() + "'");
              continue;
            }
            c.segs.clear();
            c.segs.push_back({f->name});
            ReadField(ft.value(), *f, nullptr, c);
          }
        }
      } else {
        Error(index, where, "unknown key '" + k + "'");
      }
    }
  }
}

// Checks field values and overrides once the structure has been read without faults. ReadField
// gets a null destination because no component exists yet; ApplyFields reads the values a second
// time when the scene is built.
void Checker::CheckComponents() {
  ValueCtx c;
  c.desc = desc_.get();
  c.checker = this;
  for (size_t i = 0; i < desc_->objects.size(); ++i) {
    const ObjDesc& o = desc_->objects[i];
    c.object = int(i);
    for (const CompDesc& cd : o.comps) {
      c.prefix = cd.type->name();
      // A required field must be given where the component is declared. A template is checked by
      // itself, so an override in a scene cannot supply what the template left out.
      for (const FieldInfo& f : cd.type->fields())
        if (f.required && (!cd.fields || !cd.fields->contains(f.name)))
          Error(int(i), cd.type->name() + "." + f.name, "must be set (the component cannot work without it)");
      if (!cd.fields) continue;
      for (auto it = cd.fields->begin(); it != cd.fields->end(); ++it) {
        const FieldInfo* f = cd.type->FindField(it.key());
        if (!f) {
          Error(int(i), cd.type->name() + "." + it.key(), "unknown field of " + cd.type->name());
          continue;
        }
        c.segs.clear();
        c.segs.push_back({f->name});
        ReadField(it.value(), *f, nullptr, c);
      }
    }
    if (o.overrides) CheckOverrides(int(i));
  }
}

// Works in stages: read the structure, check fields and overrides, then for a scene check what its
// components need from each other. A fault in one stage skips the later ones, which rely on
// complete ids and component lists. A description is returned when no stage found a fault.
std::shared_ptr<SceneDescription> Checker::Run(const json& doc, SceneFile::Kind kind,
                                               std::shared_ptr<const json> owner) {
  baseErrors_ = errors_.size();
  desc_ = std::make_shared<SceneDescription>();
  desc_->label = label_;
  desc_->assetsRoot = root_;
  // ObjDesc::overrides and CompDesc::fields point into the JSON, so the description holds the
  // document to keep them valid until the build.
  desc_->doc = std::move(owner);
  if (kind == SceneFile::Kind::Scene) {
    if (!doc.is_object()) {
      FileError("expected {\"objects\": [...]}, got " + Describe(doc));
      return nullptr;
    }
    // A scene file of {} passes and gives a description with no objects, as a missing "objects"
    // key is not a fault.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
      if (it.key() == "objects") {
        if (!it.value().is_array()) {
          FileError("\"objects\" must be a list, got " + Describe(it.value()));
          continue;
        }
        for (const json& o : it.value()) ReadObject(o, -1, 0);
      } else {
        FileError("unknown key '" + it.key() + "' (a scene file has \"objects\")");
      }
    }
  } else {
    ReadObject(doc, -1, 0);
    if (desc_->roots.empty()) return nullptr;
  }
  if (count_ == 0) CheckComponents();
  // Scenes alone are tested: what a template needs may be held by the scene that uses it.
  if (count_ == 0 && kind == SceneFile::Kind::Scene) CheckNeeds();
  if (count_ > 0) return nullptr;
  return desc_;
}

namespace {

// Every component type the scene will hold, templates' contents included.
void CollectTypes(const SceneDescription& d, std::vector<const ComponentType*>& types) {
  for (const ObjDesc& o : d.objects) {
    for (const CompDesc& cd : o.comps) types.push_back(cd.type);
    if (o.templ) CollectTypes(*o.templ, types);
  }
}

}  // namespace

// Reports components that need a type the scene does not hold. Type names are compared exactly, so
// a derived type does not stand in for its base, and a component on an inactive object counts as
// present.
void Checker::CheckNeeds() {
  std::vector<const ComponentType*> types;
  CollectTypes(*desc_, types);
  auto holds = [&](const std::string& name) {
    return std::any_of(types.begin(), types.end(), [&](const ComponentType* t) { return t->name() == name; });
  };
  for (size_t i = 0; i < desc_->objects.size(); ++i)
    ForEachEffectiveComponent(DescLoc{desc_.get(), int(i)}, [&](const CompDesc& cd) {
      for (const std::string& need : cd.type->needsInScene())
        if (!holds(need))
          Error(int(i), cd.type->name(), "needs a " + need + " in the scene, and the scene has none");
    });
}

std::string ShortParseMessage(const char* what) {
  std::string s = what;
  if (size_t p = s.find("] "); p != std::string::npos && s.rfind("[json.exception", 0) == 0)
    s = s.substr(p + 2);
  return s;
}

// Parses and checks one file, and gives a description only together with an empty error list.
// Templates the file uses are fetched through lib, which calls back here for their text.
ParseResult ParseWith(std::string_view text, std::string label, SceneFile::Kind kind, const fs::path& root,
                      TemplateLibrary& lib) {
  ParseResult r;
  auto doc = std::make_shared<json>();
  try {
    *doc = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    // e.byte counts from 1, so 1 is taken off to get an offset: byte 1 is offset 0. A value of 0
    // is kept as it is, because the unsigned subtraction would wrap.
    r.errors.push_back(label + ":" + std::to_string(LineOfOffset(text, e.byte == 0 ? 0 : e.byte - 1)) +
                       ": malformed JSON: " + ShortParseMessage(e.what()));
    return r;
  } catch (const json::exception& e) {  // a number too large for a double, ...
    r.errors.push_back(label + ": malformed JSON: " + ShortParseMessage(e.what()));
    return r;
  }
  Checker checker(label, root, lib, r.errors);
  r.description = checker.Run(*doc, kind, doc);
  if (!r.errors.empty()) r.description = nullptr;
  return r;
}

}  // namespace rl::scenefile

namespace rl {

using namespace scenefile;

// ---------------- templates while checking ----------------

std::shared_ptr<const SceneDescription> TemplateLibrary::Get(const std::string& path, const fs::path& root,
                                                             std::string& problem) {
  // A path is parsed at most once per library. Results are stored by path without the root, so one
  // library must stay with one root. A failure returns null with the reason in problem; a file
  // that is absent, links outside or has faults is remembered as a null entry, so a second use
  // fails without listing its faults again.
  if (!SafeAssetPath(path)) {
    problem = "template path '" + path + "' must be relative to resources/ and stay inside it";
    return nullptr;
  }
  if (auto it = done_.find(path); it != done_.end()) {
    if (!it->second) problem = "template '" + path + "' has faults (listed above)";
    return it->second;
  }
  // If A uses B and B uses A, loading_ holds A, B when A is asked for again. The fault is filed in
  // B, so B fails, then A fails through B, and both end with a null entry in done_.
  if (std::find(loading_.begin(), loading_.end(), path) != loading_.end()) {
    problem = "template '" + path + "' contains itself";
    return nullptr;
  }
  const std::string label = "resources/" + path + ".json";
  std::string text;
  if (!InsideFolder(root / "resources" / (path + ".json"), root)) {
    problem = "template '" + path + "' " + kLinksOutside;
    done_[path] = nullptr;
    return nullptr;
  }
  if (!ReadFileText(root / "resources" / (path + ".json"), text)) {
    problem = "template '" + path + "' not found (" + label + ")";
    done_[path] = nullptr;
    return nullptr;
  }
  loading_.push_back(path);
  ParseResult r = ParseWith(text, label, SceneFile::Kind::Template, root, *this);
  loading_.pop_back();
  for (std::string& e : r.errors) errors.push_back(std::move(e));
  done_[path] = r.description;
  if (!r.description) problem = "template '" + path + "' has faults";
  return r.description;
}

}  // namespace rl
