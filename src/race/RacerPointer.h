// RacerPointer: a minimap marker that floats `height` metres above a racer's starting height and
// follows it in the horizontal plane, turning only about the vertical axis (race framework,
// namespace Zelvo). Spawned from a template by the race manager for each racer; lives with the
// scene. Does nothing without a target.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"

namespace Zelvo {

class RacerPointer : public rl::Component {
 public:
  rl::Handle<rl::Transform> target;
  float height = 25;       // metres above the target's height at start
  float wantedHeight = 0;  // the marker's fixed height, set at start

  void Start() override;
  void Update() override;
};

}  // namespace Zelvo
