// The rider and helmet screens: browsing between the ends, the rider wearing the stored helmet,
// buying with the wallet, the forward button's two flows, and a rider model's helmet loader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../menus/MenuTestWorld.h"
#include "ads/AnalyticsCall.h"
#include "ads/KavoAds.h"
#include "garage/CharacterManager.h"
#include "garage/HelmetManager.h"
#include "menus/MainMenu12.h"
#include "platform/ads/AdsLayer.h"
#include "platform/ads/AnalyticsSink.h"
#include "platform/core/Log.h"
#include "platform/prefs/Keys.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "progress/PlayerProfileManager.h"

using namespace redline::garage;

using namespace redline::menus;

using namespace redline::progress;

using namespace redline::ads;

namespace {

using menutest::MenuWorld;
namespace keys = rl::keys;

// Both interstitial entries are set to fill, so the forward-button tests can tell from showing()
// whether an ad was asked for. They read it straight after NextButton(), before any further frame
// runs.
rl::AdsSettings ReadyAds() {
  rl::AdsSettings s;
  s.interstitial = {rl::AdFill{true, 0.05f}, rl::AdFill{true, 0.05f}};
  s.interstitialAutoClose = 0.05f;
  return s;
}

// Indexed by item and used for riders and helmets alike. The tests rely on the exact numbers: 599
// coins are one short of item 2, and 1200 pays for item 4 with nothing left, so changing a price
// means changing those tests too.
constexpr int kPrices[] = {0, 300, 600, 900, 1200};

// A menu with ten screens, the wallet, and one shelf screen (riders or helmets) of five items:
// item 0 owned, the others locked at kPrices. Each rider model carries five helmet models.
struct WardrobeMenu : MenuWorld {
  // The ad and analytics systems are added while the struct is being constructed, so they are
  // already in the world when BuildMenu creates the components that use them.
  rl::AdsLayer& ads = world.AddSystem<rl::AdsLayer>(ReadyAds());
  rl::AnalyticsSink& analytics = world.AddSystem<rl::AnalyticsSink>();
  rl::Handle<MainMenu12> menu;
  rl::Handle<PlayerProfileManager> wallet;
  // A panel's index is its screen number. The index of a model or padlock is the item's index on
  // the shelf.
  std::vector<rl::Handle<rl::GameObject>> panels, models, padlocks;
  std::vector<std::vector<rl::Handle<rl::GameObject>>> helmets;  // [rider][helmet]
  rl::Handle<rl::GameObject> notEnough, left, right, stand, celebration;
  rl::Handle<rl::Button> select, purchase;
  rl::Handle<rl::Text> price, name;
  rl::Handle<CharacterManager> riders;
  rl::Handle<HelmetManager> helmetShelf;

  // The common part of BuildRiders and BuildHelmets. It makes every object the shelf screens refer
  // to, so it has to run before their specifications and fields are filled in.
  void BuildMenu(int coins, int previousScreen) {
    // Both values are stored before the wallet exists, so it starts up with this coin total and as
    // for a player who already has a profile.
    prefs().SetString(keys::FirstInstall, "NO");
    prefs().SetInt(keys::TotalCoins, coins);
    world.CreateObject("Ads").AddComponent<KavoAds>();
    // A static pointer outlives the world of a single test, so it is cleared before this world
    // adds its own AnalyticsCall.
    AnalyticsCall::analyticsEventsFirebase = nullptr;
    world.CreateObject("Analytics").AddComponent<AnalyticsCall>();
    auto& m = world.CreateObject("Menu").AddComponent<MainMenu12>();
    // Ten panels give screens 0 to 9, enough for the highest one a test opens, which is screen 9
    // after the rider is chosen. Only the home panel starts active.
    for (int i = 0; i < 10; ++i) {
      panels.push_back(Panel("Panel" + std::to_string(i), i == 0).handle());
      m.GamePanels.push_back(panels.back());
    }
    menu = &m;
    auto& w = world.CreateObject("Wallet").AddComponent<PlayerProfileManager>();
    w._tirmMenu = menu;
    wallet = &w;
    Frames(12);  // start-up; the ads are ready
    // Set after the start-up frames, so the tests get exactly the value they asked for. It selects
    // the forward button's flow: 0 returns home, 8 continues the race set-up.
    menu->PreviousScreen = previousScreen;
    notEnough = Panel("NotEnough").handle();
    left = Panel("Left", true).handle();
    right = Panel("Right", true).handle();
    stand = Panel("Stand", true).handle();
    // A position of its own, so the test that looks for the rider here can tell that the screen
    // placed it.
    stand->transform().set_position({0, 0.5f, 4});
    celebration = Panel("Celebration").handle();
    select = &world.CreateObject("Select").AddComponent<rl::Button>();
    purchase = &world.CreateObject("Purchase").AddComponent<rl::Button>();
    auto& p = world.CreateObject("Price").AddComponent<rl::Text>();
    // No price reads like this, so finding "1200" here later shows that the screen wrote the
    // label.
    p.text = "scene";
    price = &p;
    name = &world.CreateObject("Name").AddComponent<rl::Text>();
    for (int i = 0; i < 5; ++i) {
      models.push_back(Panel("Model" + std::to_string(i)).handle());
      padlocks.push_back(Panel("Padlock" + std::to_string(i)).handle());
      helmets.emplace_back();
      for (int h = 0; h < 5; ++h)
        helmets.back().push_back(
            world.CreateObject("Helmet" + std::to_string(h), &models.back()->transform()).handle());
    }
  }

  // Anything a test wants the screen to find in the store, such as a saved rider, must be stored
  // before this call, because the screen opens inside it.
  void BuildRiders(int coins, int previousScreen = 0) {
    BuildMenu(coins, previousScreen);
    rl::GameObject& screen = Panel("Riders");  // fields first, then awake, as a scene load does
    auto& r = screen.AddComponent<CharacterManager>();
    for (int i = 0; i < 5; ++i) {
      CharacterSpecifications s;
      s.CharacterName = "Rider" + std::to_string(i);
      s.Price = kPrices[i];
      // 1 means owned and 0 locked, which is also the form a purchase takes in the store.
      s.LockStatus = i == 0 ? 1 : 0;
      s.CharacterModel = models[size_t(i)];
      s.LockImage = padlocks[size_t(i)];
      // Each rider gets its own row of helmet objects, so helmet 3 on rider 0 and helmet 3 on
      // rider 1 are different objects that must be switched separately.
      s.Helmets = helmets[size_t(i)];
      r._CharacteSpecification.push_back(s);
    }
    Wire(r);
    r.CharacterPostion = stand;
    r.Particals = celebration;
    riders = &r;
    screen.SetActive(true);
    Frames(1);
  }

  // Follows the same order as BuildRiders: fields first, activation last. The five models play the
  // part of the helmets on the shelf.
  void BuildHelmets(int coins, int previousScreen = 0) {
    BuildMenu(coins, previousScreen);
    rl::GameObject& screen = Panel("Helmets");
    auto& h = screen.AddComponent<HelmetManager>();
    for (int i = 0; i < 5; ++i) {
      HelmetSpecifications s;
      s.CharacterName = "Helmet" + std::to_string(i);
      s.Price = kPrices[i];
      s.LockStatus = i == 0 ? 1 : 0;
      s.CharacterModel = models[size_t(i)];
      s.LockImage = padlocks[size_t(i)];
      h._CharacteSpecification.push_back(s);
    }
    Wire(h);
    helmetShelf = &h;
    screen.SetActive(true);
    Frames(1);
  }

  // A template because the two managers are wired through fields of the same names. A field added
  // here must exist in both; those only the rider screen needs are set in BuildRiders.
  template <class Shelf>
  void Wire(Shelf& s) {
    s.playerProfileHandler = wallet;
    s.NotEnoughCoins = notEnough;
    s.SelectButton = select;
    s.PurchaseButton = purchase;
    s.PriceText = price;
    s.PlayerName = name;
    s.LeftButton = left;
    s.RightButton = right;
  }

  int Shown() const {
    int found = -1, count = 0;
    for (size_t i = 0; i < panels.size(); ++i)
      if (panels[i]->activeSelf()) found = int(i), ++count;
    return count == 1 ? found : -1;
  }
};

// GoogleTest makes a new fixture for each test, so each starts with a fresh world. The menu is
// left unbuilt so that a test can fill the store first.
class WardrobeTest : public ::testing::Test {
 protected:
  WardrobeMenu m;
};

TEST_F(WardrobeTest, EmptyStoreShowsRiderZeroWearingHelmetZeroWithTheLeftButtonHidden) {
  m.BuildRiders(0);
  EXPECT_TRUE(m.models[0]->activeSelf());
  EXPECT_FALSE(m.models[1]->activeSelf());
  EXPECT_TRUE(m.helmets[0][0]->activeSelf());
  EXPECT_FALSE(m.helmets[0][1]->activeSelf());
  EXPECT_EQ(m.name->text, "Rider0");
  EXPECT_TRUE(m.select->gameObject().activeSelf());
  EXPECT_FALSE(m.purchase->gameObject().activeSelf());
  EXPECT_FALSE(m.left->activeSelf());
  EXPECT_TRUE(m.right->activeSelf());
  // Every frame the shown rider stands on the stand.
  EXPECT_EQ(m.models[0]->transform().position(), rl::Vector3(0, 0.5f, 4));
}

// Rider 4 is the last of five, so the arrows must already be right on opening, without any
// browsing. It is still locked, hence the price and the purchase button.
TEST_F(WardrobeTest, AStoredLastRiderHidesTheRightButton) {
  m.prefs().SetInt(keys::CurrentCharacter, 4);
  m.BuildRiders(0);
  EXPECT_EQ(m.riders->CurrentCharacter, 4);
  EXPECT_FALSE(m.right->activeSelf());
  EXPECT_TRUE(m.left->activeSelf());
  EXPECT_TRUE(m.models[4]->activeSelf());
  EXPECT_EQ(m.price->text, "1200");
  EXPECT_TRUE(m.purchase->gameObject().activeSelf());
}

TEST_F(WardrobeTest, BrowsingHidesTheButtonsAtTheEndsAndNeverStepsPastThem) {
  m.BuildRiders(0);
  for (int i = 0; i < 4; ++i) {
    m.riders->RightBtn();
    m.riders->OnMovementEnd();
  }
  EXPECT_EQ(m.riders->CurrentCharacter, 4);
  EXPECT_FALSE(m.right->activeSelf());
  EXPECT_TRUE(m.left->activeSelf());
  EXPECT_TRUE(m.models[4]->activeSelf());
  EXPECT_FALSE(m.models[3]->activeSelf());
  EXPECT_TRUE(m.celebration->activeSelf());
  EXPECT_TRUE(m.Playing(m.sounds->CrossButtonSound));
  m.riders->RightBtn();  // a second tap before the button hides
  EXPECT_EQ(m.riders->CurrentCharacter, 4);
  // Each tap steps by itself, 4 to 3, 2, 1 and 0, and a single movement end afterwards is enough
  // to bring the arrows up to date.
  for (int i = 0; i < 4; ++i) m.riders->LeftBtn();
  m.riders->OnMovementEnd();
  EXPECT_EQ(m.riders->CurrentCharacter, 0);
  EXPECT_FALSE(m.left->activeSelf());
  EXPECT_TRUE(m.right->activeSelf());
  m.riders->LeftBtn();
  EXPECT_EQ(m.riders->CurrentCharacter, 0);
  EXPECT_FALSE(m.prefs().HasKey(keys::CurrentCharacter));  // browsing stores nothing
}

// Two steps right lead to rider 2, priced 600. With 599 coins the purchase is refused and neither
// the wallet nor the lock key changes; one more coin makes 600, and the same call then succeeds
// and leaves 0.
TEST_F(WardrobeTest, BuyingARiderWithExactlyItsPriceLeavesNothingAndOneCoinShortChangesNothing) {
  m.BuildRiders(599);
  m.riders->RightBtn();
  m.riders->RightBtn();
  m.riders->OnMovementEnd();
  m.riders->UnlockWeapon();
  EXPECT_TRUE(m.notEnough->activeSelf());
  EXPECT_TRUE(m.Playing(m.sounds->NotEnoughCoinsSound));
  EXPECT_FALSE(m.prefs().HasKey(keys::CharacterLock(2)));
  EXPECT_EQ(m.wallet->TotalCoins, 599);
  m.wallet->AddCoins(1);
  m.riders->UnlockWeapon();
  EXPECT_EQ(m.wallet->TotalCoins, 0);
  EXPECT_EQ(m.prefs().GetInt(keys::CharacterLock(2), 0), 1);
  // The event counts riders from one while the lock key counts from zero, so rider 2 is reported
  // as 3.
  EXPECT_EQ(m.analytics.Count("unlock_character_3"), 1);
  EXPECT_TRUE(m.select->gameObject().activeSelf());
  EXPECT_FALSE(m.purchase->gameObject().activeSelf());
  EXPECT_FALSE(m.padlocks[2]->activeSelf());
  EXPECT_TRUE(m.Playing(m.sounds->BuySuccessSound));
}

TEST_F(WardrobeTest, ForwardFromHomeGoesHomeStoresNothingAndStillAsksForAnAd) {
  m.BuildRiders(0, /*previousScreen=*/0);
  m.riders->RightBtn();
  m.riders->OnMovementEnd();
  m.riders->NextButton();
  EXPECT_EQ(m.menu->CurrentScreen, 0);
  // Rider 1 was on show when the button was pressed, so a missing key proves that this flow does
  // not save the choice.
  EXPECT_FALSE(m.prefs().HasKey(keys::CurrentCharacter));
  EXPECT_TRUE(m.Playing(m.sounds->BackButtonSound));
  EXPECT_EQ(m.ads.showing(), rl::AdsLayer::Showing::Interstitial);
}

TEST_F(WardrobeTest, ForwardInTheRaceSetUpStoresTheRiderAndOpensScreenNine) {
  m.BuildRiders(0, /*previousScreen=*/8);
  m.riders->RightBtn();
  m.riders->OnMovementEnd();
  m.riders->NextButton();
  // The default of -1 keeps a missing key apart from a stored rider 0.
  EXPECT_EQ(m.prefs().GetInt(keys::CurrentCharacter, -1), 1);
  EXPECT_EQ(m.menu->CurrentScreen, 9);
  EXPECT_TRUE(m.Playing(m.sounds->Button));
  EXPECT_EQ(m.ads.showing(), rl::AdsLayer::Showing::Interstitial);
}

TEST_F(WardrobeTest, ANewHelmetIsWornByEveryRiderWhenTheScreenOpensAgain) {
  m.BuildRiders(0);
  m.prefs().SetInt(keys::CurrentHelmet, 3);
  // Switching the screen off and on makes it read the stored helmet again. No frame runs before
  // the checks, so the change has to happen during activation itself.
  m.riders->gameObject().SetActive(false);
  m.riders->gameObject().SetActive(true);
  // Hidden riders are checked too, since browsing to one must not reveal an outdated helmet.
  for (int r = 0; r < 5; ++r) EXPECT_TRUE(m.helmets[size_t(r)][3]->activeSelf()) << "rider " << r;
  EXPECT_FALSE(m.helmets[0][0]->activeSelf());  // the shown rider's old helmet comes off
}

TEST_F(WardrobeTest, EmptyStoreShowsHelmetZeroAndLogsTheHiddenLeftButton) {
  // Capturing starts before the build because the message is logged while the screen opens.
  rl::LogCapture log;
  m.BuildHelmets(0);
  EXPECT_TRUE(m.models[0]->activeSelf());
  EXPECT_EQ(m.name->text, "Helmet0");
  EXPECT_FALSE(m.left->activeSelf());
  EXPECT_TRUE(log.Contains("LeftButton"));
}

// In the race set-up the helmet comes before the rider, so this button leads on to screen 6, and
// the interstitial belongs to the rider screen's forward button.
TEST_F(WardrobeTest, HelmetForwardInTheSetUpStoresItAndOpensScreenSixWithoutAnAd) {
  m.BuildHelmets(0, /*previousScreen=*/8);
  m.helmetShelf->RightBtn();
  m.helmetShelf->OnMovementEnd();
  rl::LogCapture log;
  m.helmetShelf->NextButton();
  EXPECT_EQ(m.prefs().GetInt(keys::CurrentHelmet, -1), 1);
  EXPECT_EQ(m.menu->CurrentScreen, 6);
  // The message says CurrentCharacter although the value saved is the helmet's. The final 1 is the
  // index, joined on without a space.
  EXPECT_TRUE(log.Contains("Setting CurrentCharacter1"));
  EXPECT_EQ(m.ads.showing(), rl::AdsLayer::Showing::None);
}

TEST_F(WardrobeTest, HelmetForwardFromHomeStoresNothing) {
  m.BuildHelmets(0, /*previousScreen=*/0);
  m.helmetShelf->RightBtn();
  m.helmetShelf->OnMovementEnd();
  m.helmetShelf->NextButton();
  EXPECT_EQ(m.menu->CurrentScreen, 0);
  EXPECT_FALSE(m.prefs().HasKey(keys::CurrentHelmet));
}

TEST_F(WardrobeTest, BuyingTheLastHelmetWithExactlyItsPrice) {
  m.BuildHelmets(1200);
  // Four steps from helmet 0 reach helmet 4, priced 1200, which is the whole wallet.
  for (int i = 0; i < 4; ++i) m.helmetShelf->RightBtn();
  m.helmetShelf->OnMovementEnd();
  m.helmetShelf->UnlockWeapon();
  EXPECT_EQ(m.wallet->TotalCoins, 0);
  EXPECT_EQ(m.prefs().GetInt(keys::HelmetLock(4), 0), 1);
  // Numbered from one like the rider event, so helmet 4 is reported as 5.
  EXPECT_EQ(m.analytics.Count("unlock_hlmt_5"), 1);
}

// Needs only the menu's models, with no shelf screen: the loader sits on the rider model and takes
// its choice straight from the store.
TEST_F(WardrobeTest, AHelmetLoaderShowsTheStoredHelmetAndSaysSoWhenItHasNone) {
  m.BuildMenu(0, 0);
  m.prefs().SetInt(keys::CurrentHelmet, 3);
  m.models[0]->SetActive(true);
  auto& loader = m.models[0]->AddComponent<HelmetLoader>();
  // The list is assigned before the next frame because the loader picks its helmet when it starts,
  // during that frame.
  loader.Helmets = m.helmets[0];
  m.Frames(1);
  EXPECT_TRUE(m.helmets[0][3]->activeSelf());
  // The list holds helmets 0 to 4, so 7 lies outside it and the loader must report that instead of
  // indexing with it.
  m.prefs().SetInt(keys::CurrentHelmet, 7);
  rl::LogCapture log;
  m.models[1]->SetActive(true);  // started only while active
  // The trailing underscore is needed because short is a C++ keyword.
  auto& short_ = m.models[1]->AddComponent<HelmetLoader>();
  short_.Helmets = m.helmets[1];
  m.Frames(1);
  EXPECT_TRUE(log.Contains("no helmet model 7"));
}

}  // namespace
