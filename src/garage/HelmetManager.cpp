/*
 * Runs the helmet screen from one index, CurrentCharacter, into the catalogue array. Awake takes
 * the index from the store, then Start lays stored ownership over the scene's records and draws
 * the helmet. A step only moves the index and keeps the old one in Previousid; the models change
 * when OnMovementEnd runs, so it has to follow the step. In the race set-up flow the forward
 * button stores the index, which HelmetLoader reads when it starts.
 */
#include "garage/HelmetManager.h"

#include <string>

#include "garage/WardrobeShelf.h"
#include "menus/MainMenu12.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/prefs/Keys.h"

using namespace redline::menus;

using namespace redline::progress;

using namespace redline::ads;

namespace keys = rl::keys;
namespace redline::garage {

using wardrobe::Play;
using wardrobe::SetActive;

namespace {

// The helmet screen's race set-up flow goes on to this screen.
constexpr int kAfterHelmetScreen = 6;

}  // namespace

void HelmetManager::Awake() {
  CurrentCharacter = rl::PrefStore::Instance().GetInt(keys::CurrentHelmet, 0);
  const int count = int(_CharacteSpecification.size());
  // An empty catalogue keeps the stored index, as there is no helmet 0 to fall back on. Only the
  // field is reset; the stored key stays until NextButton writes it.
  if (count > 0 && (CurrentCharacter < 0 || CurrentCharacter >= count)) {
    rl::Log("Helmets: stored CurrentHelmet " + std::to_string(CurrentCharacter) +
            " is not a helmet of this screen; showing helmet 0");
    CurrentCharacter = 0;
  }
}

// The load comes first because it puts the stored lock states into the records that OnMovementEnd
// draws. With Previousid 0 and helmet 0 stored, OnMovementEnd returns at once and the load alone
// has drawn the helmet; with helmet 2 stored it also hides helmet 0.
void HelmetManager::Start() {
  rl::Time::set_timeScale(1);
  LoadCharaacterDataFromPrefrences();
  OnMovementEnd();
  ButtonActive();
}

HelmetSpecifications* HelmetManager::Shown() {
  if (CurrentCharacter < 0 || CurrentCharacter >= int(_CharacteSpecification.size())) return nullptr;
  return &_CharacteSpecification[size_t(CurrentCharacter)];
}

void HelmetManager::LoadCharaacterDataFromPrefrences() {
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  for (int i = 0; i < int(_CharacteSpecification.size()); ++i) {
    HelmetSpecifications& helmet = _CharacteSpecification[size_t(i)];
    // The scene's value is the default, so a helmet owned in the scene needs no key.
    helmet.LockStatus = prefs.GetInt(keys::HelmetLock(i), helmet.LockStatus);
  }
  HelmetSpecifications* shown = Shown();
  if (!shown) return;
  SetActive(shown->CharacterModel, true);
  if (rl::Text* name = PlayerName.get()) name->text = shown->CharacterName;
  wardrobe::ShowLockState(*shown, {SelectButton, PurchaseButton, PriceText}, /*makeSelectInteractive=*/true);
}

void HelmetManager::ButtonActive() {
  // The 4 is the same right-end index that wardrobe::Step tests, so the two must stay equal. This
  // only hides a button; Step shows it again when the index moves away.
  if (CurrentCharacter == 4) {
    SetActive(RightButton, false);
    rl::Log("RightButton");
  } else if (CurrentCharacter == 0) {
    SetActive(LeftButton, false);
    rl::Log("LeftButton");
  }
}

void HelmetManager::Step(int by) { wardrobe::Step(*this, by, int(_CharacteSpecification.size())); }

void HelmetManager::LeftBtn() { Step(-1); }
void HelmetManager::RightBtn() { Step(+1); }

void HelmetManager::OnMovementEnd() {
  const int count = int(_CharacteSpecification.size());
  if (Previousid == CurrentCharacter || CurrentCharacter >= count || CurrentCharacter < 0) return;
  rl::Log("MoveMent End");
  if (Previousid >= 0 && Previousid < count) {
    const HelmetSpecifications& previous = _CharacteSpecification[size_t(Previousid)];
    SetActive(previous.CharacterModel, false);
    // ShowLockState below touches only the new helmet's padlock, so the previous one has to be
    // hidden here or it would stay up.
    SetActive(previous.LockImage, false);
  }
  HelmetSpecifications& shown = _CharacteSpecification[size_t(CurrentCharacter)];
  SetActive(shown.CharacterModel, true);
  if (rl::Text* name = PlayerName.get()) name->text = shown.CharacterName;
  wardrobe::ShowLockState(shown, {SelectButton, PurchaseButton, PriceText}, /*makeSelectInteractive=*/false);
}

void HelmetManager::UnlockWeapon() {
  HelmetSpecifications* helmet = Shown();
  if (!helmet) return;
  // The key and the event take the same index as the record, which Shown() has just range-checked.
  // At a price of 500, a total of 499 opens the panel and 500 buys.
  wardrobe::Buy(*helmet, keys::HelmetLock(CurrentCharacter), AnalyticsCall::UnlockHelmet(CurrentCharacter),
                playerProfileHandler.get(), NotEnoughCoins, {SelectButton, PurchaseButton, PriceText});
}

void HelmetManager::NextButton() {
  PlayerProfileManager* wallet = playerProfileHandler.get();
  MainMenu12* menu = wallet ? wallet->_tirmMenu.get() : nullptr;
  // PreviousScreen 0 or a missing menu takes the other branch, where nothing is stored; without a
  // menu only the back sound plays.
  if (menu && menu->PreviousScreen != 0) {
    Play("Button");
    rl::PrefStore::Instance().SetInt(keys::CurrentHelmet, CurrentCharacter);
    menu->SetScreen(kAfterHelmetScreen);
    rl::Log("Setting CurrentCharacter" + std::to_string(CurrentCharacter));
  } else {
    Play("BackButtonSound");
    if (menu) menu->SetScreen(MainMenu12::kHomeScreen);
  }
}

void HelmetManager::ShowWarningPnl() {
  // The model stays hidden while the warning is up, and HideWarninngPnl brings it back, so the two
  // calls go in pairs.
  if (HelmetSpecifications* helmet = Shown()) SetActive(helmet->CharacterModel, false);
  SetActive(WarningObject, true);
}

void HelmetManager::HideWarninngPnl() {
  if (HelmetSpecifications* helmet = Shown()) SetActive(helmet->CharacterModel, true);
  SetActive(WarningObject, false);
}

void HelmetLoader::Start() {
  const int helmet = rl::PrefStore::Instance().GetInt(keys::CurrentHelmet, 0);
  // Unlike HelmetManager, which falls back to helmet 0, an index outside the array activates
  // nothing here.
  if (helmet < 0 || helmet >= int(Helmets.size())) {
    rl::Log("HelmetLoader: no helmet model " + std::to_string(helmet) + " on " + gameObject().name());
    return;
  }
  SetActive(Helmets[size_t(helmet)], true);
}

RL_RECORD(HelmetSpecifications) {
  f.Field("CharacterName", &HelmetSpecifications::CharacterName);
  f.Field("Price", &HelmetSpecifications::Price);
  f.Field("CharacterModel", &HelmetSpecifications::CharacterModel);
  f.Field("LockStatus", &HelmetSpecifications::LockStatus);
  f.Field("LockImage", &HelmetSpecifications::LockImage);
}

RL_COMPONENT(HelmetManager) {
  f.Field("_CharacteSpecification", &HelmetManager::_CharacteSpecification);
  f.Field("playerProfileHandler", &HelmetManager::playerProfileHandler);
  f.Field("NotEnoughCoins", &HelmetManager::NotEnoughCoins);
  f.Field("CurrentCharacter", &HelmetManager::CurrentCharacter);
  f.Field("SelectButton", &HelmetManager::SelectButton);
  f.Field("PurchaseButton", &HelmetManager::PurchaseButton);
  f.Field("PriceText", &HelmetManager::PriceText);
  f.Field("PlayerName", &HelmetManager::PlayerName);
  f.Field("CurrentHelmet", &HelmetManager::CurrentHelmet);
  f.Field("WarningObject", &HelmetManager::WarningObject);
  f.Field("LeftButton", &HelmetManager::LeftButton);
  f.Field("RightButton", &HelmetManager::RightButton);
  // Scene data can set this, and the first OnMovementEnd compares against it.
  f.Field("Previousid", &HelmetManager::Previousid);
  f.Operation("LoadCharaacterDataFromPrefrences", &HelmetManager::LoadCharaacterDataFromPrefrences);
  f.Operation("OnMovementEnd", &HelmetManager::OnMovementEnd);
  f.Operation("ButtonActive", &HelmetManager::ButtonActive);
  f.Operation("LeftBtn", &HelmetManager::LeftBtn);
  f.Operation("RightBtn", &HelmetManager::RightBtn);
  f.Operation("UnlockWeapon", &HelmetManager::UnlockWeapon);
  f.Operation("NextButton", &HelmetManager::NextButton);
  f.Operation("ShowWarningPnl", &HelmetManager::ShowWarningPnl);
  f.Operation("HideWarninngPnl", &HelmetManager::HideWarninngPnl);
}

RL_COMPONENT(HelmetLoader) { f.Field("Helmets", &HelmetLoader::Helmets); }

}  // namespace redline::garage
