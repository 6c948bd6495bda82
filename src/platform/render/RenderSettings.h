// RenderSettings: the scene-wide look: sky, fog and ambient light. Process-wide values, set by the
// scene loader or game code and read by the renderer each frame drawn (ignored headless).
//
// Colours in sRGB 0…1. Fog is exponential: visibility falls as exp(-fogDensity × distance in
// metres); the sky is tinted by fog at most by fogSkyOpacity. Ambient light is what lights the
// sides no light reaches (intensity 1 = the ambient colour times the surface colour).
#pragma once

#include "platform/core/Math.h"

namespace rl {

struct RenderSettings {
  static inline bool fog = false;
  static inline Color fogColor{0.5f, 0.5f, 0.5f, 1};
  static inline float fogDensity = 0.01f;    // per metre
  static inline float fogStartDistance = 0;  // metres from the camera
  static inline float fogSkyOpacity = 0.6f;  // 0…1

  static inline Color ambientLight{0.35f, 0.38f, 0.45f, 1};
  static inline float ambientIntensity = 1.0f;

  // The sky: a gradient from the horizon up to the zenith (equal colours give a flat sky).
  static inline Color skyColor{0.33f, 0.55f, 0.85f, 1};
  static inline Color horizonColor{0.72f, 0.82f, 0.92f, 1};

  static void Reset();  // back to the values above
};

}  // namespace rl
