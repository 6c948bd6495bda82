/*
 * Drives the menu's screens by number: SetScreen hides the current panel, shows the next one and
 * runs what the garage or settings screen needs on opening. CurrentScreen and PreviousScreen hold
 * the navigation state, and the other screen methods go through SetScreen so that both stay in
 * step. HelmetScreen alone then overrides the return target. RateUs works apart from this, with a
 * notice that a named timer hides again.
 */
#include "menus/MainMenu12.h"

#include "ads/KavoAds.h"
#include "audio_settings/Setting_Manager.h"
#include "platform/app/App.h"
#include "platform/app/Services.h"
#include "platform/data/Event.h"
#include "platform/data/Reflection.h"

using namespace redline::ads;

using namespace redline::audio_settings;

namespace redline::menus {

namespace {

// Calls a registered no-argument operation of a component whose type this library cannot see.
void CallOperation(rl::Component* target, const char* operation) {
  // An unset target, an unregistered type, an unknown name or an operation that expects an
  // argument makes this do nothing.
  if (!target) return;
  const rl::ComponentType* type = rl::TypeRegistry::Instance().TypeOf(*target);
  if (!type) return;
  if (const rl::OperationInfo* op = type->FindOperation(operation))
    if (op->arg == rl::ArgKind::None) op->call(*target, rl::EventArg::None());
}

}  // namespace

void MainMenu12::Start() {
  // Shown before SetScreen switches it off and on, so the opening screen gets the same set-up as
  // one opened later; starting on 2 also runs the garage steps.
  SetPanelActive(CurrentScreen, true);
  SetScreen(CurrentScreen);
}

void MainMenu12::SetPanelActive(int screen, bool active) {
  if (screen < 0 || screen >= int(GamePanels.size())) return;
  if (rl::GameObject* panel = GamePanels[size_t(screen)].get()) panel->SetActive(active);
}

// The old CurrentScreen decides both the return target and the panel to hide, so it is overwritten
// only after those steps. Going from 2 to 3 remembers 2; going on from 3 still keeps 2.
void MainMenu12::SetScreen(int n) {
  // Only the home screen and the garage are places the back button returns to.
  if (CurrentScreen == kHomeScreen || CurrentScreen == kGarageScreen) PreviousScreen = CurrentScreen;
  SetPanelActive(CurrentScreen, false);
  CurrentScreen = n;
  SetPanelActive(n, true);
  if (n == kGarageScreen) {
    if (KavoAds::_KavoAds) KavoAds::_KavoAds->ShowApplovinIS();
    CallOperation(_garageManger.get(), "BikeSetPos");
    if (KavoAds::_KavoAds) KavoAds::_KavoAds->ShowBannerAd();
  } else if (n == kSettingsScreen) {
    if (Setting_Manager::setting_Manager) Setting_Manager::setting_Manager->setscreen(0);
  }
}

void MainMenu12::OpenPreviousScreenScreen() { SetScreen(PreviousScreen); }

void MainMenu12::HelmetScreen() {
  if (KavoAds::_KavoAds) KavoAds::_KavoAds->ShowISAds();
  SetScreen(kHelmetScreen);
  // Back from the helmet screen's followers leads to the helmet screen itself.
  PreviousScreen = kHelmetScreen;
}

void MainMenu12::HelmetBackButton() {
  // Hidden by number as well, since SetScreen hides only CurrentScreen, which may be another
  // screen by now.
  SetPanelActive(kHelmetScreen, false);
  SetScreen(kGarageScreen);
}

void MainMenu12::RateUs() {
  const bool opening = rl::Application::OpenURL(PlayStoreRateUS);
  if (rl::Text* text = RateUsNoticeText.get())
    text->text = opening ? "Opening the store page... thanks for rating REDLINE!"
                         : "Could not open a web browser. Rate us at " + PlayStoreRateUS;
  if (rl::GameObject* notice = RateUsNotice.get()) {
    notice->SetActive(true);
    // Drops a hide still pending from an earlier tap: with taps at 0 and 2 seconds the notice goes
    // at 5, not at 3.
    CancelInvoke("HideRateUsNotice");
    Invoke("HideRateUsNotice", kNoticeSeconds, [this] { HideRateUsNotice(); });
  }
}

void MainMenu12::HideRateUsNotice() {
  if (rl::GameObject* notice = RateUsNotice.get()) notice->SetActive(false);
}

void MainMenu12::exit() { rl::Application::Quit(); }

RL_COMPONENT(MainMenu12) {
  f.Field("GamePanels", &MainMenu12::GamePanels);
  f.Field("CurrentScreen", &MainMenu12::CurrentScreen);
  f.Field("PreviousScreen", &MainMenu12::PreviousScreen);
  f.Field("IOSRateUS", &MainMenu12::IOSRateUS);
  f.Field("PlayStoreRateUS", &MainMenu12::PlayStoreRateUS);
  f.Field("_garageManger", &MainMenu12::_garageManger);
  f.Field("RateUsNotice", &MainMenu12::RateUsNotice);
  f.Field("RateUsNoticeText", &MainMenu12::RateUsNoticeText);
  f.Operation("SetScreen", &MainMenu12::SetScreen);
  f.Operation("OpenPreviousScreenScreen", &MainMenu12::OpenPreviousScreenScreen);
  f.Operation("HelmetScreen", &MainMenu12::HelmetScreen);
  f.Operation("HelmetBackButton", &MainMenu12::HelmetBackButton);
  f.Operation("RateUs", &MainMenu12::RateUs);
  f.Operation("exit", &MainMenu12::exit);
  f.Operation("HideRateUsNotice", &MainMenu12::HideRateUsNotice);
}

}  // namespace redline::menus
