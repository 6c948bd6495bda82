/*
 * Drives the rider screen from one index into the rider catalogue, CurrentCharacter, with
 * Previousid naming the rider that has to leave the stage. Awake settles the index from the
 * preferences, OnEnable loads locks and the helmet and shows that rider, and Start brings the rest
 * of the screen into line. A step by the arrow buttons does not switch the models by itself;
 * OnMovementEnd does that, so it has to follow each step. Buying and the lock display are passed
 * on to the wardrobe helpers, and the rider choice is stored only when NextButton goes forward.
 */
#include "garage/CharacterManager.h"

#include <string>

#include "ads/KavoAds.h"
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

// The rider screen's race set-up flow goes on to this screen.
constexpr int kAfterRiderScreen = 9;

// Switches the object that carries the particle system, not the system itself. A rider without a
// star is skipped.
void SetStarActive(const CharacterSpecifications& rider, bool active) {
  if (rl::ParticleSystem* star = rider.StarParticle.get()) star->gameObject().SetActive(active);
}

}  // namespace

// Makes the stored index usable before OnEnable and Start rely on it: with five riders, a stored 7
// becomes 0. Only the member is corrected; the preference keeps its value until NextButton stores
// a new one. An empty catalogue leaves the index alone, and Shown() then gives null.
void CharacterManager::Awake() {
  CurrentCharacter = rl::PrefStore::Instance().GetInt(keys::CurrentCharacter, 0);
  const int count = int(_CharacteSpecification.size());
  if (count > 0 && (CurrentCharacter < 0 || CurrentCharacter >= count)) {
    rl::Log("Riders: stored CurrentCharacter " + std::to_string(CurrentCharacter) +
            " is not a rider of this screen; showing rider 0");
    CurrentCharacter = 0;
  }
}

// Loads again each time the panel is enabled, so a helmet or lock stored while it was off is
// picked up.
void CharacterManager::OnEnable() { LoadCharaacterDataFromPrefrences(); }

// With Previousid 0 and stored rider 3, OnMovementEnd hides rider 0 and shows rider 3. With stored
// rider 0 the two are equal and it returns at once, which is fine because OnEnable has already
// shown that rider.
void CharacterManager::Start() {
  rl::Time::set_timeScale(1);
  OnMovementEnd();
  OnActiveButton();
}

// Repeated every frame, so the shown model stays with the stand even if the stand moves.
void CharacterManager::Update() {
  if (Shown()) PlaceAtStand(CurrentCharacter);
}

// The bounds check for the methods that work on the current rider: null means an empty catalogue
// or an index outside it. The pointer leads into the vector, so do not keep it across a change of
// the list.
CharacterSpecifications* CharacterManager::Shown() {
  if (CurrentCharacter < 0 || CurrentCharacter >= int(_CharacteSpecification.size())) return nullptr;
  return &_CharacteSpecification[size_t(CurrentCharacter)];
}

void CharacterManager::PlaceAtStand(int rider) {
  if (rider < 0 || rider >= int(_CharacteSpecification.size())) return;
  rl::GameObject* model = _CharacteSpecification[size_t(rider)].CharacterModel.get();
  rl::GameObject* stand = CharacterPostion.get();
  if (model && stand) model->transform().set_position(stand->transform().position());
}

void CharacterManager::ShowLockState(bool makeSelectInteractive) {
  if (const CharacterSpecifications* rider = Shown())
    wardrobe::ShowLockState(*rider, {SelectButton, PurchaseButton, PriceText}, makeSelectInteractive);
}

// Brings the catalogue in memory up to date with the preferences, then shows the current rider. It
// hides no other rider's model; that is left to OnMovementEnd.
void CharacterManager::LoadCharaacterDataFromPrefrences() {
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  const int count = int(_CharacteSpecification.size());
  CurrentHelmet = prefs.GetInt(keys::CurrentHelmet, 0);
  if (CharacterSpecifications* shown = Shown())
    for (int h = 0; h < count && h < int(shown->Helmets.size()); ++h)
      SetActive(shown->Helmets[size_t(h)], false);
  for (int i = 0; i < count; ++i) {
    CharacterSpecifications& rider = _CharacteSpecification[size_t(i)];
    // The record's own LockStatus is the default, so a rider the scene marks as owned stays owned
    // while nothing is stored for it.
    rider.LockStatus = prefs.GetInt(keys::CharacterLock(i), rider.LockStatus);
    // The helmet goes on every rider, not just the shown one, so a later step needs no helmet
    // work. For helmet 2, a rider with three helmets gets its last one and a rider with two is
    // skipped.
    if (CurrentHelmet >= 0 && CurrentHelmet < int(rider.Helmets.size()))
      SetActive(rider.Helmets[size_t(CurrentHelmet)], true);
  }
  CharacterSpecifications* shown = Shown();
  if (!shown) return;
  SetActive(shown->CharacterModel, true);
  if (rl::Text* name = PlayerName.get()) name->text = shown->CharacterName;
  ShowLockState(/*makeSelectInteractive=*/true);
}

// Only hides: index 0 hides the left button, index 4 the right one, and nothing is switched back
// on here. The right end is a fixed index that fits a catalogue of five riders.
void CharacterManager::OnActiveButton() {
  if (CurrentCharacter == 4)
    SetActive(RightButton, false);
  else if (CurrentCharacter == 0)
    SetActive(LeftButton, false);
}

// Update keeps only the current rider on the stand, so after a successful step the one at
// Previousid is placed here.
void CharacterManager::Step(int by) {
  if (wardrobe::Step(*this, by, int(_CharacteSpecification.size()))) PlaceAtStand(Previousid);
}

void CharacterManager::LeftBtn() { Step(-1); }
void CharacterManager::RightBtn() { Step(+1); }

void CharacterManager::OnMovementEnd() {
  const int count = int(_CharacteSpecification.size());
  // Equal indices mean there is no change to show. Previousid is not altered in this method, so a
  // second call with the same pair runs the whole switch again, sound included.
  if (Previousid == CurrentCharacter || CurrentCharacter >= count || CurrentCharacter < 0) return;
  rl::Log("MoveMent End");
  Play("CrossButtonSound");
  // Previousid has its own range check because it can also come from scene data; an invalid one
  // only skips the hiding.
  if (Previousid >= 0 && Previousid < count) {
    const CharacterSpecifications& previous = _CharacteSpecification[size_t(Previousid)];
    SetActive(previous.CharacterModel, false);
    SetActive(previous.LockImage, false);
    SetStarActive(previous, false);
  }
  CharacterSpecifications& shown = _CharacteSpecification[size_t(CurrentCharacter)];
  SetActive(shown.CharacterModel, true);
  SetStarActive(shown, true);
  if (rl::Text* name = PlayerName.get()) name->text = shown.CharacterName;
  SetActive(Particals, true);
  ShowLockState(/*makeSelectInteractive=*/true);
}

// The lock key and the analytics event both use the current index, so the purchase is recorded for
// the rider on show.
void CharacterManager::UnlockWeapon() {
  CharacterSpecifications* rider = Shown();
  if (!rider) return;
  wardrobe::Buy(*rider, keys::CharacterLock(CurrentCharacter),
                AnalyticsCall::UnlockCharacter(CurrentCharacter), playerProfileHandler.get(), NotEnoughCoins,
                {SelectButton, PurchaseButton, PriceText});
}

void CharacterManager::NextButton() {
  PlayerProfileManager* wallet = playerProfileHandler.get();
  MainMenu12* menu = wallet ? wallet->_tirmMenu.get() : nullptr;
  // The menu is reached through the wallet. A PreviousScreen other than 0 means the race set-up
  // flow, where the choice is stored before the next screen opens. Otherwise nothing is stored,
  // and without a menu only the back sound plays.
  if (menu && menu->PreviousScreen != 0) {
    Play("Button");
    rl::PrefStore::Instance().SetInt(keys::CurrentCharacter, CurrentCharacter);
    menu->SetScreen(kAfterRiderScreen);
    rl::Log("Setting CurrentCharacter");
  } else {
    Play("BackButtonSound");
    if (menu) menu->SetScreen(MainMenu12::kHomeScreen);
  }
  // Runs after either branch, once the screen change has been requested.
  if (KavoAds::_KavoAds) KavoAds::_KavoAds->ShowISAds();
}

// Takes the rider's model off the stage while the warning is up; HideWarninngPnl undoes both
// steps.
void CharacterManager::ShowWarningPnl() {
  if (CharacterSpecifications* rider = Shown()) SetActive(rider->CharacterModel, false);
  SetActive(WarningObject, true);
}

void CharacterManager::HideWarninngPnl() {
  if (CharacterSpecifications* rider = Shown()) SetActive(rider->CharacterModel, true);
  SetActive(WarningObject, false);
}

// The strings repeat the member names letter for letter, odd spellings included, because scene
// data finds the fields by them. Rename a member and its string together with the data.
RL_RECORD(CharacterSpecifications) {
  f.Field("CharacterName", &CharacterSpecifications::CharacterName);
  f.Field("Price", &CharacterSpecifications::Price);
  f.Field("CharacterModel", &CharacterSpecifications::CharacterModel);
  f.Field("LockStatus", &CharacterSpecifications::LockStatus);
  f.Field("LockImage", &CharacterSpecifications::LockImage);
  f.Field("Helmets", &CharacterSpecifications::Helmets);
  f.Field("StarParticle", &CharacterSpecifications::StarParticle);
}

RL_COMPONENT(CharacterManager) {
  f.Field("_CharacteSpecification", &CharacterManager::_CharacteSpecification);
  f.Field("playerProfileHandler", &CharacterManager::playerProfileHandler);
  f.Field("NotEnoughCoins", &CharacterManager::NotEnoughCoins);
  f.Field("CurrentCharacter", &CharacterManager::CurrentCharacter);
  f.Field("SelectButton", &CharacterManager::SelectButton);
  f.Field("PurchaseButton", &CharacterManager::PurchaseButton);
  f.Field("PriceText", &CharacterManager::PriceText);
  f.Field("PlayerName", &CharacterManager::PlayerName);
  f.Field("CurrentHelmet", &CharacterManager::CurrentHelmet);
  f.Field("WarningObject", &CharacterManager::WarningObject);
  f.Field("CharacterPostion", &CharacterManager::CharacterPostion);
  f.Field("LeftButton", &CharacterManager::LeftButton);
  f.Field("RightButton", &CharacterManager::RightButton);
  f.Field("Particals", &CharacterManager::Particals);
  f.Field("Previousid", &CharacterManager::Previousid);
  // Operations make these methods callable by name from the scene, which is how OnMovementEnd gets
  // called after a step.
  f.Operation("LeftBtn", &CharacterManager::LeftBtn);
  f.Operation("RightBtn", &CharacterManager::RightBtn);
  f.Operation("OnMovementEnd", &CharacterManager::OnMovementEnd);
  f.Operation("OnActiveButton", &CharacterManager::OnActiveButton);
  f.Operation("LoadCharaacterDataFromPrefrences", &CharacterManager::LoadCharaacterDataFromPrefrences);
  f.Operation("UnlockWeapon", &CharacterManager::UnlockWeapon);
  f.Operation("NextButton", &CharacterManager::NextButton);
  f.Operation("ShowWarningPnl", &CharacterManager::ShowWarningPnl);
  f.Operation("HideWarninngPnl", &CharacterManager::HideWarninngPnl);
}

}  // namespace redline::garage
