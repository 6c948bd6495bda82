// Resources: object templates (prefabs) and text resources under assets/resources/.
//
// Load("PlayerVehicles/Bike1") reads assets/resources/PlayerVehicles/Bike1.json once, builds a
// template object tree in the current World (World::CreateTemplate: never awake, updated or found)
// and keeps it across scene loads; later calls return the same template. The game then copies it
// with World::Instantiate. The templates belong to the World they were built in; a new World starts
// with an empty cache. LoadText("RacerNames") returns the text of assets/resources/RacerNames.txt.
// A missing or invalid file logs one message per fault and gives null / an empty result.
// Main thread only.
//
//   rl::GameObject* bike = rl::Resources::Load("PlayerVehicles/Bike1");
//   if (bike) world.Instantiate(*bike, gridPosition, gridRotation);
//   std::vector<std::string> names = rl::Resources::LoadLines("RacerNames");
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

class GameObject;
class World;

namespace Resources {

// The assets folder every data path is relative to (default "assets" in the working directory;
// the app sets it at start-up, tests point it at REDLINE_ASSETS_DIR).
void set_assetsRoot(std::filesystem::path root);
const std::filesystem::path& assetsRoot();

// A second folder with the same layout for what the build generates (the synthesised sounds of
// tools/soundgen: <build>/generated/audio/*.wav). Defaults to the generated folder of the build this
// library was built in; the app sets it at start-up.
void set_generatedRoot(std::filesystem::path root);
const std::filesystem::path& generatedRoot();
// The file for a path relative to the assets folder ("audio/engine_idle.wav"): under assetsRoot()
// when it is there, else under generatedRoot() when it is there, else assetsRoot()/path (so a
// missing file is reported where it was expected). A path leaving the folder ('..', absolute)
// resolves under assetsRoot() only.
std::filesystem::path FindAsset(std::string_view relativePath);

// The template root for a path under resources/ (no extension), or null after logging why.
GameObject* Load(std::string_view path);
// The text of resources/<name>.txt, or "" (with a log line) when it is missing.
std::string LoadText(std::string_view name);
// The non-empty lines of resources/<name>.txt, without line ends ("\r\n" or "\n").
std::vector<std::string> LoadLines(std::string_view name);
std::vector<std::string> SplitLines(std::string_view text);

// Adds the per-World template cache (SceneManager::Install does this; call it before the first
// frame so it is never added while the World is running its systems).
void Install(World& world);

// Forgets the cached templates of the current World and destroys them (tests, editors).
void UnloadAll();

}  // namespace Resources
}  // namespace rl
