// StoreManager: the menu's free-coins button (watch a rewarded ad, receive coins). One in the menu
// scene, created by the scene; the first live one is `_storeManager`, which the ad wrapper tests to
// tell the menu from a race scene (a handle left over from the unloaded menu tests false).
//
// The wallet (`playerProfileHandler`, the profile manager) and the garage handler are reached
// through their registered operations "AddCoins" (one int) and "UnlockBike_ByAd_Button", so this
// builds before those menu components exist; a reference to anything without the operation does
// nothing.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/data/Reflection.h"
#include "platform/ui/Button.h"

namespace redline::ads {

class StoreManager : public rl::Component {
 public:
  static inline rl::Handle<StoreManager> _storeManager;

  rl::Handle<rl::Component> playerProfileHandler;  // the menu's wallet (PlayerProfileManager)
  rl::Handle<rl::Button> DoubleRewardButton;
  rl::Handle<rl::Component> _garrageManager;  // the garage handler

  void Awake() override;
  bool WantsUpdate() const override { return false; }

  // Free-coins button: disable it, start the 4-second watchdog, ask for a rewarded ad.
  void ShowRewardedAd();
  // Watchdog: 4 s of game time, then the button is interactive again.
  rl::Coroutine CheckAdNotFailed();
  void GiveReward();
  void FailTowShowReward();
  void UnlockByAdButton();

  // Adds coins through the wallet's "AddCoins"; false when there is no wallet to take them.
  bool AddCoinsToWallet(int amount);

  static constexpr float kWatchdogSeconds = 4.0f;

 private:
  rl::CoroutineHandle watchdog_{};
};

RL_DECLARE_REGISTRATION(StoreManager);

}  // namespace redline::ads
