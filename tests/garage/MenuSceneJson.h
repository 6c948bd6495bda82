// The shipped menu scene as plain JSON, for the script tests that read its catalogues (prices,
// names) to know what the screens show.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace menujson {

// The first component of that type in the object tree, depth first; null when there is none.
inline const nlohmann::json* FindComponent(const nlohmann::json& objects, const std::string& type) {
  for (const nlohmann::json& o : objects) {
    if (o.contains("components"))
      for (const nlohmann::json& c : o["components"])
        if (c.value("type", "") == type) return &c;
    if (o.contains("children"))
      if (const nlohmann::json* inner = FindComponent(o["children"], type)) return inner;
  }
  return nullptr;
}

inline nlohmann::json MenuScene() {
  std::ifstream in(std::filesystem::path(REDLINE_ASSETS_DIR) / "scenes" / "MainMenu.json");
  return nlohmann::json::parse(in);
}

}  // namespace menujson
