// UIComponent: the common base of every UI component (rect, canvas, image, text, controls).
//
// Not used on its own. It lets the UI system recognise the UI parts of an object with one cast per
// component instead of one per type. Created with GameObject::AddComponent<T>() like any component.
#pragma once

#include <cstdint>

#include "platform/core/Component.h"

namespace rl {

namespace detail {
// Lays the current World's UI out now if a frame has passed since its last layout (a headless
// run lays out only when a result is read). Defined by the UI system.
void SettleUILayout();
}  // namespace detail

enum class UIKind : uint8_t {
  Rect,
  Canvas,
  Image,
  Text,
  Button,
  Toggle,
  Slider,
  InputField,
  EventTrigger,
  WorldText
};

class UIComponent : public Component {
 public:
  virtual UIKind kind() const noexcept = 0;
  bool WantsUpdate() const override { return false; }
};

// A rectangle in canvas units: x, y is the lower-left corner, y grows upwards.
// Rect comes from platform/core/Math.h.

}  // namespace rl
