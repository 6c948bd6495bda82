// Rotate: spins its own object about the vertical axis at 100 degrees per second of game time
// (a showroom turntable). It keeps its own angle, taken from the object's world Euler angles when
// it starts; what other code does to the object's rotation is overwritten every frame.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/data/Reflection.h"

namespace redline::garage {

class Rotate : public rl::Component {
 public:
  rl::Vector3 angle{0, 0, 0};  // Euler angles, degrees

  void Start() override;
  void Update() override;
};

RL_DECLARE_REGISTRATION(Rotate);

}  // namespace redline::garage
