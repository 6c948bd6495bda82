// Component, record and enum types the data tests register: one of every field kind, a target
// for button events and a self-registering singleton.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/data/Event.h"
#include "platform/data/Reflection.h"

namespace datatest {

enum class Mode { Off = 0, Low = 1, High = 5 };
enum Gear : uint8_t { Neutral = 0, First = 1, Second = 2 };

struct Inner {
  int a = 0;
  std::string s;
  bool operator==(const Inner&) const = default;
};

struct Outer {
  Inner inner;
  std::vector<Inner> list;
  rl::Vector3 where{0, 0, 0};
};

// Every field kind the loader knows.
struct Probe : rl::Component {
  int i = 0;
  int64_t big = 0;
  uint8_t small = 0;
  float f = 0;
  double d = 0;
  bool b = false;
  std::string s;
  Mode mode = Mode::Off;
  Gear gear = Neutral;
  rl::Vector2 v2{0, 0};
  rl::Vector3 v3{0, 0, 0};
  rl::Vector4 v4{0, 0, 0, 0};
  rl::Quaternion q{1, 0, 0, 0};
  rl::Color col{1, 1, 1, 1};
  Inner rec;
  Outer outer;
  std::vector<Inner> recs;
  std::vector<int> ints;
  std::vector<std::string> names;
  std::vector<std::vector<int>> grid;
  std::array<float, 3> fixed{0, 0, 0};
  int carr[2] = {0, 0};
  std::vector<Mode> modes;
  rl::Handle<rl::GameObject> obj;
  rl::Handle<rl::Transform> xf;
  rl::Handle<Probe> probe;
  rl::Handle<rl::Component> anyComp;
  rl::Handle<rl::Component> anyTarget;  // held as any component, registered as referring to a Target
  std::vector<rl::Handle<rl::GameObject>> objs;
  rl::AssetRef asset;
  rl::Event onClick;

  // What Awake saw: every field is set before any Awake runs.
  int awakeI = -1;
  bool awakeObjAlive = false;
  std::string awakeObjName;
  void Awake() override {
    awakeI = i;
    awakeObjAlive = bool(obj);
    awakeObjName = obj ? obj->name() : "";
  }
  bool WantsUpdate() const override { return false; }
};

// A button event target: records what was called.
struct Target : rl::Component {
  int bumps = 0;
  int added = 0;
  float scaled = 0;
  bool flag = false;
  std::string said;
  std::string picked;
  void Bump() { ++bumps; }
  void Add(int n) { added += n; }
  void Scale(float x) { scaled = x; }
  void Flag(bool on) { flag = on; }
  void Say(const std::string& text) { said = text; }
  void Pick(rl::GameObject* go) { picked = go ? go->name() : "(none)"; }
  int Count() const { return bumps; }
  bool WantsUpdate() const override { return false; }
};

// A subclass whose base registered first: inherits fields and operations.
struct LoudTarget : Target {
  int volume = 0;
};

// Kept across loads; a second copy removes itself.
struct Keeper : rl::Component {
  static rl::Handle<Keeper> instance;
  static int awakes;
  int serial = 0;
  void Awake() override {
    ++awakes;
    if (instance && instance.get() != this) {
      world().Destroy(gameObject());
      return;
    }
    instance = this;
    world().DontDestroyOnLoad(gameObject());
  }
};

// Counts its frames; asks for a scene load from Update when told to.
struct Ticker : rl::Component {
  static int created;
  int updates = 0;
  int lateUpdates = 0;
  std::string loadOnUpdate;
  int loadIndexOnUpdate = -1;
  void Awake() override { ++created; }
  void Update() override;
  void LateUpdate() override { ++lateUpdates; }
};

void RegisterDataTestTypes();

}  // namespace datatest
