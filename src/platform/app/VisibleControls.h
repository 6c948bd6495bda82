// VisibleControls: what a player sees on the screen and which control a label belongs to, read
// from the UI system's draw list and layout (no window needed). The script player's taps and
// checks use it, and so do the tests that press controls by their labels.
//
//   if (rl::ShowsText(ui, "YOU WON!")) ...
//   rl::ControlSearch found = rl::FindControlShowing(world, ui, "NEXT RACE");
//   if (found.control) ... found.centre (UI pixels, top-left origin); else found.why
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace rl {

class GameObject;
class UISystem;
class World;

// Every line of text drawn on screen this frame, and as the last entry each run of consecutive
// lines joined with spaces (a wrapped label reads as one text).
std::vector<std::string> VisibleTexts(UISystem& ui);
// Whether some visible text contains `wanted`.
bool ShowsText(UISystem& ui, std::string_view wanted);
// What the screen shows, for a failure's message: " (drawn: "A", "B", ...)", the first lines.
std::string ShownTexts(UISystem& ui);

struct ControlSearch {
  GameObject* control = nullptr;  // null when no control can be pressed
  Vector2 centre{0, 0};           // its rectangle's centre, UI pixels from the top-left corner
  std::string why;                // when none: why not
  int matches = 0;                // reachable controls showing the label (the first is taken)
};
// The enabled control on screen, not covered by another, whose own text (or an input field's
// placeholder while it is empty) is `label`, case aside; failing that, with the decoration round
// the words left out on both sides ("<  BACK" for "back"). Of several, the first a reader meets:
// top to bottom, then left to right.
ControlSearch FindControlShowing(World& world, UISystem& ui, std::string_view label);

}  // namespace rl
