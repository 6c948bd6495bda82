// SceneJson: the small builders the scene writers (race scenes, the race rig, quick play) share to
// write scene-file JSON: an object record, a component record, a reference by id and a button
// call. Plain functions over nlohmann's ordered JSON (keys stay in writing order, so generated
// files are stable byte for byte); nothing here knows any game type.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace redline::content::scenejson {

using Json = nlohmann::ordered_json;

// An object with its transform and empty component and child lists, to be filled in.
inline Json Obj(const std::string& name, const std::string& id, Json transform) {
  Json o;
  o["name"] = name;
  o["id"] = id;
  o["transform"] = std::move(transform);
  o["components"] = Json::array();
  o["children"] = Json::array();
  return o;
}

// A component of `type` with its fields; `id` only when something refers to it.
inline Json Comp(const std::string& type, Json fields, const std::string& id = {}) {
  Json c;
  c["type"] = type;
  if (!id.empty()) c["id"] = id;
  c["fields"] = std::move(fields);
  return c;
}

inline Json Ref(const std::string& id) { return Json{{"ref", id}}; }

// A button event calling `op` of `component` on the object `target`, with `arg` when one is given.
inline Json Call(const std::string& target, const std::string& component, const std::string& op,
                 Json arg = nullptr) {
  Json c{{"target", Ref(target)}, {"component", component}, {"operation", op}};
  if (!arg.is_null()) c["arg"] = std::move(arg);
  return c;
}

}  // namespace redline::content::scenejson
