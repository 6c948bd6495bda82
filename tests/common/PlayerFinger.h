// A player's finger on the screen, for tests that go through the path a player uses: a touch at
// the centre of a control's rectangle, fed to the input layer, which the UI bridge turns into
// presses, hit tests and the control's events in the next frame's input phase.
//
//   testsupport::PressControl(*world.Find("Canvas/Home"), [&] { world.Frame(1.0 / 60); });
#pragma once

#include <cstdint>

#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransformData.h"

namespace testsupport {

// The centre of the control's rectangle as the input layer counts pixels (from the bottom-left
// corner); false when the control has no rectangle or is not on an active canvas.
inline bool InputPointOf(rl::GameObject& control, rl::Vector2& at) {
  const rl::RectTransformData* rt = control.GetComponent<rl::RectTransformData>();
  if (!rt || !control.activeInHierarchy()) return false;
  const rl::Vector2 c = rt->ScreenCenter();
  at = {c.x, float(rl::Input::screenSize().y) - c.y};
  return true;
}

// A finger down on the control in one frame and lifted in the next (the click lands in that
// second frame). `frame` steps one frame. False when the control is not on screen.
template <class Frame>
bool PressControl(rl::GameObject& control, Frame&& frame, int64_t finger = 1) {
  rl::Vector2 at;
  if (!InputPointOf(control, at)) return false;
  rl::Input::SimulateTouchBegin(finger, at);
  frame();
  rl::Input::SimulateTouchEnd(finger, at);
  frame();
  return true;
}

}  // namespace testsupport
