// Career: the game's readings of its career, wallet and profile entries, each brought into the
// range the game works in where it is read. A store edited by hand, damaged or written by another
// build may hold anything; a value the game cannot use gets one log line (key, value held, value
// used) and the game goes on with the nearest sensible one. Plain functions over a PrefStore;
// nothing to create or destroy.
//
//   const int frontier = rl::career::UnlockedLevel(rl::PrefStore::Instance());  // 0…39
//   coins = rl::career::AddCoins(coins, reward);                                // never wraps
#pragma once

#include <string>
#include <string_view>

#include "platform/prefs/PrefStore.h"

namespace rl::career {

inline constexpr int kLevelCount = 40;       // levels 0…39
inline constexpr int kPlayerNameLimit = 16;  // characters, as the profile's name field takes them

// "UnlockedLevel" (default 0) in 0…39.
int UnlockedLevel(const PrefStore& prefs);
// "CurrentLevel" (default 0) when it is a level; any other value races the career frontier.
int CurrentLevel(const PrefStore& prefs);
// "TotalCoins" (default `def`); a negative total counts as 0.
int Coins(const PrefStore& prefs, int def = 0);

// total + amount, held to the 32-bit range instead of wrapping round.
int AddCoins(int total, long long amount) noexcept;

// `name` with control characters (C0, DEL, C1) and broken UTF-8 dropped, cut to `limit` characters
// (0: no limit). Safe to log and to show on one line of a panel.
std::string CleanName(std::string_view name, int limit = kPlayerNameLimit);
// "PlayerName" (default `def`) as CleanName gives it; one log line when the stored name needed it.
std::string PlayerName(const PrefStore& prefs, std::string_view def, int limit = kPlayerNameLimit);

}  // namespace rl::career
