// Slider: a horizontal value control (a volume or sensitivity setting).
//
// value stays within minValue…maxValue (rounded when wholeNumbers); setting it calls
// onValueChanged when it changes. Pressing or dragging a pointer on the slider sets the value from
// the pointer's position along the slider's rectangle (left = minValue). fillRect and handleRect,
// when set, are re-anchored to show the value; with neither the UI system draws a track, a fill
// and a knob itself.
#pragma once

#include "platform/core/Handle.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace rl {

class RectTransformData;

class Slider : public Selectable {
 public:
  UIKind kind() const noexcept override { return UIKind::Slider; }

  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  Handle<RectTransformData> fillRect;
  Handle<RectTransformData> handleRect;
  Color fillColor{0.2f, 0.6f, 1.0f, 1};
  UIEvent<float> onValueChanged;

  float value() const noexcept { return value_; }
  void set_value(float v);  // clamps; calls onValueChanged on a change
  void SetValueWithoutNotify(float v);
  float normalizedValue() const noexcept;  // 0…1 (0 when min == max)
  void set_normalizedValue(float t);

  void OnPointerDown(Vector2 screenPos) override { OnDrag(screenPos); }
  void OnDrag(Vector2 screenPos) override;

 private:
  float Constrain(float v) const noexcept;
  void UpdateVisuals();
  float value_ = 0;
};

}  // namespace rl
