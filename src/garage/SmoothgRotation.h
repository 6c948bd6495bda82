// SmoothgRotation: drag to turn a showroom model. Added to the model in the scene; works on its
// own object only. While the primary pointer (mouse button 0 or the first finger) is held, the
// object eases towards the rest angle plus a fifth of a degree per pixel the pointer has moved
// sideways since the press (left turns towards larger angles); once released it eases back to the
// rest angle until it is within 5 degrees of it. Disabling it resets the object's rotation.
// Angles in degrees about the vertical axis; pointer positions in screen pixels.
#pragma once

#include "platform/core/Component.h"
#include "platform/data/Reflection.h"

namespace redline::garage {

class SmoothgRotation : public rl::Component {
 public:
  bool pressed = false;
  float startpoint = 0;
  float currentPoint = 0;
  float totaldistance = 0;  // startpoint - currentPoint: positive to the left
  float newRotation1 = 99;  // the rest angle

  void Update() override;
  void OnDisable() override;
};

RL_DECLARE_REGISTRATION(SmoothgRotation);

}  // namespace redline::garage
