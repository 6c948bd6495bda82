// SceneFile: reading, checking, building and writing scene and template (prefab) files.
//
// A scene file is {"objects": [ object, ... ]}; a template file is one object. An object:
//   {"name": "StartButton", "id": 12, "tag": "Untagged", "layer": 0 or "UI", "active": true,
//    "transform": {"position": [x,y,z], "rotation": [pitch,heading,roll] or {"x","y","z","w"},
//                  "scale": [x,y,z]},                      // local values, metres and degrees
//    "components": [ {"type": "Button", "id": 13, "enabled": true, "fields": { "name": value }} ],
//    "children": [ object, ... ]}
// or a template instance with overrides of objects inside it (paths from the template root,
// "" the root itself; "components" maps type names to field values):
//   {"template": "PlayerVehicles/Bike1", "id": 20, "name": "Bike", "transform": {...},
//    "overrides": {"Body/FrontWheel": {"active": false, "components": {"WheelCollider": {"radius": 0.31}}}}}
// Ids are integers or strings, unique within the file across objects and components. References
// are {"ref": id}, optionally with "path" to reach an object inside the referenced one (into a
// template instance: {"ref": 20, "path": "Body/FrontWheel"}). A component field given an object
// takes that object's first component of the field's type. null is "no reference" / "no asset".
//
// Loading is two steps. Parse() reads and checks everything against the TypeRegistry (unknown
// types or fields, wrong value types, dangling references, missing templates and assets) and
// needs no World, so it may run on a background thread. Build() then creates the objects in the
// current World on the main thread; every field is set before any Awake runs, and it cannot fail.
// Messages are single lines naming the file, the object path and the field:
//   "scenes/MainMenu.json: Canvas/Panel/StartButton: Button.onClick[0]: operation 'Pausegame' is not an
//   operation of RaceUI" "scenes/MainMenu.json:14: malformed JSON: ..."   (parse errors carry the line)
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

class GameObject;
class World;
class SceneDescription;  // a checked file, ready to build (immutable, shareable across threads)

struct ParseResult {
  std::shared_ptr<const SceneDescription> description;  // null when there were errors
  std::vector<std::string> errors;                      // one line per fault
  bool ok() const noexcept { return description != nullptr && errors.empty(); }
};

namespace SceneFile {

enum class Kind { Scene, Template };

// Parses and checks file text. `label` names the file in messages ("scenes/MainMenu.json");
// asset and template paths resolve against `assetsRoot`.
ParseResult Parse(std::string_view text, std::string label, Kind kind,
                  const std::filesystem::path& assetsRoot);
ParseResult ParseFile(const std::filesystem::path& file, std::string label, Kind kind,
                      const std::filesystem::path& assetsRoot);

// Creates a checked scene's objects in the world (main thread); returns its roots in file order.
std::vector<GameObject*> Build(const SceneDescription& scene, World& world);
// Creates a checked template as a template tree (never awake, updated or found); returns its root.
GameObject& BuildTemplate(const SceneDescription& templ, World& world);

// Parse + Build, logging each message; false (and nothing created) when the text has faults.
bool LoadText(std::string_view text, std::string label, World& world, const std::filesystem::path& assetsRoot,
              std::vector<GameObject*>* roots = nullptr);

// Writes objects and their subtrees as a scene file (registered components only). References to
// objects outside them are written as null.
std::string Save(const std::vector<const GameObject*>& roots);
// Every live root object of the world (templates excluded).
std::string SaveWorld(const World& world);

// Objects nested deeper than this are refused (a file cannot exhaust the stack).
inline constexpr int kMaxDepth = 200;

}  // namespace SceneFile

// A check of data files that are neither scenes nor templates (circuits, catalogues, sound clips):
// one message per fault, each starting with `label` (the file's path under assets/).
using DataFileCheck =
    std::function<std::vector<std::string>(const std::filesystem::path& file, const std::string& label)>;
// CheckAllData passes `check` every file under assets/<folder> (and the generated folder's
// <folder>) whose name ends in one of `extensions` (".json"). Register before checking.
void RegisterDataFileCheck(std::string folder, std::vector<std::string> extensions, DataFileCheck check);

// Checks every scene (assets/scenes/, with the build list index.json), template
// (assets/resources/**.json) and registered data file under assetsDir, logs each message and
// returns how many there were.
int CheckAllData(const std::filesystem::path& assetsDir);

}  // namespace rl
