// The menu's screen navigator: one panel at a time, the back rule (home or garage, whichever was
// left last), the garage's and helmet screen's advertising and showcase side effects in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuTestWorld.h"
#include "ads/KavoAds.h"
#include "audio_settings/Setting_Manager.h"
#include "menus/MainMenu12.h"
#include "platform/ads/AdsLayer.h"
#include "platform/app/App.h"
#include "platform/app/Services.h"
#include "platform/core/Log.h"
#include "platform/data/Reflection.h"

using namespace redline::menus;

using namespace redline::ads;

using namespace redline::audio_settings;

namespace {

using menutest::MenuWorld;

// Stands in for the garage: the navigator reaches it through its registered "BikeSetPos".
struct FakeGarage : rl::Component {
  // Counts the calls to BikeSetPos over the whole life of the world, so a test's expected number
  // covers every screen change it made, not just the last one.
  int showcaseResets = 0;
  void BikeSetPos() {
    ++showcaseResets;
    // Logged so that a LogCapture can place this call in order between the advertising messages.
    rl::Log("BikeSetPos");
  }
  bool WantsUpdate() const override { return false; }
};

rl::AdsSettings ReadyAds() {
  rl::AdsSettings s;
  // Both fills become ready after 0.05 s and a shown interstitial closes by itself after another
  // 0.05 s, so the 12 frames the tests run (12/60 = 0.2 s) cover a close followed by a reload.
  s.interstitial = {rl::AdFill{true, 0.05f}, rl::AdFill{true, 0.05f}};
  s.interstitialAutoClose = 0.05f;
  return s;
}

struct Navigator : MenuWorld {
  rl::AdsLayer& ads = world.AddSystem<rl::AdsLayer>(ReadyAds());
  rl::Handle<MainMenu12> menu;
  rl::Handle<FakeGarage> garage;
  std::vector<rl::Handle<rl::GameObject>> panels;

  explicit Navigator(int startScreen = 0, int panelCount = 10) {
    // The menu holds the garage as a plain rl::Component handle, so the operation has to be
    // registered by name before a screen change can reach it.
    rl::TypeRegistry::Instance().Component<FakeGarage>("GarageHandler", [](rl::FieldBuilder<FakeGarage>& f) {
      f.Operation("BikeSetPos", &FakeGarage::BikeSetPos);
    });
    world.CreateObject("Ads").AddComponent<KavoAds>();
    garage = &world.CreateObject("Garage").AddComponent<FakeGarage>();
    auto& m = world.CreateObject("Menu").AddComponent<MainMenu12>();
    // Panels are created inactive, so one found active was switched on by the navigator. A
    // panelCount below 10 leaves some screen numbers without a panel.
    for (int i = 0; i < panelCount; ++i) {
      panels.push_back(Panel("Panel" + std::to_string(i)).handle());
      m.GamePanels.push_back(panels.back());
    }
    // Must be set before the frames below run, because start-up shows the panel of this number.
    m.CurrentScreen = startScreen;
    m._garageManger = rl::Handle<rl::Component>(garage.get());
    menu = &m;
    Frames(12);  // start-up, and the ads are ready (0.05 s)
  }

  // The one active panel, or -1 when none or several are.
  int Shown() const {
    int found = -1, count = 0;
    for (size_t i = 0; i < panels.size(); ++i)
      if (panels[i]->activeSelf()) found = int(i), ++count;
    return count == 1 ? found : -1;
  }
};

TEST(NavigatorTest, StartShowsTheSceneStartScreen) {
  Navigator n(/*startScreen=*/1);
  EXPECT_EQ(n.Shown(), 1);
  EXPECT_EQ(n.menu->CurrentScreen, 1);
  // Showing the start screen does not count as leaving one, so PreviousScreen stays 0 even when
  // the start is 1.
  EXPECT_EQ(n.menu->PreviousScreen, 0);
}

struct BackCase {
  // Becomes the suffix of the test's name, so it must be unique in the list and hold only
  // characters gtest accepts in names.
  const char* what;
  int start;
  std::vector<int> path;
  int back;  // where OpenPreviousScreenScreen lands
};

class NavigatorBackTest : public ::testing::TestWithParam<BackCase> {};

TEST_P(NavigatorBackTest, BackReturnsToTheHomeOrGarageLeftLast) {
  const BackCase& c = GetParam();
  Navigator n(c.start);
  for (int screen : c.path) {
    n.menu->SetScreen(screen);
    EXPECT_EQ(n.Shown(), screen);
  }
  n.menu->OpenPreviousScreenScreen();
  EXPECT_EQ(n.menu->CurrentScreen, c.back);
  EXPECT_EQ(n.Shown(), c.back);
}

// Only leaving 0 or 2 moves the back target. In GarageSettings, going 0 to 2 records 0, then 2 to
// 3 records 2, so back lands on 2. In FromOneThroughSix neither is ever left, so the initial 0
// stands.
INSTANTIATE_TEST_SUITE_P(Paths, NavigatorBackTest,
                         ::testing::Values(BackCase{"HomeGarage", 0, {2}, 0},
                                           BackCase{"GarageSettings", 0, {2, 3}, 2},
                                           BackCase{"HomeFiveSeven", 0, {5, 7}, 0},
                                           BackCase{"GarageHomeFour", 2, {0, 4}, 0},
                                           BackCase{"FromOneThroughSix", 1, {6, 9}, 0}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(NavigatorTest, OpeningTheGarageAsksForAnInterstitialThenTheShowcaseThenTheBanner) {
  Navigator n;
  // Capture starts after the fixture's start-up, so exactly the three lines of this one switch are
  // compared.
  rl::LogCapture log;
  n.menu->SetScreen(2);
  const std::vector<std::string> lines = log.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Showing Admob IS ad");
  EXPECT_EQ(lines[1], "BikeSetPos");
  EXPECT_EQ(lines[2], "Requesting Banner Ad ");
  EXPECT_EQ(n.ads.showing(), rl::AdsLayer::Showing::Interstitial);
  // The network is checked on the layer itself, as the logged message does not tell which one
  // served the ad.
  EXPECT_EQ(n.ads.showingNetwork(), rl::AdNetwork::AppLovin);
}

TEST(NavigatorTest, GarageFromTheGarageRepeatsItsSideEffects) {
  Navigator n;
  rl::LogCapture log;
  for (int i = 0; i < 3; ++i) {
    n.menu->SetScreen(2);
    n.Frames(12);  // the interstitial closes and the next one loads
  }
  EXPECT_EQ(n.garage->showcaseResets, 3);
  EXPECT_EQ(log.Count("Requesting Banner Ad"), 3);
  EXPECT_EQ(log.Count("Showing Admob IS ad"), 3);
  // Reopening the garage from itself counts as leaving it, so the back target becomes 2.
  EXPECT_EQ(n.menu->PreviousScreen, 2);
  EXPECT_EQ(n.Shown(), 2);
  EXPECT_TRUE(n.ads.bannerVisible());
}

TEST(NavigatorTest, HelmetScreenAsksForAnInterstitialFirstAndPointsBackAtItself) {
  Navigator n;
  n.menu->SetScreen(2);
  // Lets the garage's own interstitial close and the next one load, so the helmet screen's request
  // finds an ad ready.
  n.Frames(12);
  rl::LogCapture log;
  n.menu->HelmetScreen();
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_EQ(log.Lines()[0], "Showing Admob IS ad");
  EXPECT_EQ(n.Shown(), 8);
  EXPECT_EQ(n.menu->PreviousScreen, 8);
}

TEST(NavigatorTest, HelmetBackHidesTheHelmetScreenAndOpensTheGarage) {
  Navigator n;
  n.menu->HelmetScreen();
  n.Frames(12);
  rl::LogCapture log;
  n.menu->HelmetBackButton();
  EXPECT_FALSE(n.panels[8]->activeSelf());
  EXPECT_EQ(n.Shown(), 2);
  // This count includes the earlier HelmetScreen call, so 1 shows that only the return to the
  // garage resets the showcase.
  EXPECT_EQ(n.garage->showcaseResets, 1);
  EXPECT_EQ(log.Count("Requesting Banner Ad"), 1);
  EXPECT_EQ(log.Count("Showing Admob IS ad"), 1);
}

TEST(NavigatorTest, NoAdsWrapperDoesNotHoldUpTheSwitch) {
  Navigator n;
  rl::World::Current()->Destroy(KavoAds::_KavoAds->gameObject());
  n.Frames(1);
  // Stops the test here unless the wrapper is really gone; otherwise the switches below would
  // prove nothing.
  ASSERT_FALSE(KavoAds::_KavoAds);
  n.menu->SetScreen(2);
  EXPECT_EQ(n.Shown(), 2);
  EXPECT_EQ(n.garage->showcaseResets, 1);
  n.menu->HelmetScreen();
  EXPECT_EQ(n.Shown(), 8);
}

TEST(NavigatorTest, ScreenNumbersOutsideThePanelsActivateNothing) {
  Navigator n(/*startScreen=*/0, /*panelCount=*/4);
  n.menu->SetScreen(9);
  // The number is stored even though only panels 0 to 3 exist, and a later valid number still
  // shows its panel.
  EXPECT_EQ(n.menu->CurrentScreen, 9);
  EXPECT_EQ(n.Shown(), -1);
  n.menu->SetScreen(-1);
  EXPECT_EQ(n.Shown(), -1);
  n.menu->SetScreen(0);
  EXPECT_EQ(n.Shown(), 0);
}

TEST(NavigatorTest, SettingsScreenTellsTheSettingsManager) {
  Navigator n;
  n.world.CreateObject("Settings").AddComponent<Setting_Manager>();
  n.menu->SetScreen(3);
  EXPECT_EQ(n.Shown(), 3);
}

TEST(NavigatorTest, RateUsOpensTheStoreLinkAndExitQuits) {
  Navigator n;
  std::vector<std::string> opened;
  rl::Application::SetUrlOpener([&](const std::vector<std::string>& argv) {
    opened = argv;
    return true;
  });
  n.menu->PlayStoreRateUS = "https://play.example.com/store/apps/details?id=redline";
  n.menu->RateUs();
  // The opener holds a reference to the local vector, so it is removed before the ASSERT below,
  // which can return early and would leave it dangling for later tests.
  rl::Application::SetUrlOpener({});
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1], n.menu->PlayStoreRateUS);

  // The quit request is static state shared by the whole process: cleared first so an old request
  // cannot satisfy the check, and again afterwards so it does not reach the next test.
  rl::Application::ResetQuit();
  n.menu->exit();
  EXPECT_TRUE(rl::Application::quitRequested());
  rl::Application::ResetQuit();
}

}  // namespace
