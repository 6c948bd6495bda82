// MenuPanel: lets the menu's buttons open and close an overlay panel (the not-enough-coins notice,
// the loading screen) that no game component owns. Sits on the panel's own object, created by the
// scene and ended with it; Open/Close act on that object. `onHide` runs whenever the panel goes
// from shown to hidden, by Close or by anything else (the navigator leaving a screen), so a
// screen can put away what it opened (the garage's upgrade view).
#pragma once

#include "platform/core/Component.h"
#include "platform/data/Event.h"
#include "platform/data/Reflection.h"

namespace redline::menus {

class MenuPanel : public rl::Component {
 public:
  rl::Event onHide;

  bool WantsUpdate() const override { return false; }
  void OnDisable() override { onHide.Invoke(); }

  void Open();
  void Close();
};

RL_DECLARE_REGISTRATION(MenuPanel);

}  // namespace redline::menus
