/*
 * Checks the exact text of the preference keys and that no two of them can be mistaken for each
 * other. One test compares built keys with literal spellings, the next builds 200 keys for each
 * indexed prefix and looks for repeats, and the last two cover the fixed keys and the check for
 * reserved names. The tests share no state. The loops run over the tables kPrefixes and kFixed, so
 * an entry added to either table is tested without a change here.
 */
#include "platform/prefs/Keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace rl {
namespace {

TEST(prefsKeys, KeysAreSpelledAsTheGameNamesThem) {
  struct Case {
    std::string key;
    const char* expected;
  };
  // The odd spellings are expected as they stand, so correcting "TorqueLvel" or "CurrentAvataar"
  // on either side alone fails here. PlayerName and playername are two separate keys.
  const std::vector<Case> cases = {
      {keys::Speed(3), "Speed3"},
      {keys::Speed(10), "Speed10"},
      {keys::Speed(1), "Speed1"},
      {keys::Speed(0), "Speed0"},
      {keys::SpeedLevel(1), "SpeedLevel1"},
      {keys::Breaking(4), "Breaking4"},
      {keys::BreakingLevel(4), "BreakingLevel4"},
      {keys::Handling(5), "Handling5"},
      {keys::HandlingLevel(5), "HandlingLevel5"},
      {keys::Torque(12), "Torque12"},
      {keys::TorqueLvel(12), "TorqueLvel12"},
      {keys::LockStatus(2), "LockStatus2"},
      {keys::CharacterLock(0), "CharacterLock0"},
      {keys::HelmetLock(7), "HelmetLock7"},
      {keys::Speed(2147483647), "Speed2147483647"},
      {keys::BestTimeFloat("GameScene2"), "BestTimeFloatGameScene2"},
      {keys::BestTimeText("GameScene1"), "BestTimeGameScene1"},
      {keys::RewardMarker("Ducati"), "Ducati"},
      {std::string(keys::CurrentAvataar), "CurrentAvataar"},
      {std::string(keys::PlayerName), "PlayerName"},
      {std::string(keys::playername), "playername"},
      {std::string(keys::CurrentSelectedBike), "CurrentSelectedBike"},
      {std::string(keys::selectedEnvironment), "selectedEnvironment"},
      {std::string(keys::BestTime), "BestTime"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.key, c.expected);
}

TEST(prefsKeys, IndexedKeysNeverCollide) {
  // One set serves all prefixes, so it also catches clashes between families: prefixes "A" and
  // "A1" would both give "A10", from indexes 10 and 0.
  std::set<std::string> seen;
  for (std::string_view prefix : keys::kPrefixes) {
    for (int i = 0; i < 200; ++i) {
      const std::string key = keys::IndexedKey{prefix}(i);
      EXPECT_TRUE(seen.insert(key).second) << key << " is produced twice";
    }
  }
  for (std::string_view key : keys::kFixed) EXPECT_FALSE(seen.count(std::string(key))) << key;
}

TEST(prefsKeys, FixedKeysAreDistinctAndNoneIsReserved) {
  std::set<std::string_view> seen;
  for (std::string_view key : keys::kFixed) {
    EXPECT_TRUE(seen.insert(key).second) << key;
    EXPECT_FALSE(keys::IsReserved(key)) << key;
  }
  for (std::string_view prefix : keys::kPrefixes) EXPECT_FALSE(keys::IsReserved(prefix)) << prefix;
}

TEST(prefsKeys, ReservedNamesAndFamiliesAreRecognised) {
  for (const char* key :
       {"GraphicLevel", "Laps", "BodyColorDucati", "CurrentRimDucati", "GameScene2Unlocked"})
    EXPECT_TRUE(keys::IsReserved(key)) << key;
  // Matching is case-sensitive ("Laps" is reserved, "laps" is not), and "Unlocked" needs something
  // in front of it, as in "GameScene2Unlocked".
  for (const char* key : {"TotalCoins", "laps", "Unlocked", "UnlockedLevel"})
    EXPECT_FALSE(keys::IsReserved(key)) << key;
}

}  // namespace
}  // namespace rl
