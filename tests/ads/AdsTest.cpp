/*
 * Drives the ad wrapper, the store screen and the analytics component against a simulated ad
 * layer. AdsScene builds the world and its systems and resets the process-wide preferences and
 * time scale. A test then creates components, runs frames so that they start, and reads the
 * outcome from the layer, the log, the coin balance or a button. Rewards are paid by name through
 * the registered "AddCoins", so FakeWallet can take the place of the real wallet. A rewarded
 * result is either posted straight to the layer or reached by letting a shown ad run to its end.
 */
#include <gtest/gtest.h>

#include <string>

#include "ads/AdsTypes.h"
#include "ads/AnalyticsCall.h"
#include "ads/KavoAds.h"
#include "ads/StoreManager.h"
#include "platform/ads/AdsLayer.h"
#include "platform/ads/AnalyticsSink.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/UISystem.h"
#include "race/RaceGlobalData.h"

using namespace redline::race;

using namespace redline::ads;

namespace adstest {
namespace {

// At this step Seconds(0.5) is about ten frames and the 0.1 s fill delay about two, so waits in
// the tests keep a margin of at least a frame or two around the limit they check.
constexpr double kDt = 0.05;
using rl::AdNetwork;

// Stands in for the menu's wallet: the ad wrapper reaches it through its registered "AddCoins".
struct FakeWallet : rl::Component {
  // Counts payments apart from their size, so two payments of 50 can be told from one of 100.
  int calls = 0;
  void AddCoins(int amount) {
    ++calls;
    // The balance is read and written back so that payments add up; a key not yet stored counts as
    // 0.
    rl::PrefStore& prefs = rl::PrefStore::Instance();
    prefs.SetInt(rl::keys::TotalCoins, prefs.GetInt(rl::keys::TotalCoins) + amount);
  }
  bool WantsUpdate() const override { return false; }
};

struct FakeGarage : rl::Component {
  int unlocks = 0;
  void UnlockBike_ByAd_Button() { ++unlocks; }
  bool WantsUpdate() const override { return false; }
};

// Lookup goes by the registered strings, not by the C++ type names, so these must match what the
// ad code asks for. This runs again for every AdsScene in the process, so the registry has to
// accept the same names repeatedly.
void RegisterFakes() {
  rl::TypeRegistry& r = rl::TypeRegistry::Instance();
  r.Component<FakeWallet>("PlayerProfileManager", [](rl::FieldBuilder<FakeWallet>& f) {
    f.Operation("AddCoins", &FakeWallet::AddCoins);
  });
  r.Component<FakeGarage>("GarrageHandler", [](rl::FieldBuilder<FakeGarage>& f) {
    f.Operation("UnlockBike_ByAd_Button", &FakeGarage::UnlockBike_ByAd_Button);
  });
  RegisterAdsTypes(r);
}

// Fill for every unit of a network: ready after `delay` seconds, or never.
rl::AdFill Fill(bool available) { return rl::AdFill{available, 0.1f}; }

// Members are initialised in declaration order, and the systems are all created inside the world,
// so `world` has to stay first. The references after it are valid only as long as it lives.
struct AdsScene {
  rl::World world;
  rl::UISystem& ui = world.AddSystem<rl::UISystem>();
  rl::AdsLayer& layer;
  rl::AnalyticsSink& sink = world.AddSystem<rl::AnalyticsSink>();

  explicit AdsScene(rl::AdsSettings settings = Settings()) : layer(world.AddSystem<rl::AdsLayer>(settings)) {
    RegisterFakes();
    ui.set_screenSize({1280, 720});
    // The store is a process-wide singleton; without a fresh one, coins earned in one test would
    // be counted in the next.
    rl::PrefStore::Instance() = rl::PrefStore();
    rl::Time::set_timeScale(1);
  }
  // The time scale is static and outlives the scene, so a test that froze it must not leave it
  // frozen for the next one.
  ~AdsScene() { rl::Time::set_timeScale(1); }

  // The fill lists are indexed by AdNetwork, AdMob first and AppLovin second. By default both
  // networks fill, a rewarded ad lasts one second and an interstitial closes itself after half a
  // second.
  static rl::AdsSettings Settings() {
    rl::AdsSettings s;
    s.defaultInterstitialNetwork = AdNetwork::AdMob;
    s.interstitial = {Fill(true), Fill(true)};
    s.rewarded = {Fill(true), Fill(true)};
    s.rewardedLength = 1;
    s.interstitialAutoClose = 0.5f;
    return s;
  }

  void Frames(int n) { world.RunFrames(n, kDt); }
  void Seconds(double s) { world.RunSeconds(s, kDt); }
  rl::PrefStore& prefs() { return rl::PrefStore::Instance(); }

  // The wrapper as a scene holds it, on its own root object.
  KavoAds& Wrapper(const char* name = "KavoAds") { return world.CreateObject(name).AddComponent<KavoAds>(); }

  // Plain pointers to components the world owns; they must not be used after UnloadScene.
  struct Menu {
    StoreManager* store;
    FakeWallet* wallet;
    rl::Button* button;
  };
  Menu MenuScene() {
    rl::GameObject& go = world.CreateObject("StoreManager");
    // The object stays inactive until the wallet and button are assigned, so the store does not
    // come alive with empty references.
    go.SetActive(false);
    auto& store = go.AddComponent<StoreManager>();
    auto& wallet = world.CreateObject("PlayerProfile").AddComponent<FakeWallet>();
    auto& button = world.CreateObject("FreeCoins").AddComponent<rl::Button>();
    store.playerProfileHandler = rl::Handle<rl::Component>(&wallet);
    store.DoubleRewardButton = &button;
    go.SetActive(true);
    return {&store, &wallet, &button};
  }

  // The race director, with its scene hooks left out (only its reward is used here).
  RaceGlobalData& RaceDirector(int reward) {
    rl::GameObject& go = world.CreateObject("RaceGlobalData");
    auto& race = go.AddComponent<RaceGlobalData>();
    race.set_enabled(false);
    race.TotalReward = reward;
    return race;
  }

  // Posts the result without any ad having been shown, then runs a frame so the listeners have
  // handled it before the caller checks.
  void Complete() {
    layer.PostRewardedResult(true, AdNetwork::AppLovin, rl::kDefaultPlacement);
    Frames(1);
  }
  void Skipped() {
    layer.PostRewardedResult(false, AdNetwork::AppLovin, rl::kDefaultPlacement);
    Frames(1);
  }
};

// Each TEST_F gets a fresh world with the default settings. Tests that need other fills change
// layer.settings() before the wrapper starts, or build their own AdsScene.
struct Ads : ::testing::Test, AdsScene {};

// ---- interstitials ----

TEST(AdsInterstitial, ShowISAdsFallsBackToAppLovin) {
  struct Case {
    bool admob, applovin;
    rl::AdsLayer::Showing showing;
    AdNetwork network;
    int shownLines, noAdLines;
  };
  using S = rl::AdsLayer::Showing;
  // The second row is the fallback: AdMob, the default network, has nothing, so AppLovin shows.
  // The logged text is the same whichever network shows, so the network is read from the layer. In
  // the last row nothing shows, and its network value goes unchecked.
  for (const Case& c : {Case{true, true, S::Interstitial, AdNetwork::AdMob, 1, 0},
                        Case{false, true, S::Interstitial, AdNetwork::AppLovin, 1, 0},
                        Case{true, false, S::Interstitial, AdNetwork::AdMob, 1, 0},
                        Case{false, false, S::None, AdNetwork::AdMob, 0, 1}}) {
    rl::AdsSettings settings = AdsScene::Settings();
    settings.interstitial = {Fill(c.admob), Fill(c.applovin)};
    AdsScene t(settings);
    KavoAds& ads = t.Wrapper();
    t.Seconds(0.5);  // started and loaded
    rl::LogCapture log;
    ads.ShowISAds();
    EXPECT_EQ(t.layer.showing(), c.showing) << c.admob << c.applovin;
    if (c.showing != S::None) {
      EXPECT_EQ(t.layer.showingNetwork(), c.network);
    }
    EXPECT_EQ(log.Count("Showing Admob IS ad"), c.shownLines);
    EXPECT_EQ(log.Count("No Ad is Available Right Now"), c.noAdLines);
  }
}

TEST_F(Ads, ShowApplovinISUsesOnlyAppLovinAndIsSilentWithNothingReady) {
  layer.settings().interstitial = {Fill(true), Fill(false)};
  KavoAds& ads = Wrapper();
  Seconds(0.5);
  // Proves that an AdMob ad was there to be shown, so the silence below comes from ShowApplovinIS
  // ignoring it and not from an unfinished load.
  ASSERT_TRUE(layer.IsInterstitialReady(AdNetwork::AdMob));
  rl::LogCapture log;
  ads.ShowApplovinIS();
  EXPECT_EQ(layer.showing(), rl::AdsLayer::Showing::None);
  EXPECT_TRUE(log.Lines().empty());

  // With fill switched on in mid-run, half a second is enough for an AppLovin interstitial to
  // become ready, without the test asking for a new load.
  layer.settings().interstitial[size_t(AdNetwork::AppLovin)] = Fill(true);
  Seconds(0.5);
  ads.ShowApplovinIS();
  EXPECT_EQ(layer.showing(), rl::AdsLayer::Showing::Interstitial);
  EXPECT_EQ(layer.showingNetwork(), AdNetwork::AppLovin);
  // The capture has been open since the first, silent call, so a count of one covers both calls.
  EXPECT_EQ(log.Count("Showing Admob IS ad"), 1);
}

TEST_F(Ads, BannerIsRequestedAtTheTopFromAppLovin) {
  KavoAds& ads = Wrapper();
  Frames(1);
  rl::LogCapture log;
  ads.ShowBannerAd();
  EXPECT_TRUE(log.Contains("Requesting Banner Ad "));
  // The banner gets a second to appear after the request, whereas hiding is checked with no frame
  // in between.
  Seconds(1.0);
  EXPECT_TRUE(layer.bannerVisible());
  ads.HideBannerAd();
  EXPECT_FALSE(layer.bannerVisible());
}

TEST_F(Ads, ShowCallsBeforeTheLayerStartsDoNothingHarmful) {
  KavoAds& ads = Wrapper();  // not started yet: the layer is not initialised
  rl::LogCapture log;
  ads.HideBannerAd();
  ads.ShowRewardedAd();
  ads.ShowISAds();
  EXPECT_TRUE(log.Contains("No Rewarded Ad is Available Right Now"));
  EXPECT_TRUE(log.Contains("No Ad is Available Right Now"));
  EXPECT_EQ(layer.showing(), rl::AdsLayer::Showing::None);
}

// ---- rewarded ads and who gets the reward ----

TEST_F(Ads, TwoCompletionsInTheMenuAddFiftyCoinsEach) {
  Wrapper();
  Menu menu = MenuScene();
  Frames(1);
  Complete();
  EXPECT_EQ(prefs().GetInt(rl::keys::TotalCoins), 50);
  Complete();
  EXPECT_EQ(prefs().GetInt(rl::keys::TotalCoins), 100);
  EXPECT_EQ(menu.wallet->calls, 2);
}

TEST_F(Ads, ACompletionInARaceReachedFromTheMenuDoublesTheRaceReward) {
  Wrapper();
  Menu menu = MenuScene();
  Frames(1);
  (void)menu;
  world.UnloadScene();  // the race scene replaces the menu; the wrapper stays
  // Both conditions are needed to reach the race branch: a wrapper that still hears the result,
  // and no store left to claim it for the menu.
  ASSERT_TRUE(KavoAds::_KavoAds);
  ASSERT_FALSE(StoreManager::_storeManager);
  prefs().SetInt(rl::keys::TotalCoins, 1000);
  RaceGlobalData& race = RaceDirector(300);
  Frames(1);
  Complete();
  // Doubling happens in both places: the shown reward goes from 300 to 600, and the balance gains
  // the extra 300 on top of 1000.
  EXPECT_EQ(race.TotalReward, 600);
  EXPECT_EQ(prefs().GetInt(rl::keys::TotalCoins), 1300);  // the race reward a second time, no 50
}

TEST_F(Ads, ASkippedAdGivesNothing) {
  Wrapper();
  MenuScene();
  Frames(1);
  rl::LogCapture log;
  Skipped();
  EXPECT_TRUE(log.Contains("Rewarded ad was skipped. The user should NOT be rewarded."));
  EXPECT_EQ(prefs().GetInt(rl::keys::TotalCoins), 0);
}

TEST_F(Ads, ACompletionWithNeitherMenuNorRaceCreditsNothing) {
  Wrapper();
  Frames(1);
  Complete();
  // Checks the key and not the amount, because a missing key also reads as 0; this proves that
  // nothing was written at all.
  EXPECT_FALSE(prefs().HasKey(rl::keys::TotalCoins));
}

TEST_F(Ads, ARewardedAdWatchedToTheEndThroughTheLayerPaysTheMenu) {
  layer.settings().rewardedOutcome = rl::RewardedOutcome::Complete;
  Wrapper();
  Menu menu = MenuScene();
  Seconds(0.5);
  rl::LogCapture log;
  menu.store->ShowRewardedAd();
  EXPECT_TRUE(log.Contains("Showing Admob Rewarded ad"));
  EXPECT_EQ(layer.showing(), rl::AdsLayer::Showing::Rewarded);
  EXPECT_EQ(layer.showingNetwork(), AdNetwork::AppLovin);
  // Covers the one-second ad with half a second to spare; the payment then comes from the layer's
  // own result, not from a posted one.
  Seconds(1.5);
  EXPECT_EQ(prefs().GetInt(rl::keys::TotalCoins), 50);
}

// ---- the free-coins button ----

TEST_F(Ads, FreeCoinsButtonWithNoAdReadyIsDisabledForFourSeconds) {
  layer.settings().rewarded = {Fill(false), Fill(false)};
  Wrapper();
  Menu menu = MenuScene();
  Seconds(0.5);
  rl::LogCapture log;
  menu.store->ShowRewardedAd();
  EXPECT_TRUE(log.Contains("No Rewarded Ad is Available Right Now"));
  EXPECT_FALSE(menu.button->interactable);
  // The wait is counted from the press, so the half second run before it does not matter. The
  // button is still off at 3.9 s and back on at 4.1 s, which brackets the four seconds from both
  // sides.
  Seconds(3.9);
  EXPECT_FALSE(menu.button->interactable);
  Seconds(0.2);
  EXPECT_TRUE(menu.button->interactable);
  EXPECT_EQ(prefs().GetInt(rl::keys::TotalCoins), 0);
}

TEST_F(Ads, TheButtonsWatchdogCountsGameTime) {
  Wrapper();
  Menu menu = MenuScene();
  Frames(1);
  menu.store->ShowRewardedAd();
  rl::Time::set_timeScale(0);
  // A watchdog on real time would have freed the button long before these ten seconds were over;
  // with the time scale at 0 no game time passes, so the whole wait is still ahead.
  Seconds(10);
  EXPECT_FALSE(menu.button->interactable);
  rl::Time::set_timeScale(1);
  Seconds(4.1);
  EXPECT_TRUE(menu.button->interactable);
}

TEST_F(Ads, StoreGiveRewardStopsTheWatchdogAndAddsAHundred) {
  Wrapper();
  Menu menu = MenuScene();
  Frames(1);
  menu.store->ShowRewardedAd();
  Seconds(1);
  menu.store->GiveReward();
  EXPECT_TRUE(menu.button->interactable);
  EXPECT_EQ(prefs().GetInt(rl::keys::TotalCoins), 100);
  menu.button->interactable = false;  // pressed again by hand: the old watchdog must not free it
  // One second had passed before the reward, so a watchdog left running would fall due three
  // seconds into this wait and turn the button on.
  Seconds(4);
  EXPECT_FALSE(menu.button->interactable);
  // A failed show frees the button at once, without waiting for a watchdog.
  menu.store->FailTowShowReward();
  EXPECT_TRUE(menu.button->interactable);
}

TEST_F(Ads, UnlockByAdButtonCallsTheGarage) {
  Menu menu = MenuScene();
  auto& garage = world.CreateObject("Garage").AddComponent<FakeGarage>();
  // The store holds the garage as a plain Component, so the count below shows that the call
  // reached it through its registered operation.
  menu.store->_garrageManager = rl::Handle<rl::Component>(&garage);
  menu.store->UnlockByAdButton();
  EXPECT_EQ(garage.unlocks, 1);
}

// ---- one wrapper for the whole run ----

TEST_F(Ads, TheFirstWrapperSurvivesLoadsAndLaterCopiesRemoveThemselves) {
  KavoAds& first = Wrapper();
  // A handle turns false once its component is destroyed, while the plain reference would dangle,
  // so survival is tested through handles.
  const rl::Handle<KavoAds> firstHandle(&first);
  Frames(1);
  for (int load = 0; load < 3; ++load) {
    world.UnloadScene();  // the menu loaded again, with its own wrapper
    ASSERT_TRUE(firstHandle) << "load " << load;
    KavoAds& copy = Wrapper("KavoAds (scene copy)");
    const rl::Handle<KavoAds> copyHandle(&copy);
    MenuScene();
    Frames(1);
    EXPECT_FALSE(copyHandle);
    // The copy's whole object is gone, not just the wrapper component on it.
    EXPECT_EQ(world.Find("KavoAds (scene copy)"), nullptr);
    EXPECT_EQ(KavoAds::_KavoAds.get(), firstHandle.get());
  }
  // Starting from 0 makes the count exact: 50 means one listener paid, and a leftover copy would
  // have raised it to 100 or more.
  prefs().SetInt(rl::keys::TotalCoins, 0);
  Complete();  // handled once, by the first wrapper
  EXPECT_EQ(prefs().GetInt(rl::keys::TotalCoins), 50);
}

TEST_F(Ads, ARemovedCopyDoesNotRestartTheLayersLoads) {
  Wrapper();
  Seconds(0.5);
  ASSERT_TRUE(layer.IsRewardedReady(AdNetwork::AppLovin));
  world.UnloadScene();
  Wrapper("copy");
  Frames(2);
  // The ad loaded for the first wrapper has to remain ready after a copy has come and gone.
  EXPECT_TRUE(layer.IsRewardedReady(AdNetwork::AppLovin));
}

TEST_F(Ads, ADisabledWrapperHearsNoNotifications) {
  KavoAds& ads = Wrapper();
  MenuScene();
  Frames(1);
  ads.set_enabled(false);
  Complete();
  EXPECT_EQ(prefs().GetInt(rl::keys::TotalCoins), 0);
  ads.set_enabled(true);
  Complete();
  // The balance is 50 and not 100, so the result posted while the wrapper was disabled was
  // dropped, not kept for later.
  EXPECT_EQ(prefs().GetInt(rl::keys::TotalCoins), 50);
}

// ---- analytics ----

TEST_F(Ads, AnalyticsLogsAppOpenOnStartAndForwardsEventsToTheSink) {
  auto& analytics = world.CreateObject("Analytics").AddComponent<AnalyticsCall>();
  // The static handle is set as soon as the component is added, before any frame has run.
  EXPECT_EQ(AnalyticsCall::analyticsEventsFirebase.get(), &analytics);
  world.CreateObject("Analytics2").AddComponent<AnalyticsCall>();
  EXPECT_EQ(AnalyticsCall::analyticsEventsFirebase.get(), &analytics);  // the first stays
  Frames(1);
  // Two components exist by now, so the check asks for at least one event and does not depend on
  // whether the second logs its own.
  EXPECT_GE(sink.Count("App Open"), 1);
  analytics.LogEvent("complete_lvl_1");
  EXPECT_EQ(sink.Count("complete_lvl_1"), 1);
}

TEST(AnalyticsNames, EventNamesCarryTheirNumbers) {
  struct Case {
    std::string got, want;
  };
  // Most names turn a zero-based index into a number starting at one, so CompleteLevel(39) gives
  // complete_lvl_40. FailLevel puts its argument in unchanged, so 12 gives fail_lvl_12.
  for (const Case& c : {Case{AnalyticsCall::CompleteLevel(0), "complete_lvl_1"},
                        Case{AnalyticsCall::FailLevel(0), "fail_lvl_0"},
                        Case{AnalyticsCall::CompleteLevel(39), "complete_lvl_40"},
                        Case{AnalyticsCall::FailLevel(12), "fail_lvl_12"},
                        Case{AnalyticsCall::UnlockBike(0), "unlock_bike_1"},
                        Case{AnalyticsCall::SelectedBike(4), "selected_bike_5"},
                        Case{AnalyticsCall::UnlockCharacter(2), "unlock_character_3"},
                        Case{AnalyticsCall::UnlockHelmet(9), "unlock_hlmt_10"},
                        Case{std::string(AnalyticsCall::kAppOpen), "App Open"}})
    EXPECT_EQ(c.got, c.want);
}

TEST(AdsRegistry, TheRaceFlowFindsTheOperationsByName) {
  RegisterFakes();
  rl::TypeRegistry& r = rl::TypeRegistry::Instance();
  const rl::ComponentType* ads = r.Find("KavoAds");
  // Fatal on failure, because the pointer is dereferenced in the loop below.
  ASSERT_NE(ads, nullptr);
  for (const char* op : {"ShowISAds", "ShowApplovinIS", "ShowBannerAd", "HideBannerAd", "ShowRewardedAd"})
    EXPECT_NE(ads->FindOperation(op), nullptr) << op;
  const rl::ComponentType* analytics = r.Find("AnalyticsCall");
  ASSERT_NE(analytics, nullptr);
  ASSERT_NE(analytics->FindOperation("LogEvent"), nullptr);
  // A caller that invokes LogEvent by name has to pass a string, so the argument kind is part of
  // what is checked.
  EXPECT_EQ(analytics->FindOperation("LogEvent")->arg, rl::ArgKind::String);
  ASSERT_NE(r.Find("StoreManager"), nullptr);
}

}  // namespace
}  // namespace adstest
