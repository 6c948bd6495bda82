// Mathf::PerlinNoise, on stb_perlin (the one translation unit that holds its implementation).
#include "platform/core/Math.h"

#define STB_PERLIN_IMPLEMENTATION
#include <stb/stb_perlin.h>

namespace rl::Mathf {

// stb_perlin's 3-D gradient noise sampled on the z = 0 plane: 0 on every integer lattice point,
// roughly -1…1 elsewhere; mapped to 0…1 and clamped. Pure function of (x, y), so deterministic.
// No wrapping is requested, so the lattice repeats every 256 units (stb's permutation table).
float PerlinNoise(float x, float y) {
  float n = stb_perlin_noise3(x, y, 0.0f, 0, 0, 0);
  return Clamp01(0.5f + 0.5f * n);
}

}  // namespace rl::Mathf
