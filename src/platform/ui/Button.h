// Button: a control that calls onClick when a pointer is pressed and released on it.
//
// Only while interactable (see Selectable). For hold controls (throttle, brake) use an
// EventTrigger with PointerDown/PointerUp entries on the same object.
//
//   auto& b = go.AddComponent<rl::Button>();
//   b.onClick.AddListener([&] { manager.PauseRace(); });
#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace rl {

class Button : public Selectable {
 public:
  UIKind kind() const noexcept override { return UIKind::Button; }

  UIEvent<> onClick;

  void OnPointerClick() override;
};

}  // namespace rl
