// MobilePostProcessing: screen effects of the Camera on the same object.
//
// Added beside a Camera (AddComponent or the scene loader); ends with its object. The effects apply
// while the component is enabled and its object is active; disabling it turns them all off from the
// next frame drawn. No effect headless. Bloom costs the most on software GPUs. While the effects
// are on, the camera's scene is drawn with 2× multisampling (the renderer needs it to hand the
// frame to the effects intact on Mesa's software GPU).
//
// Units: intensities 0…1; contrast and saturation are multipliers (1 = unchanged). Colour grading
// also turns on filmic tone mapping (without it colours reach the screen as authored).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace rl {

class MobilePostProcessing : public Component {
 public:
  bool bloom = true;
  float bloomIntensity = 0.15f;

  bool vignette = true;
  float vignetteIntensity = 0.35f;  // how far the dark edge reaches in (0 none, 1 to the centre)
  Color vignetteColor = Color::Black();

  bool fxaa = true;

  bool colorGrading = true;
  float contrast = 1.1f;
  float saturation = 1.1f;

  // What the effects cost (the look stays: a lower setting draws the same picture coarser).
  int bloomResolution = 240;  // pixels along the short side of the first bloom image
  int bloomLevels = 5;        // blur steps, 3…12 (fewer spread the glow less far)
  float renderScale = 1.0f;   // share of the camera's pixels (each way) the scene is drawn at,
                              // 0.5…1, scaled up to the camera's size by the effects

  bool WantsUpdate() const override { return false; }
};

}  // namespace rl
