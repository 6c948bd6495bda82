/*
 * Answers clock queries by reading the current World's clock, or a default-constructed idle clock
 * when no World exists. Inside a fixed step the delta and game time switch to the fixed values.
 */
#include "platform/core/Time.h"

#include <algorithm>

#include "platform/core/World.h"

namespace rl::Time {
namespace {
const Clock& C() {
  static const Clock idle{};
  World* w = World::Current();
  return w ? w->clock() : idle;
}
}  // namespace

float deltaTime() { return float(C().inFixedStep ? C().fixedDeltaTime : C().deltaTime); }
float unscaledDeltaTime() { return float(C().unscaledDeltaTime); }
float fixedDeltaTime() { return float(C().fixedDeltaTime); }
float time() { return float(timeAsDouble()); }
double timeAsDouble() { return C().inFixedStep ? C().fixedTime : C().time; }
float unscaledTime() { return float(C().unscaledTime); }
float timeSinceLevelLoad() { return float(C().time - C().levelLoadTime); }
float realtimeSinceStartup() { return float(C().unscaledTime); }
float timeScale() { return float(C().timeScale); }
void set_timeScale(float scale) {
  // Dropped without a World, since the idle clock is constant. Negative scales become 0, so game
  // time can stop but not run backwards.
  if (World* w = World::Current()) w->clock().timeScale = std::max(0.0f, scale);
}
float maximumDeltaTime() { return float(C().maximumDeltaTime); }
int64_t frameCount() { return C().frameCount; }
bool inFixedTimeStep() { return C().inFixedStep; }

}  // namespace rl::Time
