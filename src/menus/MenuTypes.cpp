/*
 * Hands the caller's registry to each component's own Register function; a component added to this
 * group needs its header and its call here.
 */
#include "menus/MenuTypes.h"

#include "menus/MainMenu12.h"
#include "menus/MenuPanel.h"
#include "menus/MenuSoundClip.h"
#include "menus/Showroom.h"
#include "menus/Splashmanager.h"

namespace redline::menus {

void RegisterMenuTypes(rl::TypeRegistry& registry) {
  RegisterSplashmanager(registry);
  RegisterMainMenu12(registry);
  RegisterMenuPanel(registry);
  RegisterMenuSoundClip(registry);
  RegisterShowroom(registry);
}

}  // namespace redline::menus
