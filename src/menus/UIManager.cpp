/*
 * Runs the quick-play menu as button operations over objects the scene supplies. Screens are
 * canvases switched on and off, and the environment and level choices wait in fields until a store
 * operation writes them. Start reads the wallet and replays paid progress onto the scene's
 * objects. ShowBike then raises the flag of the bike on display; UpgradeBike previews the next
 * level of a flagged bike, ConfirmUpgradeBike applies it, and PurchaseBike buys the second bike.
 * Each bike has its own set of fields, which Slot gathers so that one piece of code can serve all
 * five.
 */
#include "menus/UIManager.h"

#include <charconv>
#include <climits>

#include "platform/app/App.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/data/SceneManager.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

namespace keys = rl::keys;

namespace redline::menus {

namespace {

// Tags on the picture objects carry the lock state. They have to match the tags the scene gives
// its objects: a picture with neither tag is left alone by both lock checks.
constexpr std::string_view kLock = "LOCK";
constexpr std::string_view kUnlock = "UNLOCK";
// Tags on the garage entries mark the one level entry a bike should show. Visibility alone could
// not hold this, because entries are also hidden whenever another bike is on display.
constexpr std::string_view kActive = "Active";
constexpr std::string_view kInactive = "Inactive";

// The bike whose purchase the menu offers (its index in Bikes and BikesImages).
constexpr int kBuyableBike = 1;

using Objects = std::vector<rl::Handle<rl::GameObject>>;

// Gives null for an index outside the list, so lists the scene filled only partly need no checks
// of their own. The size is cast to int to keep the comparison signed; the cast back to size_t is
// reached only with an index of 0 or more.
rl::GameObject* At(const Objects& list, int index) {
  if (index < 0 || index >= int(list.size())) return nullptr;
  return list[size_t(index)].get();
}

// Accepts null, which lets the result of At be passed straight in: a missing object is skipped
// instead of ending the operation halfway.
void SetActive(rl::GameObject* o, bool active) {
  if (o) o->SetActive(active);
}

void SetActive(const rl::Handle<rl::GameObject>& o, bool active) { SetActive(o.get(), active); }

// A canvas is shown through the game object that holds it, so everything on that object goes on
// and off with it. An unset handle makes the call do nothing.
void ShowCanvas(const rl::Handle<rl::Canvas>& canvas, bool shown) {
  if (rl::Canvas* c = canvas.get()) c->gameObject().SetActive(shown);
}

// A missing object counts as having no tag at all, so a picture that is not there is neither
// locked nor unlocked.
bool Tagged(const rl::GameObject* o, std::string_view tag) { return o && o->CompareTag(tag); }

void SetText(const rl::Handle<rl::Text>& label, std::string text) {
  if (rl::Text* t = label.get()) t->text = std::move(text);
}

// The order in which ShowBike hides the other bikes' garage entries, per bike on display.
constexpr int kOthers[UIManager::kBikes][UIManager::kBikes - 1] = {
    {2, 3, 4, 5}, {1, 3, 4, 5}, {2, 1, 4, 5}, {3, 1, 2, 5}, {4, 1, 2, 3}};

}  // namespace

// Gathers one bike's fields as pointers into this component, so a write through the slot changes
// the real field and the slot must not outlive the component. Bike numbers run from 1 while the
// hide indexes start at p, so bike 3 gets p2. The default case takes bike 5 and also any number
// outside 1…5, so callers keep k in range.
UIManager::BikeSlot UIManager::Slot(int k) {
  switch (k) {
    case 1:
      return {&Bike1UpgradeStatsGarage, &Bike1UpgradeStats, &bike1Upgrade, &bike1LevelCount, &p};
    case 2:
      return {&Bike2UpgradeStatsGarage, &Bike2UpgradeStats, &bike2Upgrade, &bike2LevelCount, &p1};
    case 3:
      return {&Bike3UpgradeStatsGarage, &Bike3UpgradeStats, &bike3Upgrade, &bike3LevelCount, &p2};
    case 4:
      return {&Bike4UpgradeStatsGarage, &Bike4UpgradeStats, &bike4Upgrade, &bike4LevelCount, &p3};
    default:
      return {&Bike5UpgradeStatsGarage, &Bike5UpgradeStats, &bike5Upgrade, &bike5LevelCount, &p4};
  }
}

// Brings the menu to a known state before any button is used: purchase buttons hidden, no bike on
// display, the coin total read, and paid progress laid over the scene's tags.
void UIManager::Start() {
  SetActive(PurchaseButton, false);
  SetActive(PlayerPurchase, false);
  // The flags are registered fields and could come with values of their own. Cleared, they make
  // the purchase button do nothing until ShowBike has put the second bike on display.
  for (int k = 1; k <= kBikes; ++k) *Slot(k).flag = false;
  // The coin label shows the player's wallet, which the bike purchase and upgrades spend.
  ReadWallet();
  // Has to come before the price label is written, because replaying the first bike's levels
  // raises UpgradePrice.
  RestorePaidProgress();
  // ApplyLevel writes this label only for the first bike, so without this line the price would not
  // be shown for a player who has no stored level on it.
  SetText(UpgradeText, std::to_string(UpgradePrice));
}

// Changes the field and the label only; the store is written by the caller, together with what the
// coins paid for. Negative totals become 0, so this must not be relied on to refuse a purchase: 30
// coins less a price of 50 would simply show 0. The callers compare coins and price first.
void UIManager::SetCoins(int coins) {
  Coins = coins < 0 ? 0 : coins;
  SetText(CoinText, std::to_string(Coins));
}

// Read again before showing or spending: the career menu beside us credits and spends the same
// wallet, so a total read at start is stale (and paying from it would bring back spent coins).
void UIManager::ReadWallet() { SetCoins(rl::PrefStore::Instance().GetInt(keys::TotalCoins, 0)); }

// Rebuilds the paid state by running the same steps a purchase would, without charging. The store
// counts bikes from 0 and the slots from 1, hence k - 1 in the keys.
void UIManager::RestorePaidProgress() {
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  // Only a stored 1 changes the tag. For anything else the picture keeps the tag the scene gave
  // it, so a bike the scene has unlocked is not locked here.
  if (prefs.GetInt(keys::QuickPlayBikeUnlock(kBuyableBike), 0) == 1)
    if (rl::GameObject* picture = At(BikesImages, kBuyableBike)) picture->set_tag(std::string(kUnlock));
  for (int k = 1; k <= kBikes; ++k) {
    int levels = prefs.GetInt(keys::QuickPlayBikeLevel(k - 1), 0);
    // Levels outside 0…3 would make ApplyLevel count past the three entries a bike has. A stored 7
    // is used as 3 and a stored -1 as 0; the stored value itself is not rewritten here.
    if (levels < 0 || levels > kLevelsPerBike) {
      rl::Log("Quick play: stored QuickPlayBikeLevel" + std::to_string(k - 1) + " " + std::to_string(levels) +
              " is outside 0…3; using " + std::to_string(levels < 0 ? 0 : kLevelsPerBike));
      levels = levels < 0 ? 0 : kLevelsPerBike;
    }
    // Replaying level by level, instead of setting the count, also moves the tags, the hide index
    // and the first bike's price. With the header's default prices, two stored levels take the
    // price from 50 to 150. Each call adds to the count, so the counters have to start at 0 to end
    // on the stored level.
    for (int i = 0; i < levels; ++i) ApplyLevel(k, /*pay=*/false);
    // Applied levels show only while their bike is on display.
    if (levels > 0)
      for (const auto& entry : *Slot(k).garage) SetActive(entry, false);
  }
}

// --- screens ---
void UIManager::EnableProfile() { ShowCanvas(ProfileCanvas, true); }
void UIManager::DisableProfile() { ShowCanvas(ProfileCanvas, false); }
void UIManager::EnableCharactere() { ShowCanvas(CharacterCanvas, true); }
void UIManager::DisableCharacter() { ShowCanvas(CharacterCanvas, false); }
// This and EnableMainMenu are the show operations that read the wallet again, before their canvas
// appears, so the coin label is up to date when the player sees it.
void UIManager::EnableGarage() {
  ReadWallet();
  ShowCanvas(GarageCanvas, true);
}
void UIManager::DisableGarage() { ShowCanvas(GarageCanvas, false); }
void UIManager::EnableSetting() { ShowCanvas(SettingCanvas, true); }
void UIManager::DisableSetting() { ShowCanvas(SettingCanvas, false); }
void UIManager::EnableMainMenu() {
  ReadWallet();
  ShowCanvas(MainMenuCanvas, true);
}
void UIManager::DisableMainMenu() { ShowCanvas(MainMenuCanvas, false); }
void UIManager::EnableStore() { ShowCanvas(StoreCanvas, true); }
void UIManager::DisableStore() { ShowCanvas(StoreCanvas, false); }
void UIManager::EnableQuitpanel() { ShowCanvas(QuitCanvas, true); }
void UIManager::DisableQuitpanel() { ShowCanvas(QuitCanvas, false); }
void UIManager::EnableEnvironmentpanel() { ShowCanvas(EnvironmentCanvas, true); }
void UIManager::DisableEnvironmentpanel() { ShowCanvas(EnvironmentCanvas, false); }
void UIManager::EnableMissionCompletepanel() { ShowCanvas(MissioncompleteCanvas, true); }
void UIManager::DisableMissionCompletepanel() { ShowCanvas(MissioncompleteCanvas, false); }
void UIManager::EnableBikeUpgradepanel() { ShowCanvas(BikeUpgradeCanvas, true); }
void UIManager::DisableBikeUpgradepanel() { ShowCanvas(BikeUpgradeCanvas, false); }
void UIManager::EnableCareerModepanel() { ShowCanvas(CarrerModeCanvas, true); }
void UIManager::DisableCareerModepanel() { ShowCanvas(CarrerModeCanvas, false); }
void UIManager::EnableBrakingpanel() { ShowCanvas(BrakingCanvas, true); }
void UIManager::DisableBrakingpanel() { ShowCanvas(BrakingCanvas, false); }
void UIManager::EnableTorquepanel() { ShowCanvas(TorqueCanvas, true); }
void UIManager::DisableTorquepanel() { ShowCanvas(TorqueCanvas, false); }
void UIManager::EnableHandlingpanel() { ShowCanvas(HandlingCanvas, true); }
void UIManager::DisableHandlingpanel() { ShowCanvas(HandlingCanvas, false); }
void UIManager::EnableSpeedpanel() { ShowCanvas(SpeedCanvas, true); }
void UIManager::DisableSpeedpanel() { ShowCanvas(SpeedCanvas, false); }
void UIManager::Enablegallary() { ShowCanvas(Gallarycanvas, true); }
void UIManager::Disablegallary() { ShowCanvas(Gallarycanvas, false); }
void UIManager::EnableControlPanel() { ShowCanvas(ControlCanvas, true); }
void UIManager::DisableControlPanel() { ShowCanvas(ControlCanvas, false); }

// --- choices ---
void UIManager::ShowPlayer(int k) {
  // Every rider is visited, so the one shown before is switched off by the same pass that switches
  // on rider k; list positions run from 0, riders from 1.
  for (int i = 0; i < kBikes; ++i) SetActive(At(Players, i), i == k - 1);
  PlayerCheckForLock(k - 1, PlayerImages);
}

// The picture's tag decides between the purchase button and the caption. Only the caption's text
// component is enabled or disabled, not its object. With no picture or with another tag, both stay
// as the previous rider left them.
void UIManager::PlayerCheckForLock(int index, const Objects& Array) {
  const rl::GameObject* picture = At(Array, index);
  rl::Text* caption = SelectedText.get();
  if (Tagged(picture, kUnlock)) {
    SetActive(PlayerPurchase, false);
    if (caption) caption->set_enabled(true);
  } else if (Tagged(picture, kLock)) {
    SetActive(PlayerPurchase, true);
    if (caption) caption->set_enabled(false);
  }
}

// Copies the chosen profile picture to both places that show it, so the two cannot differ. The
// upper bound is the length of the list, not a fixed five, and an unset entry leaves the current
// picture in place.
void UIManager::Sprite(int k) {
  if (k < 1 || k > int(PLayerProfileImages.size())) return;
  const rl::Image* picture = PLayerProfileImages[size_t(k - 1)].get();
  if (!picture) return;
  for (const auto& target : {playerProfileMain, playerProfilePanel})
    if (rl::Image* image = target.get()) {
      image->sprite = picture->sprite;
      // The tint belongs to the picture's look as much as the sprite does; without it the copy
      // would keep the colour of the picture chosen before.
      image->color = picture->color;
    }
}

// A typed name closes the profile screen and appears on the label. An empty field leaves the
// screen open and the label unchanged, so the player can try again.
void UIManager::PlayerNameManager() {
  rl::InputField* input = PlayerInput.get();
  // A copy, because the field is cleared at the end while the text is still needed for the store
  // and the label.
  const std::string typed = input ? input->text : std::string();
  rl::PrefStore::Instance().SetString(keys::playername, typed);
  if (!typed.empty()) {
    ShowCanvas(ProfileCanvas, false);
    SetText(PlayerName, typed);
  }
  if (input) input->text.clear();
}

// The environment buttons only set the field, so a choice the player changes several times costs
// one write, made here. storeLevel does the same for the level buttons.
void UIManager::storeEnvironment() {
  rl::PrefStore::Instance().SetInt(keys::selectedEnvironment, Environmentselect);
}
void UIManager::storeLevel() { rl::PrefStore::Instance().SetInt(keys::selectedLevel, LevelSelect); }
// The steering choice has no field in between: the two operations write 1 or 2 to the same key at
// once, and the last one pressed holds.
void UIManager::Buttoncontrol() { rl::PrefStore::Instance().SetInt(keys::Control, 1); }
void UIManager::DeviceControl() { rl::PrefStore::Instance().SetInt(keys::Control, 2); }

// Works from what is on display instead of a stored number: it looks for an active bike at index 0
// and 1. When neither is active it stores 0, and if both were, the later index would win.
void UIManager::BikeSelection() {
  int selected = 0;
  for (int i = 0; i < 2; ++i)
    if (const rl::GameObject* bike = At(Bikes, i); bike && bike->activeSelf()) selected = i;
  rl::PrefStore::Instance().SetInt(keys::selectedBike, selected);
}

// Stores nothing itself. The operations that write the environment, level, bike and steering have
// to run before this one, or the race scene finds the values of an earlier visit.
void UIManager::LoadGameScene() {
  SetActive(LoadingImage, true);
  rl::SceneManager::LoadScene("Completeplayer");
}

void UIManager::QuitApplication() { rl::Application::Quit(); }

// The sound setting is read at each press, so a change takes effect without reloading the menu. A
// setting never stored reads as 0 and stops the source; 1 plays it; any other value leaves it as
// it is.
void UIManager::PlayAudio(rl::Handle<rl::GameObject> buttonAudio) {
  check = rl::PrefStore::Instance().GetInt(keys::SoundSetting, 0);
  rl::Log("check:" + std::to_string(check));
  rl::GameObject* holder = buttonAudio.get();
  rl::AudioSource* source = holder ? holder->GetComponent<rl::AudioSource>() : nullptr;
  if (!source) return;
  if (check == 0)
    source->Stop();
  else if (check == 1)
    source->Play();
}

// --- the bike display ---
void UIManager::ShowBike(int k) {
  // Everything below indexes by k - 1, including the fixed kOthers table, which has no bounds
  // check of its own.
  if (k < 1 || k > kBikes) return;
  for (int i = 0; i < kBikes; ++i) SetActive(At(Bikes, i), i == k - 1);
  BikeSlot shown = Slot(k);
  if (k == 1) rl::Log(std::string("bike1Ground") + (bike1Upgrade ? "True" : "False"));
  SetText(BikeNameText, "Bike" + std::to_string(k));
  // Only a LOCK tag reads as locked here, so a picture without a tag, or no picture at all, is
  // captioned as unlocked.
  SetText(BikeStatusText, Tagged(At(BikesImages, k - 1), kLock) ? "Lock" : "UnLock");
  // Only the other bikes' plain stats are hidden at this point. Whether this bike's own are shown
  // depends on its levels and is settled at the end.
  for (int i = 0; i < kBikes; ++i)
    if (i != k - 1) SetActive(At(BikesStats, i), false);
  CheckForLock(k - 1, BikesImages);
  // Exactly one flag is left set. It is how the upgrade and purchase operations, which take no
  // argument, know which bike the player is looking at.
  for (int j = 1; j <= kBikes; ++j) *Slot(j).flag = j == k;
  for (int i = 0; i < kLevelsPerBike; ++i) {
    // Entries of the other bikes are hidden but keep their tags, so the right level comes back
    // when that bike is shown again.
    for (int other : kOthers[k - 1])
      if (rl::GameObject* entry = At(*Slot(other).garage, i); entry && entry->activeSelf()) {
        entry->SetActive(false);
        rl::Log("loop running");
      }
    // The tag picks the entry, not the level count. A bike at level 2 has only its second entry
    // tagged Active, so that is the only one opened.
    if (rl::GameObject* entry = At(*shown.garage, i); Tagged(entry, kActive)) entry->SetActive(true);
  }
  // Plain stats and level entries stand for the same bike, so the plain ones appear only when no
  // level is applied. With a level applied there is nothing to hide here, since ApplyLevel already
  // hid them at the first level.
  bool anyActive = false;
  for (int i = 0; i < kLevelsPerBike; ++i) anyActive = anyActive || Tagged(At(*shown.garage, i), kActive);
  if (anyActive) {
    rl::Log("Active upgrade");
  } else {
    SetActive(At(BikesStats, k - 1), true);
    rl::Log("Not Active upgrade");
  }
}

// Sets the buttons to match the bike's lock tag: an unlocked bike can be selected, a locked one
// only bought. With any other tag, or no picture, the buttons keep the state they had.
void UIManager::CheckForLock(int index, const Objects& Array) {
  const rl::GameObject* picture = At(Array, index);
  if (Tagged(picture, kUnlock)) {
    rl::Log("BikeSelection UNLOCK");
    SetActive(PurchaseButton, false);
    SetActive(UpgradeButton, bike1LevelCount != 2);
    SetActive(SelectButton, true);
  } else if (Tagged(picture, kLock)) {
    rl::Log("BikeSelection LOCK");
    SetActive(PurchaseButton, true);
    SetActive(UpgradeButton, false);
    SetActive(SelectButton, false);
  }
  rl::Log("BikeSelection called");
}

// Previews the next level in the upgrade panel. The level count and the coins do not change here,
// so pressing it again shows the same level; ConfirmUpgradeBike is what moves the count on.
void UIManager::UpgradeBike() {
  if (bike1LevelCount == 2)
    SetActive(UpgradeButton, false);
  else if (bike1LevelCount == 0)
    bike1Upgrade = true;
  for (int k = 1; k <= kBikes; ++k) {
    BikeSlot bike = Slot(k);
    if (!*bike.flag) continue;
    // The number of levels already applied is also the index of the next one. With n = 1 the first
    // preview is hidden and the second shown; with n = 3 there is no next entry and the panel
    // keeps what it shows.
    const int n = *bike.levelCount;
    if (n == kLevelsPerBike) {
      rl::Log("Complete Upgrade");
    } else {
      if (n > 0) SetActive(At(*bike.preview, n - 1), false);
      if (rl::GameObject* next = At(*bike.preview, n)) {
        next->SetActive(true);
        next->set_tag(std::string(kActive));
      }
      for (int i = 0; i < kBikes; ++i) SetActive(At(UpgradePanelModel, i), i == k - 1);
      rl::Log("Level Upgrade");
    }
    for (int i = 0; i < kLevelsPerBike; ++i)
      for (int other = 1; other <= kBikes; ++other)
        if (other != k)
          if (rl::GameObject* entry = At(*Slot(other).preview, i); entry && entry->activeSelf())
            entry->SetActive(false);
  }
}

// Applies one level to bike k, for a purchase and for the replay at start. It does not check the
// limit: both callers make sure the count is below kLevelsPerBike beforehand. Storing the result
// is left to the caller as well.
void UIManager::ApplyLevel(int k, bool pay) {
  BikeSlot bike = Slot(k);
  int& count = *bike.levelCount;
  int& hide = *bike.hideIndex;
  count += 1;
  // The first level entry takes the place of the plain stats; later levels find them hidden
  // already.
  if (count == 1) SetActive(At(BikesStats, k - 1), false);
  if (hide == 3) hide = 0;
  rl::Log("bike" + std::to_string(k) + "levelCount:" + std::to_string(count));
  // The count was raised above, so level 1 uses entry 0. The Active tag is what lets ShowBike find
  // this entry again after another bike has been on display.
  if (rl::GameObject* entry = At(*bike.garage, count - 1)) {
    entry->SetActive(true);
    entry->set_tag(std::string(kActive));
  }
  // Only the first bike has a price that is charged and raised. In a replay the coins were spent
  // long ago, but the price still has to climb, or the next level would be sold at the price of
  // the first.
  if (k == 1) {
    if (pay) SetCoins(Coins - UpgradePrice);
    UpgradePrice += AdditionAfterUpgrade;
    SetText(UpgradeText, std::to_string(UpgradePrice));
  }
  // From the second level on, the entry before the new one is retired, so one stays Active.
  // Starting with hide at 0: level 2 opens entry 1 and retires entry 0, then level 3 opens entry 2
  // and retires entry 1.
  if (count >= 2) {
    if (rl::GameObject* entry = At(*bike.garage, hide)) {
      entry->set_tag(std::string(kInactive));
      entry->SetActive(false);
    }
    hide += 1;
  }
}

// Applies and stores the next level of the bike on display; a bike already at three levels is
// passed over. The wallet is read first, because the price check and the total written back both
// rest on Coins.
void UIManager::ConfirmUpgradeBike() {
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  ReadWallet();
  for (int k = 1; k <= kBikes; ++k) {
    BikeSlot bike = Slot(k);
    if (!*bike.flag || *bike.levelCount >= kLevelsPerBike) continue;
    // The first bike's upgrades cost coins: never spend what the wallet does not hold.
    if (k == 1 && Coins < UpgradePrice) {
      rl::Log("Quick play: not enough coins for the upgrade (" + std::to_string(Coins) + " of " +
              std::to_string(UpgradePrice) + ")");
      continue;
    }
    // Has to run after the price check, since it raises UpgradePrice, and before the writes, which
    // take the new level count and the reduced coin total from the fields.
    ApplyLevel(k, /*pay=*/true);
    rl::PrefStore::Batch step(prefs);  // the level and the coins together
    prefs.SetInt(keys::QuickPlayBikeLevel(k - 1), *bike.levelCount);
    if (k == 1) prefs.SetInt(keys::TotalCoins, Coins);
  }
}

// Buys the second bike, and only while its flag says it is on display. Every refusal comes before
// the first change, so a failed purchase leaves tag, coins and store untouched.
void UIManager::PurchaseBike() {
  if (!bike2Upgrade) return;
  // An unlocked bike is turned away here, so a second press cannot charge again. The check also
  // guarantees that the picture exists when its tag is set below.
  if (rl::GameObject* picture = At(BikesImages, kBuyableBike); !picture || picture->CompareTag(kUnlock))
    return;
  ReadWallet();
  if (Coins < bikePurchasePrice) {
    rl::Log("Quick play: not enough coins for the bike (" + std::to_string(Coins) + " of " +
            std::to_string(bikePurchasePrice) + ")");
    return;
  }
  At(BikesImages, kBuyableBike)->set_tag(std::string(kUnlock));
  SetCoins(Coins - bikePurchasePrice);
  bikePurchasePrice += 100;
  {
    // The inner block ends the batch's lifetime before the buttons change. Coins already holds the
    // reduced total at this point, so SetCoins has to stay ahead of it.
    rl::PrefStore& prefs = rl::PrefStore::Instance();
    rl::PrefStore::Batch purchase(prefs);  // the bike and the coins together
    prefs.SetInt(keys::QuickPlayBikeUnlock(kBuyableBike), 1);
    prefs.SetInt(keys::TotalCoins, Coins);
  }
  rl::Log("Bike2Purchase");
  SetActive(UpgradeButton, true);
  SetActive(PurchaseButtonBike, false);
  SetActive(SelectButton, true);
}

// Registers the fields and button operations under the names given as strings. The compiler does
// not compare a string with its member, so a renamed member needs its string considered
// separately; the unusual spellings are part of those names.
RL_COMPONENT(UIManager) {
  f.Field("ProfileCanvas", &UIManager::ProfileCanvas);
  f.Field("CharacterCanvas", &UIManager::CharacterCanvas);
  f.Field("GarageCanvas", &UIManager::GarageCanvas);
  f.Field("SettingCanvas", &UIManager::SettingCanvas);
  f.Field("MainMenuCanvas", &UIManager::MainMenuCanvas);
  f.Field("StoreCanvas", &UIManager::StoreCanvas);
  f.Field("QuitCanvas", &UIManager::QuitCanvas);
  f.Field("EnvironmentCanvas", &UIManager::EnvironmentCanvas);
  f.Field("MissioncompleteCanvas", &UIManager::MissioncompleteCanvas);
  f.Field("BikeUpgradeCanvas", &UIManager::BikeUpgradeCanvas);
  f.Field("CarrerModeCanvas", &UIManager::CarrerModeCanvas);
  f.Field("BrakingCanvas", &UIManager::BrakingCanvas);
  f.Field("TorqueCanvas", &UIManager::TorqueCanvas);
  f.Field("HandlingCanvas", &UIManager::HandlingCanvas);
  f.Field("SpeedCanvas", &UIManager::SpeedCanvas);
  f.Field("Gallarycanvas", &UIManager::Gallarycanvas);
  f.Field("ControlCanvas", &UIManager::ControlCanvas);
  f.Field("LoadingImage", &UIManager::LoadingImage);
  f.Field("Players", &UIManager::Players);
  f.Field("Bikes", &UIManager::Bikes);
  f.Field("Levels", &UIManager::Levels);
  f.Field("PlayerInput", &UIManager::PlayerInput);
  f.Field("PlayerName", &UIManager::PlayerName);
  f.Field("PlayerImages", &UIManager::PlayerImages);
  f.Field("PlayerPurchase", &UIManager::PlayerPurchase);
  f.Field("PLayerProfileImages", &UIManager::PLayerProfileImages);
  f.Field("playerProfileMain", &UIManager::playerProfileMain);
  f.Field("playerProfilePanel", &UIManager::playerProfilePanel);
  f.Field("check", &UIManager::check);
  f.Field("Confirm", &UIManager::Confirm);
  f.Field("SelectedText", &UIManager::SelectedText);
  f.Field("CoinText", &UIManager::CoinText);
  f.Field("Environmentselect", &UIManager::Environmentselect);
  f.Field("LevelSelect", &UIManager::LevelSelect);
  f.Field("BikesStats", &UIManager::BikesStats);
  f.Field("Bike1UpgradeStatsGarage", &UIManager::Bike1UpgradeStatsGarage);
  f.Field("Bike2UpgradeStatsGarage", &UIManager::Bike2UpgradeStatsGarage);
  f.Field("Bike3UpgradeStatsGarage", &UIManager::Bike3UpgradeStatsGarage);
  f.Field("Bike4UpgradeStatsGarage", &UIManager::Bike4UpgradeStatsGarage);
  f.Field("Bike5UpgradeStatsGarage", &UIManager::Bike5UpgradeStatsGarage);
  f.Field("Bike1UpgradeStats", &UIManager::Bike1UpgradeStats);
  f.Field("Bike2UpgradeStats", &UIManager::Bike2UpgradeStats);
  f.Field("Bike3UpgradeStats", &UIManager::Bike3UpgradeStats);
  f.Field("Bike4UpgradeStats", &UIManager::Bike4UpgradeStats);
  f.Field("Bike5UpgradeStats", &UIManager::Bike5UpgradeStats);
  f.Field("bike1Upgrade", &UIManager::bike1Upgrade);
  f.Field("bike2Upgrade", &UIManager::bike2Upgrade);
  f.Field("bike3Upgrade", &UIManager::bike3Upgrade);
  f.Field("bike4Upgrade", &UIManager::bike4Upgrade);
  f.Field("bike5Upgrade", &UIManager::bike5Upgrade);
  f.Field("PurchaseButton", &UIManager::PurchaseButton);
  f.Field("UpgradeButton", &UIManager::UpgradeButton);
  f.Field("SelectButton", &UIManager::SelectButton);
  f.Field("BikesImages", &UIManager::BikesImages);
  // Level counts and hide indexes are registered along with the scene references although they
  // change while the menu runs. The two belong together: a count changed without its hide index
  // would make ApplyLevel retire the wrong entry.
  f.Field("bike1LevelCount", &UIManager::bike1LevelCount);
  f.Field("bike2LevelCount", &UIManager::bike2LevelCount);
  f.Field("bike3LevelCount", &UIManager::bike3LevelCount);
  f.Field("bike4LevelCount", &UIManager::bike4LevelCount);
  f.Field("bike5LevelCount", &UIManager::bike5LevelCount);
  f.Field("p", &UIManager::p);
  f.Field("p1", &UIManager::p1);
  f.Field("p2", &UIManager::p2);
  f.Field("p3", &UIManager::p3);
  f.Field("p4", &UIManager::p4);
  f.Field("UpgradePanelModel", &UIManager::UpgradePanelModel);
  f.Field("BikeNameText", &UIManager::BikeNameText);
  f.Field("BikeStatusText", &UIManager::BikeStatusText);
  f.Field("Coins", &UIManager::Coins);
  f.Field("UpgradeText", &UIManager::UpgradeText);
  f.Field("UpgradePrice", &UIManager::UpgradePrice);
  f.Field("AdditionAfterUpgrade", &UIManager::AdditionAfterUpgrade);
  f.Field("bikePurchasePrice", &UIManager::bikePurchasePrice);
  f.Field("PurchaseButtonBike", &UIManager::PurchaseButtonBike);
  f.Operation("EnableProfile", &UIManager::EnableProfile);
  f.Operation("DisableProfile", &UIManager::DisableProfile);
  f.Operation("EnableCharactere", &UIManager::EnableCharactere);
  f.Operation("DisableCharacter", &UIManager::DisableCharacter);
  f.Operation("EnableGarage", &UIManager::EnableGarage);
  f.Operation("DisableGarage", &UIManager::DisableGarage);
  f.Operation("EnableSetting", &UIManager::EnableSetting);
  f.Operation("DisableSetting", &UIManager::DisableSetting);
  f.Operation("EnableMainMenu", &UIManager::EnableMainMenu);
  f.Operation("DisableMainMenu", &UIManager::DisableMainMenu);
  f.Operation("EnableStore", &UIManager::EnableStore);
  f.Operation("DisableStore", &UIManager::DisableStore);
  f.Operation("EnableQuitpanel", &UIManager::EnableQuitpanel);
  f.Operation("DisableQuitpanel", &UIManager::DisableQuitpanel);
  f.Operation("EnableEnvironmentpanel", &UIManager::EnableEnvironmentpanel);
  f.Operation("DisableEnvironmentpanel", &UIManager::DisableEnvironmentpanel);
  f.Operation("EnableMissionCompletepanel", &UIManager::EnableMissionCompletepanel);
  f.Operation("DisableMissionCompletepanel", &UIManager::DisableMissionCompletepanel);
  f.Operation("EnableBikeUpgradepanel", &UIManager::EnableBikeUpgradepanel);
  f.Operation("DisableBikeUpgradepanel", &UIManager::DisableBikeUpgradepanel);
  f.Operation("EnableCareerModepanel", &UIManager::EnableCareerModepanel);
  f.Operation("DisableCareerModepanel", &UIManager::DisableCareerModepanel);
  f.Operation("EnableBrakingpanel", &UIManager::EnableBrakingpanel);
  f.Operation("DisableBrakingpanel", &UIManager::DisableBrakingpanel);
  f.Operation("EnableTorquepanel", &UIManager::EnableTorquepanel);
  f.Operation("DisableTorquepanel", &UIManager::DisableTorquepanel);
  f.Operation("EnableHandlingpanel", &UIManager::EnableHandlingpanel);
  f.Operation("DisableHandlingpanel", &UIManager::DisableHandlingpanel);
  f.Operation("EnableSpeedpanel", &UIManager::EnableSpeedpanel);
  f.Operation("DisableSpeedpanel", &UIManager::DisableSpeedpanel);
  f.Operation("Enablegallary", &UIManager::Enablegallary);
  f.Operation("Disablegallary", &UIManager::Disablegallary);
  f.Operation("EnableControlPanel", &UIManager::EnableControlPanel);
  f.Operation("DisableControlPanel", &UIManager::DisableControlPanel);
  // ShowPlayer, Sprite and ShowBike take a number and are private, so what is registered are their
  // numbered forms without arguments.
  f.Operation("ShowPlayer1", &UIManager::ShowPlayer1);
  f.Operation("ShowPlayer2", &UIManager::ShowPlayer2);
  f.Operation("ShowPlayer3", &UIManager::ShowPlayer3);
  f.Operation("ShowPlayer4", &UIManager::ShowPlayer4);
  f.Operation("ShowPlayer5", &UIManager::ShowPlayer5);
  f.Operation("sprite1", &UIManager::sprite1);
  f.Operation("sprite2", &UIManager::sprite2);
  f.Operation("sprite3", &UIManager::sprite3);
  f.Operation("sprite4", &UIManager::sprite4);
  f.Operation("sprite5", &UIManager::sprite5);
  f.Operation("PlayerNameManager", &UIManager::PlayerNameManager);
  f.Operation("Environment1", &UIManager::Environment1);
  f.Operation("Environment2", &UIManager::Environment2);
  f.Operation("Environment3", &UIManager::Environment3);
  f.Operation("storeEnvironment", &UIManager::storeEnvironment);
  f.Operation("Level1", &UIManager::Level1);
  f.Operation("Level2", &UIManager::Level2);
  f.Operation("Level3", &UIManager::Level3);
  f.Operation("Level4", &UIManager::Level4);
  f.Operation("Level5", &UIManager::Level5);
  f.Operation("storeLevel", &UIManager::storeLevel);
  f.Operation("Buttoncontrol", &UIManager::Buttoncontrol);
  f.Operation("DeviceControl", &UIManager::DeviceControl);
  f.Operation("BikeSelection", &UIManager::BikeSelection);
  f.Operation("LoadGameScene", &UIManager::LoadGameScene);
  f.Operation("QuitApplication", &UIManager::QuitApplication);
  // The one registered operation with a parameter: whoever calls it has to hand over the object
  // that carries the audio source.
  f.Operation("PlayAudio", &UIManager::PlayAudio);
  f.Operation("ShowBike1", &UIManager::ShowBike1);
  f.Operation("ShowBike2", &UIManager::ShowBike2);
  f.Operation("ShowBike3", &UIManager::ShowBike3);
  f.Operation("ShowBike4", &UIManager::ShowBike4);
  f.Operation("ShowBike5", &UIManager::ShowBike5);
  f.Operation("UpgradeBike", &UIManager::UpgradeBike);
  f.Operation("ConfirmUpgradeBike", &UIManager::ConfirmUpgradeBike);
  f.Operation("PurchaseBike", &UIManager::PurchaseBike);
}

}  // namespace redline::menus
