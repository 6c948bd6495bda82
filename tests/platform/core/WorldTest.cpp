// Behaviour of the object tree, the component lifecycle, timed calls, coroutines and handles.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace rl {
namespace {

// Matches the 0.02 s fixed step counted in the Clock test, so one frame brings one FixedUpdate and
// n frames last n * 0.02 s.
constexpr double kDt = 0.02;

// Records every hook it receives into a shared journal, tagged with its label.
struct Journal {
  std::vector<std::string> lines;
  void Add(const std::string& s) { lines.push_back(s); }
  int CountOf(const std::string& s) const { return int(std::count(lines.begin(), lines.end(), s)); }
  // Gives the first match, or -1 when the line is absent. As -1 is below every real index, an
  // order check means something only once its left-hand line is known to be present.
  int IndexOf(const std::string& s) const {
    auto it = std::find(lines.begin(), lines.end(), s);
    return it == lines.end() ? -1 : int(it - lines.begin());
  }
};

struct Recorder : Component {
  Journal* journal = nullptr;
  std::string label;
  // Without a journal the hook leaves no trace, so the journal must be set before the first hook
  // that a test wants to see.
  void Rec(const char* what) {
    if (journal) journal->Add(label + ":" + what);
  }
  void Awake() override { Rec("Awake"); }
  void OnEnable() override { Rec("OnEnable"); }
  void Start() override { Rec("Start"); }
  void FixedUpdate() override { Rec("FixedUpdate"); }
  void Update() override { Rec("Update"); }
  void LateUpdate() override { Rec("LateUpdate"); }
  void OnDisable() override { Rec("OnDisable"); }
  void OnDestroy() override { Rec("OnDestroy"); }
};

Recorder& AddRecorder(GameObject& go, Journal& j, std::string label) {
  // Fields are set before Awake, as the scene loader does.
  go.world().SuspendAwake();
  // An active object would run Awake and OnEnable inside this call, while journal is still null,
  // and Rec would drop both lines.
  auto& r = go.AddComponent<Recorder>();
  r.journal = &j;
  r.label = std::move(label);
  // Hooks held back run before this returns, so a caller can check the journal at once. On an
  // inactive object they stay pending until activation.
  go.world().ResumeAwake();
  return r;
}

TEST(Lifecycle, AwakeAndEnableAtCreationStartBeforeFirstUpdate) {
  Journal j;  // outlives the world, whose end still reports OnDisable/OnDestroy
  World world;
  GameObject& go = world.CreateObject("A");
  AddRecorder(go, j, "a");
  EXPECT_EQ(j.lines, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
  world.Frame(kDt);
  // Start must be present first. Each later index then has to exceed one that is already at least
  // 0, so the chain also proves that the other hooks ran.
  ASSERT_GE(j.IndexOf("a:Start"), 0);
  EXPECT_LT(j.IndexOf("a:Start"), j.IndexOf("a:FixedUpdate"));
  EXPECT_LT(j.IndexOf("a:FixedUpdate"), j.IndexOf("a:Update"));
  EXPECT_LT(j.IndexOf("a:Update"), j.IndexOf("a:LateUpdate"));
  world.Frame(kDt);
  EXPECT_EQ(j.CountOf("a:Start"), 1);
  EXPECT_EQ(j.CountOf("a:Update"), 2);
}

// Spawns a Recorder object from its Update on the first frame.
struct Spawner : Component {
  // Must be set before the first Update, which dereferences it unchecked.
  Journal* journal = nullptr;
  bool done = false;
  void Update() override {
    if (done) return;
    done = true;
    AddRecorder(world().CreateObject("Spawned"), *journal, "s");
    journal->Add("spawned");
  }
};

TEST(Lifecycle, ObjectCreatedDuringUpdateStartsOnTheNextFrame) {
  Journal j;  // outlives the world, whose end still reports OnDisable/OnDestroy
  World world;
  world.CreateObject("Spawner").AddComponent<Spawner>().journal = &j;
  world.Frame(kDt);  // Spawner starts, and its first Update creates s
  EXPECT_EQ(j.CountOf("s:Awake"), 1);
  EXPECT_EQ(j.CountOf("s:Start"), 0);
  EXPECT_EQ(j.CountOf("s:Update"), 0);
  EXPECT_EQ(j.CountOf("s:LateUpdate"), 0)
      << "a component created in Update gets no LateUpdate before its Start";
  // With the first frame's lines gone, index 0 below means Start is the first hook s receives in
  // the second frame, ahead of its FixedUpdate and Update.
  j.lines.clear();
  world.Frame(kDt);
  EXPECT_EQ(j.IndexOf("s:Start"), 0);
  EXPECT_EQ(j.CountOf("s:Update"), 1);
}

TEST(Lifecycle, InactiveObjectWaitsForActivationAndDisabledComponentGetsNoHooks) {
  Journal j;  // outlives the world, whose end still reports OnDisable/OnDestroy
  World world;
  GameObject& parent = world.CreateObject("Parent");
  // Deactivated before the child exists, so the recorder is added under an inactive hierarchy and
  // even its Awake is held back. The child's own flag stays true.
  parent.SetActive(false);
  GameObject& child = world.CreateObject("Child", &parent.transform());
  AddRecorder(child, j, "c");
  world.RunFrames(3, kDt);
  EXPECT_TRUE(j.lines.empty());
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());
  // Activation reaches down the tree and runs the pending Awake and OnEnable before SetActive
  // returns. Start still waits for a frame.
  parent.SetActive(true);
  EXPECT_EQ(j.lines, (std::vector<std::string>{"c:Awake", "c:OnEnable"}));
  world.Frame(kDt);
  EXPECT_EQ(j.CountOf("c:Start"), 1);

  auto* rec = child.GetComponent<Recorder>();
  rec->set_enabled(false);
  EXPECT_EQ(j.lines.back(), "c:OnDisable");
  j.lines.clear();
  world.RunFrames(2, kDt);
  EXPECT_TRUE(j.lines.empty());
}

TEST(Lifecycle, DestroyRunsAtEndOfFrameChildrenToo) {
  Journal j;  // outlives the world, whose end still reports OnDisable/OnDestroy
  World world;
  GameObject& root = world.CreateObject("Root");
  GameObject& kid = world.CreateObject("Kid", &root.transform());
  AddRecorder(root, j, "r");
  AddRecorder(kid, j, "k");
  world.Frame(kDt);
  // Handles can be asked after the objects are gone, whereas the references root and kid must not
  // be used once the next frame has ended.
  Handle<GameObject> hr = root, hk = kid;
  Handle<Recorder> hc = kid.GetComponent<Recorder>();
  // Only schedules the removal. The handle still resolves until the end of the next Frame, when
  // the child goes together with its parent although only the root was named.
  world.Destroy(root);
  EXPECT_TRUE(hr) << "destruction waits for the end of the frame";
  world.Frame(kDt);
  EXPECT_FALSE(hr);
  EXPECT_FALSE(hk);
  EXPECT_FALSE(hc);
  EXPECT_EQ(j.CountOf("r:OnDestroy"), 1);
  EXPECT_EQ(j.CountOf("k:OnDestroy"), 1);
  EXPECT_LT(j.IndexOf("k:OnDisable"), j.IndexOf("k:OnDestroy"));
  EXPECT_EQ(world.Find("Kid"), nullptr);
}

TEST(Lifecycle, DelayedDestroyCountsGameTime) {
  World world;
  Handle<GameObject> h = world.CreateObject("Temp");
  // The delay ends between the two checks: 24 frames make 0.48 s and 26 make 0.52 s. Skipping the
  // check at 25 frames avoids depending on rounding at exactly 0.50 s.
  world.Destroy(*h, 0.5f);
  world.RunFrames(24, kDt);  // 0.48 s
  EXPECT_TRUE(h);
  world.RunFrames(2, kDt);
  EXPECT_FALSE(h);
}

TEST(Liveness, SceneUnloadEndsHandlesButKeepsPersistentObjects) {
  World world;
  Handle<GameObject> sceneObj = world.CreateObject("Level");
  GameObject& keeper = world.CreateObject("Ads");
  world.DontDestroyOnLoad(keeper);
  Handle<GameObject> kept = keeper;
  // Created after its parent was marked, and not marked itself: survival comes from standing under
  // a persistent root.
  GameObject& keptChild = world.CreateObject("AdsChild", &keeper.transform());
  Handle<GameObject> keptChildH = keptChild;
  // Takes effect at once. No frame runs between the unload and the checks.
  world.UnloadScene();
  EXPECT_FALSE(sceneObj);
  EXPECT_TRUE(kept);
  EXPECT_TRUE(keptChildH);
  // A slot reused by a new object must not revive an old handle.
  for (int i = 0; i < 10; ++i) world.CreateObject("New");
  EXPECT_FALSE(sceneObj);
}

// ---------------- Instantiate ----------------

struct Linker : Component {
  // One reference for each case Instantiate must tell apart: the copied object itself, a child
  // inside the copied tree, and an object outside it.
  Handle<GameObject> self, child, outside;
  Handle<Linker> sibling;
  std::vector<Handle<Transform>> list;
  int value = 0;
};

TEST(Instantiate, InnerReferencesPointIntoTheCopyOuterOnesStay) {
  World world;
  GameObject& outside = world.CreateObject("Outside");
  GameObject& tpl = world.CreateTemplate("Bike");
  GameObject& wheel = world.CreateObject("Wheel", &tpl.transform());
  wheel.transform().set_localPosition({0, 0, 1});
  auto& a = tpl.AddComponent<Linker>();
  auto& b = wheel.AddComponent<Linker>();
  a.self = tpl;
  a.child = wheel;
  a.outside = outside;
  a.sibling = &b;
  // Mixes an inner and an outer target in one vector, so each element must be judged on its own
  // rather than the list as a whole.
  a.list = {&wheel.transform(), &outside.transform()};
  a.value = 7;
  EXPECT_EQ(world.Find("Bike"), nullptr) << "templates are never found";

  // The wheel sits at local (0, 0, 1), so placing the copy's root at (10, 0, 0) puts the copied
  // wheel at world (10, 0, 1), as checked below.
  GameObject& copy = world.Instantiate(tpl, {10, 0, 0}, Quat::identity);
  EXPECT_EQ(copy.name(), "Bike(Clone)");
  auto* ca = copy.GetComponent<Linker>();
  ASSERT_NE(ca, nullptr);
  GameObject* copyWheel = &copy.transform().GetChild(0)->gameObject();
  EXPECT_EQ(ca->self.get(), &copy);
  EXPECT_EQ(ca->child.get(), copyWheel);
  EXPECT_EQ(ca->outside.get(), &outside);
  // A handle to a component follows the same rule as one to an object: it lands on the Linker of
  // the copied wheel, not on b.
  EXPECT_EQ(ca->sibling.get(), copyWheel->GetComponent<Linker>());
  ASSERT_EQ(ca->list.size(), 2u);
  EXPECT_EQ(ca->list[0].get(), &copyWheel->transform());
  EXPECT_EQ(ca->list[1].get(), &outside.transform());
  EXPECT_EQ(ca->value, 7);
  EXPECT_NEAR(copyWheel->transform().position().x, 10, 1e-5);
  EXPECT_NEAR(copyWheel->transform().position().z, 1, 1e-5);
  // The template is untouched and a second copy is independent.
  EXPECT_EQ(a.child.get(), &wheel);
  GameObject& copy2 = world.Instantiate(tpl);
  EXPECT_NE(copy2.GetComponent<Linker>()->child.get(), copyWheel);
  // The copy is active although its source is not, so the inactive state of a template is not
  // carried over.
  EXPECT_TRUE(copy.activeInHierarchy());
  EXPECT_FALSE(tpl.activeInHierarchy());
}

TEST(Instantiate, CopyIsAwakeAndStartsNextFrame) {
  Journal j;  // outlives the world, whose end still reports OnDisable/OnDestroy
  World world;
  GameObject& tpl = world.CreateTemplate("T");
  auto& r = tpl.AddComponent<Recorder>();
  // No SuspendAwake is needed here, because a component on a template gets no Awake that could run
  // too early.
  r.journal = &j;
  r.label = "t";
  EXPECT_TRUE(j.lines.empty()) << "a template never wakes";
  world.Instantiate(tpl);
  // These lines can appear only if journal and label were copied before the clone's Awake. With a
  // null journal Rec would have written nothing.
  EXPECT_EQ(j.lines, (std::vector<std::string>{"t:Awake", "t:OnEnable"}));
  world.Frame(kDt);
  EXPECT_EQ(j.CountOf("t:Start"), 1);
}

// ---------------- timed calls ----------------

struct Timed : Component {
  std::vector<std::string> fired;
  // Runs parallel to fired: at[i] is the game time at which fired[i] was added.
  std::vector<double> at;
  void Fire(const std::string& n) {
    fired.push_back(n);
    at.push_back(Time::timeAsDouble());
  }
};

TEST(TimedCalls, FireAfterDelayAndRepeatAtRate) {
  World world;
  auto& t = world.CreateObject("T").AddComponent<Timed>();
  t.Invoke("once", 0.1f, [&] { t.Fire("once"); });
  // The first delay and the period are separate: due times are 0.05, 0.15, 0.25 and then 0.35 s.
  // With 0.02 s frames the first call comes in the third frame, at 0.06 s.
  t.InvokeRepeating("tick", 0.05f, 0.1f, [&] { t.Fire("tick"); });
  world.RunFrames(4, kDt);  // 0.08 s
  EXPECT_EQ(t.fired, (std::vector<std::string>{"tick"}));
  // The one-shot is due exactly here. 0.1f is slightly above 0.1 as a double, so this also pins
  // that such rounding does not delay the call to a sixth frame.
  world.RunFrames(1, kDt);  // 0.10 s
  EXPECT_EQ(t.fired, (std::vector<std::string>{"tick", "once"}));
  world.RunFrames(10, kDt);  // 0.30 s: ticks at 0.15, 0.25
  EXPECT_EQ(std::count(t.fired.begin(), t.fired.end(), "tick"), 3);
  // A repeating call stays pending after it fires, while a one-shot leaves the list with its only
  // call.
  EXPECT_TRUE(t.IsInvoking("tick"));
  EXPECT_FALSE(t.IsInvoking("once"));
}

TEST(TimedCalls, CancelByNameLeavesOthers) {
  World world;
  auto& t = world.CreateObject("T").AddComponent<Timed>();
  t.Invoke("a", 0.1f, [&] { t.Fire("a"); });
  t.Invoke("b", 0.1f, [&] { t.Fire("b"); });
  t.Invoke("a", 0.2f, [&] { t.Fire("a"); });
  // Removes both calls named "a", due at 0.1 and 0.2 s. The 20 frames make 0.40 s, long enough for
  // either to have shown up.
  t.CancelInvoke("a");
  world.RunFrames(20, kDt);
  EXPECT_EQ(t.fired, (std::vector<std::string>{"b"}));
}

struct ScaleCase {
  float scale;
  int frames;  // frames of 0.02 s real time
  bool expectFired;
};

class TimeScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(TimeScaleTest, TimedCallsAndCoroutinesStretchWithTimeScale) {
  const ScaleCase c = GetParam();
  World world;
  auto& t = world.CreateObject("T").AddComponent<Timed>();
  bool resumed = false;
  Time::set_timeScale(c.scale);
  t.Invoke("go", 1.0f, [&] { t.Fire("go"); });
  // The flag comes in as a parameter because parameters are copied into the coroutine frame. A
  // capture would live in the temporary lambda, which is gone after this statement, long before
  // the wait ends.
  t.StartCoroutine([](bool* flag) -> Coroutine {
    co_await WaitForSeconds(1.0);
    *flag = true;
  }(&resumed));
  world.RunFrames(c.frames, kDt);
  EXPECT_EQ(!t.fired.empty(), c.expectFired);
  EXPECT_EQ(resumed, c.expectFired);
}

// Game time is frames * 0.02 * scale, set against a 1 s delay. At 0.4, 120 frames give 0.96 s and
// 126 give 1.008 s; at 2.0, 26 frames give 1.04 s; at 0 no number of frames is enough.
INSTANTIATE_TEST_SUITE_P(Scales, TimeScaleTest,
                         ::testing::Values(ScaleCase{1.0f, 49, false}, ScaleCase{1.0f, 51, true},
                                           ScaleCase{0.4f, 120, false}, ScaleCase{0.4f, 126, true},
                                           ScaleCase{0.0f, 1000, false}, ScaleCase{2.0f, 26, true}));

// ---------------- coroutines ----------------

struct Routines : Component {
  std::vector<std::string> steps;
  Coroutine Inner() {
    steps.push_back("inner-begin");
    co_await WaitForSeconds(0.1);
    steps.push_back("inner-end");
  }
  Coroutine Outer() {
    steps.push_back("outer-begin");
    // Runs Inner up to its own wait straight away, then holds Outer until Inner has finished.
    // Outer goes on in the same frame in which Inner ends.
    co_await Inner();
    steps.push_back("outer-after-inner");
    co_await NextFrame();
    steps.push_back("outer-next-frame");
  }
  // Has no end of its own. It adds one tick when started and one per frame after that, so the
  // number of steps shows how long it was running.
  Coroutine Forever() {
    for (;;) {
      steps.push_back("tick");
      co_await NextFrame();
    }
  }
};

TEST(Coroutines, RunToFirstWaitAtOnceAndNestRoutines) {
  World world;
  auto& r = world.CreateObject("R").AddComponent<Routines>();
  r.StartCoroutine(r.Outer());
  // Both lines are there before any frame has run, as StartCoroutine returns only when the nested
  // routine reaches its wait.
  EXPECT_EQ(r.steps, (std::vector<std::string>{"outer-begin", "inner-begin"}));
  world.RunFrames(5, kDt);  // 0.10 s
  EXPECT_EQ(r.steps.back(), "outer-after-inner");
  world.Frame(kDt);
  EXPECT_EQ(r.steps.back(), "outer-next-frame");
}

TEST(Coroutines, DeactivationStopsThemAndStopByHandleWorks) {
  World world;
  GameObject& go = world.CreateObject("R");
  auto& r = go.AddComponent<Routines>();
  r.StartCoroutine(r.Forever());
  world.RunFrames(3, kDt);
  // One tick at the start plus one for each of three frames.
  EXPECT_EQ(r.steps.size(), 4u);
  go.SetActive(false);
  go.SetActive(true);
  world.RunFrames(3, kDt);
  EXPECT_EQ(r.steps.size(), 4u) << "a deactivated object's coroutines do not come back";

  CoroutineHandle h = r.StartCoroutine(r.Forever());
  world.RunFrames(2, kDt);
  // Stops at once: the count read next is 7, from the 4 old ticks, one at the restart and two
  // frames, and it must stay there.
  r.StopCoroutine(h);
  size_t n = r.steps.size();
  world.RunFrames(3, kDt);
  EXPECT_EQ(r.steps.size(), n);
}

TEST(Coroutines, StartingOnInactiveObjectLogsAndDoesNothing) {
  World world;
  LogCapture log;
  GameObject& go = world.CreateObject("Sleeping");
  auto& r = go.AddComponent<Routines>();
  go.SetActive(false);
  // The call to Forever only creates the routine. Its body has not begun when StartCoroutine
  // refuses it, so steps stays empty, and the returned handle tests false.
  EXPECT_FALSE(r.StartCoroutine(r.Forever()));
  EXPECT_TRUE(r.steps.empty());
  EXPECT_TRUE(log.Contains("Sleeping"));
}

TEST(Coroutines, DestroyingTheOwnerFromInsideTheRoutineIsSafe) {
  World world;
  GameObject& go = world.CreateObject("Self");
  auto& r = go.AddComponent<Routines>();
  r.StartCoroutine([](World* w, GameObject* g) -> Coroutine {
    co_await NextFrame();
    // The owner dies while its own routine is executing. The body still goes on to the next
    // co_await, so the coroutine frame has to outlast the object until control has left it.
    w->DestroyImmediate(*g);
    co_await NextFrame();
  }(&world, &go));
  Handle<GameObject> h = go;
  world.RunFrames(3, kDt);
  EXPECT_FALSE(h);
}

TEST(Coroutines, WaitForFixedUpdateResumesAfterAPhysicsStep) {
  World world;
  auto& r = world.CreateObject("R").AddComponent<Routines>();
  // Three outcomes stay distinct: -1 means not resumed, 0 resumed outside a fixed step, 1 resumed
  // within one.
  int resumedInFixed = -1;
  r.StartCoroutine([](int* out) -> Coroutine {
    co_await WaitForFixedUpdate();
    *out = Time::inFixedTimeStep() ? 1 : 0;
  }(&resumedInFixed));
  world.Frame(kDt);
  EXPECT_EQ(resumedInFixed, 1);
}

// ---------------- time ----------------

TEST(Clock, FrameTimeIsCappedAndFixedStepsFollowScaledTime) {
  World world;
  world.Frame(1.0);
  EXPECT_NEAR(Time::deltaTime(), 1.0 / 3.0, 1e-6);
  EXPECT_EQ(world.clock().fixedStepCount, 16);  // 0.333 s owes 16 whole steps of 0.02 s
  Time::set_timeScale(0);
  world.RunFrames(10, 0.1);
  EXPECT_EQ(world.clock().fixedStepCount, 16);
  // The first frame adds its capped 1/3 s here as well, not the full second passed in. The ten
  // frames at scale 0 then add 1.0 s, while fixed steps stand still.
  EXPECT_NEAR(Time::unscaledTime(), 1.0 / 3.0 + 1.0, 1e-5);
  // A negative scale is clamped to 0 instead of running time backwards.
  Time::set_timeScale(-3);
  EXPECT_EQ(Time::timeScale(), 0.0f);
}

// ---------------- hierarchy and finding ----------------

TEST(Hierarchy, SetParentKeepsOrResetsWorldPlacement) {
  World world;
  GameObject& p = world.CreateObject("P");
  p.transform().set_position({5, 0, 0});
  p.transform().set_rotation(Quat::Euler(0, 90, 0));
  GameObject& c = world.CreateObject("C");
  c.transform().set_position({5, 0, 2});
  // With true the world position stays (5, 0, 2) and the local one is worked out anew. The offset
  // from the parent is (0, 0, 2), which a heading of 90 turns into local x = -2.
  c.transform().SetParent(&p.transform(), true);
  EXPECT_NEAR(c.transform().position().z, 2, 1e-5);
  EXPECT_NEAR(c.transform().localPosition().x, -2, 1e-5) << "heading 90: parent's +X is world -Z";
  // With false the local values are kept and read against the new parent. Without a parent they
  // are world values, so x jumps from 5 to -2.
  c.transform().SetParent(nullptr, false);
  EXPECT_NEAR(c.transform().position().x, -2, 1e-5);
  // A cycle is refused.
  LogCapture log;
  c.transform().SetParent(&p.transform());
  // c already hangs under p, so this would close a loop. The call leaves p a root and logs the
  // refusal.
  p.transform().SetParent(&c.transform());
  EXPECT_EQ(p.transform().parent(), nullptr);
  EXPECT_TRUE(log.Contains("SetParent refused"));
}

TEST(Finding, ByNamePathTagAndType) {
  World world;
  GameObject& a = world.CreateObject("Canvas");
  GameObject& b = world.CreateObject("Panel", &a.transform());
  GameObject& d = world.CreateObject("Button", &b.transform());
  d.set_tag("Finish");
  d.AddComponent<Timed>();
  // A bare name matches at any depth, while a name with slashes is followed from a root down.
  EXPECT_EQ(world.Find("Button"), &d);
  EXPECT_EQ(world.Find("Canvas/Panel/Button"), &d);
  EXPECT_EQ(world.Find("Panel/Button"), nullptr) << "a path starts at a root";
  EXPECT_EQ(world.FindWithTag("Finish"), &d);
  EXPECT_EQ(world.FindObjectOfType<Timed>(), d.GetComponent<Timed>());
  EXPECT_EQ(a.GetComponentInChildren<Timed>(), d.GetComponent<Timed>());
  // The search upwards begins with the object itself, so d finds its own component.
  EXPECT_EQ(d.GetComponentInParent<Timed>(), d.GetComponent<Timed>());
  // Hides Button through its parent. The plain searches skip what is inactive in the hierarchy,
  // and passing true brings it back in.
  b.SetActive(false);
  EXPECT_EQ(world.Find("Button"), nullptr);
  EXPECT_EQ(world.FindObjectOfType<Timed>(), nullptr);
  EXPECT_NE(world.FindObjectOfType<Timed>(true), nullptr);
}

TEST(Determinism, SameFramesGiveSameClock) {
  auto run = [] {
    World world;
    auto& t = world.CreateObject("T").AddComponent<Timed>();
    t.InvokeRepeating("r", 0.0f, 0.07f, [&] { t.Fire("r"); });
    world.RunFrames(200, 1.0 / 60);
    // Copies the times out before the world is destroyed. The two runs compare equal as exact
    // doubles, which also requires game time to begin at the same value in each new World.
    return t.at;
  };
  EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace rl

namespace rl {
namespace {

struct CountingSystem : System {
  int* begins;
  explicit CountingSystem(int* b) : begins(b) {}
  void OnFrameBegin() override { ++*begins; }
};

struct SystemAdder : Component {
  int* begins = nullptr;
  bool added = false;
  void Update() override {
    if (added) return;
    added = true;
    // Called in the middle of a frame whose begin has passed. The system can be looked up right
    // away, but its first OnFrameBegin comes with the next frame, so two more frames give a count
    // of 2.
    world().AddSystem<CountingSystem>(begins);
  }
};

TEST(Systems, AddedDuringAFrameJoinAtTheNextFrame) {
  World world;
  int begins = 0;
  world.CreateObject("Adder").AddComponent<SystemAdder>().begins = &begins;
  world.Frame(kDt);
  EXPECT_EQ(begins, 0);
  EXPECT_NE(world.GetSystem<CountingSystem>(), nullptr);
  world.RunFrames(2, kDt);
  EXPECT_EQ(begins, 2);
}

}  // namespace
}  // namespace rl

namespace rl {
namespace {

struct Marker : Component {};
struct Other : Component {
  int value = 42;
};

TEST(Liveness, HandleFromAnEndedWorldNeverResolvesInTheNextOne) {
  // Declared outside the block so that it outlives the first world and still holds what it was
  // given there.
  Handle<Marker> stale;
  {
    World first;
    stale = &first.CreateObject("Old").AddComponent<Marker>();
    EXPECT_TRUE(stale);
  }
  World second;
  second.CreateObject("New").AddComponent<Other>();  // takes the same slot index
  // The slot index matches and the slot is occupied, here by a component of another type, so the
  // handle must tell the worlds apart by more than the index.
  EXPECT_FALSE(stale);
}

}  // namespace
}  // namespace rl

namespace rl {
namespace {

// Runs `action` in its Update once, when armed.
struct Trigger : Component {
  std::function<void()> action;
  void Update() override {
    // The member is emptied before the call, so the action runs once, and the function being
    // executed is a temporary that stays alive even if action is assigned meanwhile.
    if (action) std::exchange(action, nullptr)();
  }
};

// Components with no per-frame work are passed over; the others get their hooks in creation
// order, and what one does to the list in its Update (enabling a later component, destroying one
// at once, adding one) is seen by the rest of the same pass exactly as a walk of the list sees it.
TEST(FrameHooks, SkipComponentsWithoutPerFrameWorkAndFollowChangesMadeDuringThePass) {
  struct Quiet : Component {
    Journal* journal = nullptr;
    void Update() override { journal->Add("quiet:Update"); }  // breaks its own promise below
    // This answer keeps Quiet out of the Update pass. If it were ignored, a "quiet:Update" line
    // would break both comparisons below.
    bool WantsUpdate() const override { return false; }
  };
  Journal j;  // outlives the World, whose end still disables the recorders
  World world;
  GameObject& go = world.CreateObject("A");
  // Added before the recorders, so its Update comes first in the pass and its changes meet a list
  // whose other entries are still to be visited.
  Trigger& trigger = go.AddComponent<Trigger>();
  Recorder& first = AddRecorder(go, j, "first");
  go.AddComponent<Quiet>().journal = &j;
  GameObject& doomed = world.CreateObject("Doomed");
  AddRecorder(doomed, j, "doomed");
  Recorder& later = AddRecorder(world.CreateObject("Later"), j, "later");
  world.RunFrames(1, kDt);
  // Disabled only after a frame has given it its Start, so enabling it again later yields OnEnable
  // and no second Start.
  later.set_enabled(false);
  world.RunFrames(1, kDt);
  j.lines.clear();

  world.RunFrames(1, kDt);
  // Hooks are grouped by phase, each phase going through all components before the next begins, in
  // creation order within it.
  const std::vector<std::string> quiet = {"first:FixedUpdate", "doomed:FixedUpdate", "first:Update",
                                          "doomed:Update",     "first:LateUpdate",   "doomed:LateUpdate"};
  EXPECT_EQ(j.lines, quiet);

  j.lines.clear();
  trigger.action = [&] {
    later.set_enabled(true);
    world.DestroyImmediate(doomed);
    AddRecorder(world.CreateObject("New"), j, "new");
  };
  world.RunFrames(1, kDt);
  // doomed still gets FixedUpdate, which precedes the trigger, but no Update. later missed
  // FixedUpdate yet gets Update in the same pass. new only wakes, since its Start waits for the
  // next frame.
  const std::vector<std::string> changed = {"first:FixedUpdate", "doomed:FixedUpdate", "later:OnEnable",
                                            "doomed:OnDisable",  "doomed:OnDestroy",   "new:Awake",
                                            "new:OnEnable",      "first:Update",       "later:Update",
                                            "first:LateUpdate",  "later:LateUpdate"};
  EXPECT_EQ(j.lines, changed);
  (void)first;
}

// A line written every frame is kept as one entry with its count, yet every repeat is still
// seen, in order, by Lines and Count, and by a capture around this one.
TEST(LogCaptureTest, RepeatedLinesKeepEveryRepeatInOrder) {
  LogCapture outer;
  LogCapture log;
  for (int frame = 0; frame < 1000; ++frame) Log("Play:1");
  Log("Race started");
  Log("Play:1");
  Log("Play:1");
  Log("Play:0");
  EXPECT_EQ(log.Count("Play:1"), 1002);
  // Count matches part of a line, so "Play:" takes in the 1002 lines "Play:1" and the single
  // "Play:0".
  EXPECT_EQ(log.Count("Play:"), 1003);
  EXPECT_EQ(outer.Count("Play:1"), 1002);
  const std::vector<std::string> lines = log.Lines();
  // 1000 + 1 + 2 + 1 lines. The first run fills indices 0 to 999, and the later "Play:1" lines are
  // not merged into it across "Race started".
  ASSERT_EQ(lines.size(), 1004u);
  EXPECT_EQ(lines[999], "Play:1");
  EXPECT_EQ(lines[1000], "Race started");
  EXPECT_EQ(lines[1003], "Play:0");
  // Empties this capture alone. The outer one keeps its 1002 and reaches 1003 with the next line.
  log.Clear();
  EXPECT_FALSE(log.Contains("Play"));
  Log("Play:1");
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"Play:1"});
  EXPECT_EQ(outer.Count("Play:1"), 1003);
}

}  // namespace
}  // namespace rl
