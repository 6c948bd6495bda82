// Generated assets (the build's synthesised sounds) are found in the second search root, while a
// file in the assets folder itself always wins.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "TempAssets.h"
#include "platform/data/Resources.h"

namespace {

struct GeneratedRootFixture : ::testing::Test {
  datatest::TempAssets assets;
  std::filesystem::path generated =
      std::filesystem::path(REDLINE_BINARY_DIR) /
      ("data_test_generated" +
       std::to_string(::getpid())) /* one per process: ctest runs cases side by side */;
  std::filesystem::path previous = rl::Resources::generatedRoot();
  void SetUp() override {
    std::filesystem::remove_all(generated);
    std::filesystem::create_directories(generated / "audio");
    std::ofstream(generated / "audio" / "engine_idle.wav") << "gen";
    std::ofstream(generated / "audio" / "both.wav") << "gen";
    assets.Write("audio/both.wav", "asset");
    rl::Resources::set_generatedRoot(generated);
  }
  void TearDown() override { rl::Resources::set_generatedRoot(previous); }
};

TEST_F(GeneratedRootFixture, FindAssetLooksInAssetsFirstThenGenerated) {
  struct Case {
    const char* path;
    bool inGenerated;
  } cases[] = {
      {"audio/both.wav", false},            // the assets folder wins
      {"audio/engine_idle.wav", true},      // only generated
      {"audio/missing.wav", false},         // reported where it was expected
      {"../audio/engine_idle.wav", false},  // never leaves through the second root
  };
  for (const Case& c : cases) {
    const auto found = rl::Resources::FindAsset(c.path);
    const auto expected = (c.inGenerated ? generated : rl::Resources::assetsRoot()) / c.path;
    EXPECT_EQ(found, expected) << c.path;
  }
}

TEST_F(GeneratedRootFixture, NoGeneratedRootMeansAssetsOnly) {
  rl::Resources::set_generatedRoot({});
  EXPECT_EQ(rl::Resources::FindAsset("audio/engine_idle.wav"),
            rl::Resources::assetsRoot() / "audio/engine_idle.wav");
}

}  // namespace
