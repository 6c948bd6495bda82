/*
 * Turns its object from the two input axes each frame, after working out a turn speed that depends
 * on whether touch is supported.
 */
#include "garage/Scrollcontroller.h"

#include <glm/geometric.hpp>

#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/input/TouchInput.h"

namespace redline::garage {

void Scrollcontroller::Update() {
  float speed;
  if (rl::TouchInput::touchSupported()) {
    speed = glm::length(rl::TouchInput::firstTouchDelta()) * sensitivity;
    // A 20-pixel move at sensitivity 15 gives 300, held to 250; a 0.02 s frame then turns 5
    // degrees at an axis value of 1.
    if (speed > float(maxSpeed)) speed = float(maxSpeed);
  } else {
    // The cap is not applied here: sensitivity 15 gives 45.
    speed = sensitivity * 3;
  }
  controlSpeed = speed * rl::Time::deltaTime();
  transform().Rotate(rl::Vector3(-controlSpeed * rl::TouchInput::GetAxis("Vertical"),
                                 controlSpeed * rl::TouchInput::GetAxis("Horizontal"), 0));
}

RL_COMPONENT(Scrollcontroller) {
  f.Field("startingPosition", &Scrollcontroller::startingPosition);
  f.Field("startPos", &Scrollcontroller::startPos);
  f.Field("direction", &Scrollcontroller::direction);
  f.Field("rotatespeed", &Scrollcontroller::rotatespeed);
  f.Field("_startingPosition", &Scrollcontroller::_startingPosition);
  f.Field("controlSpeed", &Scrollcontroller::controlSpeed);
  f.Field("sensitivity", &Scrollcontroller::sensitivity);
  f.Field("maxSpeed", &Scrollcontroller::maxSpeed);
}

}  // namespace redline::garage
