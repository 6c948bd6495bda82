// Movement: scenery that drifts at a constant velocity (world metres per second of game time, so a
// time scale of 0 stops it). Added to scenery objects in the scenes.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/data/Reflection.h"

namespace redline::presentation {

class Movement : public rl::Component {
 public:
  rl::Vector3 movementVector{0, 0, 0};

  void Update() override;
};

RL_DECLARE_REGISTRATION(Movement);

}  // namespace redline::presentation
