// MainMenu12: the menu scene's screen navigator. One in the menu scene, created by the scene and
// ended with it (each load of "MainMenu" starts it again from its scene values).
//
// The menu is a set of full-screen panels, one per screen number (the index into GamePanels); the
// navigator keeps exactly one of them active and remembers the screen the back button returns to:
// the home screen (0) or the garage (2), whichever was left last. Opening the garage asks for an
// AppLovin interstitial, puts the garage's bike showcase in place and shows the banner; the helmet
// screen (8) comes with an interstitial. RateUs says on screen whether the store page opens. Advertising
// calls return at once and are skipped when the advertising wrapper is not alive.
//
//   menu->SetScreen(2);                 // garage
//   menu->OpenPreviousScreenScreen();   // back to the home screen
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/data/Reflection.h"
#include "platform/ui/Text.h"

namespace redline::menus {

class MainMenu12 : public rl::Component {
 public:
  // Screen numbers the code opens itself; the other panels are reached from buttons only.
  static constexpr int kHomeScreen = 0;
  static constexpr int kGarageScreen = 2;
  static constexpr int kSettingsScreen = 3;
  static constexpr int kHelmetScreen = 8;

  std::vector<rl::Handle<rl::GameObject>> GamePanels;
  int CurrentScreen = 0;   // scene value: the screen shown when the menu starts
  int PreviousScreen = 0;  // where OpenPreviousScreenScreen returns to
  std::string IOSRateUS;
  std::string PlayStoreRateUS;
  // The garage handler; reached through its registered operation "BikeSetPos" so the navigator
  // builds before the garage does.
  rl::Handle<rl::Component> _garageManger;
  // A short notice RateUs shows for a few seconds, saying whether the store page is opening; a
  // desktop without a browser would otherwise leave the tap unanswered. May be left unset.
  rl::Handle<rl::GameObject> RateUsNotice;
  rl::Handle<rl::Text> RateUsNoticeText;
  static constexpr float kNoticeSeconds = 3.0f;

  void Start() override;
  bool WantsUpdate() const override { return false; }

  void SetScreen(int n);
  void OpenPreviousScreenScreen();
  void HelmetScreen();
  void HelmetBackButton();
  void RateUs();
  void exit();
  void HideRateUsNotice();

 private:
  void SetPanelActive(int screen, bool active);
};

RL_DECLARE_REGISTRATION(MainMenu12);

}  // namespace redline::menus
