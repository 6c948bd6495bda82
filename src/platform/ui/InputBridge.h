// UIInputBridge: feeds the UI system from rl::Input — touches (and the mouse, which acts as a
// finger by default) become pointer down/move/up; typed text, Backspace and Return go to a
// focused InputField, and focusing one starts the keyboard's text input.
//
// Owned by whoever installs it (InstallUIInput keeps one for the World's lifetime); register it
// with UISystem::SetInputSource. Input positions are bottom-left pixels; the UI's are top-left.
#pragma once

#include "platform/ui/UISystem.h"

namespace rl {

class UIInputBridge : public UIInputSource {
 public:
  void Poll(UISystem& ui) override;
  void SetTextInputActive(bool active) override;
};

// Adds a UI system if the World has none and connects it to rl::Input. Returns the UI system.
UISystem& InstallUIInput(World& world);

}  // namespace rl
