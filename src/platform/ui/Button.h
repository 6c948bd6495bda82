// Button: a control that calls onClick when a pointer is pressed and released on it.
//
// Only while interactable (see Selectable). onClick holds the calls bound in the scene file and
// listeners added in code (rl::Event). For hold controls (throttle, brake) use an
// EventTrigger with PointerDown/PointerUp entries on the same object.
//
//   auto& b = go.AddComponent<rl::Button>();
//   b.onClick.AddListener([&] { manager.PauseRace(); });
#pragma once

#include "platform/data/Event.h"
#include "platform/ui/Selectable.h"

namespace rl {

class Button : public Selectable {
 public:
  UIKind kind() const noexcept override { return UIKind::Button; }

  Event onClick;

  void OnPointerClick() override;
};

}  // namespace rl
