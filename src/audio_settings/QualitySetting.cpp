/*
 * Turns the stored quality tier into camera, effect and crowd settings. The static functions map a
 * tier to values and hold no state; Apply reads the tier and writes those values to the scene's
 * objects.
 */
#include "audio_settings/QualitySetting.h"

#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/MobilePostProcessing.h"

namespace redline::audio_settings {

float QualitySetting::FarClipFor(int tier) noexcept {
  switch (tier) {
    case 1:
      return 150.0f;
    case 2:
      return 180.0f;
    case 3:
      return 250.0f;
    default:
      return 400.0f;  // tier 4, and a tier never decided
  }
}

bool QualitySetting::PostProcessingFor(int tier) noexcept { return tier != 1; }

QualitySetting::EffectCost QualitySetting::EffectCostFor(int tier) noexcept {
  switch (tier) {
    case 1:
    case 2:
      return {120, 4, 0.75f};
    case 3:
      return {180, 5, 0.85f};
    default:
      return {240, 5, 1.0f};
  }
}

float QualitySetting::CameraScaleFor(int tier) noexcept { return tier == 1 ? 0.75f : 1.0f; }

void QualitySetting::Start() { Apply(); }

void QualitySetting::Apply() {
  qualityLevel = rl::PrefStore::Instance().GetInt(rl::keys::QualityLevel, 0);
  const float farClip = FarClipFor(qualityLevel);
  const bool post = PostProcessingFor(qualityLevel);
  // Each value is written on every tier, not just on the low ones, so Apply can be repeated after
  // a change: going from tier 1 to tier 3 takes the camera's renderScale from 0.75 back to 1.0.
  for (const rl::Handle<rl::Camera>& cam : AllCams) {
    rl::Camera* camera = cam.get();
    if (!camera) continue;
    camera->farClipPlane = farClip;
    camera->renderScale = CameraScaleFor(qualityLevel);
    // A camera without the effect still gets its clip distance and scale.
    if (auto* effect = camera->GetComponent<rl::MobilePostProcessing>()) {
      const EffectCost cost = EffectCostFor(qualityLevel);
      effect->bloomResolution = cost.bloomResolution;
      effect->bloomLevels = cost.bloomLevels;
      effect->renderScale = cost.renderScale;
      effect->set_enabled(post);
    }
  }
  // Shown for 0, 4 and anything else outside 1 to 3, in step with the default case of FarClipFor.
  if (rl::GameObject* crowd = Audience.get()) crowd->SetActive(qualityLevel < 1 || qualityLevel > 3);
}

RL_COMPONENT(QualitySetting) {
  f.Field("qualityLevel", &QualitySetting::qualityLevel);
  f.Field("AllCams", &QualitySetting::AllCams);
  f.Field("Audience", &QualitySetting::Audience);
  f.Operation("Apply", &QualitySetting::Apply);
}

}  // namespace redline::audio_settings
