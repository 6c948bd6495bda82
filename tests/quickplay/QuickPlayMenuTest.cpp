// The quick-play menu: the stored choices, the name, the rider lock labels, and the bike display
// with its three upgrade levels per bike and the second bike's purchase, paid from the wallet and
// kept across a reload of the menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../menus/MenuTestWorld.h"
#include "menus/ChoiceMarks.h"
#include "menus/UIManager.h"
#include "platform/prefs/Keys.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

using namespace redline::menus;

namespace {

using menutest::MenuWorld;
namespace keys = rl::keys;
using Objects = std::vector<rl::Handle<rl::GameObject>>;

// Keeps its own handle to every object it gives the UIManager, so a test can drive the menu
// through its public operations and then check the scene objects directly. Nothing exists until
// Build runs, because each test picks its own wallet first.
struct QuickMenu : MenuWorld {
  rl::Handle<UIManager> ui;
  rl::Handle<rl::Canvas> profile;
  rl::Handle<rl::InputField> nameInput;
  rl::Handle<rl::Text> name, coins, upgradeText, bikeName, bikeStatus, selectedText;
  Objects bikes, stats, pictures, riders, riderPictures, models;
  std::vector<Objects> garage, preview;  // [bike][level]
  rl::Handle<rl::GameObject> purchase, upgrade, select, purchaseBike, riderPurchase;

  // Only the Text is returned; its object is reachable through the component.
  rl::Handle<rl::Text> Label(const std::string& n) { return &world.CreateObject(n).AddComponent<rl::Text>(); }
  // Names run from 0, so Row("Bike", 5, false) makes Bike0 to Bike4 and an index in a test matches
  // the name. Without a tag argument, the objects keep the tag they were created with.
  Objects Row(const std::string& n, int count, bool active, const char* tag = nullptr) {
    Objects row;
    for (int i = 0; i < count; ++i) {
      rl::GameObject& go = Panel(n + std::to_string(i), active);
      if (tag) go.set_tag(tag);
      row.push_back(go.handle());
    }
    return row;
  }

  // Builds the menu as its scene does; the wallet holds `wallet` coins.
  void Build(int wallet) {
    // The wallet goes into the store rather than into the UIManager, so it must be written before
    // the screen wakes and reads it.
    prefs().SetInt(keys::TotalCoins, wallet);
    rl::GameObject& screen = Panel("QuickMenu");  // fields first, then awake, as a scene load does
    auto& u = screen.AddComponent<UIManager>();
    rl::GameObject& profileScreen = Panel("ProfileCanvas", true);
    u.ProfileCanvas = profile = &profileScreen.AddComponent<rl::Canvas>();
    u.PlayerInput = nameInput = &world.CreateObject("NameInput").AddComponent<rl::InputField>();
    u.PlayerName = name = Label("Name");
    u.CoinText = coins = Label("Coins");
    u.UpgradeText = upgradeText = Label("UpgradeText");
    u.BikeNameText = bikeName = Label("BikeName");
    u.BikeStatusText = bikeStatus = Label("BikeStatus");
    u.SelectedText = selectedText = Label("Selected");
    u.Bikes = bikes = Row("Bike", 5, false);
    u.BikesStats = stats = Row("Stats", 5, false);
    // A picture's tag carries the lock state of its bike. Only the first starts unlocked, so
    // purchase tests watch pictures[1] change from LOCK to UNLOCK.
    u.BikesImages = pictures = Row("BikePicture", 5, false, "LOCK");
    pictures[0]->set_tag("UNLOCK");
    u.Players = riders = Row("Rider", 5, false);
    u.PlayerImages = riderPictures = Row("RiderPicture", 5, false, "LOCK");
    riderPictures[0]->set_tag("UNLOCK");
    u.UpgradePanelModel = models = Row("UpgradeModel", 5, false);
    // These two lists are appended to, while the other rows are assigned. Build therefore needs
    // both empty on entry, or garage[0] would still be the row of an earlier build.
    for (int k = 0; k < 5; ++k) {
      garage.push_back(Row("Garage" + std::to_string(k) + "_", 3, false));
      preview.push_back(Row("Preview" + std::to_string(k) + "_", 3, false));
    }
    u.Bike1UpgradeStatsGarage = garage[0];
    u.Bike2UpgradeStatsGarage = garage[1];
    u.Bike3UpgradeStatsGarage = garage[2];
    u.Bike4UpgradeStatsGarage = garage[3];
    u.Bike5UpgradeStatsGarage = garage[4];
    u.Bike1UpgradeStats = preview[0];
    u.Bike2UpgradeStats = preview[1];
    u.Bike3UpgradeStats = preview[2];
    u.Bike4UpgradeStats = preview[3];
    u.Bike5UpgradeStats = preview[4];
    // The buttons start active, so a test that later finds purchaseBike or riderPurchase off has
    // seen the menu switch it off.
    u.PurchaseButton = purchase = Panel("Purchase", true).handle();
    u.UpgradeButton = upgrade = Panel("Upgrade", true).handle();
    u.SelectButton = select = Panel("Select", true).handle();
    u.PurchaseButtonBike = purchaseBike = Panel("PurchaseBike", true).handle();
    u.PlayerPurchase = riderPurchase = Panel("RiderPurchase", true).handle();
    ui = &u;
    // The screen is activated only once every field is set, because the menu reads the labels,
    // rows and tags when it starts.
    screen.SetActive(true);
    Frames(1);
  }

  // A reload of the menu scene: the scene's objects and labels come back as built.
  void Reload(int coinsOverride = -1) {
    // The wallet is read before anything is torn down. A negative override keeps the stored
    // amount, and Build then writes that same amount back, so coins spent before the reload stay
    // spent.
    const int wallet = coinsOverride >= 0 ? coinsOverride : prefs().GetInt(keys::TotalCoins, 0);
    for (auto* list : {&bikes, &stats, &pictures, &riders, &riderPictures, &models})
      for (auto& o : *list) world.Destroy(*o);
    for (auto* rows : {&garage, &preview})
      for (auto& row : *rows)
        for (auto& o : row) world.Destroy(*o);
    // The UIManager goes with its object, so its level counts and flags are lost and the new one
    // can only recover them from the store. The labels and buttons are not destroyed; Build makes
    // new ones and points the handles at them.
    world.Destroy(ui->gameObject());
    Frames(1);
    bikes.clear();
    stats.clear();
    pictures.clear();
    riders.clear();
    riderPictures.clear();
    models.clear();
    // Needed for correctness, not only tidiness: Build appends to garage and preview and then
    // reads entries 0 to 4.
    garage.clear();
    preview.clear();
    Build(wallet);
  }
};

// Build is left to each test because the starting wallet is part of what it checks.
class QuickPlayMenuTest : public ::testing::Test {
 protected:
  QuickMenu m;
};

// Picking a level or environment only changes the menu's state until the matching store call.
// Stored values count from zero, so Level3 gives 2 and Environment2 gives 1.
TEST_F(QuickPlayMenuTest, ChoicesAreStoredOnlyByTheirStoreOperations) {
  m.Build(0);
  m.ui->Level3();
  EXPECT_FALSE(m.prefs().HasKey(keys::selectedLevel));
  m.ui->storeLevel();
  EXPECT_EQ(m.prefs().GetInt(keys::selectedLevel, -1), 2);
  m.ui->Environment2();
  m.ui->storeEnvironment();
  EXPECT_EQ(m.prefs().GetInt(keys::selectedEnvironment, -1), 1);
  // Steering differs from the level: the tap itself writes the value, with no separate store call.
  m.ui->DeviceControl();
  EXPECT_EQ(m.prefs().GetInt(keys::Control, -1), 2);
  m.ui->Buttoncontrol();
  EXPECT_EQ(m.prefs().GetInt(keys::Control, -1), 1);
}

// The bikes made active before the call, by index, and the selectedBike value expected afterwards.
struct BikeSelectionCase {
  std::vector<int> shown;
  int stored;
};

class BikeSelectionTest : public ::testing::TestWithParam<BikeSelectionCase> {
 protected:
  QuickMenu m;
};

TEST_P(BikeSelectionTest, TheActiveOneOfTheFirstTwoBikesIsStored) {
  m.Build(0);
  // The objects are switched on directly instead of through the ShowBike operations, which allows
  // two bikes to be active at once.
  for (int i : GetParam().shown) m.bikes[size_t(i)]->SetActive(true);
  m.ui->BikeSelection();
  EXPECT_EQ(m.prefs().GetInt(keys::selectedBike, -1), GetParam().stored);
}

// Bike 2 lies outside the first two and falls back to 0. With both 0 and 1 active, the second bike
// wins and 1 is stored.
INSTANTIATE_TEST_SUITE_P(Shown, BikeSelectionTest,
                         ::testing::Values(BikeSelectionCase{{1}, 1}, BikeSelectionCase{{2}, 0},
                                           BikeSelectionCase{{0}, 0}, BikeSelectionCase{{0, 1}, 1}));

TEST_F(QuickPlayMenuTest, ANameClosesTheProfileAndAnEmptyOneIsStoredAndKeepsIt) {
  m.Build(0);
  m.nameInput->text = "";
  m.ui->PlayerNameManager();
  // The default differs from the expected value, so this tells a name that was stored empty from a
  // key that was never written.
  EXPECT_EQ(m.prefs().GetString(keys::playername, "absent"), "");
  EXPECT_TRUE(m.profile->gameObject().activeSelf());
  m.nameInput->text = "Rider One";
  m.ui->PlayerNameManager();
  EXPECT_EQ(m.prefs().GetString(keys::playername, ""), "Rider One");
  EXPECT_FALSE(m.profile->gameObject().activeSelf());
  EXPECT_EQ(m.name->text, "Rider One");
  // An accepted name also empties the input field, so the next edit starts from nothing.
  EXPECT_EQ(m.nameInput->text, "");
}

// Rider 3 is index 2 and its picture is tagged LOCK, so the purchase button shows and the selected
// label is disabled. Rider 1 is tagged UNLOCK and gives the reverse.
TEST_F(QuickPlayMenuTest, ARiderShowsAloneAndItsLabelDecidesThePurchaseButton) {
  m.Build(0);
  m.ui->ShowPlayer3();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(m.riders[size_t(i)]->activeSelf(), i == 2);
  EXPECT_TRUE(m.riderPurchase->activeSelf());
  EXPECT_FALSE(m.selectedText->enabled());
  m.ui->ShowPlayer1();
  EXPECT_FALSE(m.riderPurchase->activeSelf());
  EXPECT_TRUE(m.selectedText->enabled());
}

// Each upgrade of the first bike costs the price on display, and the price then rises by 50. Three
// upgrades cost 50, 100 and 150, which leaves 700 of 1000.
TEST_F(QuickPlayMenuTest, TheFirstBikeConfirmedThreeTimesShowsItsLastLevelAndRaisesThePrice) {
  m.Build(1000);
  EXPECT_EQ(m.upgradeText->text, "50");
  EXPECT_EQ(m.coins->text, "1000");
  m.ui->ShowBike1();
  std::vector<std::string> prices;
  for (int i = 0; i < 3; ++i) {
    m.ui->UpgradeBike();
    m.ui->ConfirmUpgradeBike();
    // Read after the confirmation, so the list holds the price of the next upgrade and begins with
    // 100 rather than 50.
    prices.push_back(m.upgradeText->text);
  }
  EXPECT_EQ(prices, (std::vector<std::string>{"100", "150", "200"}));
  // Three upgrades show the entry at index 2. Only the highest level reached is active and tagged
  // Active; the lower ones are switched off and tagged Inactive.
  EXPECT_TRUE(m.garage[0][2]->activeSelf());
  EXPECT_TRUE(m.garage[0][2]->CompareTag("Active"));
  for (int i : {0, 1}) {
    EXPECT_FALSE(m.garage[0][size_t(i)]->activeSelf());
    EXPECT_TRUE(m.garage[0][size_t(i)]->CompareTag("Inactive"));
  }
  EXPECT_EQ(m.ui->Coins, 1000 - 50 - 100 - 150);
  // The store must agree with the menu's own Coins. The level is kept as a count, so full upgrade
  // is 3 and not the index 2.
  EXPECT_EQ(m.prefs().GetInt(keys::TotalCoins, -1), 700);
  EXPECT_EQ(m.prefs().GetInt(keys::QuickPlayBikeLevel(0), -1), 3);
  m.ui->ConfirmUpgradeBike();  // a fourth changes nothing
  // The wallet of 700 would cover the displayed price of 200, so it is the limit of three levels
  // that stops the call, not a lack of coins.
  EXPECT_EQ(m.ui->bike1LevelCount, 3);
  EXPECT_EQ(m.ui->Coins, 700);
}

// With an empty wallet both upgrades still go through, as only the first bike is charged. The
// price label belongs to the first bike as well, so it stays at 50.
TEST_F(QuickPlayMenuTest, OtherBikesUpgradeForFreeAndThePriceStays) {
  m.Build(0);
  m.ui->ShowBike3();
  m.ui->ConfirmUpgradeBike();
  m.ui->ConfirmUpgradeBike();
  EXPECT_EQ(m.ui->bike3LevelCount, 2);
  EXPECT_EQ(m.upgradeText->text, "50");
  EXPECT_TRUE(m.garage[2][1]->activeSelf());
  EXPECT_FALSE(m.garage[2][0]->activeSelf());
}

// The first upgrade costs 50 and the wallet holds 40. Neither the level nor the stored wallet may
// change when the payment is refused.
TEST_F(QuickPlayMenuTest, TheFirstBikeIsNotUpgradedBeyondTheWallet) {
  m.Build(40);
  m.ui->ShowBike1();
  m.ui->ConfirmUpgradeBike();
  EXPECT_EQ(m.ui->bike1LevelCount, 0);
  EXPECT_EQ(m.prefs().GetInt(keys::TotalCoins, -1), 40);
}

// An upgraded bike shows its garage entry, while a bike without upgrades shows its plain stats
// object. Moving from bike 1 to bike 4 must therefore hide garage[0][0] and show stats[3].
TEST_F(QuickPlayMenuTest, ShowingABikeHidesTheOthersGarageEntries) {
  m.Build(1000);
  m.ui->ShowBike1();
  m.ui->ConfirmUpgradeBike();
  EXPECT_TRUE(m.garage[0][0]->activeSelf());
  m.ui->ShowBike4();
  EXPECT_FALSE(m.garage[0][0]->activeSelf());
  EXPECT_TRUE(m.stats[3]->activeSelf());
  EXPECT_EQ(m.bikeName->text, "Bike4");
  // The status follows the picture's tag, which Build sets to LOCK for all but the first bike.
  EXPECT_EQ(m.bikeStatus->text, "Lock");
  m.ui->UpgradeBike();
  EXPECT_TRUE(m.models[3]->activeSelf());
}

// UpgradeBike acts on more than the displayed bike here: with bike one still at level 0, its
// preview flag is raised together with that of bike two. Anyone changing the preview logic should
// expect this test to notice.
TEST_F(QuickPlayMenuTest, TheFirstPreviewWithBikeTwoOnDisplayAlsoPreviewsAnUnupgradedBikeOne) {
  m.Build(0);
  m.ui->ShowBike2();
  m.ui->UpgradeBike();
  EXPECT_TRUE(m.ui->bike1Upgrade);
  EXPECT_TRUE(m.ui->bike2Upgrade);
  EXPECT_TRUE(m.preview[1][0]->activeSelf());
}

// The second bike costs 100, so 250 becomes 150. The upgrade of the first bike then takes 50, and
// the reloaded menu has to show 100.
TEST_F(QuickPlayMenuTest, BuyingTheSecondBikeIsPaidAndSurvivesAReload) {
  m.Build(250);
  m.ui->ShowBike3();
  m.ui->PurchaseBike();  // another bike on display: nothing
  EXPECT_TRUE(m.pictures[1]->CompareTag("LOCK"));
  m.ui->ShowBike2();
  EXPECT_TRUE(m.purchase->activeSelf());
  m.ui->PurchaseBike();
  EXPECT_TRUE(m.pictures[1]->CompareTag("UNLOCK"));
  EXPECT_EQ(m.prefs().GetInt(keys::TotalCoins, -1), 150);
  EXPECT_FALSE(m.purchaseBike->activeSelf());
  m.ui->PurchaseBike();  // bought once: the second tap pays nothing
  EXPECT_EQ(m.prefs().GetInt(keys::TotalCoins, -1), 150);
  m.ui->ShowBike1();
  m.ui->ConfirmUpgradeBike();
  m.Reload();
  // Build tags this picture LOCK again, so finding UNLOCK proves that the new menu restored the
  // purchase from the store.
  EXPECT_TRUE(m.pictures[1]->CompareTag("UNLOCK"));
  EXPECT_EQ(m.ui->bike1LevelCount, 1);
  // The price is worked out again from the restored level: one upgrade done means the next costs
  // 100.
  EXPECT_EQ(m.upgradeText->text, "100");
  EXPECT_EQ(m.coins->text, "100");
  m.ui->ShowBike1();
  EXPECT_TRUE(m.garage[0][0]->activeSelf());
  // With a restored level the garage entry takes the place of the plain stats object, just as it
  // did before the reload.
  EXPECT_FALSE(m.stats[0]->activeSelf());
}

// The wallet is one coin short of the price of 100, which pins the comparison at its boundary.
TEST_F(QuickPlayMenuTest, TheSecondBikeIsNotBoughtBeyondTheWallet) {
  m.Build(99);
  m.ui->ShowBike2();
  m.ui->PurchaseBike();
  EXPECT_TRUE(m.pictures[1]->CompareTag("LOCK"));
  EXPECT_EQ(m.prefs().GetInt(keys::TotalCoins, -1), 99);
}

TEST_F(QuickPlayMenuTest, PlayAudioTreatsAMissingSoundSettingAsOff) {
  m.Build(0);
  rl::GameObject& holder = m.world.CreateObject("ButtonAudio");
  rl::AudioSource& source = MenuWorld::Source(holder, "Click");
  (void)source;
  rl::AudioSource* s = holder.transform().GetChild(0)->gameObject().GetComponent<rl::AudioSource>();
  // Started first, so the check after PlayAudio shows that a sound already playing is stopped, not
  // merely left unstarted.
  s->Play();
  m.ui->PlayAudio(s->gameObject().handle());
  EXPECT_FALSE(s->isPlaying());
  m.prefs().SetInt(keys::SoundSetting, 1);
  m.ui->PlayAudio(s->gameObject().handle());
  EXPECT_TRUE(s->isPlaying());
}

// The mark of a one-of-several choice: the stored choice when the screen opens, then the tapped one.
struct MarkCase {
  // Becomes the suffix of the test name, so it must be unique and made only of characters allowed
  // in an identifier.
  const char* name;
  int stored;  // -1: nothing stored
  int marked;  // -1: no mark shown
};

class ChoiceMarksTest : public ::testing::TestWithParam<MarkCase> {
 protected:
  QuickMenu m;
};

// Uses only the world and the store of QuickMenu; Build is never called, because ChoiceMarks works
// without the UIManager.
TEST_P(ChoiceMarksTest, TheScreenOpensOnTheStoredChoiceAndTheMarkFollowsATap) {
  const MarkCase c = GetParam();
  // With -1 the key stays absent, which is the case where the first tile is marked by default.
  if (c.stored >= 0) m.prefs().SetInt(keys::selectedLevel, c.stored);
  rl::GameObject& screen = m.Panel("LevelScreen");
  auto& marks = screen.AddComponent<ChoiceMarks>();
  // All marks start visible, so opening the screen has to hide every tile that is not chosen, not
  // just show one.
  const Objects tiles = m.Row("Mark", 4, true);
  marks.marks = tiles;
  marks.prefKey = std::string(keys::selectedLevel);
  // The tile index is the stored value minus this one: 4 marks tile 3, while 9 would be tile 8,
  // which does not exist, so no mark is shown.
  marks.firstValue = 1;
  screen.SetActive(true);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(tiles[size_t(i)]->activeSelf(), i == c.marked) << c.name << " tile " << i;
  // Mark takes a tile index, not a stored value, so 2 is the third tile whatever firstValue is.
  marks.Mark(2);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(tiles[size_t(i)]->activeSelf(), i == 2) << c.name << " after a tap";
}

INSTANTIATE_TEST_SUITE_P(Stored, ChoiceMarksTest,
                         ::testing::Values(MarkCase{"Nothing", -1, 0}, MarkCase{"First", 1, 0},
                                           MarkCase{"Last", 4, 3}, MarkCase{"NoSuchTile", 9, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
