// Setting_Manager: the menu settings screen's steering and graphics quality choices. One on the
// settings screen, created by the scene; the first live one is `setting_Manager`. ControlBtn
// stores "ControlsType" (0 on-screen buttons, 1 tilt) and shows the matching mark; QualityBtn
// stores "QualityLevel" (1 low … 4 high), shows its mark and applies the tier to the scene at once.
// Each time the screen opens (setscreen) every mark is shown from the store again, so a steering
// change made in a race shows on the menu's screen.
#pragma once

#include <vector>

#include "audio_settings/QualitySetting.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/data/Reflection.h"

namespace redline::audio_settings {

class Setting_Manager : public rl::Component {
 public:
  static inline rl::Handle<Setting_Manager> setting_Manager;

  rl::Handle<rl::GameObject> TiltImgae;
  rl::Handle<rl::GameObject> ButtonImage;
  // The marks of the four quality tiers, tier 1 first (may be empty: a race scene has none).
  std::vector<rl::Handle<rl::GameObject>> QualityMarks;
  // The scene's tier applier, run again when the tier changes (may be left unset).
  rl::Handle<QualitySetting> Quality;

  void Awake() override;
  bool WantsUpdate() const override { return false; }

  // Plays the menu handler's GarrageBackSound, then 1 → tilt, 0 → buttons, else nothing more.
  void ControlBtn(int control);
  // The quality choices: stores tier 1…4 (anything else changes nothing), shows its mark and
  // re-applies the tier through `Quality`. Plays the same click as ControlBtn.
  void QualityBtn(int tier);
  // Called by the menu navigator when the settings screen opens: shows every mark from the store.
  void setscreen(int n);
  // The tier whose mark the screen shows for a stored value (a tier never decided shows as 4,
  // the tier it runs at).
  static int ShownTier(int stored) noexcept;
};

RL_DECLARE_REGISTRATION(Setting_Manager);

}  // namespace redline::audio_settings
