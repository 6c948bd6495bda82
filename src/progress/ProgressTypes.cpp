/*
 * Registers AvatarPicture first, then the profile manager that holds a list of them, then
 * CareerManager.
 */
#include "progress/ProgressTypes.h"

#include "progress/CareerManager.h"
#include "progress/PlayerProfileManager.h"

namespace redline::progress {

void RegisterProgressTypes(rl::TypeRegistry& registry) {
  RegisterAvatarPicture(registry);
  RegisterPlayerProfileManager(registry);
  RegisterCareerManager(registry);
}

}  // namespace redline::progress
