// QualitySetting: applies the stored quality tier when its scene starts: the far clipping distance
// and the mobile post-processing effect of every camera in `AllCams`, and the crowd. Created by the
// scene. Distances in world metres. A tier other than 1, 2 or 3 (0 = never decided) runs as tier 4.
//
//   tier 1: 150, post-processing off, crowd hidden     tier 3: 250, on, hidden
//   tier 2: 180, on, hidden                            tier 4: 400, on, shown
//
// The lower tiers' effects also cost less (the same look, coarser): tier 2 draws the scene at 3/4
// of the pixels each way with a bloom of 120 px in 4 steps, tier 3 at 0.85 with 180 px in 5 steps,
// tier 4 at full size with 240 px in 5 steps. Tier 1, which has no effects, draws its cameras'
// scene at 3/4 of the pixels each way too (`Camera::renderScale`; the others at full size).
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/data/Reflection.h"
#include "platform/render/Camera.h"

namespace redline::audio_settings {

class QualitySetting : public rl::Component {
 public:
  int qualityLevel = 0;
  std::vector<rl::Handle<rl::Camera>> AllCams;
  rl::Handle<rl::GameObject> Audience;  // may be absent

  // The far clipping distance and post-processing flag of a tier.
  static float FarClipFor(int tier) noexcept;
  static bool PostProcessingFor(int tier) noexcept;
  // What a tier's screen effects cost: the bloom's size and steps, and the share of pixels drawn.
  struct EffectCost {
    int bloomResolution;
    int bloomLevels;
    float renderScale;
  };
  static EffectCost EffectCostFor(int tier) noexcept;
  // The share of each camera's pixels (each way) a tier draws the scene at, effects apart.
  static float CameraScaleFor(int tier) noexcept;

  void Start() override;
  bool WantsUpdate() const override { return false; }

  // Reads the stored tier and applies it (Start does this; the settings screen again after the
  // player picks another tier).
  void Apply();
};

RL_DECLARE_REGISTRATION(QualitySetting);

}  // namespace redline::audio_settings
