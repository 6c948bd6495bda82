#include "platform/data/SceneFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/data/Event.h"
#include "platform/data/Reflection.h"
#include "platform/data/Resources.h"
#include "platform/data/SceneDescription.h"

namespace rl {

namespace fs = std::filesystem;
using json = nlohmann::json;

// A path inside assets/ must stay there.
bool SafeAssetPath(std::string_view p) {
  if (p.empty() || p.front() == '/' || p.front() == '\\') return false;
  if (p.find('\\') != std::string_view::npos || p.find(':') != std::string_view::npos) return false;
  if (p.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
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

namespace {

constexpr size_t kMaxErrorsPerFile = 50;
constexpr const char* kLinksOutside = "links to a file outside the assets folder";

// ---------------- small helpers ----------------

const char* JsonKindName(const json& j) {
  switch (j.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "an integer";
    case json::value_t::number_float:
      return "a number";
    case json::value_t::string:
      return "a string";
    case json::value_t::array:
      return "an array";
    case json::value_t::object:
      return "an object";
    default:
      return "something else";
  }
}

// "a string \"Racing\"" for scalars; containers by kind only (a dump could be huge or deep).
std::string Describe(const json& j) {
  std::string s = JsonKindName(j);
  if (j.is_primitive() && !j.is_null()) {
    std::string v = j.dump();
    if (v.size() > 40) v = v.substr(0, 37) + "...";
    s += " " + v;
  }
  return s;
}

bool IsNumber(const json& j) { return j.is_number(); }

// An id as a map key: integers and strings live in different key spaces.
bool IdKey(const json& j, std::string& key) {
  if (j.is_number_unsigned()) {
    key = "#" + std::to_string(j.get<uint64_t>());
    return true;
  }
  if (j.is_number_integer()) {
    key = "#" + std::to_string(j.get<int64_t>());
    return true;
  }
  if (j.is_string()) {
    key = "$" + j.get_ref<const std::string&>();
    return true;
  }
  return false;
}

std::string IdText(const json& j) {
  return j.is_string() ? "'" + j.get_ref<const std::string&>() + "'" : j.dump();
}

int LineOfOffset(std::string_view text, size_t byte) {
  if (byte > text.size()) byte = text.size();
  return 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(byte), '\n'));
}

bool ReadFileText(const fs::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// Children by name along a '/' path, first match at each step (as the builder walks them).
Transform* FindChildPath(Transform& from, std::string_view path) {
  Transform* t = &from;
  size_t start = 0;
  while (t && start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view seg = path.substr(start, end - start);
    Transform* next = nullptr;
    for (Transform* c : t->children())
      if (c->gameObject().name() == seg) {
        next = c;
        break;
      }
    t = next;
    start = end + 1;
  }
  return t;
}

}  // namespace

// ---------------- value reading (checking and building share it) ----------------

namespace {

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
DescLoc EffectiveChild(DescLoc loc, std::string_view name) {
  const ObjDesc& o = loc.desc->objects[size_t(loc.object)];
  if (o.templ)
    if (DescLoc d = EffectiveChild(DescLoc{o.templ.get(), o.templ->roots[0]}, name)) return d;
  for (int c : o.children)
    if (loc.desc->objects[size_t(c)].name == name) return DescLoc{loc.desc, c};
  return {};
}

DescLoc WalkDescPath(DescLoc loc, std::string_view path) {
  size_t start = 0;
  while (loc && start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    loc = EffectiveChild(loc, path.substr(start, end - start));
    start = end + 1;
  }
  return loc;
}

std::string ObjectPath(const SceneDescription& d, int index) {
  if (index < 0) return "(file)";
  std::vector<const std::string*> names;
  for (int i = index; i >= 0; i = d.objects[size_t(i)].parent) names.push_back(&d.objects[size_t(i)].name);
  std::string s;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!s.empty()) s += "/";
    s += **it;
  }
  return s;
}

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

bool ReadValue(const json& j, const ValueType& t, void* dst, ValueCtx& c);
fs::path AssetFile(const fs::path& root, const std::string& p);

// One field's value, with the field's own narrowing of component references (FieldInfo::refersTo).
bool ReadFieldValue(const json& j, const FieldInfo& f, void* dst, ValueCtx& c) {
  const std::string* outer = c.refersTo;
  c.refersTo = f.refersTo.empty() ? nullptr : &f.refersTo;
  const bool ok = ReadValue(j, *f.type, dst, c);
  c.refersTo = outer;
  return ok;
}

void Fault(ValueCtx& c, const std::string& message) {
  if (c.checker) c.checker->Error(c.object, c.FieldPath(), message);
}

std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

// What a number must be, for messages: "above 0 and at most 1000", "from 1 to 100".
std::string RangeText(const FieldInfo& f) {
  const bool hasMax = f.max < std::numeric_limits<double>::infinity();
  if (f.minOpen) return "above " + Number(f.min) + (hasMax ? " and at most " + Number(f.max) : "");
  if (!hasMax) return "at least " + Number(f.min);
  if (f.min == -std::numeric_limits<double>::infinity()) return "at most " + Number(f.max);
  return "from " + Number(f.min) + " to " + Number(f.max);
}

bool InRange(const FieldInfo& f, const json& j, ValueCtx& c) {
  if (j.is_array()) {
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
      c.segs.push_back({{}, i, true});
      ok = InRange(f, j[i], c) && ok;
      c.segs.pop_back();
    }
    return ok;
  }
  if (!j.is_number()) return true;
  const double v = j.get<double>();
  if (v >= f.min && v <= f.max && !(f.minOpen && v <= f.min)) return true;
  Fault(c, Number(v) + " is out of range: must be " + RangeText(f));
  return false;
}

// A field's value as checked: its type, then what the game needs of it (FieldBuilder::Range,
// Required, CheckAsset).
bool ReadField(const json& j, const FieldInfo& f, void* dst, ValueCtx& c) {
  if (!ReadFieldValue(j, f, dst, c)) return false;
  if (!c.checker) return true;
  if (f.HasRange() && !InRange(f, j, c)) return false;
  if (f.required && j.is_null()) {
    Fault(c, "must be set (the component cannot work without it)");
    return false;
  }
  if (f.checkAsset && j.is_string() && !j.get_ref<const std::string&>().empty()) {
    const std::string& p = j.get_ref<const std::string&>();
    const std::string fault = f.checkAsset(AssetFile(c.desc->assetsRoot, p), p);
    if (!fault.empty()) {
      Fault(c, fault);
      return false;
    }
  }
  return true;
}

bool WrongType(ValueCtx& c, const char* expected, const json& j) {
  Fault(c, std::string("expected ") + expected + ", got " + Describe(j));
  return false;
}

bool ReadFloats(const json& j, float* out, int n, const char* const* keys, const char* expected,
                ValueCtx& c) {
  if (j.is_array()) {
    if (int(j.size()) != n) return WrongType(c, expected, j);
    for (int i = 0; i < n; ++i) {
      if (!IsNumber(j[size_t(i)])) return WrongType(c, expected, j);
      out[i] = j[size_t(i)].get<float>();
    }
    return true;
  }
  if (j.is_object()) {
    float tmp[4] = {0, 0, 0, 0};
    for (auto it = j.begin(); it != j.end(); ++it) {
      int k = -1;
      for (int i = 0; i < n; ++i)
        if (it.key() == keys[i]) k = i;
      if (k < 0 || !IsNumber(it.value())) return WrongType(c, expected, j);
      tmp[k] = it.value().get<float>();
    }
    for (int i = 0; i < n; ++i)
      if (!j.contains(keys[i])) return WrongType(c, expected, j);
    std::copy(tmp, tmp + n, out);
    return true;
  }
  return WrongType(c, expected, j);
}

bool FiniteAll(const float* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

bool ReadVector(const json& j, float* out, int n, ValueCtx& c) {
  static const char* const keys[] = {"x", "y", "z", "w"};
  static const char* const names[] = {"", "", "a Vector2 [x, y]", "a Vector3 [x, y, z]",
                                      "a Vector4 [x, y, z, w]"};
  if (!ReadFloats(j, out, n, keys, names[n], c)) return false;
  if (!FiniteAll(out, n)) {
    Fault(c, "number out of range");
    return false;
  }
  return true;
}

// Euler degrees [pitch, heading, roll], or a quaternion {"x","y","z","w"} / [x, y, z, w].
bool ReadRotation(const json& j, Quaternion& q, ValueCtx& c) {
  static const char* const keys[] = {"x", "y", "z", "w"};
  const char* expected = "a rotation: euler degrees [x, y, z] or a quaternion {\"x\", \"y\", \"z\", \"w\"}";
  float v[4];
  if (j.is_array() && j.size() == 3) {
    if (!ReadFloats(j, v, 3, keys, expected, c)) return false;
    if (!FiniteAll(v, 3)) return WrongType(c, expected, j);
    q = Quat::Euler(v[0], v[1], v[2]);
    return true;
  }
  if (!ReadFloats(j, v, 4, keys, expected, c)) return false;
  double len =
      std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2] + double(v[3]) * v[3]);
  if (!FiniteAll(v, 4) || !std::isfinite(len) || len < 1e-6) {
    Fault(c, "not a rotation (the quaternion has no length)");
    return false;
  }
  q = Quaternion(float(v[3] / len), float(v[0] / len), float(v[1] / len), float(v[2] / len));
  return true;
}

bool ReadColor(const json& j, Color& col, ValueCtx& c) {
  const char* expected = "a colour [r, g, b(, a)], {\"r\", \"g\", \"b\", \"a\"} or \"#RRGGBB(AA)\"";
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#' && std::all_of(s.begin() + 1, s.end(), [](char ch) {
          return std::isxdigit(static_cast<unsigned char>(ch));
        })) {
      auto byte = [&](size_t at) { return float(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f; };
      col = Color(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f);
      return true;
    }
    return WrongType(c, expected, j);
  }
  float v[4] = {1, 1, 1, 1};
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    for (size_t i = 0; i < j.size(); ++i) {
      if (!IsNumber(j[i])) return WrongType(c, expected, j);
      v[i] = j[i].get<float>();
    }
  } else if (j.is_object()) {
    static const char* const keys[] = {"r", "g", "b", "a"};
    for (auto it = j.begin(); it != j.end(); ++it) {
      int k = -1;
      for (int i = 0; i < 4; ++i)
        if (it.key() == keys[i]) k = i;
      if (k < 0 || !IsNumber(it.value())) return WrongType(c, expected, j);
      v[k] = it.value().get<float>();
    }
    if (!j.contains("r") || !j.contains("g") || !j.contains("b")) return WrongType(c, expected, j);
  } else {
    return WrongType(c, expected, j);
  }
  if (!FiniteAll(v, 4)) return WrongType(c, expected, j);
  col = Color(v[0], v[1], v[2], v[3]);
  return true;
}

// What a reference in the file points at, found while checking.
struct RefFound {
  DescLoc loc;  // the object (for an object reference or an object given to a component field)
  const CompDesc* comp = nullptr;  // set when the id is a component's
};

bool CheckRef(const json& j, ValueCtx& c, RefFound& found);
bool BuildRef(const json& j, const ValueType& t, void* dst, ValueCtx& c);

bool ReadReference(const json& j, const ValueType& t, void* dst, ValueCtx& c) {
  if (j.is_null()) {
    if (dst) t.setRef(dst, SlotId{});
    return true;
  }
  if (c.scope) return BuildRef(j, t, dst, c);
  RefFound f;
  if (!CheckRef(j, c, f)) return false;
  if (t.kind == ValueKind::ComponentRef) {
    const ComponentType* narrowed = nullptr;
    if (c.refersTo) {
      narrowed = TypeRegistry::Instance().Find(*c.refersTo);
      if (!narrowed) {
        Fault(c, "the field refers to " + *c.refersTo + ", which is not a registered component type");
        return false;
      }
    }
    auto fits = [&](const CompDesc& cd) {
      return t.accepts(cd.type->thrower) && (!narrowed || narrowed->Accepts(cd.type->thrower));
    };
    const std::string wanted = narrowed ? narrowed->name() : detail::ShortTypeName(*t.refType);
    if (f.comp) {
      if (!fits(*f.comp)) {
        Fault(c, "reference " + IdText(j.at("ref")) + " is a " + f.comp->type->name() + ", not a " + wanted);
        return false;
      }
      return true;
    }
    bool any = false;
    ForEachEffectiveComponent(f.loc, [&](const CompDesc& cd) { any = any || fits(cd); });
    if (!any) {
      Fault(c, "reference " + IdText(j.at("ref")) + " ('" + ObjectPath(*f.loc.desc, f.loc.object) +
                   "') has no " + wanted + " component");
      return false;
    }
  }
  return true;
}

// The file a checked asset path names: in the assets folder, else in the generated one.
// Empty when the file found is a link that leads outside its folder.
fs::path AssetFile(const fs::path& root, const std::string& p) {
  std::error_code ec;
  const fs::path inAssets = root / p;
  const fs::path& generated = Resources::GeneratedRoot();
  if (generated.empty() || fs::is_regular_file(inAssets, ec))
    return InsideFolder(inAssets, root) ? inAssets : fs::path();
  fs::path inGenerated = generated / p;
  if (!fs::is_regular_file(inGenerated, ec)) return inAssets;
  return InsideFolder(inGenerated, generated) ? inGenerated : fs::path();
}

// A member holding a loaded asset (TypeRegistry::LoadedAsset), while building: loads the file
// (an empty path empties the member).
void LoadAssetMember(const std::string& p, const ValueType& t, void* dst, ValueCtx& c) {
  std::string error;
  const fs::path root = c.desc ? c.desc->assetsRoot : Resources::AssetsRoot();
  const fs::path file = p.empty() || !SafeAssetPath(p) ? fs::path() : AssetFile(root, p);
  if (!p.empty() && !SafeAssetPath(p))
    error = "the path must be relative to assets/ and stay inside it";
  else if (!p.empty() && file.empty())
    error = std::string("the file ") + kLinksOutside;
  else if (t.loadAsset(dst, p, file, error))
    return;
  std::string where = c.desc ? c.desc->label + ": " + ObjectPath(*c.desc, c.object) : std::string("(file)");
  Log(where + ": " + c.FieldPath() + ": cannot load asset '" + p + "': " + error);
}

bool ReadAsset(const json& j, const ValueType& t, void* dst, ValueCtx& c) {
  if (j.is_null()) {
    if (dst && !t.loadAsset) static_cast<AssetRef*>(dst)->path.clear();
    if (dst && t.loadAsset && !c.checker) LoadAssetMember("", t, dst, c);
    return true;
  }
  if (!j.is_string()) return WrongType(c, "an asset path (a string) or null", j);
  const std::string& p = j.get_ref<const std::string&>();
  if (c.checker && !p.empty()) {
    if (!SafeAssetPath(p)) {
      Fault(c, "asset path '" + p + "' must be relative to assets/ and stay inside it");
      return false;
    }
    std::error_code ec;
    // Generated assets (synthesised sounds) live in the build's second folder.
    const fs::path& generated = Resources::GeneratedRoot();
    if (!fs::is_regular_file(c.checker->root() / p, ec) &&
        (generated.empty() || !fs::is_regular_file(generated / p, ec))) {
      Fault(c, "asset '" + p + "' not found");
      return false;
    }
    if (AssetFile(c.checker->root(), p).empty()) {
      Fault(c, "asset '" + p + "' " + kLinksOutside);
      return false;
    }
  }
  if (!dst) return true;
  if (!t.loadAsset)
    static_cast<AssetRef*>(dst)->path = p;
  else if (!c.checker)
    LoadAssetMember(p, t, dst, c);
  return true;
}

bool ReadBinding(const json& j, void* dst, ValueCtx& c) {
  if (!j.is_object())
    return WrongType(c, "an event call {\"target\", \"component\", \"operation\", \"arg\"}", j);
  const json* target = nullptr;
  const json* comp = nullptr;
  const json* op = nullptr;
  const json* arg = nullptr;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k == "target")
      target = &it.value();
    else if (k == "component")
      comp = &it.value();
    else if (k == "operation")
      op = &it.value();
    else if (k == "arg")
      arg = &it.value();
    else {
      Fault(c, "unknown key '" + k + "' in an event call");
      return false;
    }
  }
  if (!target || !comp || !op) {
    Fault(c, "an event call needs \"target\", \"component\" and \"operation\"");
    return false;
  }
  if (!comp->is_string()) return WrongType(c, "a component type name", *comp);
  if (!op->is_string()) return WrongType(c, "an operation name", *op);
  const std::string& typeName = comp->get_ref<const std::string&>();
  const std::string& opName = op->get_ref<const std::string&>();
  const ComponentType* type = TypeRegistry::Instance().Find(typeName);
  if (!type) {
    Fault(c, "unknown component type '" + typeName + "'");
    return false;
  }
  const OperationInfo* info = type->FindOperation(opName);
  if (!info) {
    Fault(c, "'" + opName + "' is not an operation of " + typeName);
    return false;
  }
  EventArg a;
  a.kind = info->arg;
  switch (info->arg) {
    case ArgKind::None:
      if (arg && !arg->is_null()) {
        Fault(c, typeName + "." + opName + " takes no argument");
        return false;
      }
      break;
    case ArgKind::Int: {
      bool integral =
          arg && (arg->is_number_integer() || arg->is_number_unsigned() ||
                  (arg->is_number_float() && std::floor(arg->get<double>()) == arg->get<double>()));
      double v = integral ? arg->get<double>() : 0;
      if (!integral || v < -2147483648.0 || v > 2147483647.0) {
        Fault(c, typeName + "." + opName + " takes an int argument, got " +
                     (arg ? Describe(*arg) : std::string("none")));
        return false;
      }
      a.intValue = int(v);
      break;
    }
    case ArgKind::Float:
      if (!arg || !arg->is_number()) {
        Fault(c, typeName + "." + opName + " takes a float argument, got " +
                     (arg ? Describe(*arg) : std::string("none")));
        return false;
      }
      a.floatValue = arg->get<float>();
      break;
    case ArgKind::Bool:
      if (!arg || !arg->is_boolean()) {
        Fault(c, typeName + "." + opName + " takes a bool argument, got " +
                     (arg ? Describe(*arg) : std::string("none")));
        return false;
      }
      a.boolValue = arg->get<bool>();
      break;
    case ArgKind::String:
      if (!arg || !arg->is_string()) {
        Fault(c, typeName + "." + opName + " takes a string argument, got " +
                     (arg ? Describe(*arg) : std::string("none")));
        return false;
      }
      a.stringValue = arg->get<std::string>();
      break;
    case ArgKind::Object:
      if (!arg || !(arg->is_null() || arg->is_object())) {
        Fault(c, typeName + "." + opName + " takes an object argument {\"ref\": id}, got " +
                     (arg ? Describe(*arg) : std::string("none")));
        return false;
      }
      c.segs.push_back({"arg"});
      if (!ReadReference(*arg, ValueTypeOf<Handle<GameObject>>::Get(), dst ? &a.objectValue : nullptr, c)) {
        c.segs.pop_back();
        return false;
      }
      c.segs.pop_back();
      break;
  }
  c.segs.push_back({"target"});
  Handle<GameObject> t;
  if (!ReadReference(*target, ValueTypeOf<Handle<GameObject>>::Get(), dst ? &t : nullptr, c)) {
    c.segs.pop_back();
    return false;
  }
  if (c.checker && !target->is_null()) {
    RefFound f;
    CheckRef(*target, c, f);
    bool has = false;
    if (f.loc) ForEachEffectiveComponent(f.loc, [&](const CompDesc& cd) { has = has || cd.type == type; });
    if (!has) {
      c.segs.pop_back();
      Fault(c,
            "the target '" + ObjectPath(*f.loc.desc, f.loc.object) + "' has no " + typeName + " component");
      return false;
    }
  }
  c.segs.pop_back();
  if (dst) {
    auto& b = *static_cast<EventBinding*>(dst);
    b = EventBinding(t, typeName, opName, std::move(a));
    b.Resolve();
  }
  return true;
}

bool ReadRecord(const json& j, const ValueType& t, void* dst, ValueCtx& c) {
  if (!j.is_object()) return WrongType(c, ("a " + t.name + " record {...}").c_str(), j);
  if (!t.registered && c.checker) {
    Fault(c, "record type " + t.name + " is not registered");
    return false;
  }
  bool ok = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const FieldInfo* f = t.FindField(it.key());
    if (!f) {
      Fault(c, "unknown field '" + it.key() + "' of " + t.name);
      ok = false;
      continue;
    }
    c.segs.push_back({f->name});
    ok = ReadField(it.value(), *f, dst ? f->access(dst) : nullptr, c) && ok;
    c.segs.pop_back();
  }
  return ok;
}

bool ReadValue(const json& j, const ValueType& t, void* dst, ValueCtx& c) {
  switch (t.kind) {
    case ValueKind::Int: {
      int64_t v = 0;
      if (j.is_number_integer()) {
        v = j.get<int64_t>();
      } else if (j.is_number_unsigned()) {
        uint64_t u = j.get<uint64_t>();
        if (u > uint64_t(t.maxInt)) {
          Fault(c, j.dump() + " is out of range for " + t.name);
          return false;
        }
        v = int64_t(u);
      } else if (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>() &&
                 std::fabs(j.get<double>()) < 9.0e15) {
        v = int64_t(j.get<double>());
      } else {
        return WrongType(c, t.name == "int" ? "an int" : "an integer", j);
      }
      if (v < t.minInt || v > t.maxInt) {
        Fault(c, std::to_string(v) + " is out of range for " + t.name);
        return false;
      }
      if (dst) t.setInt(dst, v);
      return true;
    }
    case ValueKind::Float: {
      if (!j.is_number()) return WrongType(c, t.isDouble ? "a number (double)" : "a number (float)", j);
      double d = j.get<double>();
      if (!t.isDouble && std::fabs(d) > 3.4028234663852886e38) {
        Fault(c, j.dump() + " is out of range for float");
        return false;
      }
      if (dst) {
        if (t.isDouble)
          *static_cast<double*>(dst) = d;
        else
          *static_cast<float*>(dst) = float(d);
      }
      return true;
    }
    case ValueKind::Bool:
      if (!j.is_boolean()) return WrongType(c, "true or false", j);
      if (dst) *static_cast<bool*>(dst) = j.get<bool>();
      return true;
    case ValueKind::String:
      if (!j.is_string()) return WrongType(c, "a string", j);
      if (dst) *static_cast<std::string*>(dst) = j.get<std::string>();
      return true;
    case ValueKind::Enum: {
      int64_t v = 0;
      if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        bool found = false;
        for (const auto& [n, x] : t.enumValues)
          if (n == s) {
            v = x;
            found = true;
            break;
          }
        if (!found) {
          std::string names;
          for (const auto& [n, x] : t.enumValues) names += (names.empty() ? "" : ", ") + n;
          Fault(c, "'" + s + "' is not a value of " + t.name + (names.empty() ? "" : " (" + names + ")"));
          return false;
        }
      } else if (j.is_number_integer() || j.is_number_unsigned()) {
        if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(t.maxInt)) {
          Fault(c, j.dump() + " is out of range for " + t.name);
          return false;
        }
        v = j.get<int64_t>();
        if (v < t.minInt || v > t.maxInt) {
          Fault(c, j.dump() + " is out of range for " + t.name);
          return false;
        }
      } else {
        return WrongType(c, ("a " + t.name + " (a name or a number)").c_str(), j);
      }
      if (dst) t.setInt(dst, v);
      return true;
    }
    case ValueKind::Vector2:
    case ValueKind::Vector3:
    case ValueKind::Vector4: {
      int n = t.kind == ValueKind::Vector2 ? 2 : t.kind == ValueKind::Vector3 ? 3 : 4;
      float v[4];
      if (!ReadVector(j, v, n, c)) return false;
      if (dst) std::copy(v, v + n, static_cast<float*>(dst));  // glm vectors are n packed floats
      return true;
    }
    case ValueKind::Quaternion: {
      Quaternion q;
      if (!ReadRotation(j, q, c)) return false;
      if (dst) *static_cast<Quaternion*>(dst) = q;
      return true;
    }
    case ValueKind::Color: {
      Color col;
      if (!ReadColor(j, col, c)) return false;
      if (dst) *static_cast<Color*>(dst) = col;
      return true;
    }
    case ValueKind::Record:
      return ReadRecord(j, t, dst, c);
    case ValueKind::List:
    case ValueKind::FixedArray: {
      if (!j.is_array()) return WrongType(c, ("a list (" + t.name + ")").c_str(), j);
      if (t.kind == ValueKind::FixedArray && j.size() > t.fixedCount) {
        Fault(c, "at most " + std::to_string(t.fixedCount) + " values, got " + std::to_string(j.size()));
        return false;
      }
      if (dst && t.kind == ValueKind::List) t.resize(dst, j.size());
      bool ok = true;
      for (size_t i = 0; i < j.size(); ++i) {
        c.segs.push_back({{}, i, true});
        ok = ReadValue(j[i], *t.element, dst ? t.at(dst, i) : nullptr, c) && ok;
        c.segs.pop_back();
      }
      return ok;
    }
    case ValueKind::ObjectRef:
    case ValueKind::TransformRef:
    case ValueKind::ComponentRef:
      return ReadReference(j, t, dst, c);
    case ValueKind::Asset:
      return ReadAsset(j, t, dst, c);
    case ValueKind::Binding:
      return ReadBinding(j, dst, c);
  }
  return false;
}

// ---------------- references while checking ----------------

bool ParseRefObject(const json& j, ValueCtx& c, const json*& id, const json*& path) {
  id = nullptr;
  path = nullptr;
  if (!j.is_object()) return WrongType(c, "a reference {\"ref\": id} or null", j);
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "ref")
      id = &it.value();
    else if (it.key() == "path")
      path = &it.value();
    else
      return WrongType(c, "a reference {\"ref\": id} or null", j);
  }
  if (!id) return WrongType(c, "a reference {\"ref\": id} or null", j);
  if (path && !path->is_string()) return WrongType(c, "a path string in the reference", *path);
  return true;
}

bool CheckRef(const json& j, ValueCtx& c, RefFound& found) {
  const json* id;
  const json* path;
  if (!ParseRefObject(j, c, id, path)) return false;
  std::string key;
  if (!IdKey(*id, key)) return WrongType(c, "an id (an integer or a string)", *id);
  auto it = c.desc->ids.find(key);
  if (it == c.desc->ids.end()) {
    Fault(c, "reference to id " + IdText(*id) + ", which is not in the file");
    return false;
  }
  const RefTarget& t = it->second;
  found.loc = DescLoc{c.desc, t.object};
  if (t.component >= 0) {
    if (path) {
      Fault(c, "reference " + IdText(*id) + " is a component; \"path\" applies to objects only");
      return false;
    }
    found.comp = &c.desc->objects[size_t(t.object)].comps[size_t(t.component)];
    return true;
  }
  if (path) {
    DescLoc at = WalkDescPath(found.loc, path->get_ref<const std::string&>());
    if (!at) {
      Fault(c, "reference " + IdText(*id) + ": no object '" + path->get_ref<const std::string&>() +
                   "' inside '" + ObjectPath(*c.desc, t.object) + "'");
      return false;
    }
    found.loc = at;
  }
  return true;
}

}  // namespace

// ---------------- building ----------------

namespace {

struct BuildScope {
  const SceneDescription* desc = nullptr;
  std::vector<GameObject*> objects;             // by object index
  std::vector<std::vector<SlotId>> components;  // by object index, then component index
};

bool BuildRef(const json& j, const ValueType& t, void* dst, ValueCtx& c) {
  // The file was checked: the id exists and fits.
  const json& id = j.at("ref");
  std::string key;
  IdKey(id, key);
  auto it = c.desc->ids.find(key);
  if (it == c.desc->ids.end()) return false;
  const RefTarget& target = it->second;
  BuildScope& s = *c.scope;
  if (target.component >= 0) {
    SlotId cid = s.components[size_t(target.object)][size_t(target.component)];
    if (t.kind == ValueKind::ComponentRef) {
      t.setRef(dst, cid);
    } else {
      Component* comp = detail::ResolveComponent(cid);
      t.setRef(dst, comp ? comp->gameObject().id() : SlotId{});
    }
    return true;
  }
  GameObject* go = s.objects[size_t(target.object)];
  if (go && j.contains("path")) {
    Transform* at = FindChildPath(go->transform(), j.at("path").get_ref<const std::string&>());
    go = at ? &at->gameObject() : nullptr;
  }
  if (!go) {
    t.setRef(dst, SlotId{});
    return false;
  }
  if (t.kind == ValueKind::ComponentRef) {
    // The file was checked: the object has a component of the field's type (narrowed or not).
    const ComponentType* narrowed = c.refersTo ? TypeRegistry::Instance().Find(*c.refersTo) : nullptr;
    SlotId cid{};
    for (const auto& comp : go->components())
      if (t.acceptsInstance(comp.get()) && (!narrowed || narrowed->IsInstance(*comp))) {
        cid = detail::IdOf(comp.get());
        break;
      }
    t.setRef(dst, cid);
  } else {
    t.setRef(dst, go->id());
  }
  return true;
}

void ApplyObjectProps(GameObject& go, const ObjDesc& o) {
  if (o.hasName) go.set_name(o.name);
  if (o.hasTag) go.set_tag(o.tag);
  if (o.hasLayer) go.set_layer(o.layer);
  if (o.hasTransform) {
    go.transform().SetLocalPositionAndRotation(o.position, o.rotation);
    go.transform().set_localScale(o.scale);
  }
}

GameObject* BuildObject(BuildScope& s, int index, Transform* parent, bool asTemplate, World& w,
                        std::vector<std::unique_ptr<BuildScope>>& scopes) {
  const ObjDesc& o = s.desc->objects[size_t(index)];
  GameObject* go;
  if (o.templ) {
    auto inner = std::make_unique<BuildScope>();
    inner->desc = o.templ.get();
    inner->objects.assign(o.templ->objects.size(), nullptr);
    inner->components.resize(o.templ->objects.size());
    BuildScope& in = *inner;
    scopes.push_back(std::move(inner));  // before the template's own instances: built fields run in reverse
    go = BuildObject(in, o.templ->roots[0], parent, asTemplate, w, scopes);
    ApplyObjectProps(*go, o);
  } else {
    go = asTemplate && !parent ? &w.CreateTemplate(o.name, nullptr) : &w.CreateObject(o.name, parent);
    go->set_tag(o.tag);
    go->set_layer(o.layer);
    go->transform().SetLocalPositionAndRotation(o.position, o.rotation);
    go->transform().set_localScale(o.scale);
  }
  s.objects[size_t(index)] = go;
  auto& ids = s.components[size_t(index)];
  ids.reserve(o.comps.size());
  for (const CompDesc& cd : o.comps) {
    Component& comp = cd.type->AddTo(*go);
    if (!cd.enabled) comp.set_enabled(false);
    ids.push_back(detail::IdOf(&comp));
  }
  for (int child : o.children) BuildObject(s, child, &go->transform(), asTemplate, w, scopes);
  if (o.hasActive || !o.templ) go->SetActive(o.active);
  return go;
}

void ApplyFields(const SceneDescription& d, BuildScope& s, int object, Component& comp,
                 const ComponentType& type, const json& fields, const std::string& prefixLabel) {
  ValueCtx c;
  c.desc = &d;
  c.scope = &s;
  c.object = object;
  c.prefix = prefixLabel;
  void* self = type.Self(comp);
  for (auto it = fields.begin(); it != fields.end(); ++it)
    if (const FieldInfo* f = type.FindField(it.key())) {
      c.segs.clear();
      c.segs.push_back({f->name});
      ReadFieldValue(it.value(), *f, f->access(self), c);
    }
}

void ApplyOverrides(BuildScope& s, int index) {
  const ObjDesc& o = s.desc->objects[size_t(index)];
  GameObject* root = s.objects[size_t(index)];
  if (!o.overrides || !root) return;
  for (auto it = o.overrides->begin(); it != o.overrides->end(); ++it) {
    Transform* t = it.key().empty() ? &root->transform() : FindChildPath(root->transform(), it.key());
    if (!t) continue;
    GameObject& go = t->gameObject();
    const json& ov = it.value();
    if (auto n = ov.find("name"); n != ov.end()) go.set_name(n->get<std::string>());
    if (auto n = ov.find("tag"); n != ov.end()) go.set_tag(n->get<std::string>());
    if (auto n = ov.find("layer"); n != ov.end())
      go.set_layer(n->is_string() ? TypeRegistry::Instance().LayerNumber(n->get_ref<const std::string&>())
                                  : n->get<int>());
    if (auto n = ov.find("transform"); n != ov.end()) {
      ValueCtx c;
      c.desc = s.desc;
      c.scope = &s;
      if (auto p = n->find("position"); p != n->end()) {
        Vector3 v;
        if (ReadValue(*p, ValueTypeOf<Vector3>::Get(), &v, c)) t->set_localPosition(v);
      }
      if (auto p = n->find("rotation"); p != n->end()) {
        Quaternion q;
        if (ReadRotation(*p, q, c)) t->set_localRotation(q);
      }
      if (auto p = n->find("scale"); p != n->end()) {
        Vector3 v;
        if (ReadValue(*p, ValueTypeOf<Vector3>::Get(), &v, c)) t->set_localScale(v);
      }
    }
    if (auto comps = ov.find("components"); comps != ov.end())
      for (auto ct = comps->begin(); ct != comps->end(); ++ct) {
        const ComponentType* type = TypeRegistry::Instance().Find(ct.key());
        if (!type) continue;
        for (const auto& comp : go.components())
          if (comp->typeName() == ct.key()) {
            ApplyFields(*s.desc, s, index, *comp, *type, ct.value(), ct.key());
            break;
          }
      }
    if (auto n = ov.find("active"); n != ov.end()) go.SetActive(n->get<bool>());
  }
}

GameObject* BuildAll(const SceneDescription& d, World& w, bool asTemplate, std::vector<GameObject*>* roots) {
  w.SuspendAwake();
  std::vector<std::unique_ptr<BuildScope>> scopes;
  auto top = std::make_unique<BuildScope>();
  top->desc = &d;
  top->objects.assign(d.objects.size(), nullptr);
  top->components.resize(d.objects.size());
  BuildScope& main = *top;
  scopes.push_back(std::move(top));
  GameObject* first = nullptr;
  for (int r : d.roots) {
    GameObject* go = BuildObject(main, r, nullptr, asTemplate, w, scopes);
    if (!first) first = go;
    if (roots) roots->push_back(go);
  }
  // Fields once every object exists: a template's own values first, then the overrides of the
  // file that instances it (inner scopes were made after their outer one).
  for (auto it = scopes.rbegin(); it != scopes.rend(); ++it) {
    BuildScope& s = **it;
    const SceneDescription& sd = *s.desc;
    for (size_t i = 0; i < sd.objects.size(); ++i) {
      if (!s.objects[i]) continue;
      const ObjDesc& o = sd.objects[i];
      for (size_t k = 0; k < o.comps.size(); ++k) {
        if (!o.comps[k].fields) continue;
        Component* comp = detail::ResolveComponent(s.components[i][k]);
        if (comp)
          ApplyFields(sd, s, int(i), *comp, *o.comps[k].type, *o.comps[k].fields, o.comps[k].type->name());
      }
      if (o.overrides) ApplyOverrides(s, int(i));
    }
  }
  if (asTemplate && first) w.DontDestroyOnLoad(*first);
  w.ResumeAwake();
  return first;
}

}  // namespace

// ---------------- checking a file ----------------

namespace {

void Checker::AddId(const json& id, RefTarget t, int object) {
  std::string key;
  if (!IdKey(id, key)) {
    Error(object, "", "id must be an integer or a string, got " + Describe(id));
    return;
  }
  if (!desc_->ids.emplace(key, t).second)
    Error(object, "", "id " + IdText(id) + " is used twice in the file");
}

void Checker::ReadTransform(const json& j, ObjDesc& o, int index) {
  if (!j.is_object()) {
    Error(index, "transform", "expected {\"position\", \"rotation\", \"scale\"}, got " + Describe(j));
    return;
  }
  ValueCtx c;
  c.desc = desc_.get();
  c.checker = this;
  c.object = index;
  c.prefix = "transform";
  for (auto it = j.begin(); it != j.end(); ++it) {
    c.segs.clear();
    c.segs.push_back({it.key()});
    if (it.key() == "position")
      ReadValue(it.value(), ValueTypeOf<Vector3>::Get(), &o.position, c);
    else if (it.key() == "rotation")
      ReadRotation(it.value(), o.rotation, c);
    else if (it.key() == "scale")
      ReadValue(it.value(), ValueTypeOf<Vector3>::Get(), &o.scale, c);
    else
      Error(index, "transform", "unknown key '" + it.key() + "'");
  }
  o.hasTransform = true;
}

bool ReadLayer(const json& v, int& layer) {
  if (v.is_number_integer() || v.is_number_unsigned()) {
    if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 31) return false;
    layer = int(v.get<int64_t>());
    return true;
  }
  if (v.is_string()) {
    layer = TypeRegistry::Instance().LayerNumber(v.get_ref<const std::string&>());
    return layer >= 0;
  }
  return false;
}

void Checker::ReadObject(const json& j, int parent, int depth) {
  if (!j.is_object()) {
    if (parent >= 0)
      Error(parent, "children", "expected an object, got " + Describe(j));
    else
      FileError("expected an object, got " + Describe(j));
    return;
  }
  if (depth > SceneFile::kMaxDepth) {
    Error(parent, "", "objects are nested more than " + std::to_string(SceneFile::kMaxDepth) + " deep");
    return;
  }
  const int index = int(desc_->objects.size());
  desc_->objects.emplace_back();
  desc_->objects.back().parent = parent;
  if (parent >= 0)
    desc_->objects[size_t(parent)].children.push_back(index);
  else
    desc_->roots.push_back(index);

  const json* components = nullptr;
  const json* children = nullptr;
  const json* templ = nullptr;
  // Name first, so messages about the other keys name the object.
  if (auto n = j.find("name"); n != j.end()) {
    if (n->is_string()) {
      desc_->objects[size_t(index)].name = n->get<std::string>();
      desc_->objects[size_t(index)].hasName = true;
    } else {
      Error(index, "name", "expected a string, got " + Describe(*n));
    }
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const json& v = it.value();
    ObjDesc& o = desc_->objects[size_t(index)];
    if (k == "name") {
    } else if (k == "id") {
      AddId(v, RefTarget{index, -1}, index);
    } else if (k == "tag") {
      if (v.is_string()) {
        o.tag = v.get<std::string>();
        o.hasTag = true;
      } else {
        Error(index, "tag", "expected a string, got " + Describe(v));
      }
    } else if (k == "layer") {
      if (ReadLayer(v, o.layer))
        o.hasLayer = true;
      else
        Error(index, "layer", "expected a layer number 0…31 or a known layer name, got " + Describe(v));
    } else if (k == "active") {
      if (v.is_boolean()) {
        o.active = v.get<bool>();
        o.hasActive = true;
      } else {
        Error(index, "active", "expected true or false, got " + Describe(v));
      }
    } else if (k == "transform") {
      ReadTransform(v, o, index);
    } else if (k == "components") {
      if (v.is_array())
        components = &v;
      else
        Error(index, "components", "expected a list, got " + Describe(v));
    } else if (k == "children") {
      if (v.is_array())
        children = &v;
      else
        Error(index, "children", "expected a list, got " + Describe(v));
    } else if (k == "template") {
      if (v.is_string())
        templ = &v;
      else
        Error(index, "template", "expected a template path, got " + Describe(v));
    } else if (k == "overrides") {
      if (v.is_object())
        o.overrides = &v;
      else
        Error(index, "overrides", "expected an object of paths, got " + Describe(v));
    } else {
      Error(index, "", "unknown key '" + k + "'");
    }
  }
  if (templ) {
    std::string path = templ->get<std::string>();
    std::string problem;
    auto t = lib_.Get(path, root_, problem);
    if (!t) {
      Error(index, "template", problem);
    } else {
      desc_->objects[size_t(index)].templ = std::move(t);
      desc_->objects[size_t(index)].templatePath = std::move(path);
      if (!desc_->objects[size_t(index)].hasName)
        desc_->objects[size_t(index)].name = desc_->objects[size_t(index)].templ->objects[0].name;
    }
  } else if (desc_->objects[size_t(index)].overrides) {
    Error(index, "overrides", "only a template instance has overrides");
    desc_->objects[size_t(index)].overrides = nullptr;
  }
  if (components) {
    for (size_t i = 0; i < components->size(); ++i) {
      const json& cj = (*components)[i];
      std::string where = "components[" + std::to_string(i) + "]";
      if (!cj.is_object()) {
        Error(index, where, "expected a component {\"type\": ...}, got " + Describe(cj));
        continue;
      }
      CompDesc cd;
      const json* id = nullptr;
      bool ok = true;
      for (auto it = cj.begin(); it != cj.end(); ++it) {
        const std::string& k = it.key();
        if (k == "type") {
          if (!it.value().is_string()) {
            Error(index, where, "expected a component type name, got " + Describe(it.value()));
            ok = false;
            continue;
          }
          cd.type = TypeRegistry::Instance().Find(it.value().get_ref<const std::string&>());
          if (!cd.type) {
            Error(index, where, "unknown component type '" + it.value().get<std::string>() + "'");
            ok = false;
          }
        } else if (k == "id") {
          id = &it.value();
        } else if (k == "enabled") {
          if (it.value().is_boolean())
            cd.enabled = it.value().get<bool>();
          else
            Error(index, where + ".enabled", "expected true or false, got " + Describe(it.value()));
        } else if (k == "fields") {
          if (it.value().is_object())
            cd.fields = &it.value();
          else
            Error(index, where + ".fields",
                  "expected an object of field values, got " + Describe(it.value()));
        } else {
          Error(index, where, "unknown key '" + k + "'");
        }
      }
      if (!cj.contains("type")) {
        Error(index, where, "a component needs a \"type\"");
        ok = false;
      }
      if (!ok) continue;
      ObjDesc& o = desc_->objects[size_t(index)];
      if (id) AddId(*id, RefTarget{index, int(o.comps.size())}, index);
      o.comps.push_back(cd);
    }
  }
  if (children)
    for (const json& cj : *children) ReadObject(cj, index, depth + 1);
}

void Checker::CheckOverrides(int index) {
  const ObjDesc& o = desc_->objects[size_t(index)];
  DescLoc self{desc_.get(), index};
  for (auto it = o.overrides->begin(); it != o.overrides->end(); ++it) {
    std::string where = "overrides '" + it.key() + "'";
    DescLoc at = it.key().empty() ? self : WalkDescPath(self, it.key());
    if (!at) {
      Error(index, where, "no object '" + it.key() + "' in template '" + o.templatePath + "'");
      continue;
    }
    const json& ov = it.value();
    if (!ov.is_object()) {
      Error(index, where, "expected an object, got " + Describe(ov));
      continue;
    }
    for (auto kt = ov.begin(); kt != ov.end(); ++kt) {
      const std::string& k = kt.key();
      const json& v = kt.value();
      if (k == "name" || k == "tag") {
        if (!v.is_string()) Error(index, where + "." + k, "expected a string, got " + Describe(v));
      } else if (k == "layer") {
        int layer;
        if (!ReadLayer(v, layer))
          Error(index, where + ".layer",
                "expected a layer number 0…31 or a known layer name, got " + Describe(v));
      } else if (k == "active") {
        if (!v.is_boolean()) Error(index, where + ".active", "expected true or false, got " + Describe(v));
      } else if (k == "transform") {
        ObjDesc scratch;
        ReadTransform(v, scratch, index);
      } else if (k == "components") {
        if (!v.is_object()) {
          Error(index, where + ".components", "expected an object of component types, got " + Describe(v));
          continue;
        }
        for (auto ct = v.begin(); ct != v.end(); ++ct) {
          const ComponentType* type = TypeRegistry::Instance().Find(ct.key());
          bool has = false;
          if (type) ForEachEffectiveComponent(at, [&](const CompDesc& cd) { has = has || cd.type == type; });
          if (!type) {
            Error(index, where, "unknown component type '" + ct.key() + "'");
            continue;
          }
          if (!has) {
            Error(index, where, "the template object has no " + ct.key() + " component");
            continue;
          }
          if (!ct.value().is_object()) {
            Error(index, where + " " + ct.key(),
                  "expected an object of field values, got " + Describe(ct.value()));
            continue;
          }
          ValueCtx c;
          c.desc = desc_.get();
          c.checker = this;
          c.object = index;
          c.prefix = where + " " + ct.key();
          for (auto ft = ct.value().begin(); ft != ct.value().end(); ++ft) {
            const FieldInfo* f = type->FindField(ft.key());
            if (!f) {
              Error(index, c.prefix, "unknown field '" + ft.key() + "'");
              continue;
            }
            c.segs.clear();
            c.segs.push_back({f->name});
            ReadField(ft.value(), *f, nullptr, c);
          }
        }
      } else {
        Error(index, where, "unknown key '" + k + "'");
      }
    }
  }
}

void Checker::CheckComponents() {
  ValueCtx c;
  c.desc = desc_.get();
  c.checker = this;
  for (size_t i = 0; i < desc_->objects.size(); ++i) {
    const ObjDesc& o = desc_->objects[i];
    c.object = int(i);
    for (const CompDesc& cd : o.comps) {
      c.prefix = cd.type->name();
      for (const FieldInfo& f : cd.type->fields())
        if (f.required && (!cd.fields || !cd.fields->contains(f.name)))
          Error(int(i), cd.type->name() + "." + f.name, "must be set (the component cannot work without it)");
      if (!cd.fields) continue;
      for (auto it = cd.fields->begin(); it != cd.fields->end(); ++it) {
        const FieldInfo* f = cd.type->FindField(it.key());
        if (!f) {
          Error(int(i), cd.type->name() + "." + it.key(), "unknown field of " + cd.type->name());
          continue;
        }
        c.segs.clear();
        c.segs.push_back({f->name});
        ReadField(it.value(), *f, nullptr, c);
      }
    }
    if (o.overrides) CheckOverrides(int(i));
  }
}

std::shared_ptr<SceneDescription> Checker::Run(const json& doc, SceneFile::Kind kind,
                                               std::shared_ptr<const json> owner) {
  baseErrors_ = errors_.size();
  desc_ = std::make_shared<SceneDescription>();
  desc_->label = label_;
  desc_->assetsRoot = root_;
  desc_->doc = std::move(owner);
  if (kind == SceneFile::Kind::Scene) {
    if (!doc.is_object()) {
      FileError("expected {\"objects\": [...]}, got " + Describe(doc));
      return nullptr;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
      if (it.key() == "objects") {
        if (!it.value().is_array()) {
          FileError("\"objects\" must be a list, got " + Describe(it.value()));
          continue;
        }
        for (const json& o : it.value()) ReadObject(o, -1, 0);
      } else {
        FileError("unknown key '" + it.key() + "' (a scene file has \"objects\")");
      }
    }
  } else {
    ReadObject(doc, -1, 0);
    if (desc_->roots.empty()) return nullptr;
  }
  if (count_ == 0) CheckComponents();
  if (count_ == 0 && kind == SceneFile::Kind::Scene) CheckNeeds();
  if (count_ > 0) return nullptr;
  return desc_;
}

// Every component type the scene will hold, templates' contents included.
void CollectTypes(const SceneDescription& d, std::vector<const ComponentType*>& types) {
  for (const ObjDesc& o : d.objects) {
    for (const CompDesc& cd : o.comps) types.push_back(cd.type);
    if (o.templ) CollectTypes(*o.templ, types);
  }
}

void Checker::CheckNeeds() {
  std::vector<const ComponentType*> types;
  CollectTypes(*desc_, types);
  auto holds = [&](const std::string& name) {
    return std::any_of(types.begin(), types.end(), [&](const ComponentType* t) { return t->name() == name; });
  };
  for (size_t i = 0; i < desc_->objects.size(); ++i)
    ForEachEffectiveComponent(DescLoc{desc_.get(), int(i)}, [&](const CompDesc& cd) {
      for (const std::string& need : cd.type->needsInScene())
        if (!holds(need))
          Error(int(i), cd.type->name(), "needs a " + need + " in the scene, and the scene has none");
    });
}

std::string ShortParseMessage(const char* what) {
  std::string s = what;
  if (size_t p = s.find("] "); p != std::string::npos && s.rfind("[json.exception", 0) == 0)
    s = s.substr(p + 2);
  return s;
}

ParseResult ParseWith(std::string_view text, std::string label, SceneFile::Kind kind, const fs::path& root,
                      TemplateLibrary& lib) {
  ParseResult r;
  auto doc = std::make_shared<json>();
  try {
    *doc = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    r.errors.push_back(label + ":" + std::to_string(LineOfOffset(text, e.byte == 0 ? 0 : e.byte - 1)) +
                       ": malformed JSON: " + ShortParseMessage(e.what()));
    return r;
  } catch (const json::exception& e) {  // a number too large for a double, ...
    r.errors.push_back(label + ": malformed JSON: " + ShortParseMessage(e.what()));
    return r;
  }
  Checker checker(label, root, lib, r.errors);
  r.description = checker.Run(*doc, kind, doc);
  if (!r.errors.empty()) r.description = nullptr;
  return r;
}

}  // namespace

// ---------------- templates while checking ----------------

std::shared_ptr<const SceneDescription> TemplateLibrary::Get(const std::string& path, const fs::path& root,
                                                             std::string& problem) {
  if (!SafeAssetPath(path)) {
    problem = "template path '" + path + "' must be relative to resources/ and stay inside it";
    return nullptr;
  }
  if (auto it = done_.find(path); it != done_.end()) {
    if (!it->second) problem = "template '" + path + "' has faults (listed above)";
    return it->second;
  }
  if (std::find(loading_.begin(), loading_.end(), path) != loading_.end()) {
    problem = "template '" + path + "' contains itself";
    return nullptr;
  }
  const std::string label = "resources/" + path + ".json";
  std::string text;
  if (!InsideFolder(root / "resources" / (path + ".json"), root)) {
    problem = "template '" + path + "' " + kLinksOutside;
    done_[path] = nullptr;
    return nullptr;
  }
  if (!ReadFileText(root / "resources" / (path + ".json"), text)) {
    problem = "template '" + path + "' not found (" + label + ")";
    done_[path] = nullptr;
    return nullptr;
  }
  loading_.push_back(path);
  ParseResult r = ParseWith(text, label, SceneFile::Kind::Template, root, *this);
  loading_.pop_back();
  for (std::string& e : r.errors) errors.push_back(std::move(e));
  done_[path] = r.description;
  if (!r.description) problem = "template '" + path + "' has faults";
  return r.description;
}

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

std::vector<GameObject*> SceneFile::Build(const SceneDescription& scene, World& world) {
  std::vector<GameObject*> roots;
  roots.reserve(scene.roots.size());
  BuildAll(scene, world, false, &roots);
  return roots;
}

GameObject& SceneFile::BuildTemplate(const SceneDescription& templ, World& world) {
  return *BuildAll(templ, world, true, nullptr);
}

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

// ---------------- writing ----------------

namespace rl {
namespace {

struct SaveCtx {
  std::unordered_map<uint64_t, int> objects;
  std::unordered_map<uint64_t, int> components;
};

json Ref(const std::unordered_map<uint64_t, int>& ids, SlotId id) {
  if (id.gen == 0) return nullptr;
  auto it = ids.find(id.Key());
  if (it == ids.end()) return nullptr;
  return json{{"ref", it->second}};
}

json WriteValue(const void* src, const ValueType& t, const SaveCtx& s) {
  switch (t.kind) {
    case ValueKind::Int:
      return t.getInt(src);
    case ValueKind::Float:
      return t.isDouble ? *static_cast<const double*>(src) : double(*static_cast<const float*>(src));
    case ValueKind::Bool:
      return *static_cast<const bool*>(src);
    case ValueKind::String:
      return *static_cast<const std::string*>(src);
    case ValueKind::Enum: {
      int64_t v = t.getInt(src);
      for (const auto& [n, x] : t.enumValues)
        if (x == v) return n;
      return v;
    }
    case ValueKind::Vector2:
    case ValueKind::Vector3:
    case ValueKind::Vector4: {
      int n = t.kind == ValueKind::Vector2 ? 2 : t.kind == ValueKind::Vector3 ? 3 : 4;
      json a = json::array();
      for (int i = 0; i < n; ++i) a.push_back(double(static_cast<const float*>(src)[i]));
      return a;
    }
    case ValueKind::Quaternion: {
      const Quaternion& q = *static_cast<const Quaternion*>(src);
      return json{{"x", double(q.x)}, {"y", double(q.y)}, {"z", double(q.z)}, {"w", double(q.w)}};
    }
    case ValueKind::Color: {
      const Color& c = *static_cast<const Color*>(src);
      return json::array({double(c.r), double(c.g), double(c.b), double(c.a)});
    }
    case ValueKind::Record: {
      json o = json::object();
      for (const FieldInfo& f : t.fields)
        o[f.name] = WriteValue(f.access(const_cast<void*>(src)), *f.type, s);
      return o;
    }
    case ValueKind::List:
    case ValueKind::FixedArray: {
      json a = json::array();
      size_t n = t.size(src);
      for (size_t i = 0; i < n; ++i) a.push_back(WriteValue(t.at(const_cast<void*>(src), i), *t.element, s));
      return a;
    }
    case ValueKind::ObjectRef:
    case ValueKind::TransformRef:
      return Ref(s.objects, t.getRef(src));
    case ValueKind::ComponentRef:
      return Ref(s.components, t.getRef(src));
    case ValueKind::Asset: {
      const std::string path = t.assetPath ? t.assetPath(src) : static_cast<const AssetRef*>(src)->path;
      return path.empty() ? json(nullptr) : json(path);
    }
    case ValueKind::Binding: {
      const EventBinding& b = *static_cast<const EventBinding*>(src);
      json o{
          {"target", Ref(s.objects, b.target.id())}, {"component", b.component}, {"operation", b.operation}};
      switch (b.arg.kind) {
        case ArgKind::None:
          break;
        case ArgKind::Int:
          o["arg"] = b.arg.intValue;
          break;
        case ArgKind::Float:
          o["arg"] = double(b.arg.floatValue);
          break;
        case ArgKind::Bool:
          o["arg"] = b.arg.boolValue;
          break;
        case ArgKind::String:
          o["arg"] = b.arg.stringValue;
          break;
        case ArgKind::Object:
          o["arg"] = Ref(s.objects, b.arg.objectValue.id());
          break;
      }
      return o;
    }
  }
  return nullptr;
}

void NumberTree(const GameObject& go, SaveCtx& s, int& next) {
  s.objects[go.id().Key()] = next++;
  for (const auto& c : go.components())
    if (TypeRegistry::Instance().TypeOf(*c)) s.components[detail::IdOf(c.get()).Key()] = next++;
  for (const Transform* t : go.transform().children()) NumberTree(t->gameObject(), s, next);
}

json WriteObject(const GameObject& go, const SaveCtx& s) {
  json o;
  o["name"] = go.name();
  o["id"] = s.objects.at(go.id().Key());
  if (go.tag() != "Untagged") o["tag"] = go.tag();
  if (go.layer() != 0) o["layer"] = go.layer();
  if (!go.activeSelf()) o["active"] = false;
  const Transform& t = go.transform();
  Vector3 p = t.localPosition(), e = Quat::EulerAngles(t.localRotation()), sc = t.localScale();
  o["transform"] = {{"position", {double(p.x), double(p.y), double(p.z)}},
                    {"rotation", {double(e.x), double(e.y), double(e.z)}},
                    {"scale", {double(sc.x), double(sc.y), double(sc.z)}}};
  json comps = json::array();
  for (const auto& c : go.components()) {
    const ComponentType* type = TypeRegistry::Instance().TypeOf(*c);
    if (!type) continue;
    json cj{{"type", type->name()}, {"id", s.components.at(detail::IdOf(c.get()).Key())}};
    if (!c->enabled()) cj["enabled"] = false;
    json fields = json::object();
    const void* self = type->Self(*c);
    for (const FieldInfo& f : type->fields())
      fields[f.name] = WriteValue(f.access(const_cast<void*>(self)), *f.type, s);
    if (!fields.empty()) cj["fields"] = std::move(fields);
    comps.push_back(std::move(cj));
  }
  if (!comps.empty()) o["components"] = std::move(comps);
  json kids = json::array();
  for (const Transform* k : t.children()) kids.push_back(WriteObject(k->gameObject(), s));
  if (!kids.empty()) o["children"] = std::move(kids);
  return o;
}

}  // namespace

std::string SceneFile::Save(const std::vector<const GameObject*>& roots) {
  SaveCtx s;
  int next = 1;
  for (const GameObject* r : roots) NumberTree(*r, s, next);
  json objects = json::array();
  for (const GameObject* r : roots) objects.push_back(WriteObject(*r, s));
  return json{{"objects", std::move(objects)}}.dump(2);
}

std::string SceneFile::SaveWorld(const World& world) {
  std::vector<const GameObject*> roots;
  for (GameObject* go : world.RootObjects()) roots.push_back(go);
  return Save(roots);
}

// ---------------- the build list and the data check ----------------

bool ReadBuildList(const fs::path& assetsRoot, std::vector<std::string>& names,
                   std::vector<std::string>& errors) {
  const std::string label = "scenes/index.json";
  std::string text;
  names.clear();
  if (!ReadFileText(assetsRoot / "scenes" / "index.json", text)) {
    errors.push_back(label + ": file not found (" + (assetsRoot / "scenes" / "index.json").string() + ")");
    return false;
  }
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::parse_error& e) {
    errors.push_back(label + ":" + std::to_string(LineOfOffset(text, e.byte == 0 ? 0 : e.byte - 1)) +
                     ": malformed JSON: " + ShortParseMessage(e.what()));
    return false;
  } catch (const json::exception& e) {
    errors.push_back(label + ": malformed JSON: " + ShortParseMessage(e.what()));
    return false;
  }
  auto it = doc.is_object() ? doc.find("scenes") : doc.end();
  if (!doc.is_object() || it == doc.end() || !it->is_array() || doc.size() != 1) {
    errors.push_back(label + ": expected {\"scenes\": [\"name\", ...]}");
    return false;
  }
  bool ok = true;
  for (size_t i = 0; i < it->size(); ++i) {
    const json& n = (*it)[i];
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
    if (!fs::is_regular_file(assetsRoot / "scenes" / (name + ".json"), ec)) {
      errors.push_back(label + ": scenes[" + std::to_string(i) + "]: no file scenes/" + name + ".json");
      ok = false;
    }
    names.push_back(name);
  }
  return ok;
}

namespace {
struct RegisteredCheck {
  std::string folder;
  std::vector<std::string> extensions;
  DataFileCheck check;
};
std::vector<RegisteredCheck>& DataFileChecks() {
  static std::vector<RegisteredCheck> checks;
  return checks;
}

// Runs the registered checks; returns how many files they read.
size_t CheckOtherFiles(const fs::path& assetsDir, std::vector<std::string>& messages) {
  size_t files = 0;
  for (const RegisteredCheck& rc : DataFileChecks()) {
    std::vector<std::pair<std::string, fs::path>> found;  // label, file
    for (const fs::path& root : {assetsDir, Resources::GeneratedRoot()}) {
      std::error_code ec;
      if (root.empty() || !fs::is_directory(root / rc.folder, ec)) continue;
      for (auto it = fs::recursive_directory_iterator(root / rc.folder, ec);
           !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const bool wanted =
            std::any_of(rc.extensions.begin(), rc.extensions.end(), [&](const std::string& e) {
              return name.size() >= e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
            });
        if (!wanted || !it->is_regular_file(ec)) continue;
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
    std::sort(found.begin(), found.end());
    for (const auto& [label, file] : found)
      for (std::string& m : rc.check(file, label)) messages.push_back(std::move(m));
    files += found.size();
  }
  return files;
}
}  // namespace

void RegisterDataFileCheck(std::string folder, std::vector<std::string> extensions, DataFileCheck check) {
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
  for (std::string& m : messages)
    if (std::find(unique.begin(), unique.end(), m) == unique.end()) unique.push_back(std::move(m));
  for (const std::string& m : unique) Log(m);
  Log("check-data: " + std::to_string(scenes.size()) + " scenes, " + std::to_string(templates.size()) +
      " templates, " + std::to_string(others) + " other files, " + std::to_string(unique.size()) +
      (unique.size() == 1 ? " fault" : " faults"));
  return int(unique.size());
}

}  // namespace rl
