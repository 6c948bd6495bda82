/*
 * Runs the garage: browsing bikes, choosing one to race, unlocking and upgrading. Start copies the
 * stored progress over the scene's bike records, and from then on the records and the preferences
 * are changed together. currentBike is the bike on show, while CurrentSelectedBike is the one
 * chosen for racing, so browsing does not alter the choice. ChangeCurrntBike is the common redraw,
 * used after an unlock as well as for browsing. The four upgradeable attributes share one set of
 * code, driven by a table of member pointers.
 */
#include "garage/GarageHandler.h"

#include <string>

#include "ads/AnalyticsCall.h"
#include "garage/WardrobeShelf.h"
#include "platform/core/Log.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"
#include "progress/PlayerProfileManager.h"

using namespace redline::progress;

using namespace redline::ads;

namespace keys = rl::keys;
namespace redline::garage {

using wardrobe::Play;
using wardrobe::SetActive;

// One upgradeable attribute: where its value, maximum and level live on a record, its step, its
// two keys, and the panel's price label, button and bar that show it.
struct GarageHandler::Attribute {
  // Pointers to members, not values: one Attribute serves every bike, and bike.*(a->value) picks
  // the field from the record at hand.
  int BikeAttributes::*value;
  int BikeAttributes::*maximum;
  int BikeAttributes::*level;
  // Added to the value by each upgrade: 2 for speed, 1 for the other three. The level always rises
  // by 1.
  int step;
  // Called with a bike index to get that bike's own preference key, so valueKey(3) belongs to bike
  // 3.
  keys::IndexedKey valueKey;
  keys::IndexedKey levelKey;
  // These point into the panel rather than a bike, so they are read through this->*(...), and the
  // handle found there may be empty.
  rl::Handle<rl::Text> GarageHandler::*priceLabel;
  rl::Handle<rl::Button> GarageHandler::*button;
  rl::Handle<rl::Slider> GarageHandler::*bar;
};

namespace {

using A = BikeAttributes;
using G = GarageHandler;

// Does nothing when no analytics object exists, so callers need no check of their own.
void LogAnalytics(const std::string& event) {
  if (AnalyticsCall::analyticsEventsFirebase) AnalyticsCall::analyticsEventsFirebase->LogEvent(event);
}

void SetText(const rl::Handle<rl::Text>& label, std::string text) {
  if (rl::Text* t = label.get()) t->text = std::move(text);
}

// For example, 120 becomes "120Km/h", with no space.
std::string SpeedLabel(int speed) { return std::to_string(speed) + "Km/h"; }

}  // namespace

// Refresh order of the panel: speed, braking, handling, torque.
static const G::Attribute kSpeed{&A::SpeedValue, &A::MaxSpeed,     &A::SpeedLevel,     2,
                                 keys::Speed,    keys::SpeedLevel, &G::SpeedPriceText, &G::SpeedUpgradeButton,
                                 &G::speedBar};
// Initialised by position, so the entries must follow the order of the struct's fields. The first
// three have the same type, and swapping two of them would still compile.
static const G::Attribute kBraking{
    &A::BreakingValue,     &A::MaxBreaking,    &A::BreakingLevel, 1, keys::Breaking, keys::BreakingLevel,
    &G::breakingpriceText, &G::BrakingUpgrade, &G::breakingBar};
static const G::Attribute kHandling{
    &A::HandlingValue,     &A::MaxHandling,     &A::handlingLevel, 1, keys::Handling, keys::HandlingLevel,
    &G::HandlingPriceText, &G::handlingUpgrade, &G::handlingBar};
static const G::Attribute kTorque{&A::TorqueValue, &A::MaxTorque,    &A::TorqueLevel,     1,
                                  keys::Torque,    keys::TorqueLvel, &G::torquePriceText, &G::torqueUpgrade,
                                  &G::torqueBar};
// Holds addresses rather than copies, because ShowValue recognises speed by comparing its
// argument's address with that of kSpeed. A new attribute added here is loaded, shown and saved by
// the loops below.
static const G::Attribute* const kAttributes[] = {&kSpeed, &kBraking, &kHandling, &kTorque};

// The stored values must be loaded first, since ChangeCurrntBike draws bars and lock state from
// the records.
void GarageHandler::Start() {
  GetAllBIkeDataFromPrefrences();
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  CurrentSelectedBike = prefs.GetInt(keys::CurrentSelectedBike, 0);
  if (!ValidBike(CurrentSelectedBike)) {
    // A store from a larger catalogue, or a damaged one: show the first bike rather than nothing.
    rl::Log("Garage: stored CurrentSelectedBike " + std::to_string(CurrentSelectedBike) +
            " is not a bike of this garage; showing bike 0");
    CurrentSelectedBike = 0;
  }
  ChangeCurrntBike(CurrentSelectedBike);
}

void GarageHandler::GetAllBIkeDataFromPrefrences() {
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  for (int i = 0; i < int(bikeAttributes.size()); ++i) {
    BikeAttributes& bike = bikeAttributes[size_t(i)];
    for (const Attribute* a : kAttributes) {
      // A missing value falls back to what the scene gave the bike, but a missing level falls back
      // to 1, whatever the record held.
      bike.*(a->value) = prefs.GetInt(a->valueKey(i), bike.*(a->value));
      bike.*(a->level) = prefs.GetInt(a->levelKey(i), 1);
    }
    // 0 means locked and anything else owned, despite the field's name.
    bike.LockedStatus = prefs.GetInt(keys::LockStatus(i), bike.LockedStatus);
    SetActive(bike.LockImage, bike.LockedStatus == 0);
  }
}

// Null when currentBike is not a valid bike, so callers test the result instead of the index. The
// pointer leads into bikeAttributes and must not outlive a change of that list.
BikeAttributes* GarageHandler::Current() {
  return ValidBike(currentBike) ? &bikeAttributes[size_t(currentBike)] : nullptr;
}

// The bar receives the raw value, so a speed of 120 is set as 120 and the slider's range has to be
// in the same units. Speed is the only attribute that also has a text label.
void GarageHandler::ShowValue(const Attribute& attribute, const BikeAttributes& bike) {
  if (rl::Slider* bar = (this->*(attribute.bar)).get()) bar->set_value(float(bike.*(attribute.value)));
  if (&attribute == &kSpeed) SetText(speedText, SpeedLabel(bike.SpeedValue));
}

// Switches the panel and the stage to one bike. Passing the bike already on show is a valid way to
// refresh it: its model goes off and comes on again, and the lock state is read anew. An invalid
// number is logged and leaves the display as it was.
void GarageHandler::ChangeCurrntBike(int BikeNo) {
  if (!ValidBike(BikeNo)) {
    rl::Log("Garage: there is no bike " + std::to_string(BikeNo));
    return;
  }
  // Has to come before currentBike changes, because Current() looks the old bike up through it.
  if (BikeAttributes* previous = Current()) {
    SetActive(previous->SelectedBikeImage, false);
    SetActive(previous->BikeModel, false);
  }
  currentBike = BikeNo;
  BikeAttributes& bike = bikeAttributes[size_t(currentBike)];
  SetActive(bike.SelectedBikeImage, true);
  for (const Attribute* a : kAttributes) ShowValue(*a, bike);
  SetActive(bike.BikeModel, true);
  SetText(BikeName, bike.BikeName);
  // Select and upgrade are offered for an owned bike, unlock for a locked one, so the two sets are
  // never switched on together.
  const bool owned = bike.LockedStatus != 0;
  SetActive(bike.LockImage, !owned);
  SetActive(SelectBikeButton, owned);
  SetActive(UnlockBikeButton, !owned);
  SetActive(UpgradeBikeButton, owned);
  SetText(LockStatus, owned ? "UnLocked" : "Locked");
  // The price label is only written for a locked bike; an owned one keeps what it showed.
  if (!owned) SetText(PriceText, std::to_string(bike.BikePrice));
}

// Turns the bike on show into the chosen one, in memory and in the preferences.
void GarageHandler::SelectBike() {
  BikeAttributes* bike = Current();
  if (!bike) return;
  rl::Log("Selected Bike is .............................................................. " +
          std::to_string(currentBike));
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  selectedBike = currentBike;
  CurrentSelectedBike = selectedBike;
  // The bike that races and the values it races with reach the disk together.
  rl::PrefStore::Batch choice(prefs);
  prefs.SetInt(keys::CurrentBike, selectedBike);
  prefs.SetInt(keys::CurrentSelectedBike, CurrentSelectedBike);
  // Writes the values even if the bike was never upgraded, so they exist under its keys. From then
  // on the stored numbers win over the scene's when the garage loads.
  for (const Attribute* a : kAttributes) prefs.SetInt(a->valueKey(selectedBike), bike->*(a->value));
  LogAnalytics(AnalyticsCall::SelectedBike(currentBike));
}

// Buys the bike on show with coins. Having exactly the price is enough: at a price of 500, 500
// coins buy it, while 499 bring up the not-enough-coins panel and change nothing.
void GarageHandler::UnlockBike() {
  BikeAttributes* bike = Current();
  PlayerProfileManager* wallet = _playerProfileHandler.get();
  if (!bike || !wallet) return;
  if (wallet->TotalCoins < bike->BikePrice) {
    SetActive(NotEnoughCoinsPnl, true);
    Play("NotEnoughCoinsSound");
    return;
  }
  Play("BuySuccessSound");
  {
    rl::PrefStore::Batch purchase;  // the coins and the bike together: never paid twice, never lost
    wallet->DeductCoins(bike->BikePrice);
    bike->LockedStatus = 1;
    rl::PrefStore::Instance().SetInt(keys::LockStatus(currentBike), 1);
  }
  // The redraw reads LockedStatus from the record, so it comes after the purchase; it hides the
  // lock and swaps the buttons.
  ChangeCurrntBike(currentBike);
  LogAnalytics(AnalyticsCall::UnlockBike(currentBike));
}

// Unlocks the bike on show without using the wallet. Only one key is written, so there is nothing
// to batch.
void GarageHandler::UnlockBike_ByAd_Button() {
  BikeAttributes* bike = Current();
  if (!bike) return;
  bike->LockedStatus = 1;
  rl::PrefStore::Instance().SetInt(keys::LockStatus(currentBike), 1);
  ChangeCurrntBike(currentBike);
}

// Moves the common parent of the bikes, not a single model, so the placement stays when another
// bike is shown. Position and scale are taken from the marker and rotation is left alone. If
// either object is missing, nothing moves.
void GarageHandler::PlaceShowroom(const rl::Handle<rl::GameObject>& marker) {
  rl::GameObject* parent = BikeParent.get();
  rl::GameObject* place = marker.get();
  if (!parent || !place) return;
  parent->transform().set_position(place->transform().position());
  parent->transform().set_localScale(place->transform().localScale());
}

void GarageHandler::BikeSetPos() { PlaceShowroom(OriginalBikesPosition); }

// Affects only the model of the bike on show; without a valid bike it does nothing.
void GarageHandler::SetModelActive(bool active) {
  if (BikeAttributes* bike = Current()) SetActive(bike->BikeModel, active);
}

void GarageHandler::ShowWarningPnl() {
  SetModelActive(false);
  SetActive(WarningObject, true);
}

void GarageHandler::HideWarninngPnl() {
  SetModelActive(true);
  SetActive(WarningObject, false);
}

// Ends browsing by returning to the chosen bike: with bike 1 chosen and bike 4 on show, bike 1
// comes back.
void GarageHandler::ShowSelectedBike() { ChangeCurrntBike(CurrentSelectedBike); }

// Opens the upgrade panel and also serves as its refresh, since Upgrade calls it after each
// purchase.
void GarageHandler::UpgradeButton() {
  Play("GarrageBackSound");
  SetModelActive(true);
  SetActive(UpgradePnll, true);
  PlaceShowroom(UpgradePosition);
  BikeAttributes* bike = Current();
  if (!bike) return;
  for (const Attribute* a : kAttributes) {
    rl::Button* button = (this->*(a->button)).get();
    // Below its maximum an attribute shows the bike's one upgrade price, the same for all four,
    // and its button works. At the maximum the button is disabled and the label keeps its last
    // text. Upgrade compares only coins and price, so this is where the maximum takes effect.
    if (bike->*(a->value) < bike->*(a->maximum)) {
      SetText(this->*(a->priceLabel), std::to_string(bike->UpgradePrice));
      if (button) button->interactable = true;
    } else if (button) {
      button->interactable = false;
    }
  }
}

// The counterpart of UpgradeButton: closes the panel and puts the showroom back at its normal
// place and size.
void GarageHandler::DeactiveUpgradePnl() {
  SetModelActive(true);
  SetActive(UpgradePnll, false);
  PlaceShowroom(OriginalBikesPosition);
}

// The shared purchase behind the four upgrade operations. With speed 100 at level 1 and a price of
// 200, it deducts 200 coins and stores level 2 and speed 102. The price belongs to the bike and
// does not grow with the level.
void GarageHandler::Upgrade(const Attribute& attribute) {
  BikeAttributes* bike = Current();
  PlayerProfileManager* wallet = _playerProfileHandler.get();
  if (!bike || !wallet) return;
  const int price = bike->UpgradePrice;
  if (wallet->TotalCoins < price) {
    rl::Log("Not Enough Coins");
    SetActive(NotEnoughCoinsPnl, true);
    Play("NotEnoughCoinsSound");
    return;
  }
  Play("GarrageBackSound");
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  {
    rl::PrefStore::Batch step(prefs);  // the coins, the level and the value together
    wallet->DeductCoins(price);
    // Each number is changed in the record first and then stored from there, so memory and
    // preferences hold the same result.
    bike->*(attribute.level) += 1;
    prefs.SetInt(attribute.levelKey(currentBike), bike->*(attribute.level));
    bike->*(attribute.value) += attribute.step;
    prefs.SetInt(attribute.valueKey(currentBike), bike->*(attribute.value));
  }
  // Written here because UpgradeButton skips the label of an attribute that has just reached its
  // maximum.
  SetText(this->*(attribute.priceLabel), std::to_string(price));
  // Checks the buttons again, as the new value may have reached the maximum. It does not touch the
  // bars, so ShowValue follows for the one that changed.
  UpgradeButton();
  ShowValue(attribute, *bike);
}

// Attribute is defined only in this source file, so the scene reaches each upgrade through one of
// these methods, which take no argument.
void GarageHandler::SpeedUpgrade() { Upgrade(kSpeed); }
void GarageHandler::BreakingUpgrade() { Upgrade(kBraking); }
void GarageHandler::HandlingUpgrade() { Upgrade(kHandling); }
void GarageHandler::TorqueUpgrade() { Upgrade(kTorque); }

// Names match the members letter for letter, mixed spellings such as handlingLevel and TorqueLevel
// included. The values and LockedStatus given here are starting points that stored preferences
// replace on load.
RL_RECORD(BikeAttributes) {
  f.Field("SpeedValue", &BikeAttributes::SpeedValue);
  f.Field("BreakingValue", &BikeAttributes::BreakingValue);
  f.Field("HandlingValue", &BikeAttributes::HandlingValue);
  f.Field("TorqueValue", &BikeAttributes::TorqueValue);
  f.Field("LockedStatus", &BikeAttributes::LockedStatus);
  f.Field("BikeModel", &BikeAttributes::BikeModel);
  f.Field("LockImage", &BikeAttributes::LockImage);
  f.Field("SelectedBikeImage", &BikeAttributes::SelectedBikeImage);
  f.Field("BikeName", &BikeAttributes::BikeName);
  f.Field("BikePrice", &BikeAttributes::BikePrice);
  f.Field("UpgradePrice", &BikeAttributes::UpgradePrice);
  f.Field("MaxSpeed", &BikeAttributes::MaxSpeed);
  f.Field("MaxBreaking", &BikeAttributes::MaxBreaking);
  f.Field("MaxHandling", &BikeAttributes::MaxHandling);
  f.Field("MaxTorque", &BikeAttributes::MaxTorque);
  f.Field("SpeedLevel", &BikeAttributes::SpeedLevel);
  f.Field("BreakingLevel", &BikeAttributes::BreakingLevel);
  f.Field("handlingLevel", &BikeAttributes::handlingLevel);
  f.Field("TorqueLevel", &BikeAttributes::TorqueLevel);
  f.Field("CurrentTire", &BikeAttributes::CurrentTire);
  f.Field("CurrentRim", &BikeAttributes::CurrentRim);
  f.Field("CurrentBikeSkin", &BikeAttributes::CurrentBikeSkin);
  f.Field("BikeUnlockAdtext", &BikeAttributes::BikeUnlockAdtext);
}

RL_COMPONENT(GarageHandler) {
  f.Field("_playerProfileHandler", &GarageHandler::_playerProfileHandler);
  f.Field("speedBar", &GarageHandler::speedBar);
  f.Field("handlingBar", &GarageHandler::handlingBar);
  f.Field("breakingBar", &GarageHandler::breakingBar);
  f.Field("torqueBar", &GarageHandler::torqueBar);
  f.Field("bikeAttributes", &GarageHandler::bikeAttributes);
  f.Field("SelectBikeButton", &GarageHandler::SelectBikeButton);
  f.Field("UnlockBikeButton", &GarageHandler::UnlockBikeButton);
  f.Field("UpgradeBikeButton", &GarageHandler::UpgradeBikeButton);
  // BikeName and LockStatus are text labels on this component; the bike's own name and lock state
  // are the record's BikeName and LockedStatus.
  f.Field("BikeName", &GarageHandler::BikeName);
  f.Field("LockStatus", &GarageHandler::LockStatus);
  f.Field("PriceText", &GarageHandler::PriceText);
  f.Field("currentBike", &GarageHandler::currentBike);
  f.Field("NotEnoughCoinsPnl", &GarageHandler::NotEnoughCoinsPnl);
  f.Field("selectedBike", &GarageHandler::selectedBike);
  f.Field("UpgradePnll", &GarageHandler::UpgradePnll);
  f.Field("SpeedPriceText", &GarageHandler::SpeedPriceText);
  f.Field("HandlingPriceText", &GarageHandler::HandlingPriceText);
  f.Field("breakingpriceText", &GarageHandler::breakingpriceText);
  f.Field("torquePriceText", &GarageHandler::torquePriceText);
  f.Field("BikeImage", &GarageHandler::BikeImage);
  f.Field("speedText", &GarageHandler::speedText);
  f.Field("SpeedUpgradeButton", &GarageHandler::SpeedUpgradeButton);
  f.Field("BrakingUpgrade", &GarageHandler::BrakingUpgrade);
  f.Field("torqueUpgrade", &GarageHandler::torqueUpgrade);
  f.Field("handlingUpgrade", &GarageHandler::handlingUpgrade);
  f.Field("OriginalBikesPosition", &GarageHandler::OriginalBikesPosition);
  f.Field("BikeParent", &GarageHandler::BikeParent);
  f.Field("UpgradePosition", &GarageHandler::UpgradePosition);
  f.Field("WarningObject", &GarageHandler::WarningObject);
  f.Field("CurrentSelectedBike", &GarageHandler::CurrentSelectedBike);
  // Methods the scene can call by name. Renaming one means changing its string here and the scene
  // data that uses it.
  f.Operation("GetAllBIkeDataFromPrefrences", &GarageHandler::GetAllBIkeDataFromPrefrences);
  f.Operation("ChangeCurrntBike", &GarageHandler::ChangeCurrntBike);
  f.Operation("SelectBike", &GarageHandler::SelectBike);
  f.Operation("UnlockBike", &GarageHandler::UnlockBike);
  f.Operation("UnlockBike_ByAd_Button", &GarageHandler::UnlockBike_ByAd_Button);
  f.Operation("BikeSetPos", &GarageHandler::BikeSetPos);
  f.Operation("ShowWarningPnl", &GarageHandler::ShowWarningPnl);
  f.Operation("HideWarninngPnl", &GarageHandler::HideWarninngPnl);
  f.Operation("ShowSelectedBike", &GarageHandler::ShowSelectedBike);
  f.Operation("UpgradeButton", &GarageHandler::UpgradeButton);
  f.Operation("DeactiveUpgradePnl", &GarageHandler::DeactiveUpgradePnl);
  f.Operation("SpeedUpgrade", &GarageHandler::SpeedUpgrade);
  f.Operation("BreakingUpgrade", &GarageHandler::BreakingUpgrade);
  f.Operation("HandlingUpgrade", &GarageHandler::HandlingUpgrade);
  f.Operation("TorqueUpgrade", &GarageHandler::TorqueUpgrade);
}

}  // namespace redline::garage
