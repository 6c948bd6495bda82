#include "game/GameTypes.h"

#include "game/PlatformTypes.h"

#include "platform/data/Reflection.h"
#include "racing/RacingTypes.h"

namespace redline {

void RegisterGameTypes(rl::TypeRegistry& registry) {
  RegisterPlatformTypes(registry);
  (void)registry;
  RegisterRacingTypes();
}

}  // namespace redline
