// A throw-away assets folder for one test: files are written into it and the loader's root points
// at it while the test runs.
#pragma once

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/data/Resources.h"

namespace datatest {

class TempAssets {
 public:
  TempAssets() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "data";
    for (char& c : name)
      if (c == '/') c = '_';
    root_ =
        std::filesystem::path(REDLINE_BINARY_DIR) /
        ("data_test_assets" + std::to_string(::getpid())) /* one per process: ctest runs cases side by side */
        / name;
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    previous_ = rl::Resources::assetsRoot();
    rl::Resources::set_assetsRoot(root_);
  }
  ~TempAssets() { rl::Resources::set_assetsRoot(previous_); }

  void Write(const std::string& relative, const std::string& text) const {
    auto p = root_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  // A build list and one file per scene.
  void Scenes(std::initializer_list<std::pair<std::string, std::string>> scenes) const {
    std::string list;
    for (const auto& [name, text] : scenes) {
      list += (list.empty() ? "\"" : ", \"") + name + "\"";
      Write("scenes/" + name + ".json", text);
    }
    Write("scenes/index.json", "{\"scenes\": [" + list + "]}");
  }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
  std::filesystem::path previous_;
};

}  // namespace datatest
