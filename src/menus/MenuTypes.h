// MenuTypes: registers the boot and menu components (Splashmanager, MainMenu12, MenuPanel,
// MenuSoundClip, Showroom) with the TypeRegistry. Called once from the game's type registration, before
// any scene loads.
#pragma once

#include "platform/data/Reflection.h"

namespace redline::menus {

void RegisterMenuTypes(rl::TypeRegistry& registry);

}  // namespace redline::menus
