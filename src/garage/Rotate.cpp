/*
 * Turns its object at a steady rate whatever the frame length: a 0.02 s frame adds 2 degrees.
 */
#include "garage/Rotate.h"

#include "platform/core/Object.h"
#include "platform/core/Time.h"

namespace redline::garage {

void Rotate::Start() { angle = transform().eulerAngles(); }

void Rotate::Update() {
  angle.y += rl::Time::deltaTime() * 100;
  transform().set_eulerAngles(angle);
}

RL_COMPONENT(Rotate) { f.Field("angle", &Rotate::angle); }

}  // namespace redline::garage
