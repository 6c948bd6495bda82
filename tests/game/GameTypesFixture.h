// Shared by the platform-type tests: loading scene text into a fresh World with every game type
// registered, and the scene texts each test file contributes.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/data/Reflection.h"
#include "platform/data/SceneFile.h"

namespace gametest {

// The physics objects' scene (PlatformPhysicsTypesTest.cpp) and the rest (PlatformTypesTest.cpp).
extern const char* const kPhysicsScene;
extern const char* const kPlatformScene;

inline void RegisterAll() { redline::RegisterGameTypes(rl::TypeRegistry::Instance()); }

inline std::filesystem::path Assets() { return REDLINE_ASSETS_DIR; }

// A World holding one loaded scene.
class LoadedScene {
 public:
  explicit LoadedScene(const std::string& text, std::filesystem::path assets = Assets()) {
    RegisterAll();
    rl::LogCapture log;
    loaded = rl::SceneFile::LoadText(text, "test.json", *world, assets);
    lines = log.Lines();
  }
  rl::GameObject& Get(const char* name) const {
    rl::GameObject* go = world->Find(name);
    if (!go) throw std::runtime_error(std::string("no object ") + name);
    return *go;
  }
  template <class T>
  T& Comp(const char* name) const {
    T* c = Get(name).GetComponent<T>();
    if (!c) throw std::runtime_error(std::string("no component on ") + name);
    return *c;
  }

  std::unique_ptr<rl::World> world = std::make_unique<rl::World>();
  bool loaded = false;
  std::vector<std::string> lines;
};

// The messages a scene text gives when checked (empty: it is valid).
inline std::vector<std::string> Faults(const std::string& text) {
  RegisterAll();
  return rl::SceneFile::Parse(text, "test.json", rl::SceneFile::Kind::Scene, Assets()).errors;
}

inline std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

}  // namespace gametest
