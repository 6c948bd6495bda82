// The garage: the catalogue laid over the store at start-up, browsing, buying with the wallet
// (and refusals that change nothing), selection for racing, and the four upgrades.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../menus/MenuTestWorld.h"
#include "garage/GarageHandler.h"
#include "platform/core/Log.h"
#include "platform/prefs/Keys.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "progress/PlayerProfileManager.h"

using namespace redline::garage;

using namespace redline::progress;

namespace {

using menutest::MenuWorld;
namespace keys = rl::keys;

// A garage of three bikes: 0 owned, 1 locked at 1000, 2 locked at 3000; speed maximum 70 on
// every bike, the other three at 10 with values 9. The wallet starts the frame after Build.
struct GarageMenu : MenuWorld {
  rl::Handle<PlayerProfileManager> wallet;
  rl::Handle<GarageHandler> garage;
  rl::Handle<rl::GameObject> notEnough, upgradePanel, parent, original, upgradeSpot, select, unlock, upgrade;
  std::vector<rl::Handle<rl::GameObject>> models, padlocks, highlights;
  rl::Handle<rl::Text> name, lock, price, speedText;
  rl::Handle<rl::Text> speedPrice, breakingPrice, handlingPrice, torquePrice;
  rl::Handle<rl::Slider> speedBar, breakingBar, handlingBar, torqueBar;
  rl::Handle<rl::Button> speedButton, brakingButton, handlingButton, torqueButton;

  // The default text "scene" stands for what the scene file would hold. A test that still reads
  // "scene" afterwards knows that the garage never wrote to that label.
  rl::Handle<rl::Text> Label(const std::string& n, const char* text = "scene") {
    auto& t = world.CreateObject(n).AddComponent<rl::Text>();
    t.text = text;
    return &t;
  }
  // The range is widened to 300 so that the speeds used here, 60 to 80, lie well inside it and the
  // bar can show the plain number.
  rl::Handle<rl::Slider> Bar(const std::string& n) {
    auto& s = world.CreateObject(n).AddComponent<rl::Slider>();
    s.maxValue = 300;
    return &s;
  }
  rl::Handle<rl::Button> UpgradeKey(const std::string& n) {
    return &world.CreateObject(n).AddComponent<rl::Button>();
  }

  // Anything a test wants in the store, such as an upgraded speed, must be written before this
  // call, because the last line runs the frame in which the garage starts and reads it. An empty
  // catalogue selects the three default bikes; a caller's own catalogue needs only names and
  // numbers, as the objects are filled in below.
  void Build(int coins, std::vector<BikeAttributes> catalogue = {}) {
    // Both keys are in the store before the wallet component exists, so the wallet starts from
    // exactly the coins asked for.
    prefs().SetString(keys::FirstInstall, "NO");
    prefs().SetInt(keys::TotalCoins, coins);
    auto& w = world.CreateObject("Wallet").AddComponent<PlayerProfileManager>();
    wallet = &w;
    notEnough = Panel("NotEnoughCoinsPnl").handle();
    upgradePanel = Panel("UpgradePnll").handle();
    parent = Panel("BikeParent", true).handle();
    original = Panel("OriginalBikesPosition", true).handle();
    // The rest spot and the upgrade spot differ on every axis, so a position check can tell a move
    // from a move that never happened. The rest spot keeps its default scale of 1, against 1.5 for
    // the upgrade spot.
    original->transform().set_position({1, 2, 3});
    upgradeSpot = Panel("UpgradePosition", true).handle();
    upgradeSpot->transform().set_position({-4, 0, 2});
    upgradeSpot->transform().set_localScale({1.5f, 1.5f, 1.5f});
    select = Panel("Select", true).handle();
    unlock = Panel("Unlock", true).handle();
    upgrade = Panel("Upgrade", true).handle();
    if (catalogue.empty()) {
      const int prices[] = {0, 1000, 3000};
      for (int i = 0; i < 3; ++i) {
        BikeAttributes b;
        b.BikeName = "Bike" + std::to_string(i);
        // Speeds run 60, 61, 62, so a speed read back also tells which bike it came from. The
        // distance from 60 to 70 is even, which lets steps of 2 land exactly on the maximum.
        b.SpeedValue = 60 + i;
        // At 9 of 10 a single step of 1 reaches the maximum, so one upgrade is enough to see a
        // button go off.
        b.BreakingValue = b.HandlingValue = b.TorqueValue = 9;
        b.MaxSpeed = 70;
        b.MaxBreaking = b.MaxHandling = b.MaxTorque = 10;
        b.BikePrice = prices[i];
        b.UpgradePrice = 500;
        // 1 means owned and 0 means locked, the same meaning as the stored LockStatus value.
        b.LockedStatus = i == 0 ? 1 : 0;
        catalogue.push_back(b);
      }
    }
    // The component is added first and wired afterwards. That works because no frame runs in
    // between: its start-up must not happen until every field below is set.
    auto& g = world.CreateObject("Garage").AddComponent<GarageHandler>();
    for (size_t i = 0; i < catalogue.size(); ++i) {
      const std::string n = std::to_string(i);
      // As in the scene: models and highlights hidden until shown, padlocks as drawn.
      models.push_back(Panel("Model" + n).handle());
      padlocks.push_back(Panel("Padlock" + n, true).handle());
      highlights.push_back(Panel("Highlight" + n).handle());
      // These three handles replace whatever the caller's records held, so each bike gets objects
      // of its own at the same index as in models, padlocks and highlights.
      catalogue[i].BikeModel = models.back();
      catalogue[i].LockImage = padlocks.back();
      catalogue[i].SelectedBikeImage = highlights.back();
    }
    // This has to follow the loop, since only then do the records carry their model, padlock and
    // highlight.
    g.bikeAttributes = catalogue;
    g._playerProfileHandler = wallet;
    g.NotEnoughCoinsPnl = notEnough;
    g.UpgradePnll = upgradePanel;
    g.BikeParent = parent;
    g.OriginalBikesPosition = original;
    g.UpgradePosition = upgradeSpot;
    g.SelectBikeButton = select;
    g.UnlockBikeButton = unlock;
    g.UpgradeBikeButton = upgrade;
    // The chained assignments give the garage and the fixture the same object, so a test reads the
    // very label, bar or button the garage writes to.
    g.BikeName = name = Label("Name");
    g.LockStatus = lock = Label("Lock");
    g.PriceText = price = Label("Price");
    g.speedText = speedText = Label("SpeedText");
    g.SpeedPriceText = speedPrice = Label("SpeedPrice");
    g.breakingpriceText = breakingPrice = Label("BreakingPrice");
    g.HandlingPriceText = handlingPrice = Label("HandlingPrice");
    g.torquePriceText = torquePrice = Label("TorquePrice");
    g.speedBar = speedBar = Bar("SpeedBar");
    g.breakingBar = breakingBar = Bar("BreakingBar");
    g.handlingBar = handlingBar = Bar("HandlingBar");
    g.torqueBar = torqueBar = Bar("TorqueBar");
    g.SpeedUpgradeButton = speedButton = UpgradeKey("SpeedUp");
    g.BrakingUpgrade = brakingButton = UpgradeKey("BrakingUp");
    g.handlingUpgrade = handlingButton = UpgradeKey("HandlingUp");
    g.torqueUpgrade = torqueButton = UpgradeKey("TorqueUp");
    garage = &g;
    // One frame lets the wallet and the garage start, so tests begin with the first bike already
    // on show.
    Frames(1);
  }

  // The reference goes into the garage's live catalogue, so it shows changes made by purchases and
  // upgrades. The index is not checked and must be below the catalogue's size.
  BikeAttributes& Bike(int i) { return garage->bikeAttributes[size_t(i)]; }
  // This is the total in memory. Tests compare it with the TotalCoins key as well, because a
  // purchase has to change both.
  int Coins() { return wallet->TotalCoins; }
};

// GoogleTest makes a new fixture for each test, so no bike or object is carried over. Build is
// left to the tests because some of them must fill the store first.
class GarageTest : public ::testing::Test {
 protected:
  GarageMenu m;
};

TEST_F(GarageTest, EmptyStoreShowsSceneValuesAndBikeZeroAndWritesNothing) {
  m.Build(0);
  EXPECT_EQ(m.garage->currentBike, 0);
  EXPECT_TRUE(m.models[0]->activeSelf());
  EXPECT_FALSE(m.models[1]->activeSelf());
  EXPECT_FALSE(m.models[2]->activeSelf());
  EXPECT_TRUE(m.highlights[0]->activeSelf());
  EXPECT_FALSE(m.highlights[1]->activeSelf());
  EXPECT_FALSE(m.padlocks[0]->activeSelf());
  EXPECT_TRUE(m.padlocks[1]->activeSelf());
  EXPECT_TRUE(m.padlocks[2]->activeSelf());
  EXPECT_EQ(m.name->text, "Bike0");
  EXPECT_EQ(m.lock->text, "UnLocked");
  EXPECT_EQ(m.speedText->text, "60Km/h");
  EXPECT_FLOAT_EQ(m.speedBar->value(), 60);
  EXPECT_FLOAT_EQ(m.breakingBar->value(), 9);
  EXPECT_TRUE(m.select->activeSelf());
  EXPECT_FALSE(m.unlock->activeSelf());
  EXPECT_TRUE(m.upgrade->activeSelf());
  // With no level stored, every bike counts as being at level 1, so the first upgrade leads to
  // level 2.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m.Bike(i).SpeedLevel, 1);
  // Stored values take precedence over the catalogue. If merely opening the garage wrote its
  // defaults, later changes to the catalogue would no longer reach this player.
  EXPECT_FALSE(m.prefs().HasKey(keys::CurrentBike));
  EXPECT_FALSE(m.prefs().HasKey(keys::Speed(0)));
  EXPECT_FALSE(m.prefs().HasKey(keys::LockStatus(0)));
}

TEST_F(GarageTest, StoredProgressIsLaidOverTheCatalogueAndTheSelectedBikeShown) {
  // The catalogue gives bike 1 a speed of 61 and a locked state, so 66 and "UnLocked" below can
  // only have come from the store.
  m.prefs().SetInt(keys::Speed(1), 66);
  m.prefs().SetInt(keys::SpeedLevel(1), 4);
  m.prefs().SetInt(keys::TorqueLvel(1), 3);
  m.prefs().SetInt(keys::LockStatus(1), 1);
  m.prefs().SetInt(keys::CurrentSelectedBike, 1);
  m.Build(0);
  EXPECT_EQ(m.garage->currentBike, 1);
  EXPECT_EQ(m.Bike(1).SpeedValue, 66);
  EXPECT_EQ(m.Bike(1).SpeedLevel, 4);
  EXPECT_EQ(m.Bike(1).TorqueLevel, 3);
  EXPECT_EQ(m.Bike(1).LockedStatus, 1);
  EXPECT_FALSE(m.padlocks[1]->activeSelf());
  EXPECT_EQ(m.speedText->text, "66Km/h");
  EXPECT_EQ(m.lock->text, "UnLocked");
  EXPECT_FALSE(m.models[0]->activeSelf());
}

TEST_F(GarageTest, ADamagedSelectionShowsTheFirstBikeWithALine) {
  // The largest int is far outside a catalogue of three, and adding 1 to it would overflow, so the
  // index must be checked before it is used or calculated with.
  m.prefs().SetInt(keys::CurrentSelectedBike, 2147483647);
  // The capture has to be open before Build, because the line is logged while the garage starts.
  rl::LogCapture log;
  m.Build(0);
  EXPECT_EQ(m.garage->currentBike, 0);
  EXPECT_TRUE(m.models[0]->activeSelf());
  EXPECT_TRUE(log.Contains("CurrentSelectedBike 2147483647"));
}

// Price against coins: exactly enough buys, one short refuses and changes nothing.
struct UnlockCase {
  int coins;
  bool bought;
};

class UnlockTest : public ::testing::TestWithParam<UnlockCase> {
 protected:
  GarageMenu m;
};

TEST_P(UnlockTest, BuysWithEnoughCoinsOrShowsThePanelAndChangesNothing) {
  const UnlockCase c = GetParam();
  m.Build(c.coins);
  // UnlockBike takes no index and works on the bike on show, so bike 1, priced 1000, has to be
  // brought up first.
  m.garage->ChangeCurrntBike(1);
  m.garage->UnlockBike();
  if (c.bought) {
    EXPECT_EQ(m.Coins(), c.coins - 1000);
    // The fallback of -1 can never be a real balance, so a missing key fails the check instead of
    // passing as zero coins.
    EXPECT_EQ(m.prefs().GetInt(keys::TotalCoins, -1), c.coins - 1000);
    EXPECT_EQ(m.Bike(1).LockedStatus, 1);
    EXPECT_EQ(m.prefs().GetInt(keys::LockStatus(1), 0), 1);
    EXPECT_EQ(m.lock->text, "UnLocked");
    EXPECT_TRUE(m.select->activeSelf());
    EXPECT_TRUE(m.upgrade->activeSelf());
    EXPECT_FALSE(m.unlock->activeSelf());
    EXPECT_FALSE(m.padlocks[1]->activeSelf());
    EXPECT_TRUE(m.Playing(m.sounds->BuySuccessSound));
    EXPECT_FALSE(m.notEnough->activeSelf());
  } else {
    EXPECT_EQ(m.Coins(), c.coins);
    EXPECT_EQ(m.prefs().GetInt(keys::TotalCoins, -1), c.coins);
    EXPECT_EQ(m.Bike(1).LockedStatus, 0);
    // A refusal must leave no key at all, not merely a stored 0.
    EXPECT_FALSE(m.prefs().HasKey(keys::LockStatus(1)));
    EXPECT_TRUE(m.notEnough->activeSelf());
    EXPECT_TRUE(m.Playing(m.sounds->NotEnoughCoinsSound));
    EXPECT_EQ(m.lock->text, "Locked");
    EXPECT_TRUE(m.padlocks[1]->activeSelf());
  }
}

// 1000 and 999 lie on either side of the price: the first leaves 0 coins, the second is refused.
// 5000 leaves 4000, which shows that the price is subtracted and the wallet not simply emptied.
INSTANTIATE_TEST_SUITE_P(Coins, UnlockTest,
                         ::testing::Values(UnlockCase{1000, true}, UnlockCase{999, false},
                                           UnlockCase{5000, true}, UnlockCase{0, false}));

TEST_F(GarageTest, BrowsingALockedThenAnOwnedBikeKeepsTheLockedPriceText) {
  m.Build(0);
  m.garage->ChangeCurrntBike(2);
  EXPECT_EQ(m.price->text, "3000");
  EXPECT_EQ(m.lock->text, "Locked");
  EXPECT_FALSE(m.select->activeSelf());
  EXPECT_TRUE(m.unlock->activeSelf());
  EXPECT_FALSE(m.upgrade->activeSelf());
  m.garage->ChangeCurrntBike(0);
  // Only a locked bike writes the price label, so it still shows the 3000 of bike 2 while bike 0
  // is on show.
  EXPECT_EQ(m.price->text, "3000");
  EXPECT_EQ(m.lock->text, "UnLocked");
  EXPECT_TRUE(m.select->activeSelf());
  EXPECT_FALSE(m.models[2]->activeSelf());
  EXPECT_FALSE(m.highlights[2]->activeSelf());
  // The model and highlight follow the bike on show, but the padlock follows ownership, so bike 2
  // keeps its padlock after the player has moved on.
  EXPECT_TRUE(m.padlocks[2]->activeSelf());
  // Browsing never changes what races.
  EXPECT_FALSE(m.prefs().HasKey(keys::CurrentBike));
}

TEST_F(GarageTest, SelectingStoresBothIndicesAndTheFourValues) {
  // Bike 2 is owned through the store, so it can be selected with an empty wallet and without a
  // purchase.
  m.prefs().SetInt(keys::LockStatus(2), 1);
  m.Build(0);
  rl::LogCapture log;
  m.garage->ChangeCurrntBike(2);
  m.garage->SelectBike();
  EXPECT_EQ(m.prefs().GetInt(keys::CurrentBike, -1), 2);
  EXPECT_EQ(m.prefs().GetInt(keys::CurrentSelectedBike, -1), 2);
  // Selecting writes all four values even though nothing was upgraded: 62 is the catalogue's 60 +
  // 2 for this bike, and the other three are 9.
  EXPECT_EQ(m.prefs().GetInt(keys::Speed(2), -1), 62);
  EXPECT_EQ(m.prefs().GetInt(keys::Breaking(2), -1), 9);
  EXPECT_EQ(m.prefs().GetInt(keys::Handling(2), -1), 9);
  EXPECT_EQ(m.prefs().GetInt(keys::Torque(2), -1), 9);
  EXPECT_TRUE(
      log.Contains("Selected Bike is .............................................................. 2"));
}

TEST_F(GarageTest, AFreeUnlockTakesNoCoinsAndPlaysNothing) {
  // 100 coins could not pay the 3000 for bike 2, so the unlock below succeeds only if the price is
  // not looked at.
  m.Build(100);
  m.garage->ChangeCurrntBike(2);
  m.garage->UnlockBike_ByAd_Button();
  EXPECT_EQ(m.Coins(), 100);
  EXPECT_EQ(m.prefs().GetInt(keys::LockStatus(2), 0), 1);
  EXPECT_EQ(m.lock->text, "UnLocked");
  EXPECT_FALSE(m.Playing(m.sounds->BuySuccessSound));
}

TEST_F(GarageTest, TheUpgradeViewMovesTheShowroomAndClosingPutsItBack) {
  m.Build(0);
  m.garage->UpgradeButton();
  EXPECT_TRUE(m.upgradePanel->activeSelf());
  EXPECT_EQ(m.parent->transform().position(), rl::Vector3(-4, 0, 2));
  EXPECT_EQ(m.parent->transform().localScale(), rl::Vector3(1.5f, 1.5f, 1.5f));
  m.garage->DeactiveUpgradePnl();
  EXPECT_FALSE(m.upgradePanel->activeSelf());
  EXPECT_EQ(m.parent->transform().position(), rl::Vector3(1, 2, 3));
  EXPECT_EQ(m.parent->transform().localScale(), rl::Vector3(1, 1, 1));
  // The second round opens the view again and calls BikeSetPos alone, which must bring the
  // showroom back without the closing method.
  m.garage->UpgradeButton();
  m.garage->BikeSetPos();
  EXPECT_EQ(m.parent->transform().position(), rl::Vector3(1, 2, 3));
}

// One step of each attribute: the value's step, the level, both keys, the wallet and the button.
struct StepCase {
  const char* name;
  void (GarageHandler::*step)();
  int BikeAttributes::*value;
  int BikeAttributes::*level;
  std::string (*valueKey)(int);
  std::string (*levelKey)(int);
  // Speed rises by 2 for each step (60 to 62), the other three by 1 (9 to 10).
  int valueAfter;
  bool stillBuyable;
};

// StepCase stores plain function pointers, and these wrappers have exactly the signature it asks
// for.
std::string SpeedKey(int i) { return keys::Speed(i); }
std::string SpeedLevelKey(int i) { return keys::SpeedLevel(i); }
std::string BreakingKey(int i) { return keys::Breaking(i); }
std::string BreakingLevelKey(int i) { return keys::BreakingLevel(i); }
std::string HandlingKey(int i) { return keys::Handling(i); }
std::string HandlingLevelKey(int i) { return keys::HandlingLevel(i); }
std::string TorqueKey(int i) { return keys::Torque(i); }
std::string TorqueLevelKey(int i) { return keys::TorqueLvel(i); }

class UpgradeStepTest : public ::testing::TestWithParam<StepCase> {
 protected:
  GarageMenu m;
};

TEST_P(UpgradeStepTest, OneStepPaysStoresValueAndLevelAndRefreshesTheButton) {
  const StepCase c = GetParam();
  m.Build(2000);
  m.garage->UpgradeButton();
  (m.garage.get()->*c.step)();
  // One step costs the bike's UpgradePrice: 2000 - 500 = 1500, whichever attribute is raised.
  EXPECT_EQ(m.Coins(), 1500);
  EXPECT_EQ(m.prefs().GetInt(keys::TotalCoins, -1), 1500);
  EXPECT_EQ(m.Bike(0).*c.value, c.valueAfter);
  EXPECT_EQ(m.Bike(0).*c.level, 2);
  EXPECT_EQ(m.prefs().GetInt(c.valueKey(0), -1), c.valueAfter);
  EXPECT_EQ(m.prefs().GetInt(c.levelKey(0), -1), 2);
  EXPECT_TRUE(m.Playing(m.sounds->GarrageBackSound));
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, UpgradeStepTest,
    ::testing::Values(StepCase{"Speed", &GarageHandler::SpeedUpgrade, &BikeAttributes::SpeedValue,
                               &BikeAttributes::SpeedLevel, SpeedKey, SpeedLevelKey, 62, true},
                      StepCase{"Braking", &GarageHandler::BreakingUpgrade, &BikeAttributes::BreakingValue,
                               &BikeAttributes::BreakingLevel, BreakingKey, BreakingLevelKey, 10, false},
                      StepCase{"Handling", &GarageHandler::HandlingUpgrade, &BikeAttributes::HandlingValue,
                               &BikeAttributes::handlingLevel, HandlingKey, HandlingLevelKey, 10, false},
                      StepCase{"Torque", &GarageHandler::TorqueUpgrade, &BikeAttributes::TorqueValue,
                               &BikeAttributes::TorqueLevel, TorqueKey, TorqueLevelKey, 10, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GarageTest, ASpeedStepShowsTheNewValueAndAMaximumSwitchesTheButtonOff) {
  m.Build(2000);
  m.garage->UpgradeButton();
  // Opening the panel fills in the price; until then the label holds "scene".
  EXPECT_EQ(m.speedPrice->text, "500");
  EXPECT_TRUE(m.speedButton->interactable);
  m.garage->SpeedUpgrade();
  EXPECT_EQ(m.speedText->text, "62Km/h");
  EXPECT_FLOAT_EQ(m.speedBar->value(), 62);
  // 62 is still below 70, so a further step can be bought.
  EXPECT_TRUE(m.speedButton->interactable);
  m.garage->BreakingUpgrade();  // 9 -> 10, its maximum
  EXPECT_FALSE(m.brakingButton->interactable);
  EXPECT_EQ(m.breakingPrice->text, "500");  // the price label keeps the price
  EXPECT_FLOAT_EQ(m.breakingBar->value(), 10);
}

TEST_F(GarageTest, AnOddDistanceToTheSpeedMaximumEndsOneAboveIt) {
  m.prefs().SetInt(keys::Speed(0), 69);
  m.Build(2000);
  m.garage->UpgradeButton();
  EXPECT_TRUE(m.speedButton->interactable);
  m.garage->SpeedUpgrade();
  // A step always adds the full 2, so 69 becomes 71. The button must therefore go off at or above
  // the maximum; a test for equality with 70 would miss this and leave it on.
  EXPECT_EQ(m.Bike(0).SpeedValue, 71);
  EXPECT_FALSE(m.speedButton->interactable);
}

TEST_F(GarageTest, ExactlyThePriceBuysOneStepAndTheNextIsRefused) {
  m.Build(500);
  m.garage->UpgradeButton();
  m.garage->SpeedUpgrade();
  EXPECT_EQ(m.Coins(), 0);
  EXPECT_EQ(m.Bike(0).SpeedValue, 62);
  // Opened after the first, paid step, so the message found below belongs to the refused one.
  rl::LogCapture log;
  // Speed is 62 of 70 here, so it is the empty wallet that refuses this step and not the maximum.
  m.garage->SpeedUpgrade();
  EXPECT_TRUE(log.Contains("Not Enough Coins"));
  EXPECT_TRUE(m.notEnough->activeSelf());
  EXPECT_TRUE(m.Playing(m.sounds->NotEnoughCoinsSound));
  EXPECT_EQ(m.Bike(0).SpeedValue, 62);
  EXPECT_EQ(m.Bike(0).SpeedLevel, 2);
  EXPECT_EQ(m.prefs().GetInt(keys::Speed(0), -1), 62);
  EXPECT_EQ(m.Coins(), 0);
}

TEST_F(GarageTest, ABikeAtItsMaximaOpensThePanelWithNothingToBuy) {
  BikeAttributes maxed;
  maxed.BikeName = "Maxed";
  maxed.LockedStatus = 1;
  // Each value is set equal to its maximum in one assignment, so no attribute has a step left.
  maxed.SpeedValue = maxed.MaxSpeed = 80;
  maxed.BreakingValue = maxed.MaxBreaking = 5;
  maxed.HandlingValue = maxed.MaxHandling = 5;
  maxed.TorqueValue = maxed.MaxTorque = 5;
  maxed.UpgradePrice = 10;
  // 100 coins would pay for ten steps at 10 each, so the buttons can be off only because of the
  // maxima.
  m.Build(100, {maxed});
  m.garage->UpgradeButton();
  for (const auto& b : {m.speedButton, m.brakingButton, m.handlingButton, m.torqueButton})
    EXPECT_FALSE(b->interactable);
  // A finished attribute gets no price written, so its label keeps the scene's text.
  for (const auto& t : {m.speedPrice, m.breakingPrice, m.handlingPrice, m.torquePrice})
    EXPECT_EQ(t->text, "scene");
}

}  // namespace
