// carScript: a demonstration vehicle that waits until the space key is pressed, then drives its
// two rear wheels with enginePower (N·m) every frame for the rest of the scene.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/data/Reflection.h"
#include "platform/physics/WheelCollider.h"

namespace redline::presentation {

class carScript : public rl::Component {
 public:
  rl::Handle<rl::WheelCollider> wheelRR;
  rl::Handle<rl::WheelCollider> wheelRL;
  int enginePower = 0;
  bool go = false;

  void Update() override;
};

RL_DECLARE_REGISTRATION(carScript);

}  // namespace redline::presentation
