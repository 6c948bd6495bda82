/*
 * Holds the race side's coin total in one static field and writes it to the entry the menu wallet
 * uses. SaveCurrency stores the field as it stands.
 */
#include "race/PlayerData.h"

#include "platform/prefs/Career.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

namespace Zelvo {

// A negative in-memory total counts as 0 when nothing is stored: with currency at -5, adding 50
// gives 50.
void PlayerData::AddCurrency(int amount) {
  // Read first, so coins the menu's wallet spent or earned since our last read are kept.
  currency =
      rl::career::AddCoins(rl::career::Coins(rl::PrefStore::Instance(), currency < 0 ? 0 : currency), amount);
  SaveCurrency();
}

void PlayerData::SaveCurrency() { rl::PrefStore::Instance().SetInt(rl::keys::TotalCoins, currency); }

void PlayerData::DeductCurrency(int amount) {
  if (currency >= 1) currency = rl::career::AddCoins(currency, -(long long)amount);
  SaveCurrency();
}

// Without a stored entry the in-memory total is left unchanged.
void PlayerData::LoadCurrency() {
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  if (prefs.HasKey(rl::keys::TotalCoins)) currency = rl::career::Coins(prefs, currency);
}

void PlayerData::Unlock(const std::string& name) {
  rl::PrefStore::Instance().SetInt(rl::keys::RewardMarker(name), 1);
}

void PlayerData::ClearData() {}

}  // namespace Zelvo
