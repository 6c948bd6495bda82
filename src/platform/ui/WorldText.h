// WorldText: a label attached to a 3-D object (a rider's name tag), drawn on the screen where the
// active camera sees the object's position plus offset (metres, world frame).
//
// fontSize is in screen pixels per device-independent pixel. Hidden while the point is behind the
// camera or farther than maxDistance (metres; 0 = no limit). The UI system projects it with the
// camera its camera provider reports; with no provider it is not drawn.
#pragma once

#include <string>

#include "platform/core/Math.h"
#include "platform/ui/UIComponent.h"

namespace rl {

class WorldText : public UIComponent {
 public:
  UIKind kind() const noexcept override { return UIKind::WorldText; }

  std::string text;
  int fontSize = 18;
  Color color = Color::White();
  Vector3 offset{0, 0, 0};
  float maxDistance = 0;

  // Result of the last layout: visible on screen, and the label's centre in screen pixels.
  bool visible() const noexcept { return visible_; }
  Vector2 screenPosition() const noexcept { return screenPos_; }

 private:
  friend class UISystem;
  bool visible_ = false;
  Vector2 screenPos_{0, 0};
};

}  // namespace rl
