// KavoAds: the game's advertising wrapper, the only code that talks to the advertising layer
// (rl::AdsLayer). A singleton for the whole run: the first one created registers in `_KavoAds`
// and keeps its object across scene loads; a copy in a scene loaded later destroys its own object.
// It shows interstitials (with a fallback to AppLovin), the banner and rewarded ads, and when a
// rewarded ad completes it hands out the reward: 50 coins to the menu's wallet when the menu's
// StoreManager is alive, otherwise the race director's doubled race reward.
//
// Every show operation returns at once and reports nothing to its caller.
//
//   if (KavoAds::_KavoAds) KavoAds::_KavoAds->ShowISAds();
#pragma once

#include <string>

#include "platform/ads/AdsLayer.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/data/Reflection.h"

namespace redline::ads {

class KavoAds : public rl::Component {
 public:
  static inline rl::Handle<KavoAds> _KavoAds;

  bool IsGarrage = false;  // set in the scene; nothing reads it

  void Awake() override;
  void Start() override;      // initialises the advertising layer
  void OnEnable() override;   // subscribes to the rewarded notifications
  void OnDisable() override;  // unsubscribes
  bool WantsUpdate() const override { return false; }

  // Interstitial from the default network if ready, else from AppLovin, else a log line.
  void ShowISAds();
  // AppLovin interstitial if one is ready; otherwise nothing.
  void ShowApplovinIS();
  void ShowBannerAd();
  void HideBannerAd();
  void ShowRewardedAd();

  void RewardedAdCompletedHandler(rl::AdNetwork network, const std::string& placement);
  void RewardedAdSkippedHandler(rl::AdNetwork network, const std::string& placement);

  // Coins the menu's wallet receives for a watched rewarded ad.
  static constexpr int kMenuRewardCoins = 50;

 private:
  int completedSubscription_ = 0;
  int skippedSubscription_ = 0;
};

RL_DECLARE_REGISTRATION(KavoAds);

}  // namespace redline::ads
