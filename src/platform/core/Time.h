// Time: the game clock of the current World, read by components.
//
// All values are seconds. `deltaTime` is scaled game time for this frame (the real frame time,
// capped at `maximumDeltaTime` = 0.333 s, times `timeScale`); inside FixedUpdate and physics
// callbacks it reads `fixedDeltaTime` (0.02 s). `time` is the scaled game time since start,
// `unscaledTime` the capped real time. Game time is summed in doubles so it never drifts.
#pragma once

#include <cstdint>

namespace rl::Time {

float deltaTime();
float unscaledDeltaTime();
float fixedDeltaTime();
float time();
double timeAsDouble();
float unscaledTime();
float timeSinceLevelLoad();
float realtimeSinceStartup();  // same as unscaledTime: deterministic in headless runs
float timeScale();
void set_timeScale(float scale);  // negative values are clamped to 0
float maximumDeltaTime();
int64_t frameCount();
bool inFixedTimeStep();

}  // namespace rl::Time
