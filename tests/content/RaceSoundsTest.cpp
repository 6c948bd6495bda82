// Every sound source of the race scenes has a clip from its file, except the one that code feeds:
// the race sound manager's own source (it plays one-shots of its named sounds). A source written
// without a clip is silent in the race, so a new one shows up here.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"

namespace {

struct Source {
  std::string object;
  std::string clip;  // "" when the source names none
};

void CollectSources(const nlohmann::json& object, std::vector<Source>& out) {
  if (auto comps = object.find("components"); comps != object.end())
    for (const auto& c : *comps) {
      if (c.value("type", "") != "AudioSource") continue;
      Source s{object.value("name", ""), ""};
      if (auto f = c.find("fields"); f != c.end())
        if (auto clip = f->find("clip"); clip != f->end() && clip->is_string())
          s.clip = clip->get<std::string>();
      out.push_back(s);
    }
  if (auto children = object.find("children"); children != object.end())
    for (const auto& child : *children) CollectSources(child, out);
}

TEST(RaceSounds, EveryRaceSceneSourceButTheCodeFedOnesHasAClipThatLoads) {
  const std::set<std::string> kFedByCode = {"SoundManager"};
  const auto previous = rl::Resources::generatedRoot();
  rl::Resources::set_generatedRoot(std::filesystem::path(REDLINE_GENERATED_AUDIO).parent_path());
  for (const char* scene : {"GameScene1", "GameScene2", "GameScene3", "GameScene4"}) {
    SCOPED_TRACE(scene);
    std::ifstream in(std::filesystem::path(REDLINE_ASSETS_DIR) / "scenes" / (std::string(scene) + ".json"));
    ASSERT_TRUE(in);
    std::vector<Source> sources;
    const nlohmann::json doc = nlohmann::json::parse(in);
    for (const auto& root : doc.at("objects")) CollectSources(root, sources);
    std::set<std::string> named;
    for (const Source& s : sources) {
      SCOPED_TRACE(s.object);
      if (kFedByCode.count(s.object)) {
        EXPECT_EQ(s.clip, "");
        continue;
      }
      ASSERT_NE(s.clip, "") << "a source without a clip is silent";
      rl::LogCapture log;
      const auto clip = rl::AudioClip::Load(rl::Resources::FindAsset(s.clip));
      ASSERT_NE(clip, nullptr) << s.clip;
      EXPECT_GT(clip->length(), 0.0f) << s.clip;
      named.insert(s.object);
    }
    // The intro's sound. (The interface sounds belong to the menu's sound handler, which a race
    // scene does not hold.)
    EXPECT_TRUE(named.count("CutScene"));
  }
  rl::Resources::set_generatedRoot(previous);
}

}  // namespace
