// Graphic: the base of UI components that draw (Image, Text).
//
// colour multiplies whatever is drawn (alpha 0 hides it but, as a raycast target, it still catches
// pointers). raycastTarget decides whether the element takes part in pointer hit tests: a hit
// goes to the topmost target and then to the first control up its hierarchy, so a full-screen
// image blocks taps on controls below it.
#pragma once

#include "platform/core/Math.h"
#include "platform/ui/UIComponent.h"

namespace rl {

class RectTransformData;

class Graphic : public UIComponent {
 public:
  void Awake() override;  // adds a RectTransformData when the object has none

  Color color = Color::White();
  bool raycastTarget = true;

  float alpha() const noexcept { return color.a; }
  void set_alpha(float a) noexcept { color.a = a; }
  RectTransformData* rectTransform() const;
};

}  // namespace rl
