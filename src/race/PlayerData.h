// PlayerData: the race framework's holder of the coin total (namespace Zelvo). Static members
// only, never instantiated. The total lives in the PrefStore under "TotalCoins", the same entry as
// the menu's wallet; AddCurrency reads it first, so a credit never writes back a stale total.
#pragma once

#include <string>

namespace Zelvo {

class PlayerData {
 public:
  PlayerData() = delete;

  static inline int currency = 0;  // in-memory copy, refreshed by AddCurrency and LoadCurrency

  // Credits coins: currency = stored total (default: currency) + amount, then stored.
  static void AddCurrency(int amount);
  static void SaveCurrency();
  // Deducts from a non-empty in-memory total, then stores it in every case.
  static void DeductCurrency(int amount);
  static void LoadCurrency();
  static void Unlock(const std::string& name);
  static void ClearData();
};

}  // namespace Zelvo
