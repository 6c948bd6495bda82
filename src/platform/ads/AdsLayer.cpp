/*
 * Plays the part of the ad networks with test ads: each network's units load on timers taken from
 * the settings, and a shown ad is drawn as an overlay above the game. A unit goes from idle
 * through loading to ready, and showing it uses it up. One full-screen ad can be up at a time, and
 * the app is paused while it is. Results are queued by Post and handed to subscribers by Deliver.
 * OnFrameBegin drives it all: load timers first, then the ad on screen, then the queue, then the
 * overlay.
 */
#include "platform/ads/AdsLayer.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransformData.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

namespace rl {

std::string_view AdNetworkName(AdNetwork n) noexcept { return n == AdNetwork::AdMob ? "AdMob" : "AppLovin"; }

AdsLayer::AdsLayer(AdsSettings settings) : settings_(settings) {}
AdsLayer::~AdsLayer() = default;

// Null when there is no current world or the world has no ads layer, so callers have to check the
// result.
AdsLayer* AdsLayer::Current() noexcept {
  World* w = World::Current();
  return w ? w->GetSystem<AdsLayer>() : nullptr;
}

// ---------------- loading ----------------

void AdsLayer::StartLoad(Unit& u, const AdFill& fill) {
  // No fill leaves the unit idle, not failed: Advance tries again on a later frame.
  if (!fill.available) {
    u.state = Unit::State::Idle;
    return;
  }
  u.state = Unit::State::Loading;
  // A negative delay counts as 0, and a delay of 0 makes the unit ready within this call, without
  // waiting for a frame.
  u.timer = std::max(0.0f, fill.loadDelay);
  if (u.timer <= 0) u.state = Unit::State::Ready;
}

void AdsLayer::Advance(Unit& u, const AdFill& fill, double dt) {
  // A unit that had no fill starts loading once fill becomes available (scripts switch it on).
  if (u.state == Unit::State::Idle && fill.available && (!u.shown || settings_.reloadAfterShow))
    StartLoad(u, fill);
  if (u.state != Unit::State::Loading) return;
  // Fill withdrawn during a load throws the progress away, since the next StartLoad sets the full
  // delay again. A unit that is already ready is not affected.
  if (!fill.available) {
    u.state = Unit::State::Idle;
    return;
  }
  u.timer -= dt;
  // The small margin absorbs rounding from subtracting many frame times; without it a load that is
  // due could wait one more frame.
  if (u.timer <= 1e-9) u.state = Unit::State::Ready;
}

// Repeated calls do nothing; otherwise a second one would restart units that are loading or ready.
// Until the first call no ad is reported ready.
void AdsLayer::Initialize() {
  if (initialized_) return;
  initialized_ = true;
  for (int n = 0; n < kAdNetworkCount; ++n) {
    StartLoad(interstitial_[size_t(n)], settings_.interstitial[size_t(n)]);
    StartLoad(rewarded_[size_t(n)], settings_.rewarded[size_t(n)]);
    StartLoad(bannerUnits_[size_t(n)], settings_.banner[size_t(n)]);
  }
}

// ---------------- formats ----------------

bool AdsLayer::IsInterstitialReady(AdNetwork network, std::string_view) const {
  // Readiness is kept per network, so the placement has no influence on the answer.
  return initialized_ && interstitial_[size_t(network)].state == Unit::State::Ready;
}

bool AdsLayer::IsRewardedReady(AdNetwork network, std::string_view) const {
  return initialized_ && rewarded_[size_t(network)].state == Unit::State::Ready;
}

// A request is dropped without an event when another full-screen ad is up or the unit is not
// ready, so a caller that waits for the closing event should ask IsInterstitialReady first.
void AdsLayer::ShowInterstitial(AdNetwork network, std::string_view placement) {
  if (showing_ != Showing::None || !IsInterstitialReady(network, placement)) return;
  ShowUnit(interstitial_[size_t(network)], settings_.interstitial[size_t(network)], Showing::Interstitial,
           network, placement);
}

void AdsLayer::ShowRewarded(AdNetwork network, std::string_view placement) {
  if (showing_ != Showing::None || !IsRewardedReady(network, placement)) return;
  ShowUnit(rewarded_[size_t(network)], settings_.rewarded[size_t(network)], Showing::Rewarded, network,
           placement);
}

// A shown ad is used up; the next one starts loading at once when the settings say so.
void AdsLayer::ShowUnit(Unit& u, const AdFill& fill, Showing kind, AdNetwork network,
                        std::string_view placement) {
  u.state = Unit::State::Idle;
  // Remembered so that Advance does not load the unit again when reloading is switched off; the
  // unit then serves one ad only.
  u.shown = true;
  if (settings_.reloadAfterShow) StartLoad(u, fill);
  showing_ = kind;
  showingNetwork_ = network;
  showingPlacement_ = placement;
  showTime_ = 0;
  // The ad takes the screen from the game, as a phone pauses an app under one.
  if (World* world = World::Current()) world->SetAppPaused(true);
  RefreshOverlay();
}

// There is one banner, so a call for another network replaces the current one. If its unit is not
// ready yet, OnFrameBegin marks the banner loaded later. Unlike a full-screen ad, a banner does
// not use up its unit.
void AdsLayer::ShowBanner(AdNetwork network, BannerPosition position, BannerSize size, std::string_view) {
  bannerShown_ = true;
  bannerNetwork_ = network;
  bannerPosition_ = position;
  bannerSize_ = size;
  bannerLoaded_ = initialized_ && bannerUnits_[size_t(network)].state == Unit::State::Ready;
  RefreshOverlay();
}

void AdsLayer::HideBanner(AdNetwork network, std::string_view) {
  // A network can hide only its own banner; a late call for the one that was replaced changes
  // nothing.
  if (network != bannerNetwork_) return;
  bannerShown_ = false;
  RefreshOverlay();
}

// Share of the rewarded ad already played, from 0 to 1: 2 seconds of a 5-second ad give 0.4. A
// length of 0 or less returns 0 before the division.
float AdsLayer::rewardedProgress() const noexcept {
  if (showing_ != Showing::Rewarded || settings_.rewardedLength <= 0) return 0;
  return float(std::min(1.0, showTime_ / double(settings_.rewardedLength)));
}

// The common end of every full-screen ad: it resumes the app and clears the screen but posts no
// event. That is up to the caller, which knows how the ad ended.
void AdsLayer::EndFullScreen() {
  showing_ = Showing::None;
  showTime_ = 0;
  if (World* world = World::Current()) world->SetAppPaused(false);
  RefreshOverlay();
}

// Ends an interstitial only, so a rewarded ad cannot be left this way; Skip is the counterpart for
// those. The handlers do not run inside the button press, because the event is only queued.
void AdsLayer::Close() {
  if (showing_ != Showing::Interstitial) return;
  const AdNetwork n = showingNetwork_;
  std::string placement = showingPlacement_;
  EndFullScreen();
  Post(AdEvent::InterstitialClosed, n, std::move(placement));
}

void AdsLayer::Skip() {
  if (showing_ != Showing::Rewarded) return;
  const AdNetwork n = showingNetwork_;
  std::string placement = showingPlacement_;
  EndFullScreen();
  Post(AdEvent::RewardedSkipped, n, std::move(placement));
}

// ---------------- notifications ----------------

int AdsLayer::Subscribe(AdEvent event, Handler handler) {
  // Ids only grow and are not used twice, so an old id cannot remove a newer subscription. Deliver
  // relies on this to visit subscribers in the order they joined.
  subscriptions_.push_back({nextId_, event, std::move(handler)});
  return nextId_++;
}

void AdsLayer::Unsubscribe(int id) {
  std::erase_if(subscriptions_, [id](const Subscription& s) { return s.id == id; });
}

// The lock lets results be posted from another thread; the handlers still run wherever Deliver is
// called.
void AdsLayer::Post(AdEvent event, AdNetwork network, std::string placement) {
  std::lock_guard<std::mutex> lock(queueMutex_);
  queue_.push_back({event, network, std::move(placement)});
}

void AdsLayer::PostRewardedResult(bool completed, AdNetwork network, std::string placement) {
  Post(completed ? AdEvent::RewardedCompleted : AdEvent::RewardedSkipped, network, std::move(placement));
}

void AdsLayer::Deliver() {
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (queue_.empty()) return;
    // Swapping under the lock and delivering outside it lets a handler post a new event without
    // blocking on the mutex. Such an event waits for the next Deliver.
    delivering_.swap(queue_);
  }
  for (const Pending& p : delivering_) {
    // A result posted from outside, through PostRewardedResult, may arrive while the ad is still
    // up. Ending it first means the handlers run with the app resumed.
    if (p.event != AdEvent::InterstitialClosed && showing_ == Showing::Rewarded) EndFullScreen();
    // By id, so a handler that unsubscribes (or subscribes) does not upset the walk.
    const int last = nextId_;
    // The upper bound is fixed beforehand, so a handler added during this event does not receive
    // it.
    for (int id = 1; id < last; ++id) {
      auto it = std::find_if(subscriptions_.begin(), subscriptions_.end(),
                             [id](const Subscription& s) { return s.id == id; });
      if (it == subscriptions_.end() || it->event != p.event || !it->handler) continue;
      // Called through a copy, since a handler that unsubscribes itself would otherwise destroy
      // the function it is running in.
      Handler h = it->handler;
      h(p.network, p.placement);
    }
  }
  delivering_.clear();
}

// ---------------- frame ----------------

void AdsLayer::OnFrameBegin() {
  World* world = World::Current();
  const double dt = world ? world->clock().realDeltaTime : 0;  // the game's clocks stand still under an ad
  if (initialized_) {
    for (int n = 0; n < kAdNetworkCount; ++n) {
      Advance(interstitial_[size_t(n)], settings_.interstitial[size_t(n)], dt);
      Advance(rewarded_[size_t(n)], settings_.rewarded[size_t(n)], dt);
      Advance(bannerUnits_[size_t(n)], settings_.banner[size_t(n)], dt);
    }
    // Catches a banner that was requested before its unit had loaded.
    if (bannerShown_ && !bannerLoaded_ && bannerUnits_[size_t(bannerNetwork_)].state == Unit::State::Ready)
      bannerLoaded_ = true;
  }
  if (showing_ != Showing::None) {
    showTime_ += dt;
    const double shown = showTime_ + 1e-9;  // summed frame times land a hair short of round values
    if (showing_ == Showing::Interstitial) {
      // A negative setting turns the automatic close off, and the ad then stays until its button
      // is pressed.
      if (settings_.interstitialAutoClose >= 0 && shown >= settings_.interstitialAutoClose) Close();
    } else if (settings_.rewardedOutcome == RewardedOutcome::Skip && shown >= settings_.skipAfter) {
      // Tested before completion, so when both times are reached in the same frame the ad counts
      // as skipped.
      Skip();
    } else if (shown >= settings_.rewardedLength) {
      const AdNetwork n = showingNetwork_;
      std::string placement = showingPlacement_;
      EndFullScreen();
      Post(AdEvent::RewardedCompleted, n, std::move(placement));
    }
  }
  // Runs after the timers, so an ad that ends in this frame is reported in this frame. The refresh
  // comes last to draw what the handlers have shown or hidden.
  Deliver();
  RefreshOverlay();
}

// ---------------- overlay ----------------

namespace {
// Reuses the object's rectangle if it has one and adds it otherwise, so there is no second one on
// the same object.
RectTransformData& Place(GameObject& go, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 pos,
                         Vector2 size) {
  auto* rt = go.GetComponent<RectTransformData>();
  if (!rt) rt = &go.AddComponent<RectTransformData>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->pivot = pivot;
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return *rt;
}

Text& Label(GameObject& go, std::string s, int size, TextAnchor align, Color color) {
  Text& t = go.AddComponent<Text>();
  t.text = std::move(s);
  t.fontSize = size;
  t.alignment = align;
  t.color = color;
  return t;
}
}  // namespace

void AdsLayer::BuildOverlay() {
  World* world = World::Current();
  if (!world || overlay_) return;
  GameObject& root = world->CreateObject("AdsOverlay");
  // The overlay's parts are kept as plain pointers; were the objects destroyed with a scene, those
  // pointers would be left dangling.
  world->DontDestroyOnLoad(root);
  Canvas& canvas = root.AddComponent<Canvas>();
  canvas.uiScaleMode = Canvas::ScaleMode::ConstantPixelSize;
  canvas.sortingOrder = 32000;  // above every game canvas
  overlay_ = &root;

  // The full-screen card: a dark backdrop that takes every tap, the card, and its controls.
  GameObject& card = world->CreateObject("AdCard", &root.transform());
  Place(card, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  card.AddComponent<Image>().color = {0, 0, 0, 0.85f};
  card_ = &card;
  GameObject& panel = world->CreateObject("Panel", &card.transform());
  Place(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {560, 340});
  panel.AddComponent<Image>().color = {0.97f, 0.97f, 0.95f, 1};
  GameObject& title = world->CreateObject("Title", &panel.transform());
  // Anchored across the panel's width, so the size is relative to it: 560 less 40 gives a title
  // 520 wide.
  Place(title, {0, 1}, {1, 1}, {0.5f, 1}, {0, -28}, {-40, 60});
  Label(title, "Advertisement", 44, TextAnchor::UpperCenter, {0.1f, 0.1f, 0.1f, 1});
  GameObject& detail = world->CreateObject("Detail", &panel.transform());
  Place(detail, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -10}, {-60, -150});
  cardDetail_ = &Label(detail, "", 22, TextAnchor::MiddleCenter, {0.3f, 0.3f, 0.3f, 1});
  GameObject& bar = world->CreateObject("Progress", &panel.transform());
  Place(bar, {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {-60, 14});
  Image& barImage = bar.AddComponent<Image>();
  barImage.color = {0.15f, 0.55f, 1, 1};
  barImage.type = Image::Type::Filled;
  barImage.fillMethod = Image::FillMethod::Horizontal;
  progress_ = &barImage;

  GameObject& close = world->CreateObject("Close", &panel.transform());
  Place(close, {1, 1}, {1, 1}, {1, 1}, {-8, -8}, {56, 56});
  close.AddComponent<Image>().color = {0.2f, 0.2f, 0.2f, 1};
  Label(close, "X", 30, TextAnchor::MiddleCenter, Color::White());
  // The listener captures this layer, which therefore has to outlive the button. The skip button
  // below has the same need.
  close.AddComponent<Button>().onClick.AddListener([this] { Close(); });
  close_ = &close;

  GameObject& skip = world->CreateObject("Skip", &panel.transform());
  Place(skip, {1, 0}, {1, 0}, {1, 0}, {-30, 56}, {120, 48});
  skip.AddComponent<Image>().color = {0.2f, 0.2f, 0.2f, 1};
  Label(skip, "Skip", 24, TextAnchor::MiddleCenter, Color::White());
  skip.AddComponent<Button>().onClick.AddListener([this] { Skip(); });
  skip_ = &skip;

  GameObject& banner = world->CreateObject("Banner", &root.transform());
  Place(banner, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, 0}, {320, 50});
  banner.AddComponent<Image>().color = {1, 0.85f, 0.2f, 1};
  bannerText_ = &Label(banner, "", 16, TextAnchor::MiddleCenter, {0.1f, 0.1f, 0.1f, 1});
  banner_ = &banner;
}

// Makes the overlay match the current state and may be called at any time. Objects are built when
// there is first something to show, and active states and texts are written only when they differ.
void AdsLayer::RefreshOverlay() {
  const bool full = showing_ != Showing::None;
  const bool banner = bannerVisible();
  if (!overlay_) {
    if (!full && !banner) return;
    BuildOverlay();
    if (!overlay_) return;
  }
  if (UISystem* ui = UISystem::Current()) overlay_->GetComponent<Canvas>()->scaleFactor = ui->dpScale();
  if (card_ && card_->activeSelf() != full) card_->SetActive(full);
  if (full) {
    const bool rewarded = showing_ == Showing::Rewarded;
    // The two buttons exclude each other: an interstitial gets the close button, a rewarded ad the
    // skip button and the progress bar.
    if (close_->activeSelf() == rewarded) close_->SetActive(!rewarded);
    if (skip_->activeSelf() != rewarded) skip_->SetActive(rewarded);
    if (progress_->gameObject().activeSelf() != rewarded) progress_->gameObject().SetActive(rewarded);
    progress_->fillAmount = rewardedProgress();
    std::string detail =
        std::string(AdNetworkName(showingNetwork_)) + (rewarded ? " test rewarded ad" : " test interstitial");
    if (rewarded) {
      // Rounds up to whole seconds, so the count does not reach 0 early: with 5 seconds in all and
      // 1.2 played, 3.8 + 0.999 is cut to 4.
      const int left = std::max(0, int(settings_.rewardedLength - showTime_ + 0.999));
      detail += "\nReward in " + std::to_string(left) + " s";
    }
    if (cardDetail_->text != detail) cardDetail_->text = detail;
  }
  if (banner_ && banner_->activeSelf() != banner) banner_->SetActive(banner);
  if (banner) {
    auto* rt = banner_->GetComponent<RectTransformData>();
    const bool top = bannerPosition_ == BannerPosition::Top;
    // Anchors and pivot share one point, the middle of the top or bottom edge, so the banner
    // touches that edge whatever its size.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, top ? 1.0f : 0.0f};
    rt->sizeDelta = {float(bannerSize_.width), float(bannerSize_.height)};
    const std::string label = "Test Ad  " + std::string(AdNetworkName(bannerNetwork_)) + "  " +
                              std::to_string(bannerSize_.width) + " x " + std::to_string(bannerSize_.height);
    if (bannerText_->text != label) bannerText_->text = label;
  }
}

}  // namespace rl
