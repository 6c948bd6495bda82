// The garage as a player meets it, through `redline --headless --script` from a fresh store: the
// first race of the career won by the built-in rider, the garage refusing a bike the coins cannot
// pay (the not-enough-coins panel), a bike bought, each of its four attributes upgraded a step,
// the bike selected and raced: on the grid stands the bike bought, limited to the speed the garage
// stored. Every number comes from the menu scene's catalogue (the garage's records), so the test
// follows the catalogue as it is retuned.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "../platform/app/RunGame.h"
#include "MenuSceneJson.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

namespace {

namespace keys = rl::keys;
using apptest::RunRedline;
using apptest::TempDir;
using nlohmann::json;

// One garage bike as the menu scene sets it up.
struct Bike {
  int index = 0;
  std::string title, templateName;
  bool owned = false;
  int price = 0, upgradePrice = 0;
  int values[4] = {};  // speed, braking, handling, torque
  int maxima[4] = {};
};

using menujson::FindComponent;

std::vector<Bike> MenuCatalogue() {
  const json scene = menujson::MenuScene();
  const json* garage = FindComponent(scene["objects"], "GarageHandler");
  const json* showroom = FindComponent(scene["objects"], "Showroom");
  EXPECT_TRUE(garage && showroom) << "the menu scene has a garage and a showroom";
  std::vector<Bike> bikes;
  if (!garage || !showroom) return bikes;
  const json& records = (*garage)["fields"]["bikeAttributes"];
  for (size_t i = 0; i < records.size(); ++i) {
    const json& r = records[i];
    Bike b;
    b.index = int(i);
    b.title = r["BikeName"];
    b.templateName = (*showroom)["fields"]["BikeNames"][i];
    b.owned = r["LockedStatus"] != 0;
    b.price = r["BikePrice"];
    b.upgradePrice = r["UpgradePrice"];
    const char* value[] = {"SpeedValue", "BreakingValue", "HandlingValue", "TorqueValue"};
    const char* maximum[] = {"MaxSpeed", "MaxBreaking", "MaxHandling", "MaxTorque"};
    for (int a = 0; a < 4; ++a) {
      b.values[a] = r[value[a]];
      b.maxima[a] = r[maximum[a]];
    }
    bikes.push_back(b);
  }
  return bikes;
}

std::string Pref(std::string_view key, int value) {
  return "expect-pref " + std::string(key) + " " + std::to_string(value) + "\n";
}

// The upgrade panel's four UPGRADE buttons, top to bottom (speed, braking, handling, torque), in
// points of the 1280x720 window.
const char* const kUpgradeTaps[4] = {"tap 1138 268\n", "tap 1138 364\n", "tap 1138 460\n", "tap 1138 556\n"};

apptest::RunResult Play(const TempDir& dir, const std::string& name, const std::string& script) {
  const std::filesystem::path file = dir.path / (name + ".txt");
  std::ofstream(file) << script;
  return RunRedline({"--headless", "--autopilot", "--seed", "1", "--script", file.string(), "--data-dir",
                     (dir.path / "data").string()},
                    dir.path);
}

TEST(GarageScript, WinBuyUpgradeSelectAndRaceTheBikeAtItsStoredSpeed) {
  const std::vector<Bike> bikes = MenuCatalogue();
  std::vector<Bike> locked;
  for (const Bike& b : bikes)
    if (!b.owned) locked.push_back(b);
  ASSERT_GE(locked.size(), 2u) << "the catalogue has a bike to buy and a dearer one to be refused";
  std::sort(locked.begin(), locked.end(), [](const Bike& a, const Bike& b) { return a.price < b.price; });
  const Bike buy = locked.front(), dear = locked.back();
  for (int a = 0; a < 4; ++a)
    ASSERT_LT(buy.values[a], buy.maxima[a]) << buy.title << ": attribute " << a << " can be upgraded";

  TempDir dir;
  // 1. A fresh store: the rider named, the welcome coins, level 1 won by the built-in rider.
  const apptest::RunResult win =
      Play(dir, "win",
           "wait-scene MainMenu\n"
           "tap \"Type your name\"\ntype \"Rider One\"\ntap \"SAVE\"\ntap \"CLAIM 500\"\n"
           "tap \"PLAY\"\ntap \"1\"\ntap \"RACE\"\n"
           "wait-scene GameScene1\n"
           "wait-text \"YOU WON!\"\n"
           "expect-pref UnlockedLevel 1\n"
           "wait 4\ntap \"X\"\ntap \"HOME\"\n"
           "wait-scene MainMenu\n");
  ASSERT_EQ(win.exitCode, 0) << win.err;

  // What the buy needs: its price and a step of each attribute. A career this young may not have
  // earned it; the difference goes into the store on disk, as the store's free coins would.
  const int need = buy.price + 4 * buy.upgradePrice;
  int coins = 0;
  {
    rl::PrefStore::Open(dir.path / "data");
    rl::PrefStore& store = rl::PrefStore::Instance();
    coins = store.GetInt(keys::TotalCoins, 0);
    EXPECT_GT(coins, 500) << "the win paid its reward";
    if (coins < need) store.SetInt(keys::TotalCoins, coins = need);
    rl::PrefStore::Instance() = rl::PrefStore();  // closed before the next run starts
  }
  ASSERT_LT(coins, dear.price) << dear.title << " stays out of reach";

  // 2. The garage: refused, bought, upgraded, selected; then the set-up flow to a race.
  const int b = buy.index;
  std::string s =
      "wait-scene MainMenu\n"
      "tap \"GARAGE\"\ntap \"X\"\n"
      "tap \"" +
      dear.title +
      "\"\n"
      "expect-no-text \"UnLocked\"\n"
      "tap \"UNLOCK\"\n"
      "expect-text \"NOT ENOUGH COINS\"\n" +
      Pref("TotalCoins", coins) +
      "tap \"OK\"\n"
      "expect-no-text \"NOT ENOUGH COINS\"\n"
      "tap \"" +
      buy.title +
      "\"\n"
      "tap \"UNLOCK\"\n"
      "expect-text \"UnLocked\"\n" +
      Pref(keys::LockStatus(b), 1) + Pref("TotalCoins", coins - buy.price) + "tap \"UPGRADE\"\n";
  for (const char* tap : kUpgradeTaps) s += tap;
  const int steps[4] = {2, 1, 1, 1};
  const std::function<std::string(int)> valueKey[4] = {keys::Speed, keys::Breaking, keys::Handling,
                                                       keys::Torque};
  const std::function<std::string(int)> levelKey[4] = {keys::SpeedLevel, keys::BreakingLevel,
                                                       keys::HandlingLevel, keys::TorqueLvel};
  for (int a = 0; a < 4; ++a) s += Pref(valueKey[a](b), buy.values[a] + steps[a]) + Pref(levelKey[a](b), 2);
  const int speed = buy.values[0] + 2;
  s += "expect-text \"" + std::to_string(speed) + "Km/h\"\n" + Pref("TotalCoins", coins - need) +
       "tap \"DONE\"\n"
       "wait 2.5\n"
       "tap \"SELECT\"\n" +
       Pref(keys::CurrentBike, b) + Pref(keys::CurrentSelectedBike, b) +
       "expect-text \"Advertisement\"\ntap \"X\"\n"
       "expect-text \"CHOOSE RIDER\"\ntap \"NEXT\"\n"
       "expect-text \"READY TO RACE\"\ntap \"NEXT\"\n"
       "expect-text \"Advertisement\"\ntap \"X\"\n"  // the rider screen's forward asks for one
       "tap \"CHOOSE LEVEL\"\ntap \"2\"\ntap \"RACE\"\n"
       "wait-scene GameScene2\n"
       "wait 0.5\n"
       "expect-field \"" +
       buy.templateName + "\" BikeControl.bikeSetting.LimitForwardSpeed " + std::to_string(speed) +
       "\n"
       "expect-field \"" +
       buy.templateName + "\" Statistics.racerDetails.vehicleName " + buy.templateName + "\n";
  const apptest::RunResult race = Play(dir, "garage", s);
  EXPECT_EQ(race.exitCode, 0) << race.err << "\n" << s;
  EXPECT_NE(race.out.find("Loading Player Vehicle : " + std::to_string(b)), std::string::npos) << race.out;
  EXPECT_NE(race.out.find("Selected Bike is"), std::string::npos);
}

}  // namespace
