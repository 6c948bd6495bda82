/*
 * Eases an object's rotation towards a dragged angle while the pointer is held and back to
 * newRotation1 after release, covering a fraction of the remaining turn each frame.
 */
#include "garage/SmoothgRotation.h"

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"

namespace redline::garage {

void SmoothgRotation::Update() {
  rl::Transform& t = transform();
  const float dt = rl::Time::deltaTime();
  if (rl::Input::GetMouseButtonDown(0)) startpoint = rl::Input::mousePosition().x;
  if (rl::Input::GetMouseButton(0)) {
    pressed = true;
    currentPoint = rl::Input::mousePosition().x;
    totaldistance = startpoint - currentPoint;
    if (totaldistance != 0) {
      // With newRotation1 at 99, a drag 50 pixels left aims at 109 degrees, and a 0.02 s frame
      // covers 0.12 of the way.
      const rl::Quaternion target = rl::Quat::Euler(0, newRotation1 + totaldistance / 5, 0);
      t.set_rotation(rl::Quat::Slerp(t.rotation(), target, dt * 6));
    }
  } else {
    pressed = false;
  }
  const float y = t.localEulerAngles().y;
  // At 99 the band is 94 to 104; inside it the return stops, so the model can rest slightly off.
  if (y >= newRotation1 - 5 && y <= newRotation1 + 5) return;
  if (pressed) return;
  t.set_rotation(rl::Quat::Slerp(t.rotation(), rl::Quat::Euler(0, newRotation1, 0), dt * 5));
}

void SmoothgRotation::OnDisable() { transform().set_rotation(rl::Quaternion(1, 0, 0, 0)); }

RL_COMPONENT(SmoothgRotation) {
  f.Field("pressed", &SmoothgRotation::pressed);
  f.Field("startpoint", &SmoothgRotation::startpoint);
  f.Field("currentPoint", &SmoothgRotation::currentPoint);
  f.Field("totaldistance", &SmoothgRotation::totaldistance);
  f.Field("newRotation1", &SmoothgRotation::newRotation1);
}

}  // namespace redline::garage
