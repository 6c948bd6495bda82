// The quick-play flow's registered types: its menu (UIManager) and its race scene's controller
// (MainMenuController).
#pragma once

#include "platform/data/Reflection.h"

namespace redline::menus {

void RegisterQuickPlayTypes(rl::TypeRegistry& registry);

}  // namespace redline::menus
