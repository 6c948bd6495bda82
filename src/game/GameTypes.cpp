#include "game/GameTypes.h"

#include "game/PlatformTypes.h"

#include "platform/data/Reflection.h"
#include "racing/RacingTypes.h"
#include "content/ContentTypes.h"

namespace redline {

void RegisterGameTypes(rl::TypeRegistry& registry) {
  RegisterPlatformTypes(registry);
  (void)registry;
  RegisterRacingTypes();
  RegisterContentTypes(registry);
}

}  // namespace redline
