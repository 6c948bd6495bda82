// The scene file's public entry points and the asset path rules. Its parts live beside it:
// SceneRead.cpp, SceneCheck.cpp, SceneBuild.cpp, SceneWrite.cpp and DataCheck.cpp.
#include "platform/data/SceneFile.h"

#include "platform/core/Log.h"
#include "platform/data/internal/SceneFileParts.h"

namespace rl {

namespace fs = std::filesystem;
using json = nlohmann::json;

// A path inside assets/ must stay there.
bool SafeAssetPath(std::string_view p) {
  // Joining an absolute path to a folder with operator/ discards the folder, so a leading
  // separator has to be refused before any caller joins the path.
  if (p.empty() || p.front() == '/' || p.front() == '\\') return false;
  // On Windows '\\' separates folders and ':' follows a drive letter. Both are refused on every
  // platform, so a data file is accepted or refused alike wherever it is read.
  if (p.find('\\') != std::string_view::npos || p.find(':') != std::string_view::npos) return false;
  if (p.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  // The test is <= so that a trailing '/' is seen: for "a/" the second round starts at 2, the
  // size, and finds an empty segment. For "audio/x.wav" the rounds start at 0 and 6, and the next
  // start, 12, is past the size 11.
  while (start <= p.size()) {
    size_t end = p.find('/', start);
    if (end == std::string_view::npos) end = p.size();
    std::string_view seg = p.substr(start, end - start);
    if (seg.empty() || seg == "." || seg == "..") return false;
    start = end + 1;
  }
  return true;
}

bool InsideFolder(const fs::path& file, const fs::path& root) {
  std::error_code ec;
  const fs::path real = fs::canonical(file, ec);
  if (ec) return true;  // not there: whoever reads it says so
  const fs::path realRoot = fs::canonical(root, ec);
  if (ec) return false;
  const fs::path rel = real.lexically_relative(realRoot);
  return !rel.empty() && *rel.begin() != "..";
}

using namespace scenefile;

// ---------------- public entry points ----------------

ParseResult SceneFile::Parse(std::string_view text, std::string label, Kind kind,
                             const fs::path& assetsRoot) {
  TemplateLibrary lib;
  ParseResult r = ParseWith(text, std::move(label), kind, assetsRoot, lib);
  // Faults inside templates first: the scene's own message points at them.
  if (!lib.errors.empty()) {
    lib.errors.insert(lib.errors.end(), r.errors.begin(), r.errors.end());
    r.errors = std::move(lib.errors);
    r.description = nullptr;
  }
  return r;
}

ParseResult SceneFile::ParseFile(const fs::path& file, std::string label, Kind kind,
                                 const fs::path& assetsRoot) {
  std::string text;
  if (!InsideFolder(file, assetsRoot)) {
    ParseResult r;
    r.errors.push_back(label + ": " + kLinksOutside);
    return r;
  }
  if (!ReadFileText(file, text)) {
    ParseResult r;
    r.errors.push_back(label + ": file not found (" + file.string() + ")");
    return r;
  }
  return Parse(text, std::move(label), kind, assetsRoot);
}

// All or nothing: the text is checked in full before the first object is made, so on false the
// World is unchanged and *roots keeps what it had.
bool SceneFile::LoadText(std::string_view text, std::string label, World& world, const fs::path& assetsRoot,
                         std::vector<GameObject*>* roots) {
  ParseResult r = Parse(text, std::move(label), Kind::Scene, assetsRoot);
  for (const std::string& e : r.errors) Log(e);
  if (!r.ok()) return false;
  std::vector<GameObject*> built = Build(*r.description, world);
  if (roots) *roots = std::move(built);
  return true;
}

}  // namespace rl
