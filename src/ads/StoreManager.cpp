/*
 * Runs the menu's rewarded-ad button and reaches the wallet and garage by operation name.
 * ShowRewardedAd disables the button, starts a timer and asks KavoAds for an ad. KavoAds pays
 * through AddCoinsToWallet, not GiveReward, so on that path the timer is what enables the button
 * again.
 */
#include "ads/StoreManager.h"

#include "ads/KavoAds.h"

namespace redline::ads {

namespace {

// Calls a registered operation of a menu component by name (the wallet's "AddCoins", the garage's
// "UnlockBike_ByAd_Button"); false when the component is gone or has no such operation.
bool CallOperation(const rl::Handle<rl::Component>& target, std::string_view name, const rl::EventArg& arg) {
  rl::Component* c = target.get();
  if (!c) return false;
  const rl::ComponentType* type = rl::TypeRegistry::Instance().TypeOf(*c);
  const rl::OperationInfo* op = type ? type->FindOperation(name) : nullptr;
  // The argument kind must match too: "AddCoins" registered without an int argument is refused
  // here rather than called wrongly.
  if (!op || op->arg != arg.kind) return false;
  op->call(*c, arg);
  return true;
}

void SetInteractable(const rl::Handle<rl::Button>& button, bool on) {
  if (rl::Button* b = button.get()) b->interactable = on;
}

}  // namespace

void StoreManager::Awake() {
  if (!_storeManager) _storeManager = this;
}

void StoreManager::ShowRewardedAd() {
  SetInteractable(DoubleRewardButton, false);
  // Restarts the wait. After requests at 0 s and 3 s, the first timer would enable the button at 4
  // s; with it stopped, the button returns at 7 s.
  if (watchdog_) StopCoroutine(watchdog_);
  watchdog_ = StartCoroutine(CheckAdNotFailed());
  if (KavoAds* ads = KavoAds::_KavoAds.get()) ads->ShowRewardedAd();
}

rl::Coroutine StoreManager::CheckAdNotFailed() {
  co_await rl::WaitForSeconds(kWatchdogSeconds);
  SetInteractable(DoubleRewardButton, true);
  // Clears the handle so that a later request does not try to stop a finished coroutine.
  watchdog_ = {};
}

void StoreManager::GiveReward() {
  if (watchdog_) StopCoroutine(watchdog_);
  watchdog_ = {};
  AddCoinsToWallet(100);
  SetInteractable(DoubleRewardButton, true);
}

void StoreManager::FailTowShowReward() { SetInteractable(DoubleRewardButton, true); }

void StoreManager::UnlockByAdButton() {
  CallOperation(_garrageManager, "UnlockBike_ByAd_Button", rl::EventArg::None());
}

bool StoreManager::AddCoinsToWallet(int amount) {
  return CallOperation(playerProfileHandler, "AddCoins", rl::EventArg::Int(amount));
}

RL_COMPONENT(StoreManager) {
  f.Field("playerProfileHandler", &StoreManager::playerProfileHandler).Refers("PlayerProfileManager");
  f.Field("DoubleRewardButton", &StoreManager::DoubleRewardButton);
  f.Field("_garrageManager", &StoreManager::_garrageManager);
  f.Operation("ShowRewardedAd", &StoreManager::ShowRewardedAd);
  f.Operation("GiveReward", &StoreManager::GiveReward);
  f.Operation("FailTowShowReward", &StoreManager::FailTowShowReward);
  f.Operation("UnlockByAdButton", &StoreManager::UnlockByAdButton);
}

}  // namespace redline::ads
