// Brakezone: marks a trigger volume where computer-controlled riders hold their speed to
// `targetSpeed` (in the motorbike controller's speed unit) while inside. Scene data; no behaviour.
#pragma once

#include "platform/core/Component.h"

namespace Zelvo {

class Brakezone : public rl::Component {
 public:
  float targetSpeed = 50;

  bool WantsUpdate() const override { return false; }
};

}  // namespace Zelvo
