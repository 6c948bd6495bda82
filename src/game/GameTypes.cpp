#include "game/GameTypes.h"

#include "platform/data/Reflection.h"
#include "racing/RacingTypes.h"

namespace redline {

void RegisterGameTypes(rl::TypeRegistry& registry) {
  (void)registry;
  RegisterRacingTypes();
}

}  // namespace redline
