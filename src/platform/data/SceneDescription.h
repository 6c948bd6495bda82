// SceneDescription: a scene or template file after checking, before building. Internal to the
// data layer (the loader, the scene manager and Resources share it); game code never sees it.
// It keeps the parsed document alive and points into it, so it is immutable once made and may be
// handed from the background loader to the main thread.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"

namespace rl {

class ComponentType;

struct CompDesc {
  const ComponentType* type = nullptr;
  const nlohmann::json* fields = nullptr;  // null: no field values
  bool enabled = true;
};

struct ObjDesc {
  std::string name = "GameObject";
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  bool hasName = false, hasTag = false, hasLayer = false, hasActive = false, hasTransform = false;
  Vector3 position{0, 0, 0};
  Quaternion rotation{1, 0, 0, 0};
  Vector3 scale{1, 1, 1};
  int parent = -1;
  std::vector<int> children;
  std::vector<CompDesc> comps;
  // A template instance: the template's root becomes this object.
  std::string templatePath;
  std::shared_ptr<const class SceneDescription> templ;
  const nlohmann::json* overrides = nullptr;
};

// What an id in the file names: an object, or one of its components.
struct RefTarget {
  int object = -1;
  int component = -1;
};

class SceneDescription {
 public:
  std::string label;
  std::filesystem::path assetsRoot;  // the folder its asset paths were checked against
  std::shared_ptr<const nlohmann::json> doc;
  std::vector<ObjDesc> objects;  // parents before children
  std::vector<int> roots;
  std::unordered_map<std::string, RefTarget> ids;
};

// Templates read while checking one file: each parsed once, cycles refused.
class TemplateLibrary {
 public:
  // The checked template at resources/<path>.json, or null with `problem` set.
  std::shared_ptr<const SceneDescription> Get(const std::string& path,
                                              const std::filesystem::path& assetsRoot, std::string& problem);
  std::vector<std::string> errors;  // faults found inside templates

 private:
  std::unordered_map<std::string, std::shared_ptr<const SceneDescription>> done_;
  std::vector<std::string> loading_;
};

}  // namespace rl

namespace rl {
// True for a relative path with '/' separators and no '.', '..' or empty parts: a file name
// from a data file may only reach inside the assets folder.
bool SafeAssetPath(std::string_view path);
// True unless `file` exists and, once every link in its path is followed, lies outside `root`: a
// link inside the assets folder may not lead a data file out of it.
bool InsideFolder(const std::filesystem::path& file, const std::filesystem::path& root);

// Reads assets/scenes/index.json ({"scenes": ["Splash", "MainMenu", ...]}): the build list.
// False (with messages) when it is missing or malformed, or names a scene with no file.
bool ReadBuildList(const std::filesystem::path& assetsRoot, std::vector<std::string>& names,
                   std::vector<std::string>& errors);
}  // namespace rl
