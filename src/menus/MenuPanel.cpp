/*
 * Opens and closes a panel through its own object's active state, so closing it leads to OnDisable
 * and onHide.
 */
#include "menus/MenuPanel.h"

#include "platform/core/Object.h"

namespace redline::menus {

void MenuPanel::Open() { gameObject().SetActive(true); }

void MenuPanel::Close() { gameObject().SetActive(false); }

RL_COMPONENT(MenuPanel) {
  f.Field("onHide", &MenuPanel::onHide);
  f.Operation("Open", &MenuPanel::Open);
  f.Operation("Close", &MenuPanel::Close);
}

}  // namespace redline::menus
