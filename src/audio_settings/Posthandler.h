// Posthandler: chooses one of two mobile post-processing effects by scene when its scene starts
// (`_post3` in the scene "Track03", `_post2` elsewhere) and switches both off on quality tier 1.
// Created by the scene.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/data/Reflection.h"
#include "platform/render/MobilePostProcessing.h"

namespace redline::audio_settings {

class Posthandler : public rl::Component {
 public:
  rl::Handle<rl::MobilePostProcessing> _post3;
  rl::Handle<rl::MobilePostProcessing> _post2;

  void Start() override;
  bool WantsUpdate() const override { return false; }
};

RL_DECLARE_REGISTRATION(Posthandler);

}  // namespace redline::audio_settings
