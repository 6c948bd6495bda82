// Reflection: the field tables and bindable operations of component types, and the process-wide
// TypeRegistry the scene loader reads them from.
//
// A component type registers once, by name, the fields a scene file may set (name → member) and
// the operations a button event may call. Plain records (structs used in fields and arrays) and
// enumerations register too. Registration is explicit: each subsystem has one function that
// registers its types, and the game calls those functions once at start-up, before any scene
// loads (static registrar objects would be dropped by the linker from static libraries).
// The registry is not locked: register on the main thread before loading anything; afterwards it
// is read-only and may be read from the background loader.
//
//   // RaceManager.cpp
//   RL_COMPONENT(RaceManager) {
//     f.Field("laps", &RaceManager::laps);
//     f.Field("playerStart", &RaceManager::playerStart);   // rl::Handle<rl::Transform>
//     f.Operation("StartRace", &RaceManager::StartRace);
//   }
//   RL_RECORD(BikeAttributes) { f.Field("speed", &BikeAttributes::speed); }
//   RL_ENUM(RaceState) { e.Value("StartingGrid", RaceState::StartingGrid); e.Value("Racing",
//   RaceState::Racing); }
//
//   // RaceTypes.cpp: the subsystem's one registration function
//   RL_DECLARE_REGISTRATION(RaceManager);   // (or include the header that declares it)
//   void RegisterRaceTypes(rl::TypeRegistry& r) { RegisterRaceState(r); RegisterBikeAttributes(r);
//   RegisterRaceManager(r); }
//
// RL_COMPONENT(X) defines `void RegisterX(rl::TypeRegistry&)` in the enclosing namespace; use it
// there, with the type's plain name (the registered name is the name as written, letter for letter).
// Without macros: `registry.Component<RaceManager>("RaceManager", [](auto& f) { ... });`.
//
// Field kinds: every integer type, float, double, bool, std::string, enums (by name or number),
// rl::Vector2/3/4, rl::Quaternion (euler degrees [x,y,z] or {"x","y","z","w"}), rl::Color,
// registered records, std::vector<T> and std::array<T, N> / T[N] of any of these,
// rl::Handle<GameObject>, rl::Handle<Transform>, rl::Handle<AnyComponentType> (references by id
// within the file, type-checked; a handle of a base type narrowed with Refers("TypeName")), rl::AssetRef (a
// path under assets/, checked to exist), members holding a loaded asset registered with
// TypeRegistry::LoadedAsset (a path in the file) and rl::Event (button events, see Event.h). Fields of a base
// class may be registered on the derived type directly (`f.Field("speed", &Base::speed)`), or copied from a
// registered base with `f.Base<Base>()` (the base registers first).
//
// Operations: member functions with no argument or one int/float/bool/string argument, or one
// object argument (Handle<GameObject>, GameObject*, GameObject&, Handle<Transform>, Transform*);
// a return value is ignored.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace rl {

// A reference to a file under assets/ (a texture, a sound, a mesh...). The path is relative to the
// assets folder with '/' separators ("audio/engine.wav"); empty means "none". The loader checks
// that the file exists.
struct AssetRef {
  std::string path;
  bool empty() const noexcept { return path.empty(); }
  explicit operator bool() const noexcept { return !path.empty(); }
  std::filesystem::path FullPath() const;  // against Resources::assetsRoot()
  bool operator==(const AssetRef&) const = default;
};

struct Event;
struct EventBinding;
class TypeRegistry;

enum class ValueKind : uint8_t {
  Int,
  Float,
  Bool,
  String,
  Enum,
  Vector2,
  Vector3,
  Vector4,
  Quaternion,
  Color,
  Record,
  List,
  FixedArray,
  ObjectRef,
  TransformRef,
  ComponentRef,
  Asset,
  Binding,
};

struct FieldInfo;

// How one C++ type is read from and written to a file. One per type, made by ValueTypeOf<T>.
struct ValueType {
  ValueKind kind = ValueKind::Int;
  std::string name;  // for messages: "int", "float", "RaceState", "BikeAttributes"
  // Int and Enum: accessors through int64_t, with the type's range.
  int64_t minInt = 0, maxInt = 0;
  int64_t (*getInt)(const void*) = nullptr;
  void (*setInt)(void*, int64_t) = nullptr;
  std::vector<std::pair<std::string, int64_t>> enumValues;
  // Float: double or float.
  bool isDouble = false;
  // Record: its fields (filled when the record registers).
  std::vector<FieldInfo> fields;
  bool registered = false;
  // List and FixedArray.
  const ValueType* element = nullptr;
  size_t fixedCount = 0;
  size_t (*size)(const void*) = nullptr;
  void (*resize)(void*, size_t) = nullptr;  // List only
  void* (*at)(void*, size_t) = nullptr;
  // References: the raw id, and for ComponentRef whether a component type fits the handle.
  SlotId (*getRef)(const void*) = nullptr;
  void (*setRef)(void*, SlotId) = nullptr;
  bool (*accepts)(void (*thrower)()) = nullptr;  // called with ComponentType::thrower
  bool (*acceptsInstance)(const Component*) = nullptr;
  const std::type_info* refType = nullptr;
  // Asset kinds whose member holds the loaded asset instead of an AssetRef (TypeRegistry::
  // LoadedAsset): the path to write when saving, and the load made while a scene is built.
  std::function<std::string(const void*)> assetPath;
  std::function<bool(void*, const std::string&, const std::filesystem::path&, std::string&)> loadAsset;

  const FieldInfo* FindField(std::string_view n) const noexcept;
};

// One named field of a component or record: where it lives and what it is, and what a file's value
// must be for the game to work with it (checked with the file, see FieldBuilder::Range).
struct FieldInfo {
  std::string name;
  const ValueType* type = nullptr;
  std::function<void*(void*)> access;  // owner (the concrete type, as void*) → member
  // A component reference held by a handle of a base type (rl::Handle<rl::Component>, for a type
  // the owner's library cannot name): the registered name of the type it must refer to ("" any).
  std::string refersTo;
  // Numbers (and each number of a list) must lie in [min, max]; above `min` only when minOpen.
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
  bool minOpen = false;
  bool required = false;  // a reference that must name something wherever the component is written
  // An asset whose contents must read (a circuit file): "" when fine, else the fault.
  std::function<std::string(const std::filesystem::path& file, const std::string& path)> checkAsset;
  bool HasRange() const noexcept {
    return min > -std::numeric_limits<double>::infinity() || minOpen ||
           max < std::numeric_limits<double>::infinity();
  }
};

// The argument of a bindable operation or of a button event.
enum class ArgKind : uint8_t { None, Int, Float, Bool, String, Object };
const char* ArgKindName(ArgKind k) noexcept;

struct EventArg {
  ArgKind kind = ArgKind::None;
  int intValue = 0;
  float floatValue = 0;
  bool boolValue = false;
  std::string stringValue;
  Handle<GameObject> objectValue;

  static EventArg None() { return {}; }
  static EventArg Int(int v) {
    EventArg a;
    a.kind = ArgKind::Int;
    a.intValue = v;
    return a;
  }
  static EventArg Float(float v) {
    EventArg a;
    a.kind = ArgKind::Float;
    a.floatValue = v;
    return a;
  }
  static EventArg Bool(bool v) {
    EventArg a;
    a.kind = ArgKind::Bool;
    a.boolValue = v;
    return a;
  }
  static EventArg String(std::string v) {
    EventArg a;
    a.kind = ArgKind::String;
    a.stringValue = std::move(v);
    return a;
  }
  static EventArg Object(Handle<GameObject> v) {
    EventArg a;
    a.kind = ArgKind::Object;
    a.objectValue = v;
    return a;
  }
};

struct OperationInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const EventArg&)> call;
};

// A registered component type: its factory, fields and operations.
class ComponentType {
 public:
  const std::string& name() const noexcept { return name_; }
  const std::vector<FieldInfo>& fields() const noexcept { return fields_; }
  const std::vector<OperationInfo>& operations() const noexcept { return operations_; }
  // Types a scene must also hold for this one to work (FieldBuilder::NeedsInScene).
  const std::vector<std::string>& needsInScene() const noexcept { return needsInScene_; }
  const FieldInfo* FindField(std::string_view n) const noexcept;
  const OperationInfo* FindOperation(std::string_view n) const noexcept;

  // Adds a new component of this type to the object (with the cloner Instantiate needs).
  Component& AddTo(GameObject& go) const;
  // True when the component is of this type (or derives from it).
  bool IsInstance(const Component& c) const noexcept { return isInstance_(&c); }
  // True when the type whose ComponentType::thrower is given is this type or derives from it.
  bool Accepts(void (*otherThrower)()) const { return catches_(otherThrower); }
  // The component as the registered type (what FieldInfo::access expects).
  void* Self(Component& c) const noexcept { return self_(&c); }
  const void* Self(const Component& c) const noexcept { return self_(const_cast<Component*>(&c)); }
  // Throws a null pointer of the registered type; a handle type catches it to test "derives from".
  void (*thrower)() = nullptr;
  const std::type_info& cppType() const noexcept { return *cppType_; }

 private:
  friend class TypeRegistry;
  template <class T>
  friend class FieldBuilder;
  std::string name_;
  std::vector<FieldInfo> fields_;
  std::vector<OperationInfo> operations_;
  std::vector<std::string> needsInScene_;
  std::unique_ptr<Component> (*create_)() = nullptr;
  std::unique_ptr<Component> (*clone_)(const Component&) = nullptr;
  bool (*isInstance_)(const Component*) = nullptr;
  bool (*catches_)(void (*)()) = nullptr;
  void* (*self_)(Component*) = nullptr;
  const std::type_info* cppType_ = nullptr;
};

// ---------------- value types of C++ types ----------------

template <class T, class = void>
struct ValueTypeOf;

namespace detail {
template <class T>
[[noreturn]] void ThrowNull() {
  throw static_cast<T*>(nullptr);
}
template <class U>
bool CatchAs(void (*thrower)()) {
  try {
    thrower();
  } catch (U*) {
    return true;
  } catch (...) {
  }
  return false;
}
template <class T>
ValueType& MutableRecordType();
template <class T>
ValueType& MutableEnumType();
std::string ShortTypeName(const std::type_info& t);

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
  using Elem = T;
};
template <class T>
struct IsStdArray : std::false_type {};
template <class T, size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {
  using Elem = T;
  static constexpr size_t kCount = N;
};
template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {
  using Target = T;
};

template <class T>
constexpr bool kPlainRecord = std::is_class_v<T> && !IsVector<T>::value && !IsStdArray<T>::value &&
                              !IsHandle<T>::value && !std::is_base_of_v<Component, T>;
}  // namespace detail

#define RL_DATA_SIMPLE_VALUE(Type, Kind, Name) \
  template <>                                  \
  struct ValueTypeOf<Type> {                   \
    static const ValueType& Get() {            \
      static const ValueType t = [] {          \
        ValueType v;                           \
        v.kind = ValueKind::Kind;              \
        v.name = Name;                         \
        return v;                              \
      }();                                     \
      return t;                                \
    }                                          \
  };
RL_DATA_SIMPLE_VALUE(bool, Bool, "bool")
RL_DATA_SIMPLE_VALUE(std::string, String, "string")
RL_DATA_SIMPLE_VALUE(Vector2, Vector2, "Vector2")
RL_DATA_SIMPLE_VALUE(Vector3, Vector3, "Vector3")
RL_DATA_SIMPLE_VALUE(Vector4, Vector4, "Vector4")
RL_DATA_SIMPLE_VALUE(Quaternion, Quaternion, "Quaternion")
RL_DATA_SIMPLE_VALUE(Color, Color, "Color")
RL_DATA_SIMPLE_VALUE(AssetRef, Asset, "asset")
#undef RL_DATA_SIMPLE_VALUE

// Button events (defined in Event.cpp).
template <>
struct ValueTypeOf<EventBinding> {
  static const ValueType& Get();
};
template <>
struct ValueTypeOf<Event> {
  static const ValueType& Get();
};

template <class T>
struct ValueTypeOf<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static const ValueType& Get() {
    static const ValueType t = [] {
      ValueType v;
      v.kind = ValueKind::Int;
      v.name = std::is_same_v<T, int> ? "int" : std::is_signed_v<T> ? "integer" : "unsigned integer";
      v.minInt = int64_t(std::numeric_limits<T>::min());
      v.maxInt = std::numeric_limits<T>::max() > uint64_t(std::numeric_limits<int64_t>::max())
                     ? std::numeric_limits<int64_t>::max()
                     : int64_t(std::numeric_limits<T>::max());
      v.getInt = [](const void* p) { return int64_t(*static_cast<const T*>(p)); };
      v.setInt = [](void* p, int64_t x) { *static_cast<T*>(p) = T(x); };
      return v;
    }();
    return t;
  }
};

template <class T>
struct ValueTypeOf<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>, "float or double fields only");
  static const ValueType& Get() {
    static const ValueType t = [] {
      ValueType v;
      v.kind = ValueKind::Float;
      v.name = std::is_same_v<T, float> ? "float" : "double";
      v.isDouble = std::is_same_v<T, double>;
      return v;
    }();
    return t;
  }
};

template <class T>
struct ValueTypeOf<T, std::enable_if_t<std::is_enum_v<T>>> {
  static const ValueType& Get() { return detail::MutableEnumType<T>(); }
};

template <class T>
struct ValueTypeOf<T, std::enable_if_t<detail::kPlainRecord<T>>> {
  static const ValueType& Get() { return detail::MutableRecordType<T>(); }
};

template <class T>
struct ValueTypeOf<std::vector<T>> {
  static_assert(!std::is_same_v<T, bool>, "std::vector<bool> cannot be a field: use std::vector<char>");
  static const ValueType& Get() {
    static const ValueType t = [] {
      ValueType v;
      v.kind = ValueKind::List;
      v.element = &ValueTypeOf<T>::Get();
      v.name = "list of " + v.element->name;
      v.size = [](const void* p) { return static_cast<const std::vector<T>*>(p)->size(); };
      v.resize = [](void* p, size_t n) { static_cast<std::vector<T>*>(p)->resize(n); };
      v.at = [](void* p, size_t i) -> void* { return &(*static_cast<std::vector<T>*>(p))[i]; };
      return v;
    }();
    return t;
  }
};

template <class T, size_t N>
struct ValueTypeOf<std::array<T, N>> {
  static const ValueType& Get() {
    static const ValueType t = [] {
      ValueType v;
      v.kind = ValueKind::FixedArray;
      v.element = &ValueTypeOf<T>::Get();
      v.fixedCount = N;
      v.name = "array of " + std::to_string(N) + " " + v.element->name;
      v.size = [](const void*) { return N; };
      v.at = [](void* p, size_t i) -> void* { return &(*static_cast<std::array<T, N>*>(p))[i]; };
      return v;
    }();
    return t;
  }
};

template <class T, size_t N>
struct ValueTypeOf<T[N]> {
  static const ValueType& Get() {
    static const ValueType t = [] {
      ValueType v;
      v.kind = ValueKind::FixedArray;
      v.element = &ValueTypeOf<T>::Get();
      v.fixedCount = N;
      v.name = "array of " + std::to_string(N) + " " + v.element->name;
      v.size = [](const void*) { return N; };
      v.at = [](void* p, size_t i) -> void* { return &static_cast<T*>(p)[i]; };
      return v;
    }();
    return t;
  }
};

template <class T>
struct ValueTypeOf<Handle<T>> {
  static const ValueType& Get() {
    static const ValueType t = [] {
      ValueType v;
      v.getRef = [](const void* p) { return static_cast<const Handle<T>*>(p)->id(); };
      v.setRef = [](void* p, SlotId id) { *static_cast<Handle<T>*>(p) = Handle<T>::FromId(id); };
      v.refType = &typeid(T);
      if constexpr (std::is_same_v<T, GameObject>) {
        v.kind = ValueKind::ObjectRef;
        v.name = "object reference";
      } else if constexpr (std::is_same_v<T, Transform>) {
        v.kind = ValueKind::TransformRef;
        v.name = "transform reference";
      } else {
        static_assert(std::is_base_of_v<Component, T>,
                      "Handle fields refer to objects, transforms or components");
        v.kind = ValueKind::ComponentRef;
        v.name = "component reference";
        v.accepts = &detail::CatchAs<T>;
        v.acceptsInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
      }
      return v;
    }();
    return t;
  }
};

// ---------------- builders ----------------

template <class T>
class EnumBuilder {
 public:
  explicit EnumBuilder(ValueType& t) : t_(t) {}
  EnumBuilder& Value(std::string name, T value) {
    t_.enumValues.emplace_back(std::move(name), int64_t(value));
    return *this;
  }

 private:
  ValueType& t_;
};

namespace detail {
template <class A>
constexpr ArgKind ArgKindOf() {
  using D = std::remove_cv_t<std::remove_reference_t<A>>;
  if constexpr (std::is_same_v<D, bool>)
    return ArgKind::Bool;
  else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>)
    return ArgKind::Int;
  else if constexpr (std::is_floating_point_v<D>)
    return ArgKind::Float;
  else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view> ||
                     std::is_same_v<D, const char*>)
    return ArgKind::String;
  else if constexpr (std::is_same_v<D, Handle<GameObject>> || std::is_same_v<D, GameObject*> ||
                     std::is_same_v<D, GameObject> || std::is_same_v<D, Handle<Transform>> ||
                     std::is_same_v<D, Transform*> || std::is_same_v<D, Transform>)
    return ArgKind::Object;
  else
    return ArgKind::None;
}

template <class A>
decltype(auto) ArgValue(const EventArg& a) {
  using D = std::remove_cv_t<std::remove_reference_t<A>>;
  if constexpr (std::is_same_v<D, bool>)
    return a.boolValue;
  else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>)
    return D(a.intValue);
  else if constexpr (std::is_floating_point_v<D>)
    return D(a.floatValue);
  else if constexpr (std::is_same_v<D, std::string>)
    return (a.stringValue);
  else if constexpr (std::is_same_v<D, std::string_view>)
    return std::string_view(a.stringValue);
  else if constexpr (std::is_same_v<D, const char*>)
    return a.stringValue.c_str();
  else if constexpr (std::is_same_v<D, Handle<GameObject>>)
    return a.objectValue;
  else if constexpr (std::is_same_v<D, GameObject*>)
    return a.objectValue.get();
  else if constexpr (std::is_same_v<D, GameObject>)
    return static_cast<GameObject&>(*a.objectValue.get());
  else if constexpr (std::is_same_v<D, Handle<Transform>>)
    return a.objectValue ? Handle<Transform>(&a.objectValue->transform()) : Handle<Transform>();
  else if constexpr (std::is_same_v<D, Transform*>)
    return a.objectValue ? &a.objectValue->transform() : static_cast<Transform*>(nullptr);
  else
    return static_cast<Transform&>(a.objectValue->transform());
}
}  // namespace detail

// Collects the fields (and, for components, operations) of T. Given to the describe function.
template <class T>
class FieldBuilder {
 public:
  FieldBuilder(std::vector<FieldInfo>& fields, std::vector<OperationInfo>* ops,
               std::vector<std::string>* needs = nullptr)
      : fields_(fields), ops_(ops), needs_(needs) {}

  // Registers a member (of T or of a base of T) under a file name, letter for letter.
  template <class M, class C>
  FieldBuilder& Field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "the member must belong to the registered type or a base");
    static_assert(!std::is_member_function_pointer_v<M C::*>, "use Operation() for member functions");
    FieldInfo fi;
    fi.name = std::move(name);
    fi.type = &ValueTypeOf<M>::Get();
    fi.access = [member](void* self) -> void* { return &(static_cast<T*>(self)->*member); };
    fields_.push_back(std::move(fi));
    return *this;
  }

  // Narrows the last registered field, a component reference (or a list or array of them) held by
  // a handle of a base type, to a registered component type by name: a scene whose reference
  // finds no component of that type fails to load. For a type this library cannot include.
  //   f.Field("playerProfileHandler", &StoreManager::playerProfileHandler).Refers("PlayerProfileManager");
  FieldBuilder& Refers(std::string componentType) {
    if (!fields_.empty()) fields_.back().refersTo = std::move(componentType);
    return *this;
  }

  // A bindable operation: a member function with no argument or one int/float/bool/string/object.
  template <class R, class C, class... A>
  FieldBuilder& Operation(std::string name, R (C::*fn)(A...)) {
    AddOperation<R, C, A...>(std::move(name), fn);
    return *this;
  }
  template <class R, class C, class... A>
  FieldBuilder& Operation(std::string name, R (C::*fn)(A...) const) {
    AddOperation<R, C, A...>(std::move(name), fn);
    return *this;
  }

  // Limits of the field registered last, for values a file gives (the game's defaults are not
  // checked): Range(lo, hi) keeps lo <= v <= hi; PositiveUpTo(hi) keeps 0 < v <= hi (masses, radii).
  FieldBuilder& Range(double lo, double hi) {
    fields_.back().min = lo;
    fields_.back().max = hi;
    return *this;
  }
  FieldBuilder& PositiveUpTo(double hi) {
    Range(0, hi);
    fields_.back().minOpen = true;
    return *this;
  }
  // The reference registered last must be set (not null) in the file that holds the component.
  FieldBuilder& Required() {
    fields_.back().required = true;
    return *this;
  }
  // The asset registered last is read by `check` when its file is checked (a scene whose circuit
  // cannot be used is refused like a scene with a missing asset).
  FieldBuilder& CheckAsset(
      std::function<std::string(const std::filesystem::path& file, const std::string& path)> check) {
    fields_.back().checkAsset = std::move(check);
    return *this;
  }
  // A component of this type works only in a scene that also holds a component of `type` (a race
  // director needs its race manager): a scene file without one is refused.
  FieldBuilder& NeedsInScene(std::string type) {
    if (needs_) needs_->push_back(std::move(type));
    return *this;
  }

  // Copies the fields and operations of a registered base type B.
  template <class B>
  FieldBuilder& Base();

 private:
  template <class R, class C, class... A, class Fn>
  void AddOperation(std::string name, Fn fn) {
    static_assert(std::is_base_of_v<Component, T>, "only component types have operations");
    static_assert(std::is_base_of_v<C, T>, "the operation must belong to the registered type or a base");
    static_assert(sizeof...(A) <= 1, "an operation takes at most one argument");
    OperationInfo op;
    op.name = std::move(name);
    if constexpr (sizeof...(A) == 0) {
      op.arg = ArgKind::None;
      op.call = [fn](Component& c, const EventArg&) { (static_cast<T&>(c).*fn)(); };
    } else {
      using A0 = std::tuple_element_t<0, std::tuple<A...>>;
      constexpr ArgKind k = detail::ArgKindOf<A0>();
      static_assert(k != ArgKind::None,
                    "operation argument: int, float, bool, string, or an object/transform");
      op.arg = k;
      op.call = [fn](Component& c, const EventArg& a) {
        if constexpr (std::is_same_v<std::remove_cv_t<std::remove_reference_t<A0>>, GameObject> ||
                      std::is_same_v<std::remove_cv_t<std::remove_reference_t<A0>>, Transform>) {
          if (!a.objectValue) return;  // a reference to nothing cannot be passed by reference
        }
        (static_cast<T&>(c).*fn)(detail::ArgValue<A0>(a));
      };
    }
    if (ops_) ops_->push_back(std::move(op));
  }

  std::vector<FieldInfo>& fields_;
  std::vector<OperationInfo>* ops_;
  std::vector<std::string>* needs_;
};

// The process-wide table of component, record and enum types.
class TypeRegistry {
 public:
  static TypeRegistry& Instance();

  // Registers a component type under `name`. Registering the same type again is ignored.
  template <class T, class Describe>
  ComponentType& Component(std::string name, Describe&& describe);
  // Registers a plain record type (used in fields and arrays).
  template <class T, class Describe>
  void Record(std::string name, Describe&& describe);
  // Registers the names of an enumeration (a file may give a value by name or by number).
  template <class T, class Describe>
  void Enum(std::string name, Describe&& describe);
  // Registers a member type M that holds an asset loaded from a file (an audio clip held by
  // pointer) as an asset field. A file gives the asset's path, checked like every asset path
  // (relative, inside the folder, the file present in the assets or the generated folder).
  // Building the scene calls load(member, path, file, error) with the path as written and the file
  // found for it; a load that fails (returns false with `error` set) logs one line naming the scene
  // file, the object, the field and the reason; what the member then holds is the load's choice.
  // null or "" in a file calls load with an empty path
  // and file: the member is emptied. Saving writes path(member) ("": null).
  // Registering the same type again is ignored.
  template <class M>
  void LoadedAsset(std::string name, std::string (*path)(const M&),
                   bool (*load)(M&, const std::string& path, const std::filesystem::path& file,
                                std::string& error));

  const ComponentType* Find(std::string_view name) const noexcept;
  const ComponentType* Find(const std::type_info& t) const noexcept;
  template <class T>
  const ComponentType* Find() const noexcept {
    return Find(typeid(T));
  }
  // The registered type of a live component (by its type name, else by its C++ type).
  const ComponentType* TypeOf(const rl::Component& c) const noexcept;
  std::vector<const ComponentType*> All() const;

  // Layers by name for scene files ("layer": "Player"); numbers are always accepted.
  // Starts with "Default" 0, "TransparentFX" 1, "Ignore Raycast" 2, "Water" 4, "UI" 5.
  void Layer(std::string name, int number);
  int LayerNumber(std::string_view name) const noexcept;  // -1 when unknown

 private:
  TypeRegistry();
  ComponentType* Insert(std::string name, const std::type_info& t, bool& existed);
  std::vector<std::unique_ptr<ComponentType>> types_;
  std::unordered_map<std::string, ComponentType*> byName_;
  std::unordered_map<std::type_index, ComponentType*> byType_;
  std::vector<std::pair<std::string, int>> layers_;
};

// ---------------- template definitions ----------------

namespace detail {
template <class T>
ValueType& MutableRecordType() {
  static ValueType t = [] {
    ValueType v;
    v.kind = ValueKind::Record;
    v.name = ShortTypeName(typeid(T));
    return v;
  }();
  return t;
}
template <class T>
ValueType& MutableEnumType() {
  static ValueType t = [] {
    ValueType v;
    v.kind = ValueKind::Enum;
    v.name = ShortTypeName(typeid(T));
    using U = std::underlying_type_t<T>;
    v.minInt = int64_t(std::numeric_limits<U>::min());
    v.maxInt = std::numeric_limits<U>::max() > uint64_t(std::numeric_limits<int64_t>::max())
                   ? std::numeric_limits<int64_t>::max()
                   : int64_t(std::numeric_limits<U>::max());
    v.getInt = [](const void* p) { return int64_t(*static_cast<const T*>(p)); };
    v.setInt = [](void* p, int64_t x) { *static_cast<T*>(p) = T(U(x)); };
    return v;
  }();
  return t;
}
}  // namespace detail

template <class T, class Describe>
ComponentType& TypeRegistry::Component(std::string name, Describe&& describe) {
  static_assert(std::is_base_of_v<rl::Component, T>, "Component<T>: T must derive from rl::Component");
  static_assert(std::is_default_constructible_v<T>, "a registered component needs a default constructor");
  bool existed = false;
  ComponentType* ct = Insert(std::move(name), typeid(T), existed);
  if (existed) return *ct;
  ct->create_ = []() -> std::unique_ptr<rl::Component> { return std::make_unique<T>(); };
  if constexpr (std::is_copy_constructible_v<T>)
    ct->clone_ = [](const rl::Component& src) -> std::unique_ptr<rl::Component> {
      return std::make_unique<T>(static_cast<const T&>(src));
    };
  ct->isInstance_ = [](const rl::Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
  ct->self_ = [](rl::Component* c) -> void* { return static_cast<T*>(c); };
  ct->thrower = &detail::ThrowNull<T>;
  ct->catches_ = &detail::CatchAs<T>;
  FieldBuilder<T> b(ct->fields_, &ct->operations_, &ct->needsInScene_);
  describe(b);
  return *ct;
}

template <class T, class Describe>
void TypeRegistry::Record(std::string name, Describe&& describe) {
  ValueType& v = detail::MutableRecordType<T>();
  if (v.registered) return;
  v.name = std::move(name);
  v.registered = true;
  FieldBuilder<T> b(v.fields, nullptr);
  describe(b);
}

template <class T, class Describe>
void TypeRegistry::Enum(std::string name, Describe&& describe) {
  ValueType& v = detail::MutableEnumType<T>();
  if (v.registered) return;
  v.name = std::move(name);
  v.registered = true;
  EnumBuilder<T> b(v);
  describe(b);
}

template <class M>
void TypeRegistry::LoadedAsset(std::string name, std::string (*path)(const M&),
                               bool (*load)(M&, const std::string&, const std::filesystem::path&,
                                            std::string&)) {
  static_assert(detail::kPlainRecord<M>,
                "a loaded asset member is a class type (a pointer to the loaded thing)");
  ValueType& v = detail::MutableRecordType<M>();
  if (v.registered) return;
  v.kind = ValueKind::Asset;
  v.name = std::move(name);
  v.registered = true;
  v.assetPath = [path](const void* m) { return path(*static_cast<const M*>(m)); };
  v.loadAsset = [load](void* m, const std::string& p, const std::filesystem::path& file, std::string& error) {
    return load(*static_cast<M*>(m), p, file, error);
  };
}

template <class T>
template <class B>
FieldBuilder<T>& FieldBuilder<T>::Base() {
  static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "Base<B>: B must be a base of T");
  const std::vector<FieldInfo>* baseFields = nullptr;
  const std::vector<OperationInfo>* baseOps = nullptr;
  if constexpr (std::is_base_of_v<rl::Component, B>) {
    const ComponentType* bt = TypeRegistry::Instance().Find(typeid(B));
    if (!bt) return *this;
    baseFields = &bt->fields();
    baseOps = &bt->operations();
    if (needs_)
      for (const std::string& n : bt->needsInScene()) needs_->push_back(n);
  } else {
    baseFields = &detail::MutableRecordType<B>().fields;
  }
  for (const FieldInfo& bf : *baseFields) {
    FieldInfo fi = bf;
    auto inner = bf.access;
    fi.access = [inner](void* self) -> void* { return inner(static_cast<B*>(static_cast<T*>(self))); };
    fields_.push_back(std::move(fi));
  }
  if (baseOps && ops_)
    for (const OperationInfo& bo : *baseOps) ops_->push_back(bo);  // B's calls cast the component to B
  return *this;
}

}  // namespace rl

// Registration macros: use them in the type's own namespace, in a .cpp file.
#define RL_DECLARE_REGISTRATION(Type) void Register##Type(::rl::TypeRegistry& registry)

#define RL_COMPONENT(Type)                                                                     \
  static void RlDescribe##Type(::rl::FieldBuilder<Type>& f);                                   \
  void Register##Type(::rl::TypeRegistry& registry) {                                          \
    registry.Component<Type>(#Type, [](::rl::FieldBuilder<Type>& b) { RlDescribe##Type(b); }); \
  }                                                                                            \
  static void RlDescribe##Type([[maybe_unused]] ::rl::FieldBuilder<Type>& f)

#define RL_RECORD(Type)                                                                     \
  static void RlDescribe##Type(::rl::FieldBuilder<Type>& f);                                \
  void Register##Type(::rl::TypeRegistry& registry) {                                       \
    registry.Record<Type>(#Type, [](::rl::FieldBuilder<Type>& b) { RlDescribe##Type(b); }); \
  }                                                                                         \
  static void RlDescribe##Type([[maybe_unused]] ::rl::FieldBuilder<Type>& f)

#define RL_ENUM(Type)                                                                    \
  static void RlDescribe##Type(::rl::EnumBuilder<Type>& e);                              \
  void Register##Type(::rl::TypeRegistry& registry) {                                    \
    registry.Enum<Type>(#Type, [](::rl::EnumBuilder<Type>& b) { RlDescribe##Type(b); }); \
  }                                                                                      \
  static void RlDescribe##Type([[maybe_unused]] ::rl::EnumBuilder<Type>& e)
