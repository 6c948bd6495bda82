/*
 * Drives the ads layer inside a World stepped at 50 frames a second and checks what a game would
 * see: readiness, the full-screen card, the banner and the outcome events. The fixture subscribes
 * to three events and records each call with its thread and whether a frame was running. Outcomes
 * wait until a frame delivers them, so a test that causes one by a tap or a post must run a frame
 * before counting it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/ads/AdsLayer.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransformData.h"
#include "platform/ui/UISystem.h"

namespace rl::test {
namespace {

// A step of 0.02 s makes tenths of a second whole frames: 0.1 s is 5 frames and 2.9 s is 145.
constexpr double kDt = 1.0 / 50;

// Marks the span of World::Frame, so handlers can tell they run inside the frame loop.
struct FrameProbe : System {
  bool inFrame = false;
  // The flag has to be up before the ads layer delivers its events, hence the very low order.
  FrameProbe() { order = -1000; }
  void OnFrameBegin() override { inFrame = true; }
  void OnFrameEnd() override { inFrame = false; }
};

// One delivered event with the circumstances of its delivery. These are judged inside the handler,
// since they can't be worked out afterwards.
struct Received {
  AdEvent event;
  AdNetwork network;
  std::string placement;
  bool onMainThread;
  bool inFrame;
};

struct Ads : ::testing::Test {
  // Must stay the first member: the initialisers below add systems to it, in declaration order.
  World world;
  FrameProbe& probe = world.AddSystem<FrameProbe>();
  UISystem& ui = world.AddSystem<UISystem>();
  AdsLayer& ads = world.AddSystem<AdsLayer>();
  std::thread::id mainThread = std::this_thread::get_id();
  std::vector<Received> received;

  Ads() {
    ui.set_screenSize({1280, 720});
    // Each handler captures e by value, because a reference to the loop variable would dangle once
    // the loop ends.
    for (AdEvent e : {AdEvent::RewardedCompleted, AdEvent::RewardedSkipped, AdEvent::InterstitialClosed})
      ads.Subscribe(e, [this, e](AdNetwork n, const std::string& placement) {
        received.push_back({e, n, placement, std::this_thread::get_id() == mainThread, probe.inFrame});
      });
  }
  void Seconds(double s) { world.RunSeconds(s, kDt); }
  int Count(AdEvent e) const {
    return int(
        std::count_if(received.begin(), received.end(), [e](const Received& r) { return r.event == e; }));
  }
  // An empty list passes, so callers also check the number of events.
  void ExpectDeliveredInFrames() const {
    for (const Received& r : received) {
      EXPECT_TRUE(r.onMainThread);
      EXPECT_TRUE(r.inFrame);
    }
  }
};

TEST_F(Ads, NothingIsReadyBeforeInitialiseOrWithoutFill) {
  EXPECT_FALSE(ads.IsInitialized());
  Seconds(5);
  EXPECT_FALSE(ads.IsInterstitialReady());
  EXPECT_FALSE(ads.IsRewardedReady(AdNetwork::AppLovin));

  // The loop goes through pointers so that the layer's own settings change, not copies of the
  // lists.
  for (auto* fills : {&ads.settings().interstitial, &ads.settings().rewarded})
    for (AdFill& f : *fills) f.available = false;
  ads.Initialize();
  EXPECT_TRUE(ads.IsInitialized());
  Seconds(10);
  EXPECT_FALSE(ads.IsInterstitialReady());
  EXPECT_FALSE(ads.IsInterstitialReady(AdNetwork::AppLovin));
  EXPECT_FALSE(ads.IsRewardedReady(AdNetwork::AppLovin));
  // Showing an ad that isn't ready must do nothing at all: no card, no event, and no overlay
  // object created.
  ads.ShowInterstitial(AdNetwork::AppLovin);
  ads.ShowRewarded(AdNetwork::AppLovin);
  Seconds(20);
  EXPECT_EQ(ads.showing(), AdsLayer::Showing::None);
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(ads.overlay(), nullptr);  // nothing was ever drawn

  // Only the rewarded fill comes back, and the layer must notice it without a second Initialize.
  ads.settings().rewarded[size_t(AdNetwork::AppLovin)].available = true;  // fill arrives later
  Seconds(2.0);
  EXPECT_TRUE(ads.IsRewardedReady(AdNetwork::AppLovin));
}

TEST_F(Ads, AdsBecomeReadyAfterTheirLoadDelayInRealTime) {
  ads.settings().interstitial[size_t(AdNetwork::AppLovin)].loadDelay = 3;
  Time::set_timeScale(0);  // a paused game still loads ads
  ads.Initialize();
  Seconds(2.9);
  EXPECT_FALSE(ads.IsInterstitialReady(AdNetwork::AppLovin));
  EXPECT_TRUE(ads.IsInterstitialReady(AdNetwork::AdMob));  // default delay 2 s
  // 2.9 s and 0.1 s make 145 + 5 = 150 frames, exactly the 3 s delay.
  Seconds(0.1);
  EXPECT_TRUE(ads.IsInterstitialReady(AdNetwork::AppLovin));
  // The time scale is global, so a zero left here would freeze game time in later tests. The
  // checks above are EXPECTs, which carry on after a failure and so still reach this line.
  Time::set_timeScale(1);
}

TEST_F(Ads, InterstitialShowsACardUntilClosedAndThenReloads) {
  ads.Initialize();
  Seconds(2);
  ads.ShowInterstitial(AdNetwork::AppLovin);
  EXPECT_EQ(ads.showing(), AdsLayer::Showing::Interstitial);
  EXPECT_FALSE(ads.IsInterstitialReady(AdNetwork::AppLovin));  // used up
  // ASSERT stops the test here on null, before the control is dereferenced.
  ASSERT_NE(ads.closeControl(), nullptr);
  EXPECT_TRUE(ads.closeControl()->activeInHierarchy());
  EXPECT_FALSE(ads.skipControl()->activeInHierarchy());
  ads.ShowRewarded(AdNetwork::AppLovin);  // one full-screen ad at a time
  EXPECT_EQ(ads.showing(), AdsLayer::Showing::Interstitial);

  Seconds(30);  // stays until closed
  EXPECT_EQ(ads.showing(), AdsLayer::Showing::Interstitial);
  ASSERT_TRUE(ui.Tap(*ads.closeControl()));
  EXPECT_EQ(ads.showing(), AdsLayer::Showing::None);
  EXPECT_TRUE(received.empty());  // delivered with the next frame, not from inside the tap
  // The tap has already cleared showing(); this frame only carries the event to the handlers.
  world.RunFrames(1, kDt);
  ASSERT_EQ(Count(AdEvent::InterstitialClosed), 1);
  EXPECT_EQ(received[0].network, AdNetwork::AppLovin);
  EXPECT_EQ(received[0].placement, kDefaultPlacement);
  ExpectDeliveredInFrames();
  // Closing hides the card but keeps the overlay object, so the overlay can still be searched.
  EXPECT_FALSE(ads.overlay()->transform().Find("AdCard")->gameObject().activeSelf());
  EXPECT_TRUE(ads.IsInterstitialReady(AdNetwork::AppLovin));  // reloaded during the 30 s
}

// Puts an ordinary game button under the card. Its tap must be refused while the ad shows and work
// again once the ad has closed itself.
TEST_F(Ads, TheCardTakesEveryTapWhileItShows) {
  GameObject& canvasGo = world.CreateObject("GameCanvas");
  canvasGo.AddComponent<Canvas>();
  GameObject& pause = world.CreateObject("Pause", &canvasGo.transform());
  auto& rt = pause.AddComponent<RectTransformData>();
  rt.sizeDelta = {200, 200};
  pause.AddComponent<Image>();
  int clicks = 0;
  pause.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
  ads.settings().interstitialAutoClose = 5;  // the scripted player closes it after 5 s
  ads.Initialize();
  Seconds(2);
  // No network is named here, and with both interstitials loaded the layer picks AdMob.
  ads.ShowInterstitial();
  EXPECT_EQ(ads.showingNetwork(), AdNetwork::AdMob);
  EXPECT_FALSE(ui.Tap(pause));
  EXPECT_EQ(clicks, 0);
  Seconds(5);
  EXPECT_EQ(Count(AdEvent::InterstitialClosed), 1);
  EXPECT_TRUE(ui.Tap(pause));
  EXPECT_EQ(clicks, 1);
}

TEST_F(Ads, RewardedWatchedToTheEndCompletes) {
  ads.settings().rewardedLength = 15;
  ads.Initialize();
  Seconds(2);
  ASSERT_TRUE(ads.IsRewardedReady(AdNetwork::AppLovin));
  ads.ShowRewarded(AdNetwork::AppLovin);
  EXPECT_TRUE(ads.skipControl()->activeInHierarchy());
  EXPECT_FALSE(ads.closeControl()->activeInHierarchy());
  // 7.5 s of a 15 s ad is a progress of 0.5, and no outcome may be reported yet.
  Seconds(7.5);
  EXPECT_NEAR(ads.rewardedProgress(), 0.5f, 0.01f);
  EXPECT_TRUE(received.empty());
  Seconds(7.5);
  EXPECT_EQ(ads.showing(), AdsLayer::Showing::None);
  EXPECT_EQ(Count(AdEvent::RewardedCompleted), 1);
  EXPECT_EQ(Count(AdEvent::RewardedSkipped), 0);
  ExpectDeliveredInFrames();
  // A long wait shows that the ad reports its outcome once and nothing trails in later.
  Seconds(30);
  EXPECT_EQ(received.size(), 1u);
}

TEST_F(Ads, RewardedSkippedGivesASkipNotificationOnly) {
  struct Case {
    bool scripted;
  };
  // Both ways of skipping run on the same fixture, so the list is emptied first and Initialize is
  // called a second time on a layer already in use.
  for (const Case c : {Case{true}, Case{false}}) {
    received.clear();
    ads.settings().rewardedOutcome = c.scripted ? RewardedOutcome::Skip : RewardedOutcome::ByPlayer;
    ads.settings().skipAfter = 5;
    ads.Initialize();
    Seconds(2);
    ads.ShowRewarded(AdNetwork::AppLovin);
    if (c.scripted) {
      // With skipAfter at 5, the ad still shows at 4.9 s. The next 0.2 s passes the limit and
      // leaves frames to deliver the event.
      Seconds(4.9);
      EXPECT_EQ(ads.showing(), AdsLayer::Showing::Rewarded);
      Seconds(0.2);
    } else {
      Seconds(1);
      ASSERT_TRUE(ui.Tap(*ads.skipControl()));
      world.RunFrames(1, kDt);
    }
    EXPECT_EQ(ads.showing(), AdsLayer::Showing::None) << c.scripted;
    EXPECT_EQ(Count(AdEvent::RewardedSkipped), 1) << c.scripted;
    EXPECT_EQ(Count(AdEvent::RewardedCompleted), 0) << c.scripted;
    ExpectDeliveredInFrames();
    // Outlasts the skipped ad, so a completion arriving late would raise the count to 2.
    Seconds(20);
    EXPECT_EQ(received.size(), 1u);
  }
}

TEST_F(Ads, OutcomesReportedFromAnotherThreadArriveOnTheMainThreadInTheNextFrame) {
  ads.Initialize();
  std::thread network([&] { ads.PostRewardedResult(true, AdNetwork::AppLovin, kDefaultPlacement); });
  // Joining first means the result is already posted when the list is checked, so an empty list
  // proves that posting alone calls no handler.
  network.join();
  EXPECT_TRUE(received.empty());
  world.RunFrames(1, kDt);
  ASSERT_EQ(Count(AdEvent::RewardedCompleted), 1);
  ExpectDeliveredInFrames();
}

TEST_F(Ads, UnsubscribedHandlersHearNothing) {
  int calls = 0;
  const int id = ads.Subscribe(AdEvent::RewardedSkipped, [&](AdNetwork, const std::string&) { ++calls; });
  ads.PostRewardedResult(false, AdNetwork::AppLovin, kDefaultPlacement);
  world.RunFrames(1, kDt);
  ads.Unsubscribe(id);
  ads.PostRewardedResult(false, AdNetwork::AppLovin, kDefaultPlacement);
  world.RunFrames(1, kDt);
  EXPECT_EQ(calls, 1);
  // Unsubscribing by id removes only that handler: the fixture's own subscription hears both
  // posts, the local one just the first.
  EXPECT_EQ(Count(AdEvent::RewardedSkipped), 2);
}

TEST_F(Ads, BannerIsAStripAtTheTopUntilHidden) {
  ads.Initialize();
  ads.ShowBanner(AdNetwork::AppLovin, BannerPosition::Top, {320, 50});
  EXPECT_FALSE(ads.bannerVisible());  // still loading
  Seconds(1);
  ASSERT_TRUE(ads.bannerVisible());
  // Layout is run by hand so that the rectangle is up to date when read. The strip is centred at x
  // = (1280 - 320) / 2 = 480 and touches y = 0.
  ui.Layout();
  const Rect r = ads.bannerObject()->GetComponent<RectTransformData>()->ScreenRect();
  EXPECT_NEAR(r.x, (1280 - 320) / 2.0f, 1e-3f);
  EXPECT_NEAR(r.y, 0, 1e-3f);
  EXPECT_NEAR(r.width, 320, 1e-3f);
  EXPECT_NEAR(r.height, 50, 1e-3f);
  world.UnloadScene();  // the banner stays across scene loads
  Seconds(1);
  EXPECT_TRUE(ads.bannerObject()->activeInHierarchy());
  ads.HideBanner(AdNetwork::AppLovin);
  EXPECT_FALSE(ads.bannerVisible());
  // Hiding deactivates the banner object but doesn't destroy it, so it can still be queried.
  EXPECT_FALSE(ads.bannerObject()->activeInHierarchy());
}

}  // namespace
}  // namespace rl::test
