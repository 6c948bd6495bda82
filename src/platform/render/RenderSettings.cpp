/*
 * Restores every scene-wide look setting by plain assignment; the literals repeat the header's
 * initialisers, so change both together.
 */
#include "platform/render/RenderSettings.h"

namespace rl {

void RenderSettings::Reset() {
  fog = false;
  fogColor = {0.5f, 0.5f, 0.5f, 1};
  fogDensity = 0.01f;
  fogStartDistance = 0;
  fogSkyOpacity = 0.6f;
  ambientLight = {0.35f, 0.38f, 0.45f, 1};
  ambientIntensity = 1.0f;
  skyColor = {0.33f, 0.55f, 0.85f, 1};
  horizonColor = {0.72f, 0.82f, 0.92f, 1};
}

}  // namespace rl
