// Templates with overrides, references into template instances, button events, and faulty files.
#include <gtest/gtest.h>

#include "DataTestTypes.h"
#include "TempAssets.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"
#include "platform/data/SceneFile.h"
#include "platform/data/SceneManager.h"

using namespace datatest;

namespace {

// A bike template: its root's Probe points at its own front wheel.
const char* kBikeTemplate = R"({
  "name": "Bike", "id": 1,
  "components": [{"type": "Probe", "fields": {"i": 1, "s": "stock", "xf": {"ref": 3}, "probe": {"ref": 30}}}],
  "children": [
    {"name": "Body", "id": 2, "children": [
      {"name": "FrontWheel", "id": 3, "components": [{"type": "Probe", "id": 30, "fields": {"f": 0.3}}]},
      {"name": "RearWheel", "id": 4, "components": [{"type": "Probe", "fields": {"f": 0.3}}]}
    ]}
  ]
})";

// Puts the bike template on disk and gives each test a world of its own to load scene texts into.
// The template's root Probe refers to ids inside the template, which lets the tests check that
// overrides and references stay within the right instance. The event tests and BadInput further
// down do their own setup, and BadInput writes the same template text again.
class Templates : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDataTestTypes();
    // A resource name maps to resources/, the name and .json, so scenes and Resources::Load refer
    // to this file as "Bikes/Bike".
    assets_.Write("resources/Bikes/Bike.json", kBikeTemplate);
  }
  // Returns the loader's verdict, so a test can stop at once on a failed load. The text comes from
  // the argument; "t.json" is just the name the loader is given for it.
  bool Load(const std::string& text) {
    return rl::SceneFile::LoadText(text, "t.json", world_, assets_.root());
  }
  // Declared before world_ and so destroyed after it.
  TempAssets assets_;
  rl::World world_;
};

// The key "" in overrides means the template's root, and other keys are paths below it. BikeA
// changes i from 1 to 5 and its front wheel's f from 0.3 to 0.5; BikeB changes i to 7, s to
// "tuned" and switches its rear wheel off. What one bike changes is also checked on the other,
// which would fail if overrides were written into something the two share.
TEST_F(Templates, TwoInstancesTakeTheirOwnOverrides) {
  ASSERT_TRUE(Load(R"({"objects": [
    {"template": "Bikes/Bike", "id": 10, "name": "BikeA", "transform": {"position": [1, 0, 0]},
     "overrides": {"": {"components": {"Probe": {"i": 5}}},
                   "Body/FrontWheel": {"components": {"Probe": {"f": 0.5}}}}},
    {"template": "Bikes/Bike", "id": 11, "name": "BikeB", "transform": {"position": [2, 0, 0]},
     "overrides": {"": {"components": {"Probe": {"i": 7, "s": "tuned"}}},
                   "Body/RearWheel": {"active": false}}}
  ]})"));
  rl::GameObject* a = world_.Find("BikeA");
  rl::GameObject* b = world_.Find("BikeB");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->GetComponent<Probe>()->i, 5);
  // Not overridden, so the template's value stays although i in the same component was replaced.
  EXPECT_EQ(a->GetComponent<Probe>()->s, "stock");
  EXPECT_EQ(b->GetComponent<Probe>()->i, 7);
  EXPECT_EQ(b->GetComponent<Probe>()->s, "tuned");
  EXPECT_EQ(a->transform().Find("Body/FrontWheel")->gameObject().GetComponent<Probe>()->f, 0.5f);
  // Still the template's 0.3, although BikeA set its own front wheel to 0.5.
  EXPECT_EQ(b->transform().Find("Body/FrontWheel")->gameObject().GetComponent<Probe>()->f, 0.3f);
  EXPECT_TRUE(a->transform().Find("Body/RearWheel")->gameObject().activeSelf());
  EXPECT_FALSE(b->transform().Find("Body/RearWheel")->gameObject().activeSelf());
  // Both bikes are top-level objects, so the world position equals the position given in the file.
  EXPECT_EQ(a->transform().position(), rl::Vector3(1, 0, 0));
  EXPECT_EQ(b->transform().position(), rl::Vector3(2, 0, 0));
}

// The template's ids 3 and 30 occur once per instance, so they must be resolved within the
// instance being built. The scene's ids 10 and 11 stand for the instance roots, and "path" leads
// from a root to an object inside it.
TEST_F(Templates, ReferencesInsideAnInstancePointIntoThatInstance) {
  ASSERT_TRUE(Load(R"({"objects": [
    {"template": "Bikes/Bike", "id": 10, "name": "BikeA"},
    {"template": "Bikes/Bike", "id": 11, "name": "BikeB",
     "overrides": {"Body/RearWheel": {"components": {"Probe": {"obj": {"ref": 10, "path": "Body/RearWheel"}}}}}},
    {"name": "Director", "components": [{"type": "Probe", "fields": {
       "obj": {"ref": 11, "path": "Body/FrontWheel"}, "probe": {"ref": 10}, "xf": {"ref": 11}}}]}
  ]})"));
  for (const char* name : {"BikeA", "BikeB"}) {
    SCOPED_TRACE(name);
    rl::GameObject* bike = world_.Find(name);
    Probe* p = bike->GetComponent<Probe>();
    rl::Transform* front = bike->transform().Find("Body/FrontWheel");
    // Written as ref 3 in the template. If ids were shared between instances, one of the two bikes
    // would point at the other's wheel.
    EXPECT_EQ(p->xf.get(), front);
    EXPECT_EQ(p->probe.get(), front->gameObject().GetComponent<Probe>());
  }
  rl::GameObject* a = world_.Find("BikeA");
  rl::GameObject* b = world_.Find("BikeB");
  // An override of one instance may point into another; the scene may point into either.
  EXPECT_EQ(b->transform().Find("Body/RearWheel")->gameObject().GetComponent<Probe>()->obj.get(),
            &a->transform().Find("Body/RearWheel")->gameObject());
  // Three ways to use an instance id: obj follows the path to an inner object, probe takes the
  // Probe on BikeA's root, and xf takes the transform of BikeB's root.
  Probe* d = world_.Find("Director")->GetComponent<Probe>();
  EXPECT_EQ(d->obj.get(), &b->transform().Find("Body/FrontWheel")->gameObject());
  EXPECT_EQ(d->probe.get(), a->GetComponent<Probe>());
  EXPECT_EQ(d->xf.get(), &b->transform());
}

TEST_F(Templates, ResourcesLoadGivesOneCachedTemplateThatInstantiatesIntoLiveCopies) {
  rl::SceneManager::Install(world_);
  rl::GameObject* t = rl::Resources::Load("Bikes/Bike");
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->isTemplate());
  // The same pointer again, so the second call hands back the first template instead of building
  // another.
  EXPECT_EQ(rl::Resources::Load("Bikes/Bike"), t);
  EXPECT_EQ(world_.FindObjectOfType<Probe>(), nullptr);  // templates are never found

  rl::GameObject& copy = world_.Instantiate(*t, {5, 0, 0}, rl::Quat::identity);
  // Taken while the copy is alive. After UnloadScene the reference copy must not be used, but the
  // handle can still be asked and then reads as false.
  rl::Handle<rl::GameObject> copyHandle = copy.handle();
  EXPECT_FALSE(copy.isTemplate());
  Probe* p = copy.GetComponent<Probe>();
  // In the template xf points at the template's own wheel; instantiating has to redirect it to the
  // wheel of the copy.
  EXPECT_EQ(p->xf.get(), copy.transform().Find("Body/FrontWheel"));
  EXPECT_EQ(p->awakeI, 1);  // the copy woke with the template's values

  // Kept across scene loads.
  world_.UnloadScene();
  // The unload removes the live copy but leaves the cached template, so t is still the pointer
  // Load returns.
  EXPECT_EQ(rl::Resources::Load("Bikes/Bike"), t);
  EXPECT_FALSE(copyHandle);
}

TEST_F(Templates, MissingTemplateResourceIsNullWithAMessage) {
  rl::LogCapture log;
  EXPECT_EQ(rl::Resources::Load("Bikes/Nope"), nullptr);
  // The message holds both the resource name and the file path derived from it, so a misspelt name
  // can be traced to the file that was looked for.
  EXPECT_TRUE(log.Contains("template 'Bikes/Nope' not found (resources/Bikes/Nope.json)"));
}

TEST(TextResources, RacerNamesAreOneNameALine) {
  // Reads the project's real assets folder, not a temporary one, so this test depends on the
  // RacerNames resource found there.
  rl::Resources::set_assetsRoot(REDLINE_ASSETS_DIR);
  std::vector<std::string> names = rl::Resources::LoadLines("RacerNames");
  // A lower bound, so names can be added without touching the test.
  EXPECT_GE(names.size(), 10u);
  for (const std::string& n : names) {
    EXPECT_FALSE(n.empty());
    // A carriage return left over from Windows line endings would otherwise become part of a name.
    EXPECT_EQ(n.find('\r'), std::string::npos);
  }
  // The "\r" is removed, the empty line is skipped and the last line counts without a newline
  // after it, which leaves three names.
  EXPECT_EQ(rl::Resources::SplitLines("A\r\nB\n\nC"), (std::vector<std::string>{"A", "B", "C"}));
  rl::LogCapture log;
  // A path that climbs out of the folder gives an empty string, as does a missing resource; the
  // caller gets no exception.
  EXPECT_EQ(rl::Resources::LoadText("../outside"), "");
  EXPECT_EQ(rl::Resources::LoadText("NoSuchList"), "");
  EXPECT_TRUE(log.Contains("text resource 'NoSuchList' not found"));
}

// ---------------- button events ----------------

TEST(Events, BindingsCallTheOperationWithItsArgumentThenCodeListeners) {
  // Must come before the load, because the scene text names component types and operations by
  // their registered names.
  RegisterDataTestTypes();
  TempAssets assets;
  rl::World w;
  ASSERT_TRUE(rl::SceneFile::LoadText(R"({"objects": [
    {"name": "UI", "id": 1, "components": [{"type": "Target"}]},
    {"name": "Pause", "id": 2},
    {"name": "Button", "components": [{"type": "Probe", "fields": {"onClick": [
      {"target": {"ref": 1}, "component": "Target", "operation": "Add", "arg": 2},
      {"target": {"ref": 1}, "component": "Target", "operation": "Add", "arg": 3},
      {"target": {"ref": 1}, "component": "Target", "operation": "Scale", "arg": 2},
      {"target": {"ref": 1}, "component": "Target", "operation": "Pick", "arg": {"ref": 2}},
      {"target": {"ref": 1}, "component": "Target", "operation": "Pick", "arg": null},
      {"target": {"ref": 1}, "component": "Target", "operation": "Bump"}
    ]}}]}
  ]})",
                                      "ui.json", w, assets.root()));
  Probe* button = w.Find("Button")->GetComponent<Probe>();
  Target* t = w.Find("UI")->GetComponent<Target>();
  std::vector<std::string> order;
  // Records bumps at the moment the listener runs. Bump is the last binding in the file, so seeing
  // 1 means the bindings ran first; a listener called before them would have seen 0.
  button->onClick.AddListener([&] { order.push_back("listener saw bumps=" + std::to_string(t->bumps)); });
  button->onClick.Invoke();
  // 2 + 3: both Add bindings ran, each with its own argument.
  EXPECT_EQ(t->added, 5);
  EXPECT_EQ(t->scaled, 2.0f);  // an integer literal is a fine float argument
  // Pick runs twice, first with Pause and then with null. The final "(none)" shows that the calls
  // keep the file's order and that a null argument reaches Pick as a null pointer.
  EXPECT_EQ(t->picked, "(none)");
  EXPECT_EQ(order, (std::vector<std::string>{"listener saw bumps=1"}));

  // The target gone: the click does nothing and nothing breaks.
  button->onClick.RemoveAllListeners();
  // Destroyed at once, so the next Invoke meets a target that is already gone. The pointer t must
  // not be used after this.
  w.DestroyImmediate(*w.Find("UI"));
  button->onClick.Invoke();
}

TEST(Events, BindingMadeInCodeResolvesByName) {
  RegisterDataTestTypes();
  rl::World w;
  rl::GameObject& go = w.CreateObject("T");
  Target& t = go.AddComponent<Target>();  // added in code: found by its C++ type
  // The component and the operation are given as plain strings, so a misspelling shows up when the
  // binding is invoked, not when it is compiled.
  rl::EventBinding b(go.handle(), "Target", "Say", rl::EventArg::String("go"));
  EXPECT_TRUE(b.Invoke());
  EXPECT_EQ(t.said, "go");
  rl::EventBinding unknown(go.handle(), "Target", "Fly");
  // The target and its component exist but the operation does not; Invoke reports that by
  // returning false.
  EXPECT_FALSE(unknown.Invoke());
}

// ---------------- faulty files ----------------

struct BadCase {
  // Also becomes part of the test's name, so it must stay unique after spaces and punctuation have
  // turned into underscores.
  const char* what;
  const char* scene;                  // the text of scenes/Bad.json
  std::vector<const char*> expected;  // fragments of one message
};

// Has no state of its own; it exists so that the one test body below runs once for each BadCase in
// the list.
class BadInput : public ::testing::TestWithParam<BadCase> {};

// Exactly one object, with a Ticker to count frames. The test relies on both: the count shows that
// the scene keeps running, and the single object shows that nothing was added.
const char* kGood = R"({"objects": [{"name": "Marker", "components": [{"type": "Ticker"}]}]})";

// Starts Good, tries to load Bad over it, and then checks three things: the load fails, one
// message explains the fault, and Good goes on as if nothing had happened. The last point needs
// the loader to find the fault before it touches the running scene.
TEST_P(BadInput, GivesItsMessageAndTheCurrentSceneKeepsRunning) {
  const BadCase& c = GetParam();
  RegisterDataTestTypes();
  TempAssets assets;
  // Needed by the cases that use Bikes/Bike, so that the fault they report is the intended one and
  // not a missing template.
  assets.Write("resources/Bikes/Bike.json", kBikeTemplate);
  assets.Write("audio/engine.wav", "RIFF");
  assets.Scenes({{"Good", kGood}, {"Bad", c.scene}});
  rl::World w;
  rl::SceneManager::Install(w);
  ASSERT_TRUE(rl::SceneManager::LoadScene("Good"));
  w.RunFrames(2, 0.02);
  // A handle and not a pointer: if the failed load destroyed Good's objects, the check further
  // down would see false instead of reading a dead component.
  rl::Handle<Ticker> marker = w.FindObjectOfType<Ticker>();
  ASSERT_TRUE(marker);
  // Stored instead of assuming a number, so the later check depends on the difference alone.
  const int before = marker->updates;

  // Starts after Good has loaded, so just the messages from the failed load and later are
  // searched.
  rl::LogCapture log;
  EXPECT_FALSE(rl::SceneManager::LoadScene("Bad"));
  bool found = false;
  for (const std::string& line : log.Lines()) {
    // Starts true and turns false at the first fragment the line lacks. Fragments spread over two
    // messages do not count: "Probe.small" and "out of range" have to stand in the same line.
    bool all = true;
    for (const char* frag : c.expected) all = all && line.find(frag) != std::string::npos;
    found = found || all;
  }
  EXPECT_TRUE(found) << "no single message with all of the expected parts; got:\n"
                     << [&] {
                          // Joins the captured lines for the failure text, so a changed wording
                          // can be read straight from the test output. It runs only when the check
                          // fails.
                          std::string s;
                          for (const auto& l : log.Lines()) s += l + "\n";
                          return s;
                        }();
  EXPECT_TRUE(log.Contains("scene 'Bad' not loaded; 'Good' keeps running"));
  EXPECT_EQ(rl::SceneManager::GetActiveScene().name, "Good");
  ASSERT_TRUE(marker);
  w.RunFrames(1, 0.02);
  // One frame gives exactly one more update, so the Ticker of Good neither stopped nor ran twice.
  EXPECT_EQ(marker->updates, before + 1);
  EXPECT_EQ(w.AllObjects().size(), 1u);  // nothing of the bad scene was created
}

// Builds a scene text with objects nested to the given depth: the first loop opens an object and
// its children list per level, the second closes them. Deep(2) gives {"objects": [{"name": "N",
// "children": [{"name": "N", "children": []}]}]}.
std::string Deep(int levels) {
  std::string s = R"({"objects": [)";
  for (int i = 0; i < levels; ++i) s += R"({"name": "N", "children": [)";
  for (int i = 0; i < levels; ++i) s += "]}";
  return s + "]}";
}
// Kept at namespace scope because the BadCase stores just the c_str() pointer, which must stay
// valid until the tests have run. Built from kMaxDepth, so the text stays too deep if the limit
// changes.
const std::string kDeep = Deep(rl::SceneFile::kMaxDepth + 5);

INSTANTIATE_TEST_SUITE_P(
    Faults, BadInput,
    ::testing::Values(
        BadCase{"malformed JSON gives the line",
                "{\"objects\": [\n  {\"name\": \"A\"},\n  {\"name\": \"B\",,}\n]}",
                {"scenes/Bad.json:3: malformed JSON"}},
        BadCase{"unknown component type",
                R"({"objects": [{"name": "Canvas", "children": [{"name": "Panel", "children": [
              {"name": "StartButton", "components": [{"type": "Buton"}]}]}]}]})",
                {"scenes/Bad.json: ", "Canvas/Panel/StartButton", "unknown component type 'Buton'"}},
        BadCase{"unknown field",
                R"({"objects": [{"name": "P", "components": [{"type": "Probe", "fields": {"nope": 1}}]}]})",
                {"scenes/Bad.json: P: Probe.nope", "unknown field"}},
        BadCase{
            "wrong value type",
            R"({"objects": [{"name": "P", "components": [{"type": "Probe", "fields": {"i": "three"}}]}]})",
            {"scenes/Bad.json: P: Probe.i: expected an int, got a string \"three\""}},
        BadCase{
            "wrong type deep in a list of records",
            R"({"objects": [{"name": "P", "components": [{"type": "Probe", "fields": {"recs": [{"a": 1}, {"a": true}]}}]}]})",
            {"P: Probe.recs[1].a: expected an int, got a boolean"}},
        BadCase{
            "integer out of range",
            R"({"objects": [{"name": "P", "components": [{"type": "Probe", "fields": {"small": 300}}]}]})",
            {"Probe.small", "out of range"}},
        BadCase{
            "dangling reference",
            R"({"objects": [{"name": "P", "components": [{"type": "Probe", "fields": {"obj": {"ref": 99}}}]}]})",
            {"P: Probe.obj: reference to id 99, which is not in the file"}},
        BadCase{
            "reference of the wrong component type",
            R"({"objects": [{"name": "P", "components": [{"type": "Probe", "fields": {"probe": {"ref": 2}}}]},
                          {"name": "Plain", "id": 2, "components": [{"type": "Target"}]}]})",
            {"P: Probe.probe", "has no Probe component"}},
        BadCase{
            "reference held as any component, to an object without the component it names",
            R"({"objects": [{"name": "P", "components": [{"type": "Probe", "fields": {"anyTarget": {"ref": 2}}}]},
                          {"name": "Managers", "id": 2, "components": [{"type": "Ticker"}, {"type": "Probe"}]}]})",
            {"scenes/Bad.json: P: Probe.anyTarget", "('Managers') has no Target component"}},
        BadCase{
            "reference held as any component, to a component of another type",
            R"({"objects": [{"name": "P", "components": [{"type": "Probe", "fields": {"anyTarget": {"ref": 3}}}]},
                          {"name": "Managers", "components": [{"type": "Ticker", "id": 3}]}]})",
            {"scenes/Bad.json: P: Probe.anyTarget", "reference 3 is a Ticker, not a Target"}},
        BadCase{"reference path that is not there",
                R"({"objects": [{"template": "Bikes/Bike", "id": 5},
                          {"name": "P", "components": [{"type": "Probe", "fields": {"obj": {"ref": 5, "path": "Body/Sidecar"}}}]}]})",
                {"P: Probe.obj", "no object 'Body/Sidecar' inside 'Bike'"}},
        BadCase{"duplicate id",
                R"({"objects": [{"name": "A", "id": 1}, {"name": "B", "id": 1}]})",
                {"scenes/Bad.json: B: id 1 is used twice"}},
        BadCase{
            "missing template",
            R"({"objects": [{"name": "Grid", "children": [{"name": "Bike", "template": "Nope/Missing"}]}]})",
            {"Grid/Bike: template: template 'Nope/Missing' not found"}},
        BadCase{
            "override of an object the template lacks",
            R"({"objects": [{"template": "Bikes/Bike", "overrides": {"Body/Sidecar": {"active": false}}}]})",
            {"Bike: overrides 'Body/Sidecar': no object 'Body/Sidecar' in template 'Bikes/Bike'"}},
        BadCase{
            "override of a field the component lacks",
            R"({"objects": [{"template": "Bikes/Bike", "overrides": {"": {"components": {"Probe": {"speed": 1}}}}}]})",
            {"Bike: overrides '' Probe", "unknown field 'speed'"}},
        BadCase{
            "missing asset",
            R"({"objects": [{"name": "P", "components": [{"type": "Probe", "fields": {"asset": "audio/none.wav"}}]}]})",
            {"P: Probe.asset: asset 'audio/none.wav' not found"}},
        BadCase{
            "asset path leaving the assets folder",
            R"({"objects": [{"name": "P", "components": [{"type": "Probe", "fields": {"asset": "../CMakeLists.txt"}}]}]})",
            {"P: Probe.asset", "must be relative to assets/"}},
        BadCase{
            "unknown enum name",
            R"({"objects": [{"name": "P", "components": [{"type": "Probe", "fields": {"mode": "Medium"}}]}]})",
            {"P: Probe.mode: 'Medium' is not a value of Mode (Off, Low, High)"}},
        BadCase{"event naming an unknown operation",
                R"({"objects": [{"name": "T", "id": 1, "components": [{"type": "Target"}]},
                          {"name": "B", "components": [{"type": "Probe", "fields": {"onClick": [
                            {"target": {"ref": 1}, "component": "Target", "operation": "Fly"}]}}]}]})",
                {"B: Probe.onClick[0]: 'Fly' is not an operation of Target"}},
        BadCase{"event argument of the wrong kind",
                R"({"objects": [{"name": "T", "id": 1, "components": [{"type": "Target"}]},
                          {"name": "B", "components": [{"type": "Probe", "fields": {"onClick": [
                            {"target": {"ref": 1}, "component": "Target", "operation": "Add", "arg": "x"}]}}]}]})",
                {"B: Probe.onClick[0]: Target.Add takes an int argument, got a string \"x\""}},
        BadCase{"event target without the component",
                R"({"objects": [{"name": "T", "id": 1},
                          {"name": "B", "components": [{"type": "Probe", "fields": {"onClick": [
                            {"target": {"ref": 1}, "component": "Target", "operation": "Bump"}]}}]}]})",
                {"B: Probe.onClick[0]: the target 'T' has no Target component"}},
        // The path of a later fault is its own, however the call before it failed.
        BadCase{"event call after one whose target is not in the file",
                R"({"objects": [{"name": "T", "id": 1, "components": [{"type": "Target"}]},
                          {"name": "B", "components": [{"type": "Probe", "fields": {"onClick": [
                            {"target": {"ref": 9}, "component": "Target", "operation": "Bump"},
                            {"target": {"ref": 1}, "component": "Target", "operation": "Fly"}]}}]}]})",
                {"B: Probe.onClick[1]: 'Fly' is not an operation of Target"}},
        BadCase{"event call after one whose object argument is not in the file",
                R"({"objects": [{"name": "T", "id": 1, "components": [{"type": "Target"}]},
                          {"name": "B", "components": [{"type": "Probe", "fields": {"onClick": [
                            {"target": {"ref": 1}, "component": "Target", "operation": "Pick", "arg": {"ref": 9}},
                            {"target": {"ref": 1}, "component": "Target", "operation": "Fly"}]}}]}]})",
                {"B: Probe.onClick[1]: 'Fly' is not an operation of Target"}},
        BadCase{"number too large for a double",
                R"({"objects": [{"name": "A", "layer": 1E400}]})",
                {"scenes/Bad.json: malformed JSON", "number overflow"}},
        BadCase{"objects nested too deep", kDeep.c_str(), {"nested more than"}},
        BadCase{"not a scene at all", "[1, 2, 3]", {"scenes/Bad.json: expected {\"objects\": [...]}"}}),
    [](const ::testing::TestParamInfo<BadCase>& info) {
      // Turns the description into a test name, since GoogleTest accepts just letters, digits and
      // underscores there: "unknown field" becomes "unknown_field".
      std::string n;
      // The cast in the loop matters because isalnum is undefined for negative values, which a
      // plain char may hold.
      for (const char* p = info.param.what; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return n;
    });

// A fault in a template gives two messages: one with the template's file and the exact field, and
// one with the scene and the object that used it. Without the second, a template used by many
// scenes would not show which load failed.
TEST(BadTemplate, FaultInsideATemplateNamesTheTemplateFile) {
  RegisterDataTestTypes();
  TempAssets assets;
  // The boolean for the int field i is the one fault; the scene that uses the template is well
  // formed.
  assets.Write("resources/Broken.json",
               R"({"name": "Broken", "components": [{"type": "Probe", "fields": {"i": false}}]})");
  rl::World w;
  rl::LogCapture log;
  EXPECT_FALSE(rl::SceneFile::LoadText(R"({"objects": [{"template": "Broken"}]})", "scenes/Uses.json", w,
                                       assets.root()));
  EXPECT_TRUE(log.Contains("resources/Broken.json: Broken: Probe.i: expected an int, got a boolean"));
  // The scene's object has no name, so its path in the message reads GameObject.
  EXPECT_TRUE(log.Contains("scenes/Uses.json: GameObject: template: template 'Broken' has faults"));
}

// Loop has a child made from Loop, so expanding it without a check would never end. The loader has
// to notice the cycle and fail like any other fault, with a false result and a message naming the
// template.
TEST(BadTemplate, TemplateContainingItselfIsRefused) {
  RegisterDataTestTypes();
  TempAssets assets;
  assets.Write("resources/Loop.json", R"({"name": "Loop", "children": [{"template": "Loop"}]})");
  rl::World w;
  rl::LogCapture log;
  EXPECT_FALSE(
      rl::SceneFile::LoadText(R"({"objects": [{"template": "Loop"}]})", "scenes/L.json", w, assets.root()));
  EXPECT_TRUE(log.Contains("template 'Loop' contains itself"));
}

}  // namespace
