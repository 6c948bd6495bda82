// Private to src/platform/data: what the scene file's reading, checking, building and writing
// share. A value is read by one set of functions (SceneRead.cpp) whether a file is checked (a
// Checker collects faults) or built (a BuildScope resolves references); SceneCheck.cpp turns a
// file into a SceneDescription, SceneBuild.cpp builds one into a World, SceneWrite.cpp writes
// objects back out and DataCheck.cpp validates every data file.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/data/Reflection.h"
#include "platform/data/SceneDescription.h"
#include "platform/data/SceneFile.h"

namespace rl::scenefile {

namespace fs = std::filesystem;
using json = nlohmann::json;

inline constexpr size_t kMaxErrorsPerFile = 50;
inline constexpr const char* kLinksOutside = "links to a file outside the assets folder";

// "a string \"Racing\"" for scalars; containers by kind only (a dump could be huge or deep).
std::string Describe(const json& j);
bool IsNumber(const json& j);
// An id as a map key: integers and strings live in different key spaces.
bool IdKey(const json& j, std::string& key);
std::string IdText(const json& j);
int LineOfOffset(std::string_view text, size_t byte);
bool ReadFileText(const fs::path& file, std::string& out);
// Children by name along a '/' path, first match at each step (as the builder walks them).
Transform* FindChildPath(Transform& from, std::string_view path);
// The message of a JSON parse fault without the library's "[json.exception...] " prefix.
std::string ShortParseMessage(const char* what);

struct Seg {
  std::string_view name;
  size_t index = 0;
  bool isIndex = false;
};

class Checker;
struct BuildScope;

// Where a value is read from and what a reference means while reading it.
struct ValueCtx {
  const SceneDescription* desc = nullptr;
  Checker* checker = nullptr;   // checking: report faults here
  BuildScope* scope = nullptr;  // building: resolve references here
  int object = -1;              // object index in desc, for messages
  std::string prefix;           // "RaceManager" / "overrides 'Body' WheelCollider"
  std::vector<Seg> segs;
  const std::string* refersTo = nullptr;  // the field being read narrows its component references

  std::string FieldPath() const {
    std::string s = prefix;
    for (const Seg& g : segs) {
      if (g.isIndex) {
        s += '[';
        s += std::to_string(g.index);
        s += ']';
      } else {
        if (!s.empty()) s += ".";
        s.append(g.name);
      }
    }
    return s;
  }
};

// One segment of the path of the value being read, for as long as this lives: every way out of
// the reading of a part pops it.
class SegScope {
 public:
  SegScope(ValueCtx& c, Seg seg) : c_(c) { c_.segs.push_back(seg); }
  ~SegScope() { c_.segs.pop_back(); }
  SegScope(const SegScope&) = delete;
  SegScope& operator=(const SegScope&) = delete;

 private:
  ValueCtx& c_;
};

struct DescLoc {
  const SceneDescription* desc = nullptr;
  int object = -1;
  explicit operator bool() const { return desc && object >= 0; }
};

// The components an object has once built: a template instance's template root first.
template <class F>
void ForEachEffectiveComponent(DescLoc loc, F&& f) {
  const ObjDesc& o = loc.desc->objects[size_t(loc.object)];
  if (o.templ) ForEachEffectiveComponent(DescLoc{o.templ.get(), o.templ->roots[0]}, f);
  for (const CompDesc& c : o.comps) f(c);
}
// The named child of an object once built: a template instance's own children come first.
DescLoc EffectiveChild(DescLoc loc, std::string_view name);
DescLoc WalkDescPath(DescLoc loc, std::string_view path);
std::string ObjectPath(const SceneDescription& d, int index);

class Checker {
 public:
  Checker(std::string label, const fs::path& root, TemplateLibrary& lib, std::vector<std::string>& errors)
      : label_(std::move(label)), root_(root), lib_(lib), errors_(errors) {}

  void Error(int object, const std::string& field, const std::string& message) {
    ++count_;
    if (errors_.size() >= kMaxErrorsPerFile + baseErrors_) {
      if (errors_.size() == kMaxErrorsPerFile + baseErrors_)
        errors_.push_back(label_ + ": further faults not listed");
      return;
    }
    std::string s = label_ + ": ";
    if (desc_) s += ObjectPath(*desc_, object);
    if (!field.empty()) s += ": " + field;
    s += ": " + message;
    errors_.push_back(std::move(s));
  }
  void FileError(const std::string& message) {
    ++count_;
    errors_.push_back(label_ + ": " + message);
  }
  size_t count() const { return count_; }

  std::shared_ptr<SceneDescription> Run(const json& doc, SceneFile::Kind kind,
                                        std::shared_ptr<const json> owner);

  const fs::path& root() const { return root_; }

 private:
  void ReadObject(const json& j, int parent, int depth);
  void ReadTransform(const json& j, ObjDesc& o, int index);
  void AddId(const json& id, RefTarget t, int object);
  void CheckComponents();
  void CheckOverrides(int index);
  void CheckNeeds();

  std::string label_;
  const fs::path& root_;
  TemplateLibrary& lib_;
  std::vector<std::string>& errors_;
  size_t baseErrors_ = 0;
  size_t count_ = 0;
  std::shared_ptr<SceneDescription> desc_;
};

// Reading a value: its type checked (with a Checker) or its value stored at `dst` (any `dst` may be
// null: checked only).
bool ReadValue(const json& j, const ValueType& t, void* dst, ValueCtx& c);
// One field's value, with the field's own narrowing of component references (FieldInfo::refersTo).
bool ReadFieldValue(const json& j, const FieldInfo& f, void* dst, ValueCtx& c);
// A field's value as checked: its type, then what the game needs of it (FieldBuilder::Range,
// Required, CheckAsset).
bool ReadField(const json& j, const FieldInfo& f, void* dst, ValueCtx& c);
// Euler degrees [pitch, heading, roll], or a quaternion {"x","y","z","w"} / [x, y, z, w].
bool ReadRotation(const json& j, Quaternion& q, ValueCtx& c);
void Fault(ValueCtx& c, const std::string& message);
bool WrongType(ValueCtx& c, const char* expected, const json& j);
// The file a checked asset path names: in the assets folder, else in the generated one.
// Empty when the file found is a link that leads outside its folder.
fs::path AssetFile(const fs::path& root, const std::string& p);

// What a reference in the file points at, found while checking.
struct RefFound {
  DescLoc loc;  // the object (for an object reference or an object given to a component field)
  const CompDesc* comp = nullptr;  // set when the id is a component's
};

// A reference while checking (SceneCheck.cpp) and while building (SceneBuild.cpp).
bool CheckRef(const json& j, ValueCtx& c, RefFound& found);
bool BuildRef(const json& j, const ValueType& t, void* dst, ValueCtx& c);

// A checked description of the text, or its faults (SceneCheck.cpp).
ParseResult ParseWith(std::string_view text, std::string label, SceneFile::Kind kind, const fs::path& root,
                      TemplateLibrary& lib);
// Builds a checked description into `w` (SceneBuild.cpp): its first root, the roots in `roots`.
GameObject* BuildAll(const SceneDescription& d, World& w, bool asTemplate, std::vector<GameObject*>* roots);

}  // namespace rl::scenefile
