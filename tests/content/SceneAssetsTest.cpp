// Every picture the race scenes name is found where the game looks (the assets folder or the
// build's generated pictures), so a renamed or forgotten sprite shows up here, not as a plain
// coloured box on the race screen.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/data/Resources.h"

namespace {

void CollectSprites(const nlohmann::json& node, std::vector<std::string>& out) {
  if (node.is_object()) {
    for (auto it = node.begin(); it != node.end(); ++it) {
      if (it.key() == "sprite" && it->is_string() && !it->get<std::string>().empty()) out.push_back(*it);
      CollectSprites(*it, out);
    }
  } else if (node.is_array()) {
    for (const auto& child : node) CollectSprites(child, out);
  }
}

TEST(SceneAssets, EverySpriteARaceSceneNamesIsFound) {
  const auto previous = rl::Resources::generatedRoot();
  rl::Resources::set_generatedRoot(std::filesystem::path(REDLINE_GENERATED_AUDIO).parent_path());
  for (const char* scene : {"GameScene1", "GameScene2", "GameScene3", "GameScene4"}) {
    std::ifstream in(std::filesystem::path(REDLINE_ASSETS_DIR) / "scenes" / (std::string(scene) + ".json"));
    ASSERT_TRUE(in) << scene;
    std::vector<std::string> sprites;
    CollectSprites(nlohmann::json::parse(in), sprites);
    EXPECT_FALSE(sprites.empty()) << scene << " names no pictures (the tachometer face has one)";
    for (const std::string& sprite : sprites)
      EXPECT_TRUE(std::filesystem::is_regular_file(rl::Resources::FindAsset(sprite)))
          << scene << ": " << sprite;
  }
  rl::Resources::set_generatedRoot(previous);
}

}  // namespace
