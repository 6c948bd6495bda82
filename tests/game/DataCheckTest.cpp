// What the data check (`redline --check-data`) and a scene load make of damaged data, on a scratch
// copy of the shipped assets: circuit files that cannot make a road, race scenes missing what a
// race needs, values no bike can ride with, and links that lead out of the assets folder.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "GameTypesFixture.h"
#include "platform/data/Resources.h"
#include "platform/data/SceneManager.h"

namespace gametest {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// The shipped assets copied to a scratch folder a test may damage; the loaders read it while it lives.
class AssetsCopy {
 public:
  AssetsCopy() {
    static int made = 0;
    root_ = fs::temp_directory_path() /
            ("redline-assets-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
    fs::remove_all(root_);
    fs::copy(Assets(), root_, fs::copy_options::recursive);
    outside_ = root_.string() + "-outside";
    fs::create_directories(outside_);
    RegisterAll();
  }
  ~AssetsCopy() {
    rl::Resources::set_assetsRoot(Assets());
    fs::remove_all(root_);
    fs::remove_all(outside_);
  }
  const fs::path& root() const { return root_; }
  const fs::path& outside() const { return outside_; }
  std::string Read(const std::string& rel) const {
    std::ifstream in(root_ / rel, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void Write(const std::string& rel, const std::string& text) const {
    std::ofstream(root_ / rel, std::ios::binary) << text;
  }
  // Changes a data file's JSON in place.
  void Edit(const std::string& rel, const std::function<void(json&)>& change) const {
    json j = json::parse(Read(rel));
    change(j);
    Write(rel, j.dump(1));
  }
  // Moves a file out of the folder and leaves a link to it in its place.
  void LinkOut(const std::string& rel) const {
    const fs::path away = outside_ / fs::path(rel).filename();
    fs::rename(root_ / rel, away);
    fs::create_symlink(away, root_ / rel);
  }
  // Runs the data check; its messages in `lines`.
  int Check(std::vector<std::string>& lines) const {
    rl::LogCapture log;
    const int faults = rl::CheckAllData(root_);
    lines = log.Lines();
    return faults;
  }

 private:
  fs::path root_, outside_;
};

bool Has(const std::vector<std::string>& lines, const std::string& fragment) {
  for (const std::string& l : lines)
    if (l.find(fragment) != std::string::npos) return true;
  return false;
}

// The first component of a type in a scene or template file, searched depth first.
json* FindComponent(json& node, const std::string& type) {
  if (node.is_object() && node.contains("type") && node["type"] == type) return &node;
  if (node.is_object() || node.is_array())
    for (auto& child : node)
      if (json* found = FindComponent(child, type)) return found;
  return nullptr;
}

// Takes every component of a type out of a file.
void RemoveComponents(json& node, const std::string& type) {
  if (node.is_object() && node.contains("components") && node["components"].is_array()) {
    json& cs = node["components"];
    for (size_t i = cs.size(); i-- > 0;)
      if (cs[i].value("type", "") == type) cs.erase(i);
  }
  if (node.is_object() || node.is_array())
    for (auto& child : node) RemoveComponents(child, type);
}

std::function<void(json&)> SetField(const std::string& type, const std::string& field, json value) {
  return [=](json& j) { (*FindComponent(j, type))["fields"][field] = value; };
}

// A circuit that could not make a road: refused by the data check, with the circuit file and the
// field named, and the race scenes that use it refused too (they would be races with no track): its
// career scene and the quick-play scene, which races on the first circuit.
TEST(DataCheck, DamagedCircuitIsNamedAndItsRaceSceneRefused) {
  const std::string file = "content/circuits/GameScene1.json";
  struct Case {
    const char* what;
    std::function<void(json&)> change;
    const char* fragment;
  };
  const Case cases[] = {
      {"four identical points", [](json& j) { j["points"] = json::parse("[[5,5],[5,5],[5,5],[5,5]]"); },
       "points[1]: less than 1 m from points[0]"},
      {"a coordinate of 1e30", [](json& j) { j["points"][2][0] = 1e30; },
       "points[2]: x and z must lie within 20000 m"},
      {"a lap of a million kilometres", [](json& j) { j["targetLength"] = 1e12; },
       "targetLength: expected a number from 0 to 20000"},
      {"a lap of a metre", [](json& j) { j["targetLength"] = 1; },
       "targetLength: expected 0 (as drawn) or 200 to 20000 m"},
      {"a negative seed", [](json& j) { j["seed"] = -1; },
       "seed: expected a whole number from 0 to 4294967295"},
      {"a sky colour of 7", [](json& j) { j["theme"]["skyTop"] = json::parse("[7, 0, 0]"); }, "theme.skyTop"},
      {"a height of a million metres", [](json& j) { j["points"][0][2] = 1e6; },
       "points[0]: height must lie within"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AssetsCopy assets;
    assets.Edit(file, c.change);
    std::vector<std::string> lines;
    EXPECT_EQ(assets.Check(lines), 3) << Joined(lines);
    EXPECT_TRUE(Has(lines, file + ": " + c.fragment)) << Joined(lines);
    for (const char* scene : {"GameScene1", "Completeplayer"})
      EXPECT_TRUE(Has(lines, std::string("scenes/") + scene +
                                 ".json: Circuit: CircuitBuilder.circuit: circuit " + file + ": " +
                                 c.fragment))
          << Joined(lines);
  }
}

TEST(DataCheck, TruncatedCircuitGivesTheLineAndColumn) {
  AssetsCopy assets;
  const std::string file = "content/circuits/GameScene2.json";
  const std::string text = assets.Read(file);
  const std::string cut = text.substr(0, text.size() / 2);
  assets.Write(file, cut);
  const int line = 1 + int(std::count(cut.begin(), cut.end(), '\n'));
  std::vector<std::string> lines;
  EXPECT_EQ(assets.Check(lines), 2) << Joined(lines);
  EXPECT_TRUE(Has(lines, file + ":" + std::to_string(line) + ":")) << Joined(lines);
  EXPECT_TRUE(Has(lines, ": malformed JSON: ")) << Joined(lines);
}

// The career loads a race scene by name: a damaged circuit leaves the game where it was, at once.
TEST(DataCheck, RaceWithADamagedCircuitIsNotEntered) {
  AssetsCopy assets;
  assets.Edit("content/circuits/GameScene3.json",
              [](json& j) { j["points"] = json::parse("[[0,0],[0,0],[0,0],[0,0]]"); });
  rl::Resources::set_assetsRoot(assets.root());
  rl::World world;
  rl::SceneManager::Install(world);
  ASSERT_TRUE(rl::SceneManager::LoadScene("Completeplayer"));
  rl::LogCapture log;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(rl::SceneManager::LoadScene("GameScene3"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  EXPECT_EQ(rl::SceneManager::GetActiveScene().name, "Completeplayer");
  EXPECT_TRUE(log.Contains(
      "scenes/GameScene3.json: Circuit: CircuitBuilder.circuit: circuit content/circuits/GameScene3.json: "
      "points[1]: less than 1 m from points[0]"))
      << Joined(log.Lines());
}

// The garage's catalogue and the sound clips are data files too: the check names the file and the
// entry at fault.
TEST(DataCheck, DamagedCatalogueOrClipIsNamed) {
  struct Case {
    const char* what;
    std::function<void(const AssetsCopy&)> damage;
    const char* fragment;
  };
  const Case cases[] = {
      {"a negative price",
       [](const AssetsCopy& a) {
         a.Edit("content/bikes.json", [](json& j) { j["bikes"][1]["price"] = -5; });
       },
       "content/bikes.json: bikes[1].price: expected a whole number from 0 to 100000000"},
      {"a speed above its maximum",
       [](const AssetsCopy& a) {
         a.Edit("content/bikes.json", [](json& j) { j["bikes"][2]["speed"] = 100000; });
       },
       "content/bikes.json: bikes[2].speed: expected a whole number from 0 to"},
      {"owned as text",
       [](const AssetsCopy& a) {
         a.Edit("content/bikes.json", [](json& j) { j["bikes"][0]["owned"] = "yes"; });
       },
       "content/bikes.json: bikes[0].owned: expected true or false"},
      {"a truncated catalogue",
       [](const AssetsCopy& a) { a.Write("content/bikes.json", "{\"bikes\": [{\"name\""); },
       "content/bikes.json:1:"},
      {"a clip that is not a sound",
       [](const AssetsCopy& a) {
         fs::create_directories(a.root() / "audio");
         a.Write("audio/broken.wav", "RIFF....WAVEfmt ");
       },
       "audio/broken.wav: cannot be read as a sound clip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AssetsCopy assets;
    c.damage(assets);
    std::vector<std::string> lines;
    EXPECT_EQ(assets.Check(lines), 1) << Joined(lines);
    EXPECT_TRUE(Has(lines, c.fragment)) << Joined(lines);
  }
}

// What a scene needs to work, and values no racer or bike can work with.
TEST(DataCheck, SceneWithoutWhatARaceNeedsOrWithImpossibleValuesIsRefused) {
  struct Case {
    const char* file;
    std::function<void(json&)> change;
    const char* fragment;
  };
  const Case cases[] = {
      {"scenes/GameScene1.json", [](json& j) { RemoveComponents(j, "RaceManager"); },
       "scenes/GameScene1.json: RaceRig/RaceGlobalData: RaceGlobalData: needs a RaceManager in the scene"},
      {"scenes/GameScene1.json",
       [](json& j) { (*FindComponent(j, "RaceManager"))["fields"].erase("pathContainer"); },
       "scenes/GameScene1.json: RaceRig/RaceManager: RaceManager.pathContainer: must be set"},
      {"scenes/GameScene2.json", SetField("RaceManager", "pathContainer", nullptr),
       "scenes/GameScene2.json: RaceRig/RaceManager: RaceManager.pathContainer: must be set"},
      {"scenes/GameScene1.json", SetField("RaceManager", "totalRacers", -5),
       "RaceManager.totalRacers: -5 is out of range: must be from 1 to 100"},
      {"scenes/GameScene1.json", SetField("RaceManager", "totalRacers", 100000),
       "RaceManager.totalRacers: 100000 is out of range: must be from 1 to 100"},
      {"scenes/GameScene4.json", SetField("RaceManager", "totalLaps", 0),
       "RaceManager.totalLaps: 0 is out of range: must be from 1 to 1000"},
      {"resources/Opponents/Opponent1.json", SetField("Rigidbody", "mass", -250),
       "resources/Opponents/Opponent1.json: Opponent1: Rigidbody.mass: -250 is out of range: must be above 0 "
       "and at most 1000000"},
      {"resources/Opponents/Opponent2.json", SetField("Rigidbody", "mass", 0),
       "Rigidbody.mass: 0 is out of range"},
      {"resources/Opponents/Opponent3.json", SetField("WheelCollider", "radius", 0),
       "WheelCollider.radius: 0 is out of range: must be above 0 and at most 10"},
      {"resources/PlayerVehicles/Streetfighter.json",
       [](json& j) { (*FindComponent(j, "DevBikeAssembly"))["fields"]["tuning"]["mass"] = -250; },
       "resources/PlayerVehicles/Streetfighter.json: Streetfighter: DevBikeAssembly.tuning.mass: -250 is out "
       "of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fragment);
    AssetsCopy assets;
    assets.Edit(c.file, c.change);
    std::vector<std::string> lines;
    EXPECT_GT(assets.Check(lines), 0) << Joined(lines);
    EXPECT_TRUE(Has(lines, c.fragment)) << Joined(lines);
  }
}

// A link that leads out of the assets folder is refused wherever a data file is read, as a path
// with ".." is; a link that stays inside is followed.
TEST(DataCheck, LinksOutOfTheAssetsFolderAreRefused) {
  struct Case {
    const char* file;
    const char* fragment;
  };
  const Case cases[] = {
      {"scenes/Splash.json", "scenes/Splash.json: links to a file outside the assets folder"},
      {"resources/Opponents/Opponent4.json",
       "template 'Opponents/Opponent4' links to a file outside the assets folder"},
      {"content/circuits/GameScene2.json",
       "content/circuits/GameScene2.json: links to a file outside the assets folder"},
      {"content/circuits/GameScene2.json",
       "scenes/GameScene2.json: Circuit: CircuitBuilder.circuit: asset 'content/circuits/GameScene2.json' "
       "links to a file "
       "outside the assets folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fragment);
    AssetsCopy assets;
    assets.LinkOut(c.file);
    std::vector<std::string> lines;
    EXPECT_GT(assets.Check(lines), 0) << Joined(lines);
    EXPECT_TRUE(Has(lines, c.fragment)) << Joined(lines);
  }

  AssetsCopy assets;
  assets.LinkOut("scenes/MainMenu.json");
  assets.LinkOut("resources/RacerNames.txt");
  rl::Resources::set_assetsRoot(assets.root());
  rl::World world;
  rl::SceneManager::Install(world);
  ASSERT_TRUE(rl::SceneManager::LoadScene("Completeplayer"));
  rl::LogCapture log;
  EXPECT_FALSE(rl::SceneManager::LoadScene("MainMenu"));
  EXPECT_EQ(rl::SceneManager::GetActiveScene().name, "Completeplayer");
  EXPECT_TRUE(log.Contains("scenes/MainMenu.json: links to a file outside the assets folder"))
      << Joined(log.Lines());
  EXPECT_EQ(rl::Resources::LoadText("RacerNames"), "");
  EXPECT_TRUE(
      log.Contains("Resources: text resource 'RacerNames' links to a file outside the assets folder"));

  AssetsCopy inside;
  fs::remove(inside.root() / "resources/Opponents/Opponent5.json");
  fs::create_symlink("Opponent1.json", inside.root() / "resources/Opponents/Opponent5.json");
  std::vector<std::string> lines;
  EXPECT_EQ(inside.Check(lines), 0) << Joined(lines);
}

}  // namespace
}  // namespace gametest
