/*
 * Finds files under two root folders and turns them into object templates or text. Load looks in
 * the current World's ResourceCache first, and reads, checks and builds a template when no living
 * one is held there. FindAsset prefers the assets folder to the generated one, while LoadText and
 * LoadLines read from the assets folder alone. The two roots are shared by the whole process but
 * templates are held per World, so changing a root does not drop templates that are already
 * cached.
 */
#include "platform/data/Resources.h"

#include <fstream>
#include <sstream>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/data/SceneDescription.h"
#include "platform/data/SceneFile.h"

namespace rl {

namespace {

std::filesystem::path& Root() {
  static std::filesystem::path root = "assets";
  return root;
}

std::filesystem::path& Generated() {
  // A build finds its own generated assets without being told; the app may point elsewhere.
#ifdef REDLINE_DEFAULT_GENERATED_DIR
  static std::filesystem::path root = REDLINE_DEFAULT_GENERATED_DIR;
#else
  static std::filesystem::path root;
#endif
  return root;
}

// The templates loaded into one World, kept across its scene loads.
class ResourceCache : public System {
 public:
  std::unordered_map<std::string, Handle<GameObject>> templates;
};

// Adds the cache on first use, so Load and UnloadAll work even where Install was not called for
// this World.
ResourceCache& CacheOf(World& w) {
  if (auto* c = w.GetSystem<ResourceCache>()) return *c;
  return w.AddSystem<ResourceCache>();
}

}  // namespace

namespace Resources {

void set_assetsRoot(std::filesystem::path root) { Root() = std::move(root); }
const std::filesystem::path& assetsRoot() { return Root(); }

void set_generatedRoot(std::filesystem::path root) { Generated() = std::move(root); }
const std::filesystem::path& generatedRoot() { return Generated(); }

std::filesystem::path FindAsset(std::string_view relativePath) {
  std::filesystem::path inAssets = Root() / std::string(relativePath);
  std::error_code ec;
  // A link that leads out of its folder is not followed: the caller finds no file.
  if (Generated().empty() || !SafeAssetPath(relativePath) || std::filesystem::is_regular_file(inAssets, ec))
    return InsideFolder(inAssets, Root()) ? inAssets : std::filesystem::path();
  // Reached when a generated root is set, SafeAssetPath accepts the path and assets has no such
  // regular file, so a file present in both folders is taken from assets.
  std::filesystem::path inGenerated = Generated() / std::string(relativePath);
  if (std::filesystem::is_regular_file(inGenerated, ec))
    return InsideFolder(inGenerated, Generated()) ? inGenerated : std::filesystem::path();
  return inAssets;
}

void Install(World& world) { CacheOf(world); }

GameObject* Load(std::string_view path) {
  World* w = World::Current();
  if (!w) return nullptr;
  ResourceCache& cache = CacheOf(*w);
  std::string key(path);
  if (auto it = cache.templates.find(key); it != cache.templates.end()) {
    if (GameObject* go = it->second.get()) return go;
    // The handle outlived its object, so the entry is dropped and the template is built again
    // below.
    cache.templates.erase(it);
  }
  std::string problem;
  // The library lives for this call: a template nested several times is parsed once, and a path
  // that failed is read and logged again on the next Load.
  TemplateLibrary lib;
  auto desc = lib.Get(key, Root(), problem);
  for (const std::string& e : lib.errors) Log(e);
  if (!desc) {
    Log("Resources: " + problem);
    return nullptr;
  }
  GameObject& root = SceneFile::BuildTemplate(*desc, *w);
  cache.templates[key] = root.handle();
  return &root;
}

std::string LoadText(std::string_view name) {
  if (!SafeAssetPath(name)) {
    Log("Resources: text resource name '" + std::string(name) + "' must stay inside resources/");
    return {};
  }
  std::filesystem::path file = Root() / "resources" / (std::string(name) + ".txt");
  if (!InsideFolder(file, Root())) {
    Log("Resources: text resource '" + std::string(name) + "' links to a file outside the assets folder");
    return {};
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Log("Resources: text resource '" + std::string(name) + "' not found (resources/" + std::string(name) +
        ".txt)");
    return {};
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  // "a\r\n\nb" gives "a" and "b": the line ends are at 2 and 3, the empty piece between them is
  // skipped, and start = 6 ends the loop.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) out.emplace_back(line);
    start = end + 1;
  }
  return out;
}

std::vector<std::string> LoadLines(std::string_view name) { return SplitLines(LoadText(name)); }

void UnloadAll() {
  World* w = World::Current();
  if (!w) return;
  ResourceCache& cache = CacheOf(*w);
  for (auto& [path, h] : cache.templates)
    if (GameObject* go = h.get()) w->DestroyImmediate(*go);
  cache.templates.clear();
}

}  // namespace Resources
}  // namespace rl
