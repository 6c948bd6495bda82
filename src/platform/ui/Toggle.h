// Toggle: an on/off control (a sound or music switch). A click flips isOn and calls
// onValueChanged with the new value. graphic (typically a check mark) is shown only while on;
// with none the UI system draws a simple box with a mark.
#pragma once

#include "platform/core/Handle.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace rl {

class GameObject;

class Toggle : public Selectable {
 public:
  UIKind kind() const noexcept override { return UIKind::Toggle; }

  Handle<GameObject> graphic;
  UIEvent<bool> onValueChanged;

  bool isOn() const noexcept { return isOn_; }
  void set_isOn(bool on);  // calls onValueChanged when it changes
  void SetIsOnWithoutNotify(bool on);
  void OnPointerClick() override;

 private:
  void ShowGraphic();
  bool isOn_ = true;
};

}  // namespace rl
