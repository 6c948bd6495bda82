/*
 * Sorts the device into a tier by its memory size and writes that tier only while the stored one
 * reads 0, so an earlier decision or a choice made on the settings screen stays.
 */
#include "audio_settings/RamChecker.h"

#include "platform/app/Services.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

namespace redline::audio_settings {

// Each bound belongs to the tier above it: 1999 gives 1, 2000 gives 2, 4000 gives 4.
int RamChecker::TierForMemory(int megabytes) noexcept {
  if (megabytes < 2000) return 1;
  if (megabytes < 3000) return 2;
  if (megabytes < 4000) return 3;
  return 4;
}

void RamChecker::Start() {
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  if (prefs.GetInt(rl::keys::QualityLevel, 0) != 0) return;  // decided on an earlier run
  const int megabytes = memorySize ? memorySize() : rl::SystemInfo::systemMemorySize();
  prefs.SetInt(rl::keys::QualityLevel, TierForMemory(megabytes));
}

RL_COMPONENT(RamChecker) {}

}  // namespace redline::audio_settings
