/*
 * Turns controller JSON into the index-linked tables an Animator runs, and provides the hash and
 * lookups that resolve names in them. FromJson reads parameters first, then states, then the
 * default state and transitions, because each stage stores indices into tables filled earlier.
 * Names are matched by hash alone, both here and in the Find methods. Whatever fails on the way is
 * thrown, caught at the end of FromJson and reported as a null result with a message, so a caller
 * never receives a half-built controller.
 */
#include "platform/anim/AnimatorController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace rl {

// Hashes byte by byte in unsigned arithmetic, where overflow wraps by definition. The result is
// reinterpreted as int, so about half of all names give a negative number; a negative hash is an
// ordinary value and not a sign of failure.
int AnimatorStringToHash(std::string_view name) noexcept {
  uint32_t h = 2166136261u;
  for (char c : name) {
    // The cast matters where char is signed: byte 0xE9 would otherwise widen to 0xFFFFFFE9 and
    // flip the upper 24 bits too, giving non-ASCII names a different hash on different platforms.
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

// Compares hashes only. The index it returns is stored in blend states and conditions, so the
// parameters must not be reordered or removed once those exist.
int AnimatorController::FindParameter(int hash) const noexcept {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].nameHash == hash) return int(i);
  return -1;
}

int AnimatorController::FindState(int hash) const noexcept {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].nameHash == hash) return int(i);
  return -1;
}

int AnimatorController::FindStateById(int id) const noexcept {
  // States without an id hold -1, so without this guard a search for -1 would return the first of
  // them. Ids are not checked for uniqueness on load; the first state in file order wins.
  if (id < 0) return -1;
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].id == id) return int(i);
  return -1;
}

namespace {

// Carries a message from any depth of the parsing helpers to the handler in FromJson. It does not
// derive from std::exception, so only a handler for Fault itself, or a catch-all, stops it.
struct Fault {
  std::string message;
};

// Converts the degrees to quaternions once, at load. An empty object is valid and yields an empty
// pose, which names no bones; `where` is the path put in front of messages, such as
// "states[0].pose".
Pose ParsePose(const nlohmann::json& j, const std::string& where) {
  Pose pose;
  if (!j.is_object()) throw Fault{where + ": a pose is an object of bone name to [x, y, z] degrees"};
  for (auto it = j.begin(); it != j.end(); ++it) {
    const HumanBodyBones bone = HumanBoneFromName(it.key());
    if (bone == HumanBodyBones::LastBone) throw Fault{where + ": unknown bone \"" + it.key() + "\""};
    const auto& v = it.value();
    // The array and size tests must come before the element tests, since indexing a const JSON
    // array past its end is undefined.
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
      throw Fault{where + "." + it.key() + ": expected [x, y, z] degrees"};
    pose.push_back({bone, Quat::Euler(v[0].get<float>(), v[1].get<float>(), v[2].get<float>())});
  }
  return pose;
}

// Searches the states already in the controller, so it may be called only after the whole states
// list has been read. It throws instead of returning -1, which keeps a misspelt name from passing
// as the "any state" value.
int StateIndex(const AnimatorController& c, const nlohmann::json& v, const std::string& where) {
  if (!v.is_string()) throw Fault{where + ": expected a state name"};
  const int i = c.FindState(AnimatorStringToHash(v.get<std::string>()));
  if (i < 0) throw Fault{where + ": no state \"" + v.get<std::string>() + "\""};
  return i;
}

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& j,
                                                                 std::string& error) {
  auto c = std::make_shared<AnimatorController>();
  try {
    if (!j.is_object()) throw Fault{"controller: expected an object"};
    if (j.contains("parameters")) {
      size_t n = 0;
      for (const auto& p : j.at("parameters")) {
        const std::string where = "parameters[" + std::to_string(n++) + "]";
        AnimatorControllerParameter param;
        if (!p.contains("name") || !p["name"].is_string()) throw Fault{where + ": missing name"};
        param.name = p["name"].get<std::string>();
        param.nameHash = AnimatorStringToHash(param.name);
        const std::string type = p.value("type", std::string("float"));
        if (type == "float")
          param.type = AnimatorControllerParameterType::Float;
        else if (type == "int")
          param.type = AnimatorControllerParameterType::Int;
        else if (type == "bool")
          param.type = AnimatorControllerParameterType::Bool;
        else if (type == "trigger")
          param.type = AnimatorControllerParameterType::Trigger;
        else
          throw Fault{where + ": unknown type \"" + type + "\""};
        // The JSON type of the default picks the field, not the declared parameter type. A number
        // fills both numeric fields: 2.7 gives defaultFloat 2.7 and defaultInt 2.
        if (p.contains("default")) {
          const auto& d = p["default"];
          if (d.is_boolean())
            param.defaultBool = d.get<bool>();
          else if (d.is_number()) {
            param.defaultFloat = d.get<float>();
            param.defaultInt = int(d.get<double>());
          } else
            throw Fault{where + ": default must be a number or a boolean"};
        }
        // Because lookups see only hashes, two different names that collide are refused here as
        // well.
        if (c->FindParameter(param.nameHash) >= 0)
          throw Fault{where + ": duplicate name \"" + param.name + "\""};
        c->parameters.push_back(std::move(param));
      }
    }
    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
      throw Fault{"states: at least one state is needed"};
    size_t n = 0;
    for (const auto& s : j["states"]) {
      const std::string where = "states[" + std::to_string(n++) + "]";
      AnimatorState st;
      if (!s.contains("name") || !s["name"].is_string()) throw Fault{where + ": missing name"};
      st.name = s["name"].get<std::string>();
      st.nameHash = AnimatorStringToHash(st.name);
      st.id = s.value("id", -1);
      st.length = s.value("length", 1.0f);
      st.speed = s.value("speed", 1.0f);
      if (s.contains("pose")) st.pose = ParsePose(s["pose"], where + ".pose");
      if (s.contains("blend")) {
        const std::string param = s["blend"].get<std::string>();
        st.blendParameter = c->FindParameter(AnimatorStringToHash(param));
        if (st.blendParameter < 0 ||
            c->parameters[size_t(st.blendParameter)].type != AnimatorControllerParameterType::Float)
          throw Fault{where + ".blend: no float parameter \"" + param + "\""};
        size_t m = 0;
        for (const auto& motion : s.value("motions", nlohmann::json::array())) {
          const std::string mw = where + ".motions[" + std::to_string(m++) + "]";
          st.motions.push_back({motion.value("threshold", 0.0f),
                                ParsePose(motion.value("pose", nlohmann::json::object()), mw + ".pose")});
        }
        if (st.motions.empty()) throw Fault{where + ".motions: a blend needs at least one motion"};
        // Neighbouring entries must bracket the parameter value, so thresholds listed as 1, -1, 0
        // become -1, 0, 1. The stable sort keeps equal thresholds in file order.
        std::stable_sort(
            st.motions.begin(), st.motions.end(),
            [](const BlendMotion& a, const BlendMotion& b) { return a.threshold < b.threshold; });
      }
      // Has to run before the push, or the state would find itself.
      if (c->FindState(st.nameHash) >= 0) throw Fault{where + ": duplicate name \"" + st.name + "\""};
      c->states.push_back(std::move(st));
    }
    c->defaultState = j.contains("defaultState") ? StateIndex(*c, j["defaultState"], "defaultState") : 0;
    n = 0;
    for (const auto& t : j.value("transitions", nlohmann::json::array())) {
      const std::string where = "transitions[" + std::to_string(n++) + "]";
      AnimatorTransition tr;
      // A missing `from` and the word "any" both give -1, so a state that is itself named "any"
      // cannot be chosen as a source.
      tr.from = t.contains("from") && !(t["from"].is_string() && t["from"] == "any")
                    ? StateIndex(*c, t["from"], where + ".from")
                    : -1;
      if (!t.contains("to")) throw Fault{where + ": missing to"};
      tr.to = StateIndex(*c, t["to"], where + ".to");
      tr.duration = std::max(0.0f, t.value("duration", 0.25f));
      // The presence of the key switches the exit time on, even with the value 0. With exitTime
      // 0.75 and a state length of 2, the transition waits for 1.5 seconds.
      tr.hasExitTime = t.contains("exitTime");
      tr.exitTime = t.value("exitTime", 1.0f);
      size_t k = 0;
      for (const auto& cond : t.value("conditions", nlohmann::json::array())) {
        const std::string cw = where + ".conditions[" + std::to_string(k++) + "]";
        AnimatorCondition ac;
        const std::string param = cond.value("parameter", std::string());
        ac.parameter = c->FindParameter(AnimatorStringToHash(param));
        if (ac.parameter < 0) throw Fault{cw + ": no parameter \"" + param + "\""};
        const std::string mode = cond.value("mode", std::string("if"));
        if (mode == "if")
          ac.mode = AnimatorConditionMode::If;
        else if (mode == "ifNot")
          ac.mode = AnimatorConditionMode::IfNot;
        else if (mode == "greater")
          ac.mode = AnimatorConditionMode::Greater;
        else if (mode == "less")
          ac.mode = AnimatorConditionMode::Less;
        else if (mode == "equals")
          ac.mode = AnimatorConditionMode::Equals;
        else if (mode == "notEqual")
          ac.mode = AnimatorConditionMode::NotEqual;
        else
          throw Fault{cw + ": unknown mode \"" + mode + "\""};
        ac.threshold = cond.value("threshold", 0.0f);
        tr.conditions.push_back(ac);
      }
      c->transitions.push_back(std::move(tr));
    }
  } catch (const Fault& f) {
    error = f.message;
    return nullptr;
  } catch (const nlohmann::json::exception& e) {
    // Values read without a check of their own end up here, for example a "length" given as a
    // string. The text is the library's, so it lacks the entry path that a Fault carries.
    error = std::string("controller: ") + e.what();
    return nullptr;
  }
  return c;
}

}  // namespace rl
