/*
 * Counts game time into a two-state phase and writes the intensity of both light groups on each
 * update, overwriting values set elsewhere.
 */
#include "racing/bike/PoliceLights.h"

#include "platform/core/Time.h"

using namespace rl;

namespace redline::racing {

void PoliceLights::Update() {
  if (activeLight) {
    clock_ += Time::deltaTime();
    // An interval of zero or less would keep the loop below from ending.
    const float interval = flashInterval > 0 ? flashInterval : 0.25f;
    // A long frame may flip more than once: 0.6 s at 0.25 flips twice and carries 0.1 s over.
    while (clock_ >= interval) {
      clock_ -= interval;
      phase_ ^= 1;
    }
  } else {
    // Switching on again therefore starts with a full red interval.
    clock_ = 0;
    phase_ = 0;
  }
  const float red = activeLight && phase_ == 0 ? intensity : 0.0f;
  const float blue = activeLight && phase_ == 1 ? intensity : 0.0f;
  for (const Handle<Light>& l : redLights)
    if (Light* light = l.get()) light->intensity = red;
  for (const Handle<Light>& l : blueLights)
    if (Light* light = l.get()) light->intensity = blue;
}

}  // namespace redline::racing
