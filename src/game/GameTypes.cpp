#include "game/GameTypes.h"

#include "platform/data/Reflection.h"

namespace redline {

void RegisterGameTypes(rl::TypeRegistry& registry) {
  (void)registry;
}

}  // namespace redline
