// The build list and the data check (--check-data): every scene, template and registered data
// file read and its faults listed.
#include <algorithm>

#include "platform/core/Log.h"
#include "platform/data/Resources.h"
#include "platform/data/internal/SceneFileParts.h"

namespace rl {

using namespace scenefile;

// ---------------- the build list and the data check ----------------

bool ReadBuildList(const fs::path& assetsRoot, std::vector<std::string>& names,
                   std::vector<std::string>& errors) {
  const std::string label = "scenes/index.json";
  std::string text;
  // Names start empty on every call, while errors is only appended to, so a caller can pass a list
  // that already holds messages from elsewhere.
  names.clear();
  if (!ReadFileText(assetsRoot / "scenes" / "index.json", text)) {
    errors.push_back(label + ": file not found (" + (assetsRoot / "scenes" / "index.json").string() + ")");
    return false;
  }
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::parse_error& e) {
    // The parser counts bytes from 1, so byte 1 becomes offset 0. A byte of 0 stays 0, since
    // subtracting from it would wrap to a huge unsigned offset.
    errors.push_back(label + ":" + std::to_string(LineOfOffset(text, e.byte == 0 ? 0 : e.byte - 1)) +
                     ": malformed JSON: " + ShortParseMessage(e.what()));
    return false;
  } catch (const json::exception& e) {
    // Only parse errors carry a byte position, so here the message has no line number.
    errors.push_back(label + ": malformed JSON: " + ShortParseMessage(e.what()));
    return false;
  }
  auto it = doc.is_object() ? doc.find("scenes") : doc.end();
  // The object test comes first, so the iterator is only dereferenced when it points at a real
  // entry. The size test refuses extra keys: {"scenes": [], "x": 1} has size 2 and fails, while
  // {"scenes": []} passes with no names.
  if (!doc.is_object() || it == doc.end() || !it->is_array() || doc.size() != 1) {
    errors.push_back(label + ": expected {\"scenes\": [\"name\", ...]}");
    return false;
  }
  bool ok = true;
  for (size_t i = 0; i < it->size(); ++i) {
    const json& n = (*it)[i];
    // The type is tested before get_ref, which throws on a value that is not a string. A bad entry
    // is skipped and the loop goes on, so one call reports the faults of the whole list.
    if (!n.is_string() || !SafeAssetPath(n.get_ref<const std::string&>())) {
      errors.push_back(label + ": scenes[" + std::to_string(i) + "]: expected a scene name, got " +
                       Describe(n));
      ok = false;
      continue;
    }
    const std::string& name = n.get_ref<const std::string&>();
    if (std::find(names.begin(), names.end(), name) != names.end()) {
      errors.push_back(label + ": scenes[" + std::to_string(i) + "]: '" + name + "' is listed twice");
      ok = false;
    }
    std::error_code ec;
    // With the error_code overload, a file system error counts as a missing file instead of
    // throwing.
    if (!fs::is_regular_file(assetsRoot / "scenes" / (name + ".json"), ec)) {
      errors.push_back(label + ": scenes[" + std::to_string(i) + "]: no file scenes/" + name + ".json");
      ok = false;
    }
    // Duplicates and names without a file are added too: ["A", "A"] returns false with both
    // entries in names.
    names.push_back(name);
  }
  return ok;
}

namespace {
// One check and the files it applies to: folder is relative to a root, and extensions are name
// endings.
struct RegisteredCheck {
  std::string folder;
  std::vector<std::string> extensions;
  DataFileCheck check;
};
// The list is built on the first call, so a registration made during static initialisation finds
// it ready.
std::vector<RegisteredCheck>& DataFileChecks() {
  static std::vector<RegisteredCheck> checks;
  return checks;
}

// Runs the registered checks; returns how many files they read.
size_t CheckOtherFiles(const fs::path& assetsDir, std::vector<std::string>& messages) {
  size_t files = 0;
  for (const RegisteredCheck& rc : DataFileChecks()) {
    std::vector<std::pair<std::string, fs::path>> found;  // label, file
    for (const fs::path& root : {assetsDir, Resources::generatedRoot()}) {
      std::error_code ec;
      // An empty root is skipped because the joined path would otherwise be relative to the
      // working directory.
      if (root.empty() || !fs::is_directory(root / rc.folder, ec)) continue;
      for (auto it = fs::recursive_directory_iterator(root / rc.folder, ec);
           !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const bool wanted =
            std::any_of(rc.extensions.begin(), rc.extensions.end(), [&](const std::string& e) {
              // Comparing the end of the whole name lets an ending hold several dots:
              // "a.track.json" matches ".track.json". The size test keeps the subtraction from
              // wrapping on shorter names.
              return name.size() >= e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
            });
        if (!wanted || !it->is_regular_file(ec)) continue;
        // The label leaves out the root, so the same relative path under both roots gives equal
        // labels, which the hiding test below relies on.
        std::string label = it->path().lexically_relative(root).generic_string();
        if (!InsideFolder(it->path(), root)) {
          messages.push_back(label + ": " + kLinksOutside);
          continue;
        }
        // A file in assets/ hides the generated one of the same name, as the loader does.
        if (std::none_of(found.begin(), found.end(), [&](const auto& f) { return f.first == label; }))
          found.emplace_back(std::move(label), it->path());
      }
    }
    // Directory order is unspecified; sorting by label keeps the messages in a stable order.
    std::sort(found.begin(), found.end());
    for (const auto& [label, file] : found)
      for (std::string& m : rc.check(file, label)) messages.push_back(std::move(m));
    // A file matched by two registrations counts twice.
    files += found.size();
  }
  return files;
}
}  // namespace

void RegisterDataFileCheck(std::string folder, std::vector<std::string> extensions, DataFileCheck check) {
  // Registering the same folder and extensions again replaces the check. The extensions must also
  // be in the same order to match.
  for (RegisteredCheck& rc : DataFileChecks())
    if (rc.folder == folder && rc.extensions == extensions) {
      rc.check = std::move(check);
      return;
    }
  DataFileChecks().push_back({std::move(folder), std::move(extensions), std::move(check)});
}

int CheckAllData(const fs::path& assetsDir) {
  std::vector<std::string> messages;
  std::vector<std::string> names;
  // The result can be ignored: each fault is already in messages, and the scenes below come from
  // the folder, listed or not.
  ReadBuildList(assetsDir, names, messages);
  std::vector<std::pair<fs::path, std::string>> scenes, templates;
  std::error_code ec;
  if (fs::is_directory(assetsDir / "scenes", ec))
    for (const auto& e : fs::directory_iterator(assetsDir / "scenes", ec))
      if (e.is_regular_file() && e.path().extension() == ".json" && e.path().filename() != "index.json")
        scenes.emplace_back(e.path(), "scenes/" + e.path().filename().string());
  if (fs::is_directory(assetsDir / "resources", ec))
    for (const auto& e : fs::recursive_directory_iterator(assetsDir / "resources", ec))
      if (e.is_regular_file() && e.path().extension() == ".json")
        templates.emplace_back(e.path(), fs::relative(e.path(), assetsDir).generic_string());
  std::sort(scenes.begin(), scenes.end());
  std::sort(templates.begin(), templates.end());
  for (const auto& [file, label] : scenes)
    for (std::string& m : SceneFile::ParseFile(file, label, SceneFile::Kind::Scene, assetsDir).errors)
      messages.push_back(std::move(m));
  for (const auto& [file, label] : templates)
    for (std::string& m : SceneFile::ParseFile(file, label, SceneFile::Kind::Template, assetsDir).errors)
      messages.push_back(std::move(m));
  const size_t others = CheckOtherFiles(assetsDir, messages);
  // A faulty template is reported by each file that uses it: say it once.
  std::vector<std::string> unique;
  // Whole texts are compared and the first keeps its place, so three identical messages become
  // one.
  for (std::string& m : messages)
    if (std::find(unique.begin(), unique.end(), m) == unique.end()) unique.push_back(std::move(m));
  for (const std::string& m : unique) Log(m);
  Log("check-data: " + std::to_string(scenes.size()) + " scenes, " + std::to_string(templates.size()) +
      " templates, " + std::to_string(others) + " other files, " + std::to_string(unique.size()) +
      (unique.size() == 1 ? " fault" : " faults"));
  // Zero means no fault was found; repeated messages do not raise the number.
  return int(unique.size());
}

}  // namespace rl
