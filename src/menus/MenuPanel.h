// MenuPanel: lets the menu's buttons open and close an overlay panel (the not-enough-coins notice,
// the loading screen) that no game component owns. Sits on the panel's own object, created by the
// scene and ended with it; Open/Close act on that object.
#pragma once

#include "platform/core/Component.h"
#include "platform/data/Reflection.h"

class MenuPanel : public rl::Component {
 public:
  bool WantsUpdate() const override { return false; }

  void Open();
  void Close();
};

RL_DECLARE_REGISTRATION(MenuPanel);
