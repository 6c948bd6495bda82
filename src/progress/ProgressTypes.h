// ProgressTypes: registers the wallet and profile (PlayerProfileManager, AvatarPicture) and the
// career board (CareerManager) with the TypeRegistry. Called once from the game's type
// registration, before any scene loads; the menu types register first.
#pragma once

#include "platform/data/Reflection.h"

namespace redline::progress {

void RegisterProgressTypes(rl::TypeRegistry& registry);

}  // namespace redline::progress
