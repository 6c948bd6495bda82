// Every field kind survives writing a scene and loading it back, and the forms a hand-written
// file may use read as intended.
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "DataTestTypes.h"
#include "TempAssets.h"
#include "platform/core/Log.h"
#include "platform/data/SceneFile.h"

using namespace datatest;

namespace {

// Puts rl::SceneFile to the test through Probe, by two routes. One test fills a world in code,
// saves it to text, loads that text into a fresh world and compares the two field by field; the
// others load short JSON texts written by hand and look at the resulting components. SetUp
// registers the component types and writes one asset file before a test body runs, because scene
// texts name both. The worlds are local to the tests, so no objects pass from one test to another.
class RoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDataTestTypes();
    // The content is a stub. The file has to exist because an asset field naming a missing file
    // makes the whole load fail.
    assets_.Write("audio/engine.wav", "RIFF");
  }
  TempAssets assets_;
};

// Goes through AllObjects, which reaches the inactive "Off" as well. The first match is returned,
// so names in a test world must be unique, and the result is null when nothing matches.
rl::GameObject* FindIn(rl::World& w, const std::string& name) {
  for (rl::GameObject* go : w.AllObjects())
    if (go->name() == name) return go;
  return nullptr;
}

// Builds Root with the children Child and Off. The fields set on Root's Probe get values unlike
// their defaults, so a field lost in writing or reading shows up as a mismatch. References stay
// inside this world, since the saved text can point at nothing else. A new field kind needs a
// value here and a matching check in the test below.
void Fill(rl::World& w) {
  rl::GameObject& root = w.CreateObject("Root");
  root.set_tag("Player");
  root.set_layer(8);
  root.transform().set_localPosition({1.5f, -2, 3.25f});
  root.transform().set_localEulerAngles({10, 200, 30});
  root.transform().set_localScale({2, 2, 0.5f});
  rl::GameObject& child = w.CreateObject("Child", &root.transform());
  rl::GameObject& off = w.CreateObject("Off", &root.transform());
  // Covers the active flag, and makes obj and probe below refer to something inactive.
  off.SetActive(false);
  Target& target = child.AddComponent<Target>();
  (void)target;
  Probe& other = off.AddComponent<Probe>();
  // A marker: 77 tells this Probe from Root's own, whose i is -123456, when the probe reference is
  // followed after loading.
  other.i = 77;

  Probe& p = root.AddComponent<Probe>();
  p.i = -123456;
  // This is 2^53 + 1, the first whole number a double cannot hold. Passing through a double would
  // turn the final 3 into a 2.
  p.big = 9007199254740993LL;
  // Fits an unsigned byte but not a signed one, so reading it as signed would give -6.
  p.small = 250;
  // Neither 0.1 nor 1/3 has an exact binary form, so the text must carry enough digits to give
  // back the very same bits.
  p.f = 0.1f;
  p.d = 1.0 / 3.0;
  p.b = true;
  // The quote has to be escaped in the JSON, and the last two bytes are one UTF-8 character that
  // must come back unchanged.
  p.s = "quote \" and unicode \xC3\xA9";
  p.mode = Mode::High;
  p.gear = Second;
  p.v2 = {1.25f, -7};
  p.v3 = {0.3f, 0.6f, 0.9f};
  p.v4 = {1, 2, 3, 4};
  p.q = rl::Quat::Euler(12, 34, 56);
  p.col = {0.1f, 0.2f, 0.3f, 0.4f};
  p.rec = {5, "five"};
  p.outer.inner = {6, "six"};
  p.outer.list = {{7, "seven"}, {8, ""}};
  p.outer.where = {9, 10, 11};
  p.recs = {{1, "a"}, {2, "b"}, {3, "c"}};
  p.ints = {3, 1, 4, 1, 5};
  p.names = {"x", "", "z"};
  // The empty middle row must be written too; if it were dropped, {3} would move from index 2 to
  // index 1.
  p.grid = {{1, 2}, {}, {3}};
  p.fixed = {0.5f, 1.5f, 2.5f};
  p.carr[0] = 42;
  p.carr[1] = -42;
  p.modes = {Mode::Low, Mode::Off, Mode(3)};  // 3 has no name: written as a number
  p.obj = off.handle();
  p.xf = &child.transform();
  p.probe = &other;
  p.anyComp = &target;
  // The null in the middle has to keep its slot, so that Root stays at index 2.
  p.objs = {child.handle(), nullptr, root.handle()};
  p.asset = {"audio/engine.wav"};
  // The six bindings cover the argument kinds one by one: int, object, string, float, bool and no
  // argument. They all call the Target on Child, so a single Invoke can be checked on one
  // component.
  p.onClick.bindings.push_back(rl::EventBinding(child.handle(), "Target", "Add", rl::EventArg::Int(3)));
  p.onClick.bindings.push_back(
      rl::EventBinding(child.handle(), "Target", "Pick", rl::EventArg::Object(off.handle())));
  p.onClick.bindings.push_back(rl::EventBinding(child.handle(), "Target", "Say", rl::EventArg::String("hi")));
  p.onClick.bindings.push_back(
      rl::EventBinding(child.handle(), "Target", "Scale", rl::EventArg::Float(0.25f)));
  p.onClick.bindings.push_back(rl::EventBinding(child.handle(), "Target", "Flag", rl::EventArg::Bool(true)));
  p.onClick.bindings.push_back(rl::EventBinding(child.handle(), "Target", "Bump"));
}

TEST_F(RoundTrip, EveryFieldKindSurvivesSaveAndLoad) {
  // Declared outside the block so that the text outlives the first world. That world is gone
  // before loading starts, so the references checked below cannot lead to its objects.
  std::string text;
  {
    rl::World w;
    Fill(w);
    text = rl::SceneFile::SaveWorld(w);
  }
  rl::World w;
  // Created just before the load, so the check for empty lines covers the loader's messages:
  // success must come without any warning.
  rl::LogCapture log;
  ASSERT_TRUE(rl::SceneFile::LoadText(text, "saved.json", w, assets_.root())) << text;
  EXPECT_TRUE(log.Lines().empty());

  rl::GameObject* root = FindIn(w, "Root");
  rl::GameObject* child = FindIn(w, "Child");
  rl::GameObject* off = FindIn(w, "Off");
  // The pointers are dereferenced from here on, so a missing object has to end the test.
  ASSERT_TRUE(root && child && off);
  EXPECT_EQ(root->tag(), "Player");
  EXPECT_EQ(root->layer(), 8);
  EXPECT_FALSE(off->activeSelf());
  EXPECT_EQ(child->transform().parent(), &root->transform());
  EXPECT_EQ(root->transform().localPosition(), rl::Vector3(1.5f, -2, 3.25f));
  // Compared by angle because a transform's rotation passes through euler degrees in the file and
  // may come back slightly different.
  EXPECT_LT(rl::Quat::Angle(root->transform().localRotation(), rl::Quat::Euler(10, 200, 30)), 0.01f);
  EXPECT_EQ(root->transform().localScale(), rl::Vector3(2, 2, 0.5f));

  Probe* p = root->GetComponent<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->i, -123456);
  EXPECT_EQ(p->big, 9007199254740993LL);
  EXPECT_EQ(p->small, 250);
  // Exact comparison is intended here and for the double: a tolerance would hide digits lost in
  // the text.
  EXPECT_EQ(p->f, 0.1f);
  EXPECT_EQ(p->d, 1.0 / 3.0);
  EXPECT_TRUE(p->b);
  EXPECT_EQ(p->s, "quote \" and unicode \xC3\xA9");
  EXPECT_EQ(p->mode, Mode::High);
  EXPECT_EQ(p->gear, Second);
  EXPECT_EQ(p->v2, rl::Vector2(1.25f, -7));
  EXPECT_EQ(p->v3, rl::Vector3(0.3f, 0.6f, 0.9f));
  EXPECT_EQ(p->v4, rl::Vector4(1, 2, 3, 4));
  EXPECT_EQ(p->q, rl::Quat::Euler(12, 34, 56));  // quaternion fields are written exactly
  EXPECT_EQ(p->col, rl::Color(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(p->rec, (Inner{5, "five"}));
  EXPECT_EQ(p->outer.inner, (Inner{6, "six"}));
  EXPECT_EQ(p->outer.list, (std::vector<Inner>{{7, "seven"}, {8, ""}}));
  EXPECT_EQ(p->outer.where, rl::Vector3(9, 10, 11));
  EXPECT_EQ(p->recs, (std::vector<Inner>{{1, "a"}, {2, "b"}, {3, "c"}}));
  EXPECT_EQ(p->ints, (std::vector<int>{3, 1, 4, 1, 5}));
  EXPECT_EQ(p->names, (std::vector<std::string>{"x", "", "z"}));
  EXPECT_EQ(p->grid, (std::vector<std::vector<int>>{{1, 2}, {}, {3}}));
  EXPECT_EQ(p->fixed, (std::array<float, 3>{0.5f, 1.5f, 2.5f}));
  EXPECT_EQ(p->carr[0], 42);
  EXPECT_EQ(p->carr[1], -42);
  EXPECT_EQ(p->modes, (std::vector<Mode>{Mode::Low, Mode::Off, Mode(3)}));
  // References are compared with objects of the new world, which shows that they were resolved
  // again and not merely stored.
  EXPECT_EQ(p->obj.get(), off);
  EXPECT_EQ(p->xf.get(), &child->transform());
  EXPECT_EQ(p->probe.get(), off->GetComponent<Probe>());
  EXPECT_EQ(p->probe->i, 77);
  EXPECT_EQ(p->anyComp.get(), child->GetComponent<Target>());
  ASSERT_EQ(p->objs.size(), 3u);
  EXPECT_EQ(p->objs[0].get(), child);
  EXPECT_FALSE(p->objs[1]);
  EXPECT_EQ(p->objs[2].get(), root);
  EXPECT_EQ(p->asset.path, "audio/engine.wav");

  // Writing the loaded scene again gives the same components and fields.
  EXPECT_EQ(rl::SceneFile::SaveWorld(w), rl::SceneFile::Save({root}));
  // (transforms aside: rotations are written as euler degrees and may move in the last digit)
  std::function<void(nlohmann::json&)> dropTransforms = [&](nlohmann::json& j) {
    // Erased before the walk goes deeper, so no time is spent inside it. The recursion passes
    // through arrays as well as objects and so reaches nested children; plain values end it.
    if (j.is_object()) j.erase("transform");
    if (j.is_structured())
      for (auto& v : j) dropTransforms(v);
  };
  // Parsed before comparing, so that layout and key order do not count, only content.
  auto first = nlohmann::json::parse(text), second = nlohmann::json::parse(rl::SceneFile::SaveWorld(w));
  dropTransforms(first);
  dropTransforms(second);
  EXPECT_EQ(first, second);

  // The event calls reach the loaded target with their arguments.
  ASSERT_EQ(p->onClick.bindings.size(), 6u);
  // Runs the six bindings once against the loaded Child, so added is 0 + 3 and bumps is 1.
  p->onClick.Invoke();
  Target* t = child->GetComponent<Target>();
  EXPECT_EQ(t->added, 3);
  EXPECT_EQ(t->picked, "Off");
  EXPECT_EQ(t->said, "hi");
  EXPECT_EQ(t->scaled, 0.25f);
  EXPECT_TRUE(t->flag);
  EXPECT_EQ(t->bumps, 1);
}

// Hand-written forms: each case sets fields of a Probe and checks what they became.
struct FormCase {
  // Shown by SCOPED_TRACE when the case fails.
  const char* what;
  // A complete JSON object, pasted in as the value of "fields".
  const char* fields;
  std::function<void(const Probe&)> check;
};

TEST_F(RoundTrip, HandWrittenFormsReadAsIntended) {
  const FormCase cases[] = {
      {"enum by name", R"({"mode": "Low"})", [](const Probe& p) { EXPECT_EQ(p.mode, Mode::Low); }},
      {"enum by number", R"({"mode": 5})", [](const Probe& p) { EXPECT_EQ(p.mode, Mode::High); }},
      {"unnamed enum by number", R"({"gear": 2})", [](const Probe& p) { EXPECT_EQ(p.gear, Second); }},
      {"rotation as euler degrees", R"({"q": [0, 90, 0]})",
       [](const Probe& p) { EXPECT_LT(rl::Quat::Angle(p.q, rl::Quat::Euler(0, 90, 0)), 1e-3f); }},
      {"rotation as a quaternion object (normalised)", R"({"q": {"x": 0, "y": 0, "z": 0, "w": 2}})",
       [](const Probe& p) { EXPECT_EQ(p.q, rl::Quaternion(1, 0, 0, 0)); }},
      {"vector as an object", R"({"v3": {"x": 1, "y": 2, "z": 3}})",
       [](const Probe& p) { EXPECT_EQ(p.v3, rl::Vector3(1, 2, 3)); }},
      {"colour as hex", R"({"col": "#FF000080"})",
       [](const Probe& p) {
         // The hex pairs are red, green, blue and alpha: FF is 255 / 255 = 1, and 80 is 128 / 255,
         // about 0.502.
         EXPECT_EQ(p.col.r, 1.0f);
         EXPECT_EQ(p.col.g, 0.0f);
         EXPECT_NEAR(p.col.a, 128 / 255.0f, 1e-6f);
       }},
      {"colour without alpha", R"({"col": [0.5, 0.5, 0.5]})",
       [](const Probe& p) { EXPECT_EQ(p.col.a, 1.0f); }},
      {"integral float for an int", R"({"i": 3.0})", [](const Probe& p) { EXPECT_EQ(p.i, 3); }},
      {"integer for a float", R"({"f": 2})", [](const Probe& p) { EXPECT_EQ(p.f, 2.0f); }},
      {"record set in part keeps the rest", R"({"outer": {"inner": {"s": "only"}}})",
       [](const Probe& p) {
         // The file sets s alone, so a keeps its default 0.
         EXPECT_EQ(p.outer.inner, (Inner{0, "only"}));
       }},
      {"short fixed array leaves the tail", R"({"fixed": [9]})",
       [](const Probe& p) {
         // One value fills slot 0; slots 1 and 2 keep their default 0.
         EXPECT_EQ(p.fixed, (std::array<float, 3>{9, 0, 0}));
       }},
      {"null reference and null asset", R"({"obj": null, "asset": null})",
       [](const Probe& p) {
         EXPECT_FALSE(p.obj);
         EXPECT_TRUE(p.asset.empty());
       }},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each case, so that Find("P") cannot return the object of an earlier one.
    rl::World w;
    std::string text =
        std::string(R"({"objects": [{"name": "P", "components": [{"type": "Probe", "fields": )") + c.fields +
        "}]}]}";
    rl::LogCapture log;
    // A failed load ends the whole test, not just this case. The first logged message is shown, if
    // there is one.
    ASSERT_TRUE(rl::SceneFile::LoadText(text, "forms.json", w, assets_.root()))
        << (log.Lines().empty() ? "" : log.Lines()[0]);
    c.check(*w.Find("P")->GetComponent<Probe>());
  }
}

// First refers forward to Later, which stands after it in the file. If objects woke as soon as
// they were read, obj would still be null in Awake and awakeObjAlive would be false.
TEST_F(RoundTrip, FieldsAndReferencesAreSetBeforeAnyAwake) {
  rl::World w;
  const char* text = R"({"objects": [
    {"name": "First", "components": [{"type": "Probe", "fields": {"i": 9, "obj": {"ref": 2}}}]},
    {"name": "Later", "id": 2}
  ]})";
  ASSERT_TRUE(rl::SceneFile::LoadText(text, "awake.json", w, assets_.root()));
  Probe* p = w.Find("First")->GetComponent<Probe>();
  EXPECT_EQ(p->awakeI, 9);
  EXPECT_TRUE(p->awakeObjAlive);
  EXPECT_EQ(p->awakeObjName, "Later");
}

// The object "other" lists a Target before its Probe, so taking the first component would be
// wrong; i = 4 confirms the right one. anyComp refers to a component by the component's own id
// instead of going through its object.
TEST_F(RoundTrip, ComponentFieldGivenAnObjectTakesItsComponentOfThatType) {
  rl::World w;
  const char* text = R"({"objects": [
    {"name": "P", "components": [{"type": "Probe", "fields": {"probe": {"ref": "other"}, "anyComp": {"ref": "t"},
                                                                "anyTarget": {"ref": "managers"}}}]},
    {"name": "Other", "id": "other", "components": [{"type": "Target"}, {"type": "Probe", "fields": {"i": 4}}]},
    {"name": "T", "components": [{"type": "Target", "id": "t", "enabled": false}]},
    {"name": "Managers", "id": "managers", "components": [{"type": "Ticker"}, {"type": "LoudTarget"}]}
  ]})";
  ASSERT_TRUE(rl::SceneFile::LoadText(text, "refs.json", w, assets_.root()));
  Probe* p = w.Find("P")->GetComponent<Probe>();
  ASSERT_TRUE(p->probe);
  EXPECT_EQ(p->probe->i, 4);
  EXPECT_EQ(p->anyComp.get(), w.Find("T")->GetComponent<Target>());
  EXPECT_FALSE(p->anyComp->enabled());
  // A field held as any component but registered as a Target's takes the object's Target (here
  // a subclass of it), not its first component.
  EXPECT_EQ(p->anyTarget.get(), w.Find("Managers")->GetComponent<LoudTarget>());
}

// LoudTarget declares volume alone; bumps and Add come from Target. The binding names the
// subclass, so the lookup of the operation has to reach the base.
TEST_F(RoundTrip, InheritedFieldsAndOperationsWorkOnTheSubclass) {
  rl::World w;
  const char* text = R"({"objects": [
    {"name": "Loud", "id": 1, "components": [{"type": "LoudTarget", "fields": {"bumps": 2, "volume": 11}}]},
    {"name": "Button", "components": [{"type": "Probe", "fields": {"onClick": [
      {"target": {"ref": 1}, "component": "LoudTarget", "operation": "Add", "arg": 5}]}}]}
  ]})";
  rl::LogCapture log;
  ASSERT_TRUE(rl::SceneFile::LoadText(text, "loud.json", w, assets_.root()))
      << (log.Lines().empty() ? "" : log.Lines()[0]);
  auto* loud = w.Find("Loud")->GetComponent<LoudTarget>();
  EXPECT_EQ(loud->bumps, 2);
  EXPECT_EQ(loud->volume, 11);
  w.Find("Button")->GetComponent<Probe>()->onClick.Invoke();
  EXPECT_EQ(loud->added, 5);
}

}  // namespace
