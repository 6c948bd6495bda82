// Fuzz target for the scene loader: any bytes given as a scene file are refused with messages or
// loaded; nothing crashes, leaks or reads out of bounds. A file that loads must also survive being
// written back and loaded again, and its objects must run a frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/data/Event.h"
#include "platform/data/Reflection.h"
#include "platform/data/SceneFile.h"

namespace fuzz {

// Drives one fuzzer input through parsing, building, two frames, saving and a second parse. The
// types here give that input many field shapes to aim at: scalars, strings, nested records, lists,
// handles, an asset and an event. The registration blocks bind the members to the names a scene
// can use, and the entry point runs them before its first parse. The type registry is shared by
// all inputs in the process, while each accepted input gets its own World. A broken rule ends in
// an abort, which the fuzzer reports as a crash.
enum class Kind { A, B, C = 7 };

// Used both as a single nested record and as a list element, so a handle can also sit two levels
// deep, inside a list.
struct Part {
  int n = 0;
  std::string label;
  std::vector<float> values;
  rl::Handle<rl::GameObject> link;
};

struct Thing : rl::Component {
  int i = 0;
  uint8_t u8 = 0;
  float f = 0;
  double d = 0;
  bool b = false;
  std::string s;
  Kind kind = Kind::A;
  rl::Vector3 v{0, 0, 0};
  rl::Vector2 v2{0, 0};
  rl::Vector4 v4{0, 0, 0, 0};
  rl::Quaternion q{1, 0, 0, 0};
  rl::Color c;
  Part part;
  std::vector<Part> parts;
  std::array<int, 2> pair{0, 0};
  std::vector<std::vector<std::string>> table;
  rl::Handle<rl::GameObject> go;
  rl::Handle<rl::Transform> xf;
  rl::Handle<Thing> thing;
  rl::Handle<rl::Component> any;
  rl::AssetRef asset;
  rl::Event onClick;
  void Ping() { ++i; }
  void Set(int x) { i = x; }
  void Text(const std::string& t) { s = t; }
  void Pick(rl::GameObject* g) { go = g; }
  // Fires whatever bindings the input gave, which may name the operations above on this same
  // component.
  void Update() override { onClick.Invoke(); }
};

RL_ENUM(Kind) {
  e.Value("A", Kind::A);
  e.Value("B", Kind::B);
  e.Value("C", Kind::C);
}

RL_RECORD(Part) {
  f.Field("n", &Part::n);
  f.Field("label", &Part::label);
  f.Field("values", &Part::values);
  f.Field("link", &Part::link);
}

RL_COMPONENT(Thing) {
  f.Field("i", &Thing::i);
  f.Field("u8", &Thing::u8);
  f.Field("f", &Thing::f);
  f.Field("d", &Thing::d);
  f.Field("b", &Thing::b);
  f.Field("s", &Thing::s);
  f.Field("kind", &Thing::kind);
  f.Field("v", &Thing::v);
  f.Field("v2", &Thing::v2);
  f.Field("v4", &Thing::v4);
  f.Field("q", &Thing::q);
  f.Field("c", &Thing::c);
  f.Field("part", &Thing::part);
  f.Field("parts", &Thing::parts);
  f.Field("pair", &Thing::pair);
  f.Field("table", &Thing::table);
  f.Field("go", &Thing::go);
  f.Field("xf", &Thing::xf);
  f.Field("thing", &Thing::thing);
  f.Field("any", &Thing::any);
  f.Field("asset", &Thing::asset);
  f.Field("onClick", &Thing::onClick);
  f.Operation("Ping", &Thing::Ping);
  f.Operation("Set", &Thing::Set);
  f.Operation("Text", &Thing::Text);
  f.Operation("Pick", &Thing::Pick);
}

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A static initializer runs once per process, so later inputs do not register the types again.
  static const bool registered = [] {
    fuzz::RegisterKind(rl::TypeRegistry::Instance());
    fuzz::RegisterPart(rl::TypeRegistry::Instance());
    fuzz::RegisterThing(rl::TypeRegistry::Instance());
    return true;
  }();
  (void)registered;
  rl::LogCapture quiet;
  // A view, not a copy: the bytes may contain zeros and have no terminator, so the length must
  // travel with them.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::filesystem::path assets = REDLINE_FUZZ_ASSETS;

  // The result is dropped on purpose: for the template form, only getting through the parse
  // matters.
  rl::SceneFile::Parse(text, "fuzz-template.json", rl::SceneFile::Kind::Template, assets);
  rl::ParseResult r = rl::SceneFile::Parse(text, "fuzz.json", rl::SceneFile::Kind::Scene, assets);
  if (!r.ok()) {
    if (r.errors.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  rl::World world;
  // The description is dereferenced only after ok() has ruled out a refusal.
  rl::SceneFile::Build(*r.description, world);
  world.RunFrames(2, 0.02);
  // What loaded is written back and must load again.
  std::string saved = rl::SceneFile::SaveWorld(world);
  rl::ParseResult again = rl::SceneFile::Parse(saved, "fuzz-saved.json", rl::SceneFile::Kind::Scene, assets);
  if (!again.ok()) {
    // Print the reasons before aborting, or the crash report would not say what the saver wrote
    // wrongly.
    for (const std::string& e : again.errors) fprintf(stderr, "%s\n", e.c_str());
    std::abort();
  }
  return 0;
}
