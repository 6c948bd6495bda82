// AnimatorController: the data an Animator runs — parameters, states with their poses and the
// transitions between them. An asset: loaded once from JSON (FromJson), shared read-only by every
// Animator that uses it (std::shared_ptr<const AnimatorController>).
//
// A pose is a set of bone local rotations (by humanoid role); bones a pose does not name keep
// their bind rotation. A state either holds one pose or blends poses by a float parameter (a 1-D
// blend: the two poses whose thresholds bracket the parameter, linearly). A transition leaves
// `from` (or any state) for `to` when all its conditions hold (and, with hasExitTime, once the state
// has run exitTime × length seconds), cross-fading the poses over `duration` seconds. Triggers
// used by a transition are reset when it is taken.
//
// JSON form (angles are Euler degrees x, y, z as everywhere in the game):
//   { "parameters": [ {"name": "speed", "type": "float", "default": 0}, {"name": "Jump", "type": "trigger"}
//   ],
//     "defaultState": "Ride",
//     "states": [ {"name": "Ride", "id": 0, "pose": {"Spine": [10, 0, 0]}},
//                 {"name": "Lean", "id": 1, "blend": "right",
//                  "motions": [ {"threshold": -1, "pose": {...}}, {"threshold": 1, "pose": {...}} ]} ],
//     "transitions": [ {"from": "Ride", "to": "Lean", "duration": 0.25,
//                       "conditions": [ {"parameter": "grounded", "mode": "if"} ]} ] }
//   condition modes: "if", "ifNot" (bool/trigger), "greater", "less", "equals", "notEqual" (with "threshold")
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/anim/HumanBodyBones.h"
#include "platform/core/Math.h"

namespace rl {

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

struct AnimatorControllerParameter {
  std::string name;
  int nameHash = 0;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

struct BonePose {
  HumanBodyBones bone = HumanBodyBones::Hips;
  Quaternion localRotation{1, 0, 0, 0};
};
using Pose = std::vector<BonePose>;

struct BlendMotion {
  float threshold = 0;
  Pose pose;
};

struct AnimatorState {
  std::string name;
  int nameHash = 0;
  int id = -1;       // the number a caller can Play(id) it by; -1 none
  float length = 1;  // seconds, for exit times
  float speed = 1;
  Pose pose;                         // single-pose state
  int blendParameter = -1;           // index into parameters: a blend state when >= 0
  std::vector<BlendMotion> motions;  // sorted by threshold
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  int parameter = -1;  // index into parameters
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0;
};

struct AnimatorTransition {
  int from = -1;  // state index; -1 from any state
  int to = 0;
  float duration = 0.25f;  // seconds
  bool hasExitTime = false;
  float exitTime = 1;  // fraction of the state's length
  std::vector<AnimatorCondition> conditions;
};

class AnimatorController {
 public:
  std::vector<AnimatorControllerParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  int defaultState = 0;

  // Parses the JSON form above. On a fault returns null and sets `error` to a message naming the
  // offending entry.
  static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& j, std::string& error);

  int FindParameter(int nameHash) const noexcept;  // index or -1
  int FindState(int nameHash) const noexcept;      // index or -1
  int FindStateById(int id) const noexcept;        // index or -1
};

// The hash Animator uses for parameter and state names (32-bit FNV-1a).
int AnimatorStringToHash(std::string_view name) noexcept;

}  // namespace rl
