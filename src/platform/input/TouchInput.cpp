/*
 * Gives the first touch's movement as a unit direction per axis, falling back to Input's axes
 * while no finger is down.
 */
#include "platform/input/TouchInput.h"

#include <cmath>

namespace rl {

Vector2 TouchInput::firstTouchDelta() noexcept {
  return Input::touchCount() > 0 ? Input::GetTouch(0).deltaPosition : Vector2{0, 0};
}

float TouchInput::GetAxis(std::string_view name) noexcept {
  if (Input::touchCount() == 0) return Input::GetAxis(name);
  float raw = Input::GetAxisRaw(name);  // validates the name (and logs an unknown one)
  (void)raw;
  Vector2 d = Input::GetTouch(0).deltaPosition;
  float len = std::sqrt(d.x * d.x + d.y * d.y);
  // A still finger leaves before the division; a move of (3, 4) has length 5 and gives 0.6 and
  // 0.8.
  if (len <= 0) return 0;
  if (name == "Horizontal") return d.x / len;
  if (name == "Vertical") return d.y / len;
  return 0;
}

}  // namespace rl
