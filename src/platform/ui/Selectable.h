// Selectable: the base of the controls a player presses (Button, Toggle, Slider, InputField).
//
// interactable switches the control off without hiding it; a non-interactable control still
// blocks pointers but reacts to none. The control tints its targetGraphic (by default the Image on
// its own object) with normalColor, pressedColor while a pointer holds it, or disabledColor.
// Its hit rectangle is at least 48 × 48 device-independent pixels around its centre (a touch
// target a finger can hit), however small it is drawn; a control drawn under the pointer still
// wins over a neighbour's enlarged margin.
#pragma once

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/ui/UIComponent.h"

namespace rl {

class Graphic;

class Selectable : public UIComponent {
 public:
  void Awake() override;  // adds a RectTransformData when the object has none

  bool interactable = true;
  Handle<Graphic> targetGraphic;  // null: the first Image/Text on this object
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  bool IsInteractable() const noexcept { return interactable && enabled(); }
  bool isPressed() const noexcept { return pressed_; }
  // The colour the target graphic is multiplied by right now.
  Color CurrentTint() const noexcept;

  // Pointer hooks, called by the UI system (positions in screen pixels).
  virtual void OnPointerDown(Vector2 /*screenPos*/) {}
  virtual void OnDrag(Vector2 /*screenPos*/) {}
  virtual void OnPointerUp(Vector2 /*screenPos*/) {}
  virtual void OnPointerClick() {}

 private:
  friend class UISystem;
  bool pressed_ = false;
};

}  // namespace rl
