// TouchInput: the touch-input layer the showroom controls read. A thin, stateless view over
// Input (no object, nothing to create or destroy; static functions, main thread only).
//
// It reports the first touch's movement since the previous frame (pixels, bottom-left origin,
// zero while no finger is down) and the named axes "Horizontal" and "Vertical":
//   - while a finger is down, each axis is that component of the first touch's direction of
//     movement in this frame (a unit vector, so -1…1; 0 for a finger held still). How fast the
//     finger moves is left to firstTouchDelta(): a swipe gives the direction, its length the speed.
//   - with no finger down, the axes are Input::GetAxis (keys, controller stick), so a desktop
//     without a touch screen still turns things with the arrow keys.
//
//   float speed = std::min(glm::length(rl::TouchInput::firstTouchDelta()) * 15.0f, 250.0f);
//   float turn = speed * rl::Time::deltaTime() * rl::TouchInput::GetAxis("Horizontal");
#pragma once

#include <string_view>

#include "platform/input/Input.h"

namespace rl {

class TouchInput {
 public:
  static bool touchSupported() noexcept { return Input::touchSupported(); }
  static bool hasTouch() noexcept { return Input::touchCount() > 0; }
  // The first touch of this frame; a default Touch (at the origin, no movement) when there is none.
  static Touch firstTouch() noexcept { return Input::GetTouch(0); }
  // Movement of the first touch since the previous frame, pixels.
  static Vector2 firstTouchDelta() noexcept;
  // "Horizontal" or "Vertical", -1…1 (see above). Other names read 0 with Input's log line.
  static float GetAxis(std::string_view name) noexcept;
};

}  // namespace rl
