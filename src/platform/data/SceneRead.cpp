// Reading values from a scene or template file, for checking and for building alike, and the
// small helpers the scene file's parts share.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/data/Event.h"
#include "platform/data/Resources.h"
#include "platform/data/internal/SceneFileParts.h"

namespace rl::scenefile {

namespace {

// The text completes messages such as "expected a string, got null", so most cases carry their
// article. Signed and unsigned integers share one wording because the difference means nothing to
// whoever wrote the file.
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

}  // namespace

// Adds the value to its kind for scalars, as in "an integer 7"; arrays and objects give the kind
// alone, since their dump could be very long.
std::string Describe(const json& j) {
  std::string s = JsonKindName(j);
  if (j.is_primitive() && !j.is_null()) {
    std::string v = j.dump();
    // A dump of 50 characters is cut to 37 plus three dots, so the quoted value never exceeds 40.
    if (v.size() > 40) v = v.substr(0, 37) + "...";
    s += " " + v;
  }
  return s;
}

bool IsNumber(const json& j) { return j.is_number(); }

// Turns an id into a map key whose first character keeps numbers and strings apart: the number 7
// gives "#7" and the string "7" gives "$7", so they are two different ids. Other kinds, fractions
// included, return false and leave key untouched.
bool IdKey(const json& j, std::string& key) {
  // The unsigned test has to come first: is_number_integer is also true for unsigned values, and
  // reading one above the int64 maximum as signed would turn it negative.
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
  // Binary mode keeps line endings as they are, so byte offsets in the text match those in the
  // file.
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  // For an empty file this sets the fail state of ss but not the result: out becomes empty and the
  // function returns true.
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// Follows names parted by slashes down the live hierarchy. An empty path returns the starting
// transform, and a missing name ends the walk with null. Among children of the same name the first
// one wins.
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
    // Steps over the slash. For "a/b" start goes 0, 2, 4 and the loop ends; for "a/" it ends at 2,
    // so a trailing slash is ignored.
    start = end + 1;
  }
  return t;
}

// Finds a child by name as the built object would have it: children that come from the template
// are searched before those written on the object itself, and the recursion covers templates built
// on templates. The result may therefore lie in another description than loc.
DescLoc EffectiveChild(DescLoc loc, std::string_view name) {
  const ObjDesc& o = loc.desc->objects[size_t(loc.object)];
  // The template's root stands for this object, so its children count as this object's children.
  // Taking roots[0] needs a template with at least one root.
  if (o.templ)
    if (DescLoc d = EffectiveChild(DescLoc{o.templ.get(), o.templ->roots[0]}, name)) return d;
  for (int c : o.children)
    if (loc.desc->objects[size_t(c)].name == name) return DescLoc{loc.desc, c};
  return {};
}

// The counterpart of FindChildPath for descriptions, with the same splitting rules. Each step may
// move into a template's description, so loc has to be carried as a whole and not just as an
// index.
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

// Climbs the parent links to the root and joins the names in reverse, giving "A/B/C" for C under B
// under A. The climb stays inside d, so an object of a template is named from the template's root.
// A negative index stands for the file itself.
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

bool ReadFieldValue(const json& j, const FieldInfo& f, void* dst, ValueCtx& c) {
  // The restriction on reference types belongs to one field. It is saved and put back, so a field
  // inside a nested record neither inherits the outer field's restriction nor leaves its own
  // behind. Elements of a list go straight through ReadValue and so keep the restriction of the
  // list's field.
  const std::string* outer = c.refersTo;
  c.refersTo = f.refersTo.empty() ? nullptr : &f.refersTo;
  const bool ok = ReadValue(j, *f.type, dst, c);
  c.refersTo = outer;
  return ok;
}

// Without a checker nothing is reported, and the caller learns of the failure only from the false
// that the reader returns.
void Fault(ValueCtx& c, const std::string& message) {
  if (c.checker) c.checker->Error(c.object, c.FieldPath(), message);
}

namespace {

// Nine significant digits are enough to tell any two floats apart, while short values stay short:
// 0.5 prints as "0.5".
std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

// What a number must be, for messages: "above 0 and at most 1000", "from 1 to 100".
std::string RangeText(const FieldInfo& f) {
  // An infinite limit means there is none, and it is left out of the text.
  const bool hasMax = f.max < std::numeric_limits<double>::infinity();
  if (f.minOpen) return "above " + Number(f.min) + (hasMax ? " and at most " + Number(f.max) : "");
  if (!hasMax) return "at least " + Number(f.min);
  if (f.min == -std::numeric_limits<double>::infinity()) return "at most " + Number(f.max);
  return "from " + Number(f.min) + " to " + Number(f.max);
}

// Applies the field's limits to each number in the JSON value, going down through nested arrays,
// so a fault names the exact element.
bool InRange(const FieldInfo& f, const json& j, ValueCtx& c) {
  if (j.is_array()) {
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
      c.segs.push_back({{}, i, true});
      // The recursive call stands before "&& ok" so that it still runs after a failure and later
      // elements get their own message.
      ok = InRange(f, j[i], c) && ok;
      c.segs.pop_back();
    }
    return ok;
  }
  if (!j.is_number()) return true;
  const double v = j.get<double>();
  // With minOpen the lower limit itself is excluded: for a minimum of 0, the value 0 fails and
  // 0.001 passes. The upper limit is always included.
  if (v >= f.min && v <= f.max && !(f.minOpen && v <= f.min)) return true;
  Fault(c, Number(v) + " is out of range: must be " + RangeText(f));
  return false;
}

}  // namespace

// Reads the value and then, when checking, applies the rules of the field that the value's type
// alone does not know: range, required and the asset's own check. The first rule that fails ends
// the reading, so one value does not collect several kinds of fault.
bool ReadField(const json& j, const FieldInfo& f, void* dst, ValueCtx& c) {
  // The type has to be settled first, because the rules below take the JSON value to be of the
  // right kind.
  if (!ReadFieldValue(j, f, dst, c)) return false;
  if (!c.checker) return true;
  if (f.HasRange() && !InRange(f, j, c)) return false;
  if (f.required && j.is_null()) {
    Fault(c, "must be set (the component cannot work without it)");
    return false;
  }
  // An empty string names no asset, so there is no file to hand to the check.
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

// Always returns false, so that a reader can report and fail in a single return statement.
bool WrongType(ValueCtx& c, const char* expected, const json& j) {
  Fault(c, std::string("expected ") + expected + ", got " + Describe(j));
  return false;
}

namespace {

// Reads exactly n numbers, from an array or from an object with the first n of keys. n may be at
// most 4, the size of tmp. A failing array may leave out partly written, so callers pass a local
// buffer and copy it on success.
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
      // Looking only at the first n keys makes "z" an error in a Vector2.
      if (k < 0 || !IsNumber(it.value())) return WrongType(c, expected, j);
      tmp[k] = it.value().get<float>();
    }
    // Unknown keys have been refused above, so once no key is missing the object has exactly the n
    // expected ones.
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

// n must be 2, 3 or 4, as it also picks the type's name for messages.
bool ReadVector(const json& j, float* out, int n, ValueCtx& c) {
  static const char* const keys[] = {"x", "y", "z", "w"};
  static const char* const names[] = {"", "", "a Vector2 [x, y]", "a Vector3 [x, y, z]",
                                      "a Vector4 [x, y, z, w]"};
  if (!ReadFloats(j, out, n, keys, names[n], c)) return false;
  // A JSON number may be too large for a float: 1e39 becomes infinity when narrowed and is caught
  // here.
  if (!FiniteAll(out, n)) {
    Fault(c, "number out of range");
    return false;
  }
  return true;
}

}  // namespace

// An array of three numbers is euler degrees; everything else must give the four parts of a
// quaternion, as an object or as an array in the order x, y, z, w. The quaternion need not have
// length 1, since it is normalised here. q is written only on success.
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
  // Summed in double because the square of a large float overflows a float: 1e30 squared is 1e60.
  // A length near zero is refused below, as dividing by it would give no usable direction.
  double len =
      std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2] + double(v[3]) * v[3]);
  if (!FiniteAll(v, 4) || !std::isfinite(len) || len < 1e-6) {
    Fault(c, "not a rotation (the quaternion has no length)");
    return false;
  }
  // The constructor takes w first, while the file order has it last. An input of x, y, z = 0 and w
  // = 2 has length 2 and gives w = 1.
  q = Quaternion(float(v[3] / len), float(v[0] / len), float(v[1] / len), float(v[2] / len));
  return true;
}

// Picks the file for an asset path: the assets folder wins over the generated one when both have
// it. An empty result means that the file found does not stay inside its folder, which callers
// report as such.
fs::path AssetFile(const fs::path& root, const std::string& p) {
  // Passing ec keeps is_regular_file from throwing; a path that cannot be examined simply counts
  // as no regular file.
  std::error_code ec;
  const fs::path inAssets = root / p;
  const fs::path& generated = Resources::generatedRoot();
  if (generated.empty() || fs::is_regular_file(inAssets, ec))
    return InsideFolder(inAssets, root) ? inAssets : fs::path();
  fs::path inGenerated = generated / p;
  // Found in neither folder: the path under assets is returned, so a later attempt to open it
  // fails on the place where the file was expected.
  if (!fs::is_regular_file(inGenerated, ec)) return inAssets;
  return InsideFolder(inGenerated, generated) ? inGenerated : fs::path();
}

namespace {

bool ReadColor(const json& j, Color& col, ValueCtx& c) {
  const char* expected = "a colour [r, g, b(, a)], {\"r\", \"g\", \"b\", \"a\"} or \"#RRGGBB(AA)\"";
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    // Every character after '#' is tested before std::stoi sees it, since stoi throws on text that
    // is no number. The cast is needed because isxdigit is undefined for negative char values.
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#' && std::all_of(s.begin() + 1, s.end(), [](char ch) {
          return std::isxdigit(static_cast<unsigned char>(ch));
        })) {
      auto byte = [&](size_t at) { return float(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f; };
      // Each pair of digits is one channel divided by 255: "#FF8000" gives 1, about 0.502, 0 and,
      // having no fourth pair, alpha 1.
      col = Color(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f);
      return true;
    }
    return WrongType(c, expected, j);
  }
  // Starting from ones makes a colour without alpha opaque.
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
    // Only "a" may be left out. Numbers are not clamped, so channels above 1 are accepted in the
    // array and object forms.
    if (!j.contains("r") || !j.contains("g") || !j.contains("b")) return WrongType(c, expected, j);
  } else {
    return WrongType(c, expected, j);
  }
  if (!FiniteAll(v, 4)) return WrongType(c, expected, j);
  col = Color(v[0], v[1], v[2], v[3]);
  return true;
}

// Null empties the reference. With a scope the objects are being built and BuildRef sets the real
// target; otherwise the reference is only checked against the description and dst is not written.
bool ReadReference(const json& j, const ValueType& t, void* dst, ValueCtx& c) {
  if (j.is_null()) {
    if (dst) t.setRef(dst, SlotId{});
    return true;
  }
  if (c.scope) return BuildRef(j, t, dst, c);
  RefFound f;
  if (!CheckRef(j, c, f)) return false;
  if (t.kind == ValueKind::ComponentRef) {
    // The field may name a component type that narrows what the C++ type of the member accepts; a
    // component must then satisfy both.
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
    // The id names a component directly, so that very component has to fit. Otherwise the id names
    // an object, and one fitting component on it is enough, including those that come from its
    // template.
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

// A member holding a loaded asset (TypeRegistry::LoadedAsset), while building: loads the file
// (an empty path empties the member).
void LoadAssetMember(const std::string& p, const ValueType& t, void* dst, ValueCtx& c) {
  std::string error;
  const fs::path root = c.desc ? c.desc->assetsRoot : Resources::assetsRoot();
  // The path is judged by SafeAssetPath before it is joined to a root, so one that would leave the
  // folder is never looked up on disk.
  const fs::path file = p.empty() || !SafeAssetPath(p) ? fs::path() : AssetFile(root, p);
  if (!p.empty() && !SafeAssetPath(p))
    error = "the path must be relative to assets/ and stay inside it";
  else if (!p.empty() && file.empty())
    error = std::string("the file ") + kLinksOutside;
  else if (t.loadAsset(dst, p, file, error))
    return;
  // A failed load is logged and not returned, so one bad asset does not stop the rest from being
  // built.
  std::string where = c.desc ? c.desc->label + ": " + ObjectPath(*c.desc, c.object) : std::string("(file)");
  Log(where + ": " + c.FieldPath() + ": cannot load asset '" + p + "': " + error);
}

// Serves two kinds of member: an AssetRef, which just stores the path, and a member with
// loadAsset, which holds the loaded asset. The second is not loaded during a check, where the path
// is only verified.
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
    const fs::path& generated = Resources::generatedRoot();
    // Existence is settled before the test for links, so that a missing file is reported as not
    // found.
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

// Reads an event call and matches its argument to what the operation declares. The pointers
// gathered in the first loop point into j, so the keys may come in any order and nothing is copied
// before it is needed.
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
  // The kind comes from the operation, not from the JSON, so the argument must suit the operation:
  // a string "3" is not taken for an int.
  a.kind = info->arg;
  switch (info->arg) {
    case ArgKind::None:
      if (arg && !arg->is_null()) {
        Fault(c, typeName + "." + opName + " takes no argument");
        return false;
      }
      break;
    case ArgKind::Int: {
      // A float without a fraction counts as an int: 3.0 passes and 3.5 does not.
      bool integral =
          arg && (arg->is_number_integer() || arg->is_number_unsigned() ||
                  (arg->is_number_float() && std::floor(arg->get<double>()) == arg->get<double>()));
      double v = integral ? arg->get<double>() : 0;
      // The range is tested on the double, because converting an out-of-range double to int is
      // undefined.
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
      {
        // Adds "arg" to the field path for the length of this block, so a fault in the reference
        // is reported under that key.
        SegScope at(c, {"arg"});
        if (!ReadReference(*arg, ValueTypeOf<Handle<GameObject>>::Get(), dst ? &a.objectValue : nullptr, c))
          return false;
      }
      break;
  }
  Handle<GameObject> t;
  const bool checkTarget = c.checker && !target->is_null();
  RefFound f;
  {
    SegScope at(c, {"target"});
    if (!ReadReference(*target, ValueTypeOf<Handle<GameObject>>::Get(), dst ? &t : nullptr, c)) return false;
    // ReadReference keeps what it found to itself, so the reference is looked up again to learn
    // which object the target is.
    if (checkTarget) CheckRef(*target, c, f);
  }
  // Said of the binding itself, not of its "target" key.
  if (checkTarget) {
    bool has = false;
    // The component must be of exactly the named type here, whereas a component reference goes by
    // Accepts.
    if (f.loc) ForEachEffectiveComponent(f.loc, [&](const CompDesc& cd) { has = has || cd.type == type; });
    if (!has) {
      Fault(c,
            "the target '" + ObjectPath(*f.loc.desc, f.loc.object) + "' has no " + typeName + " component");
      return false;
    }
  }
  if (dst) {
    auto& b = *static_cast<EventBinding*>(dst);
    // The assignment replaces the whole binding, so Resolve has to come after it.
    b = EventBinding(t, typeName, opName, std::move(a));
    b.Resolve();
  }
  return true;
}

// Fields absent from the JSON are not touched, so they keep what dst already holds. Reading goes
// on after a bad field so that one check reports the faults of all fields.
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
    // A null dst stays null for the fields, which keeps a pure check from writing anywhere.
    ok = ReadField(it.value(), *f, dst ? f->access(dst) : nullptr, c) && ok;
    c.segs.pop_back();
  }
  return ok;
}

}  // namespace

// Turns one JSON value into the C++ value described by t, recursing for records and lists. A null
// dst means check only. Scalars are written after their tests have passed, but a record or list
// that returns false may already be partly filled.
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
        // Whole floats such as 5.0 are taken as integers. Below 9.0e15 a double holds every whole
        // number exactly and the conversion to int64 cannot overflow.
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
      // The limit is the largest float, so 1e39 is an error instead of silently becoming infinity.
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
        // Compared as unsigned before the signed read below, which would wrap a value above the
        // int64 maximum.
        if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(t.maxInt)) {
          Fault(c, j.dump() + " is out of range for " + t.name);
          return false;
        }
        v = j.get<int64_t>();
        // A number needs only to fit the enum's range and not to match a named value; WriteValue
        // writes unnamed values this way.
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
      // Read into a local buffer first, so a faulty vector leaves the member as it was.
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
      // The list must have its final size before t.at gives out element addresses. A fixed array
      // cannot be resized: with fewer values than fixedCount, the remaining elements keep what
      // they hold.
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

}  // namespace rl::scenefile
