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
  for (const json& r : (*shelf)["fields"]["_CharacteSpecification"])
    items.push_back({r["CharacterName"], r["Price"]});
  return items;
}

// Taps of the browse arrows, in points of the 1280x720 window.
const char* const kRight = "tap 1200 350\n";
const char* const kLeft = "tap 80 350\n";

std::string Pref(const std::string& key, int value) {
  return "expect-pref " + key + " " + std::to_string(value) + "\n";
}

apptest::RunResult Play(const TempDir& dir, const std::string& name, const std::string& script) {
  const std::filesystem::path file = dir.path / (name + ".txt");
  std::ofstream(file) << script;
  return RunRedline(
      {"--headless", "--seed", "1", "--script", file.string(), "--data-dir", (dir.path / "data").string()},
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
         "expect-field \"RiderModel\" CharacterScript.CurrentCharacter " +
         std::to_string(rider) + "\n";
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
      "expect-text \"" +
      helmets[0].name + "\"\n" + Repeat(kRight, 3) + "expect-text \"" + helmets[3].name +
      "\"\n"
      "tap \"BUY\"\n" +
      Pref("HelmetLock3", 1) + Pref("TotalCoins", coins - helmets[3].price) + "tap \"NEXT\"\n" +
      Pref("CurrentHelmet", 3) + "expect-text \"" + riders[0].name + "\"\n" + Repeat(kRight, 2) +
      "expect-text \"" + riders[2].name +
      "\"\n"
      "tap \"BUY\"\n" +
      Pref("CharacterLock2", 1) + Pref("TotalCoins", left) + Repeat(kRight, 2) + "expect-text \"" +
      riders[4].name +
      "\"\n"
      "tap \"BUY\"\n"
      "expect-text \"NOT ENOUGH COINS\"\ntap \"OK\"\n" +
      Pref("TotalCoins", left) + "expect-text \"BUY\"\n" + Repeat(kLeft, 2) + "expect-text \"" +
      riders[2].name +
      "\"\n"
      "expect-no-text \"BUY\"\n"
      "wait 2.5\ntap \"NEXT\"\n" +
      Pref("CurrentCharacter", 2) + "expect-text \"Advertisement\"\ntap \"X\"\n" + RaceWith(2);
  const apptest::RunResult race = Play(dir, "first", first);
  EXPECT_EQ(race.exitCode, 0) << race.err << "\n" << first;

  // Started again: the choice and the purchases are kept; both screens open on them.
  const std::string again = "wait-scene MainMenu\n" + Pref("CurrentCharacter", 2) + Pref("CurrentHelmet", 3) +
                            Pref("CharacterLock2", 1) + Pref("HelmetLock3", 1) + Pref("TotalCoins", left) +
                            "tap \"RIDER\"\nexpect-text \"" + riders[2].name +
                            "\"\nexpect-no-text \"BUY\"\ntap \"BACK\"\n"
                            "tap \"GARAGE\"\ntap \"X\"\ntap \"SELECT\"\ntap \"X\"\n"
                            "expect-text \"" +
                            helmets[3].name +
                            "\"\nexpect-no-text \"BUY\"\ntap \"NEXT\"\n"
                            "expect-text \"" +
                            riders[2].name + "\"\nwait 2.5\ntap \"NEXT\"\ntap \"X\"\n" + RaceWith(2);
  const apptest::RunResult restart = Play(dir, "again", again);
  EXPECT_EQ(restart.exitCode, 0) << restart.err << "\n" << again;
}

}  // namespace

namespace {

using menujson::FindComponent;

const json* FindObject(const json& objects, int id) {
  for (const json& o : objects) {
    if (o.value("id", -1) == id) return &o;
    if (o.contains("children"))
      if (const json* inner = FindObject(o["children"], id)) return inner;
  }
  return nullptr;
}

json ReadAsset(const std::string& path) {
  std::ifstream in(std::filesystem::path(REDLINE_ASSETS_DIR) / path);
  return json::parse(in);
}

// The menu draws each rider and helmet itself; the race scenes and the bike templates draw them
// again. A rider chosen in the menu must look the same on the track.
TEST(WardrobeLooks, EveryRaceDressesEachRiderAndHelmetAsTheMenuShowsThem) {
  const json menu = menujson::MenuScene();
  const json* riders = FindComponent(menu["objects"], "CharacterManager");
  const json* helmets = FindComponent(menu["objects"], "HelmetManager");
  ASSERT_TRUE(riders && helmets);
  const json& riderSpecs = (*riders)["fields"]["_CharacteSpecification"];
  const json& helmetSpecs = (*helmets)["fields"]["_CharacteSpecification"];
  auto paint = [](const json& model) {
    for (const json& c : model["components"])
      if (c["type"] == "ProceduralModel") return c["fields"];
    return json();
  };
  for (int scene = 1; scene <= 4; ++scene) {
    const json race = ReadAsset("scenes/GameScene" + std::to_string(scene) + ".json");
    const json* director = FindComponent(race["objects"], "RaceGlobalData");
    ASSERT_TRUE(director);
    const json& looks = (*director)["fields"]["_CharacterMaterials"];
    ASSERT_EQ(looks.size(), riderSpecs.size()) << "GameScene" << scene;
    for (size_t i = 0; i < riderSpecs.size(); ++i) {
      const json* model = FindObject(menu["objects"], riderSpecs[i]["CharacterModel"]["ref"]);
      ASSERT_TRUE(model);
      EXPECT_EQ(paint(*model)["primaryColor"], looks[i]["color"]) << "GameScene" << scene << ", rider " << i;
    }
  }
  for (const char* bike : {"Roadster", "Streetfighter", "Tourer", "Supermoto", "CafeRacer"}) {
    const json t = ReadAsset(std::string("resources/PlayerVehicles/") + bike + ".json");
    const json* rider = nullptr;
    for (const json& c : t["children"])
      if (c["name"] == "RiderModel") rider = &c;
    ASSERT_TRUE(rider) << bike;
    json worn;
    for (const json& c : (*rider)["components"])
      if (c["type"] == "HelmetLoader") worn = c["fields"]["Helmets"];
    ASSERT_EQ(worn.size(), helmetSpecs.size()) << bike;
    for (size_t h = 0; h < helmetSpecs.size(); ++h) {
      const json* shown = FindObject(menu["objects"], helmetSpecs[h]["CharacterModel"]["ref"]);
      const json* onBike = FindObject(t["children"], worn[h]["ref"]);
      ASSERT_TRUE(shown && onBike) << bike << ", helmet " << h;
      for (const char* field : {"look", "primaryColor", "secondaryColor", "accentColor"})
        EXPECT_EQ(paint(*shown)[field], paint(*onBike)[field]) << bike << ", helmet " << h << ", " << field;
    }
  }
}

}  // namespace
