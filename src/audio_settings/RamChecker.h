// RamChecker: decides the graphics quality tier once, on the first run, from the device's memory
// size, and stores it under "QualityLevel" (1 below 2000 MB, 2 below 3000, 3 below 4000, else 4).
// A stored non-zero tier is never decided again. Created by the scene; no fields.
#pragma once

#include "platform/core/Component.h"
#include "platform/data/Reflection.h"

namespace redline::audio_settings {

class RamChecker : public rl::Component {
 public:
  // Where the memory size in megabytes comes from: the device (rl::SystemInfo) unless a test
  // substitutes its own.
  static inline int (*memorySize)() = nullptr;

  // The tier for a device of `megabytes` of memory.
  static int TierForMemory(int megabytes) noexcept;

  void Start() override;
  bool WantsUpdate() const override { return false; }
};

RL_DECLARE_REGISTRATION(RamChecker);

}  // namespace redline::audio_settings
