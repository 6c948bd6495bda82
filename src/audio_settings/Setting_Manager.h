// Setting_Manager: the menu settings screen's steering choice. One on the settings screen, created
// by the scene; the first live one is `setting_Manager`. ControlBtn stores "ControlsType"
// (0 on-screen buttons, 1 tilt) and shows the matching mark; the marks are not refreshed from the
// store when the screen opens.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/data/Reflection.h"

class Setting_Manager : public rl::Component {
 public:
  static inline rl::Handle<Setting_Manager> setting_Manager;

  rl::Handle<rl::GameObject> TiltImgae;
  rl::Handle<rl::GameObject> ButtonImage;

  void Awake() override;
  bool WantsUpdate() const override { return false; }

  // Plays the menu handler's GarrageBackSound, then 1 → tilt, 0 → buttons, else nothing more.
  void ControlBtn(int control);
  // Called by the menu navigator when the settings screen opens; does nothing.
  void setscreen(int n);
};

RL_DECLARE_REGISTRATION(Setting_Manager);
