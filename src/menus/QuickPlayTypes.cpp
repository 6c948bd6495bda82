/*
 * Registers the quick-play menu, the race scene's controller and the choice marks with the
 * caller's registry.
 */
#include "menus/QuickPlayTypes.h"

#include "menus/ChoiceMarks.h"
#include "menus/MainMenuController.h"
#include "menus/UIManager.h"

namespace redline::menus {

void RegisterQuickPlayTypes(rl::TypeRegistry& registry) {
  RegisterUIManager(registry);
  RegisterMainMenuController(registry);
  RegisterChoiceMarks(registry);
}

}  // namespace redline::menus
