// SteeringMarks: the two marks of a steering choice shown in a race (on-screen buttons or tilt),
// set from the stored "ControlsType" (0 buttons, anything else tilt) each time their panel is
// shown, so a panel opened in the race shows the mode the race applied. While the panel is up,
// the choice's own controls (Setting_Manager.ControlBtn) move the marks.
//
// Created by the scene on the panel's steering row; `tiltMark` and `buttonsMark` are set there.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/data/Reflection.h"

namespace redline::audio_settings {

class SteeringMarks : public rl::Component {
 public:
  rl::Handle<rl::GameObject> tiltMark;
  rl::Handle<rl::GameObject> buttonsMark;

  void OnEnable() override;
  bool WantsUpdate() const override { return false; }
};

RL_DECLARE_REGISTRATION(SteeringMarks);

}  // namespace redline::audio_settings
