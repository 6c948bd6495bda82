/*
 * Passes ad requests to the advertising layer and turns the outcome of a rewarded ad into a
 * reward. Awake settles which wrapper serves the run; Start and OnEnable compare themselves with
 * that handle, so they rely on Awake having run first. ShowRewardedAd only starts an ad: the
 * outcome comes back later through the subscriptions made in OnEnable, which lead to the completed
 * or skipped handler. The layer is fetched again in each method and may be absent.
 */
#include "ads/KavoAds.h"

#include "ads/StoreManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "race/RaceGlobalData.h"

using namespace redline::race;

namespace redline::ads {

void KavoAds::Awake() {
  // A duplicate returns before touching the handle, which therefore still names the first wrapper.
  // The checks in Start and OnEnable depend on this.
  if (_KavoAds) {
    // The wrapper of an earlier scene serves the whole run. Keeping this copy's object would keep
    // its whole tree in every later scene.
    world().Destroy(gameObject());
    return;
  }
  _KavoAds = this;
  world().DontDestroyOnLoad(gameObject());
}

void KavoAds::Start() {
  // A copy that is removing itself must not start the layer over again.
  if (_KavoAds != this) return;
  if (rl::AdsLayer* ads = rl::AdsLayer::Current()) ads->Initialize();
}

void KavoAds::OnEnable() {
  // Only the surviving wrapper hears the outcome of a rewarded ad.
  if (_KavoAds != this) return;
  rl::AdsLayer* ads = rl::AdsLayer::Current();
  // A nonzero id means the subscriptions exist already. Subscribing a second time would run the
  // completed handler twice for one ad and pay 100 coins instead of 50.
  if (!ads || completedSubscription_ != 0) return;
  // The callbacks capture a handle, not `this`, so a notification that arrives after the component
  // is gone finds null and is dropped.
  const rl::Handle<KavoAds> self(this);
  completedSubscription_ = ads->Subscribe(rl::AdEvent::RewardedCompleted,
                                          [self](rl::AdNetwork network, const std::string& placement) {
                                            if (KavoAds* me = self.get())
                                              me->RewardedAdCompletedHandler(network, placement);
                                          });
  skippedSubscription_ = ads->Subscribe(rl::AdEvent::RewardedSkipped,
                                        [self](rl::AdNetwork network, const std::string& placement) {
                                          if (KavoAds* me = self.get())
                                            me->RewardedAdSkippedHandler(network, placement);
                                        });
}

void KavoAds::OnDisable() {
  rl::AdsLayer* ads = rl::AdsLayer::Current();
  if (ads) {
    if (completedSubscription_ != 0) ads->Unsubscribe(completedSubscription_);
    if (skippedSubscription_ != 0) ads->Unsubscribe(skippedSubscription_);
  }
  // Zero marks "not subscribed", which lets the next OnEnable subscribe again.
  completedSubscription_ = skippedSubscription_ = 0;
}

void KavoAds::ShowISAds() {
  rl::AdsLayer* ads = rl::AdsLayer::Current();
  // With no layer at all, both tests fail and the call ends in the log line.
  if (ads && ads->IsInterstitialReady()) {
    rl::Log("Showing Admob IS ad");
    ads->ShowInterstitial();
  } else if (ads && ads->IsInterstitialReady(rl::AdNetwork::AppLovin)) {
    rl::Log("Showing Admob IS ad");
    ads->ShowInterstitial(rl::AdNetwork::AppLovin);
  } else {
    rl::Log("No Ad is Available Right Now");
  }
}

void KavoAds::ShowApplovinIS() {
  rl::AdsLayer* ads = rl::AdsLayer::Current();
  if (ads && ads->IsInterstitialReady(rl::AdNetwork::AppLovin)) {
    rl::Log("Showing Admob IS ad");
    ads->ShowInterstitial(rl::AdNetwork::AppLovin);
  }
}

void KavoAds::ShowBannerAd() {
  rl::Log("Requesting Banner Ad ");
  if (rl::AdsLayer* ads = rl::AdsLayer::Current())
    ads->ShowBanner(rl::AdNetwork::AppLovin, rl::BannerPosition::Top, rl::BannerSize{320, 50});
}

void KavoAds::HideBannerAd() {
  rl::AdsLayer* ads = rl::AdsLayer::Current();
  // Names the same network as ShowBannerAd; the two must change together, or the banner shown
  // would not be the one hidden.
  if (ads && ads->IsInitialized()) ads->HideBanner(rl::AdNetwork::AppLovin);
}

void KavoAds::ShowRewardedAd() {
  rl::AdsLayer* ads = rl::AdsLayer::Current();
  if (ads && ads->IsRewardedReady(rl::AdNetwork::AppLovin)) {
    rl::Log("Showing Admob Rewarded ad");
    ads->ShowRewarded(rl::AdNetwork::AppLovin);
  } else {
    rl::Log("No Rewarded Ad is Available Right Now");
  }
}

void KavoAds::RewardedAdCompletedHandler(rl::AdNetwork /*network*/, const std::string& /*placement*/) {
  // The scene decides who asked: a live store manager means the menu is loaded.
  if (StoreManager* store = StoreManager::_storeManager.get()) {
    store->AddCoinsToWallet(kMenuRewardCoins);
  } else if (RaceGlobalData* race = RaceGlobalData::_racesStartUp.get()) {
    race->GiveReward();
  }
}

void KavoAds::RewardedAdSkippedHandler(rl::AdNetwork /*network*/, const std::string& /*placement*/) {
  rl::Log("Rewarded ad was skipped. The user should NOT be rewarded.");
}

RL_COMPONENT(KavoAds) {
  f.Field("IsGarrage", &KavoAds::IsGarrage);
  f.Operation("ShowISAds", &KavoAds::ShowISAds);
  f.Operation("ShowApplovinIS", &KavoAds::ShowApplovinIS);
  f.Operation("ShowBannerAd", &KavoAds::ShowBannerAd);
  f.Operation("HideBannerAd", &KavoAds::HideBannerAd);
  f.Operation("ShowRewardedAd", &KavoAds::ShowRewardedAd);
}

}  // namespace redline::ads
