// The rider and helmet screens from a fresh store through `redline --script` (real taps, the store
// on disk, the shipped menu scene): a helmet and a rider bought with the sign-up coins, a rider
// the coins cannot pay refused with the not-enough-coins panel, both chosen through the race
// set-up flow and raced with; then the game started again still shows and races them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../platform/app/RunGame.h"
#include "MenuSceneJson.h"

namespace {

using apptest::RunRedline;
using apptest::TempDir;
using nlohmann::json;

struct Item {
  std::string name;
  int price = 0;
};

using menujson::FindComponent;

// The shelf of the menu scene's rider or helmet screen, by index.
std::vector<Item> Shelf(const std::string& type) {
  const json scene = menujson::MenuScene();
  std::vector<Item> items;
  const json* shelf = FindComponent(scene["objects"], type);
  EXPECT_TRUE(shelf) << "the menu scene has a " << type;
  if (!shelf) return items;
  for (const json& r : (*shelf)["fields"]["_CharacteSpecification"]) items.push_back({r["CharacterName"], r["Price"]});
  return items;
}

// Taps of the browse arrows, in points of the 1280x720 window.
const char* const kRight = "tap 1200 350\n";
const char* const kLeft = "tap 80 350\n";

std::string Pref(const std::string& key, int value) { return "expect-pref " + key + " " + std::to_string(value) + "\n"; }

apptest::RunResult Play(const TempDir& dir, const std::string& name, const std::string& script) {
  const std::filesystem::path file = dir.path / (name + ".txt");
  std::ofstream(file) << script;
  return RunRedline({"--headless", "--seed", "1", "--script", file.string(), "--data-dir", (dir.path / "data").string()},
                    dir.path);
}

std::string Repeat(const char* step, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += step;
  return s;
}

// From the ready screen to the first career race, where the player's rider reads the stored rider.
std::string RaceWith(int rider) {
  return "tap \"CHOOSE LEVEL\"\ntap \"RACE\"\nwait-scene GameScene1\nwait 0.5\n"
         "expect-field \"RiderModel\" CharacterScript.CurrentCharacter " + std::to_string(rider) + "\n";
}

TEST(WardrobeScript, BuyAndChooseARiderAndAHelmetRaceWithThemAndFindThemAfterARestart) {
  const std::vector<Item> riders = Shelf("CharacterManager"), helmets = Shelf("HelmetManager");
  ASSERT_EQ(riders.size(), 5u);
  ASSERT_EQ(helmets.size(), 5u);
  const int coins = 500;  // the sign-up reward
  const int left = coins - helmets[3].price - riders[2].price;
  ASSERT_GE(left, 0) << "the sign-up coins pay for helmet 3 and rider 2";
  ASSERT_LT(left, riders[4].price) << "rider 4 is out of reach afterwards";
  TempDir dir;

  const std::string first =
      "wait-scene MainMenu\ntap \"Type your name\"\ntype \"Rider One\"\ntap \"SAVE\"\ntap \"CLAIM 500\"\n" +
      Pref("TotalCoins", coins) +
      "tap \"GARAGE\"\ntap \"X\"\ntap \"SELECT\"\ntap \"X\"\n"
      "expect-text \"" + helmets[0].name + "\"\n" + Repeat(kRight, 3) +
      "expect-text \"" + helmets[3].name + "\"\n"
      "tap \"BUY\"\n" +
      Pref("HelmetLock3", 1) + Pref("TotalCoins", coins - helmets[3].price) +
      "tap \"NEXT\"\n" + Pref("CurrentHelmet", 3) +
      "expect-text \"" + riders[0].name + "\"\n" + Repeat(kRight, 2) +
      "expect-text \"" + riders[2].name + "\"\n"
      "tap \"BUY\"\n" +
      Pref("CharacterLock2", 1) + Pref("TotalCoins", left) + Repeat(kRight, 2) +
      "expect-text \"" + riders[4].name + "\"\n"
      "tap \"BUY\"\n"
      "expect-text \"NOT ENOUGH COINS\"\ntap \"OK\"\n" +
      Pref("TotalCoins", left) + "expect-text \"BUY\"\n" + Repeat(kLeft, 2) +
      "expect-text \"" + riders[2].name + "\"\n"
      "expect-no-text \"BUY\"\n"
      "wait 2.5\ntap \"NEXT\"\n" +
      Pref("CurrentCharacter", 2) + "expect-text \"Advertisement\"\ntap \"X\"\n" + RaceWith(2);
  const apptest::RunResult race = Play(dir, "first", first);
  EXPECT_EQ(race.exitCode, 0) << race.err << "\n" << first;

  // Started again: the choice and the purchases are kept; both screens open on them.
  const std::string again =
      "wait-scene MainMenu\n" + Pref("CurrentCharacter", 2) + Pref("CurrentHelmet", 3) + Pref("CharacterLock2", 1) +
      Pref("HelmetLock3", 1) + Pref("TotalCoins", left) +
      "tap \"RIDER\"\nexpect-text \"" + riders[2].name + "\"\nexpect-no-text \"BUY\"\ntap \"BACK\"\n"
      "tap \"GARAGE\"\ntap \"X\"\ntap \"SELECT\"\ntap \"X\"\n"
      "expect-text \"" + helmets[3].name + "\"\nexpect-no-text \"BUY\"\ntap \"NEXT\"\n"
      "expect-text \"" + riders[2].name + "\"\nwait 2.5\ntap \"NEXT\"\ntap \"X\"\n" + RaceWith(2);
  const apptest::RunResult restart = Play(dir, "again", again);
  EXPECT_EQ(restart.exitCode, 0) << restart.err << "\n" << again;
}

}  // namespace
