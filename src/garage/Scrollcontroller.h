// Scrollcontroller: turns its own object every frame by the touch-input layer's "Horizontal" and
// "Vertical" axes (Horizontal about its own y axis, Vertical about its own x axis, negated). On a
// touch screen the turn speed follows the first finger's speed (pixels moved this frame times
// sensitivity, at most maxSpeed degrees per second per unit of axis); without touch it is
// sensitivity x 3. Added to a showroom model in the scene; degrees and seconds of game time.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/data/Reflection.h"

namespace redline::garage {

class Scrollcontroller : public rl::Component {
 public:
  float startingPosition = 0;   // scene data, unused
  rl::Vector2 startPos{0, 0};   // scene data, unused
  rl::Vector2 direction{0, 0};  // scene data, unused
  float rotatespeed = 10;       // unused
  float _startingPosition = 0;  // unused
  float controlSpeed = 0;       // this frame's turn, degrees per unit of axis value
  float sensitivity = 15;
  int maxSpeed = 250;

  void Update() override;
};

RL_DECLARE_REGISTRATION(Scrollcontroller);

}  // namespace redline::garage
