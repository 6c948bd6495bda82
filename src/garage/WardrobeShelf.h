// What the rider and helmet screens share: one catalogue item shown at a time with a padlock, a
// select button for an owned item, a purchase button and price for a locked one, and buying with
// the menu's wallet. Plain functions over a record with CharacterModel, LockStatus, LockImage,
// Price and CharacterName fields; nothing here is a component.
#pragma once

#include <string>

#include "ads/AnalyticsCall.h"
#include "audio_settings/SoundXYZ.h"
#include "platform/core/Handle.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "progress/PlayerProfileManager.h"

namespace redline::garage::wardrobe {

inline void SetActive(const rl::Handle<rl::GameObject>& object, bool active) {
  if (rl::GameObject* o = object.get()) o->SetActive(active);
}

inline void Play(const char* sound) {
  if (redline::audio_settings::SoundXYZ::_soundhandler)
    redline::audio_settings::SoundXYZ::_soundhandler->PlayButtonSound(sound);
}

struct ShelfControls {
  const rl::Handle<rl::Button>& select;
  const rl::Handle<rl::Button>& purchase;
  const rl::Handle<rl::Text>& price;
};

// An owned item shows the select button (made interactive when asked), a locked one the purchase
// button, its price and its padlock.
template <class Record>
void ShowLockState(const Record& item, const ShelfControls& c, bool makeSelectInteractive) {
  rl::Button* select = c.select.get();
  rl::Button* purchase = c.purchase.get();
  if (item.LockStatus != 0) {
    if (select) {
      select->gameObject().SetActive(true);
      if (makeSelectInteractive) select->interactable = true;
    }
    if (purchase) purchase->gameObject().SetActive(false);
    SetActive(item.LockImage, false);
  } else {
    if (select) select->gameObject().SetActive(false);
    if (purchase) purchase->gameObject().SetActive(true);
    if (rl::Text* price = c.price.get()) price->text = std::to_string(item.Price);
    SetActive(item.LockImage, true);
  }
}

// Buys the item with the wallet: with too few coins the not-enough-coins panel opens and nothing
// changes; otherwise the lock key and the record are written, the wallet charged and the
// analytics event logged. True when bought.
template <class Record>
bool Buy(Record& item, const std::string& lockKey, const std::string& event,
         redline::progress::PlayerProfileManager* wallet, const rl::Handle<rl::GameObject>& notEnough,
         const ShelfControls& c) {
  if (!wallet) return false;
  if (wallet->TotalCoins < item.Price) {
    SetActive(notEnough, true);
    Play("NotEnoughCoinsSound");
    return false;
  }
  {
    rl::PrefStore::Batch purchase;  // the item and the coins reach the disk together
    rl::PrefStore::Instance().SetInt(lockKey, 1);
    item.LockStatus = 1;
    wallet->DeductCoins(item.Price);
  }
  ShowLockState(item, c, /*makeSelectInteractive=*/true);
  Play("BuySuccessSound");
  if (redline::ads::AnalyticsCall::analyticsEventsFirebase)
    redline::ads::AnalyticsCall::analyticsEventsFirebase->LogEvent(event);
  return true;
}

// One left (-1) or right (+1) step of a shelf screen: the index moves, the button at an end hides
// and the other shows, the new index is logged. A second tap in the frame the button hides must not
// step past either end, so a step out of the catalogue does nothing. False when nothing moved.
template <class Shelf>
bool Step(Shelf& shelf, int by, int count) {
  const int next = shelf.CurrentCharacter + by;
  if (next < 0 || next >= count) return false;
  shelf.Previousid = shelf.CurrentCharacter;
  shelf.CurrentCharacter = next;
  if (by < 0) {
    if (shelf.CurrentCharacter <= 0) SetActive(shelf.LeftButton, false);
    SetActive(shelf.RightButton, true);
  } else {
    if (shelf.CurrentCharacter >= 4) SetActive(shelf.RightButton, false);
    SetActive(shelf.LeftButton, true);
  }
  rl::Log(std::to_string(shelf.CurrentCharacter));
  return true;
}

}  // namespace redline::garage::wardrobe
