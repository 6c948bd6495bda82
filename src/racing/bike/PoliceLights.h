// PoliceLights: the flashing lights of a police bike, switched on and off by the gameplay camera's
// light switch (BikeCamera::PoliceLightSwitch, the E key). While `activeLight` is set the lights of
// `redLights` and `blueLights` take turns at `intensity`, changing every `flashInterval` seconds of
// game time; while it is clear they are all at 0. Added by the bike's scene data.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/data/Reflection.h"
#include "platform/render/Light.h"

namespace redline::racing {

class PoliceLights : public rl::Component {
 public:
  bool activeLight = false;
  std::vector<rl::Handle<rl::Light>> redLights;
  std::vector<rl::Handle<rl::Light>> blueLights;
  float intensity = 4;
  float flashInterval = 0.25f;

  // True while the red group is lit (false while the blue one is, or while switched off).
  bool redPhase() const noexcept { return activeLight && phase_ == 0; }

  void Update() override;

 private:
  float clock_ = 0;
  int phase_ = 0;
};

void RegisterPoliceLights(rl::TypeRegistry& registry);

}  // namespace redline::racing
