// AdsLayer: the advertising layer the game's ad wrapper talks to — interstitials, a banner and
// rewarded ads from named networks, with their outcome notifications.
//
// No real ad network is reachable from the game, so this layer is a built-in test network that
// behaves like one: after Initialize each ad unit loads for `loadDelay` seconds of real (unscaled)
// time and is then ready; showing one uses it up and starts loading the next. What is available,
// how long loads take and how a rewarded ad ends are AdsSettings, so a run can be scripted.
//
// On screen (a UI canvas of its own, kept across scene loads, drawn above the game's canvases):
//   interstitial  a full-screen "Advertisement" card with a Close control
//   rewarded      the card with a progress bar and a Skip control; completes when watched to the end
//   banner        a 320 × 50 strip (device-independent pixels) at the top; stays until hidden
// Full-screen ads take every tap while they show, and they pause the app as a phone does under
// one (World::SetAppPaused): game time, physics, the game's components and sounds stand still
// until the ad ends, then go on as they were. The layer never touches the time scale; it counts
// real time (Clock::realDeltaTime), so ads run while the game is paused either way.
//
// Notifications (rewarded completed / skipped, interstitial closed) are queued and delivered on
// the main thread at the start of the World's next frame — also when the outcome is reported from
// another thread (PostRewardedResult), as a real network's callbacks would be.
//
// Created by world.AddSystem<rl::AdsLayer>(settings); found with AdsLayer::Current().
#pragma once

#include <array>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace rl {

class Image;
class Text;

enum class AdNetwork { AdMob, AppLovin };
inline constexpr int kAdNetworkCount = 2;
inline constexpr const char* kDefaultPlacement = "DefaultAd";
std::string_view AdNetworkName(AdNetwork n) noexcept;

enum class BannerPosition { Top, Bottom };
struct BannerSize {
  int width = 320, height = 50;  // device-independent pixels
};

// How one ad unit of the test network behaves.
struct AdFill {
  bool available = true;  // false: loads never succeed, the unit is never ready
  float loadDelay = 2;    // seconds of real time from the start of a load to ready
};

enum class RewardedOutcome {
  ByPlayer,  // plays to the end and completes unless the Skip control is pressed
  Complete,  // as ByPlayer (named for scripts that want a completion)
  Skip,      // the player presses Skip after `skipAfter` seconds
};

struct AdsSettings {
  AdNetwork defaultInterstitialNetwork = AdNetwork::AdMob;
  std::array<AdFill, kAdNetworkCount> interstitial{};  // by network
  std::array<AdFill, kAdNetworkCount> rewarded{};
  std::array<AdFill, kAdNetworkCount> banner{AdFill{true, 0.5f}, AdFill{true, 0.5f}};
  float rewardedLength = 15;  // seconds a rewarded ad plays
  RewardedOutcome rewardedOutcome = RewardedOutcome::ByPlayer;
  float skipAfter = 5;               // RewardedOutcome::Skip
  float interstitialAutoClose = -1;  // seconds until the test player closes it; < 0 waits for Close
  bool reloadAfterShow = true;
};

enum class AdEvent { RewardedCompleted, RewardedSkipped, InterstitialClosed };

class AdsLayer : public System {
 public:
  using Handler = std::function<void(AdNetwork network, const std::string& placement)>;
  enum class Showing { None, Interstitial, Rewarded };

  explicit AdsLayer(AdsSettings settings = {});
  ~AdsLayer() override;
  static AdsLayer* Current() noexcept;  // the current World's layer, or null

  AdsSettings& settings() noexcept { return settings_; }

  // ---- the operations the game's wrapper uses; all return at once ----
  void Initialize();
  bool IsInitialized() const noexcept { return initialized_; }
  bool IsInterstitialReady() const { return IsInterstitialReady(settings_.defaultInterstitialNetwork); }
  bool IsInterstitialReady(AdNetwork network, std::string_view placement = kDefaultPlacement) const;
  void ShowInterstitial() { ShowInterstitial(settings_.defaultInterstitialNetwork); }
  void ShowInterstitial(AdNetwork network, std::string_view placement = kDefaultPlacement);
  void ShowBanner(AdNetwork network, BannerPosition position = BannerPosition::Top, BannerSize size = {},
                  std::string_view placement = kDefaultPlacement);
  void HideBanner(AdNetwork network, std::string_view placement = kDefaultPlacement);
  bool IsRewardedReady(AdNetwork network, std::string_view placement = kDefaultPlacement) const;
  void ShowRewarded(AdNetwork network, std::string_view placement = kDefaultPlacement);

  // ---- notifications ----
  int Subscribe(AdEvent event, Handler handler);  // returns an id for Unsubscribe
  void Unsubscribe(int id);
  // Thread-safe: reports a rewarded outcome as a network's callback thread would.
  void PostRewardedResult(bool completed, AdNetwork network, std::string placement);

  // ---- what is on screen, and the player's controls ----
  Showing showing() const noexcept { return showing_; }
  AdNetwork showingNetwork() const noexcept { return showingNetwork_; }
  float rewardedProgress() const noexcept;  // 0…1 of the ad watched
  bool bannerVisible() const noexcept { return bannerShown_ && bannerLoaded_; }
  void Close();  // the interstitial's Close control
  void Skip();   // the rewarded ad's Skip control
  GameObject* overlay() const { return overlay_.get(); }
  GameObject* closeControl() const { return close_.get(); }
  GameObject* skipControl() const { return skip_.get(); }
  GameObject* bannerObject() const { return banner_.get(); }

  // ---- System ----
  void OnFrameBegin() override;

 private:
  struct Unit {
    enum class State { Idle, Loading, Ready } state = State::Idle;
    double timer = 0;
    bool shown = false;  // used up at least once (then reloads only with reloadAfterShow)
  };
  struct Pending {
    AdEvent event;
    AdNetwork network;
    std::string placement;
  };
  struct Subscription {
    int id;
    AdEvent event;
    Handler handler;
  };

  void StartLoad(Unit& u, const AdFill& fill);
  void ShowUnit(Unit& u, const AdFill& fill, Showing kind, AdNetwork network, std::string_view placement);
  void Advance(Unit& u, const AdFill& fill, double dt);
  void Post(AdEvent event, AdNetwork network, std::string placement);
  void Deliver();
  void EndFullScreen();
  void BuildOverlay();
  void RefreshOverlay();

  AdsSettings settings_;
  bool initialized_ = false;
  std::array<Unit, kAdNetworkCount> interstitial_{}, rewarded_{}, bannerUnits_{};
  Showing showing_ = Showing::None;
  AdNetwork showingNetwork_ = AdNetwork::AppLovin;
  std::string showingPlacement_;
  double showTime_ = 0;
  bool bannerShown_ = false, bannerLoaded_ = false;
  AdNetwork bannerNetwork_ = AdNetwork::AppLovin;
  BannerPosition bannerPosition_ = BannerPosition::Top;
  BannerSize bannerSize_{};

  std::mutex queueMutex_;
  std::vector<Pending> queue_;
  std::vector<Pending> delivering_;  // scratch
  std::vector<Subscription> subscriptions_;
  int nextId_ = 1;

  Handle<GameObject> overlay_, card_, close_, skip_, banner_;
  Handle<Image> progress_;
  Handle<Text> cardDetail_, bannerText_;
};

}  // namespace rl
