/*
 * Turns the touch, mouse and keyboard state of rl::Input into calls on the UI system, and connects
 * that translation to a World. Pointer calls go out before typed text, so a press that focuses a
 * field and text arriving in the same poll end up in that field.
 */
#include "platform/ui/InputBridge.h"

#include "platform/input/Input.h"

namespace rl {

namespace {
// The bridge lives as long as the World: held by a system that does nothing else.
struct BridgeHolder : System {
  UIInputBridge bridge;
};
// One id for down, move and up, so the UI system matches them to the same press.
constexpr int kMousePointer = 100;
}  // namespace

void UIInputBridge::Poll(UISystem& ui) {
  const float h = float(Input::screenSize().y);
  // On a screen 1080 pixels high, an input y of 1000 becomes 80.
  auto toUi = [h](Vector2 p) { return Vector2{p.x, h - p.y}; };
  if (Input::touchCount() > 0 || Input::mouseActsAsTouch()) {
    for (int i = 0; i < Input::touchCount(); ++i) {
      const Touch t = Input::GetTouch(i);
      switch (t.phase) {
        case TouchPhase::Began:
          ui.PointerDown(toUi(t.position), t.fingerId);
          break;
        case TouchPhase::Moved:
          ui.PointerMove(toUi(t.position), t.fingerId);
          break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
          ui.PointerUp(toUi(t.position), t.fingerId);
          break;
        case TouchPhase::Stationary:
          break;
      }
    }
  } else {
    const Vector2 p = toUi(Input::mousePosition());
    if (Input::GetMouseButtonDown(0))
      ui.PointerDown(p, kMousePointer);
    else if (Input::GetMouseButton(0))
      ui.PointerMove(p, kMousePointer);
    // Tested apart from the chain above, so a click that starts and ends within one frame sends
    // both its down and its up.
    if (Input::GetMouseButtonUp(0)) ui.PointerUp(p, kMousePointer);
  }
  if (!Input::inputString().empty()) ui.TextInput(Input::inputString());
  if (Input::GetKeyDown(KeyCode::Backspace)) ui.KeyBackspace();
  if (Input::GetKeyDown(KeyCode::Return)) ui.KeySubmit();
}

void UIInputBridge::SetTextInputActive(bool active) { Input::SetTextInputActive(active); }

UISystem& InstallUIInput(World& world) {
  UISystem* ui = world.GetSystem<UISystem>();
  if (!ui) ui = &world.AddSystem<UISystem>();
  BridgeHolder* holder = world.GetSystem<BridgeHolder>();
  if (!holder) holder = &world.AddSystem<BridgeHolder>();
  ui->SetInputSource(&holder->bridge);
  return *ui;
}

}  // namespace rl
