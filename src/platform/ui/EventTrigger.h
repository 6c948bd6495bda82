// EventTrigger: calls listeners for raw pointer events on its object — PointerDown when a pointer
// goes down on it, PointerUp when that pointer is released (wherever it is then), PointerClick
// when released over the same object, PointerEnter/PointerExit as a held pointer moves in and out.
// The on-screen throttle and brake are held this way. Fires whether or not a Button on the same
// object is interactable.
//
//   auto& t = go.AddComponent<rl::EventTrigger>();
//   t.Add(rl::EventTriggerType::PointerDown, [&] { bike.throttle = 1; });
#pragma once

#include <functional>
#include <vector>

#include "platform/data/Event.h"
#include "platform/ui/UIComponent.h"

namespace rl {

enum class EventTriggerType { PointerEnter, PointerExit, PointerDown, PointerUp, PointerClick };

class EventTrigger : public UIComponent {
 public:
  struct Entry {
    EventTriggerType eventID = EventTriggerType::PointerDown;
    Event callback;  // scene-file bindings and code listeners
  };

  UIKind kind() const noexcept override { return UIKind::EventTrigger; }
  void Awake() override;  // adds a RectTransformData when the object has none

  std::vector<Entry> triggers;

  void Add(EventTriggerType type, std::function<void()> fn);
  void Fire(EventTriggerType type) const;
};

}  // namespace rl
