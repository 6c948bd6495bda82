/*
 * Registers the avatar record ahead of the component that holds a list of it.
 */
#include "progress/ProgressTypes.h"

#include "progress/CareerManager.h"
#include "progress/PlayerProfileManager.h"

void RegisterProgressTypes(rl::TypeRegistry& registry) {
  RegisterAvatarPicture(registry);
  RegisterPlayerProfileManager(registry);
  RegisterCareerManager(registry);
}
