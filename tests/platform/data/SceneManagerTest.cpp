// The build list, loading by name and index, deferred and background loads, objects kept across
// loads, and the data check over the real assets folder.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "DataTestTypes.h"
#include "TempAssets.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/data/SceneFile.h"
#include "platform/data/SceneManager.h"

using namespace datatest;

namespace {

// Writes small JSON scenes into a temporary assets folder, installs the scene manager on a world,
// and checks which objects and which active scene each load leaves behind. A load asked for
// between frames has switched by the time the call returns; one asked for during a frame or inside
// an EventScope waits until that work is over. The tests therefore either look straight after the
// call or run a frame first. Handles serve as probes, since they read false once their object is
// gone. The background tests keep running frames until the operation reports what they wait for.
std::string OneObject(const std::string& name, const std::string& components = "") {
  return R"({"objects": [{"name": ")" + name + R"(", "components": [)" + components + "]}]}";
}

class Scenes : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDataTestTypes();
    // These statics outlive a test, so counts or a kept instance from an earlier case would spoil
    // the exact numbers checked below.
    Keeper::instance = nullptr;
    Keeper::awakes = 0;
    Ticker::created = 0;
    // The order here is the build order: Splash is 0, MainMenu 1 and GameScene1 2, which the tests
    // that load by index rely on.
    assets_.Scenes({{"Splash", OneObject("SplashRoot", R"({"type": "Ticker"})")},
                    {"MainMenu", OneObject("MenuRoot", R"({"type": "Ticker"})")},
                    {"GameScene1", OneObject("RaceRoot", R"({"type": "Ticker"})")}});
    rl::SceneManager::Install(world_);
  }
  // Declared before the world, so it is destroyed after it: while the world and its objects are
  // torn down, the loader's root still points at this folder.
  TempAssets assets_;
  rl::World world_;
};

TEST_F(Scenes, LoadsByIndexAndByName) {
  EXPECT_EQ(rl::SceneManager::sceneCountInBuildSettings(), 3);
  EXPECT_FALSE(rl::SceneManager::GetActiveScene().IsValid());

  ASSERT_TRUE(rl::SceneManager::LoadScene(0));
  EXPECT_EQ(rl::SceneManager::GetActiveScene().name, "Splash");
  EXPECT_EQ(rl::SceneManager::GetActiveScene().buildIndex, 0);
  rl::Handle<rl::GameObject> splash = world_.Find("SplashRoot");
  ASSERT_TRUE(splash);

  ASSERT_TRUE(rl::SceneManager::LoadScene("GameScene1"));
  EXPECT_EQ(rl::SceneManager::GetActiveScene().name, "GameScene1");
  EXPECT_EQ(rl::SceneManager::GetActiveScene().buildIndex, 2);
  EXPECT_FALSE(splash);  // the old scene's objects are gone
  EXPECT_NE(world_.Find("RaceRoot"), nullptr);

  rl::LogCapture log;
  EXPECT_FALSE(rl::SceneManager::LoadScene("GameScene9"));
  // Valid indices are 0 to 2, so 3 is the first one past the end. A refused load returns false,
  // logs the reason and leaves the current scene active.
  EXPECT_FALSE(rl::SceneManager::LoadScene(3));
  EXPECT_FALSE(rl::SceneManager::LoadScene(-1));
  EXPECT_TRUE(log.Contains("scene 'GameScene9' is not in the build list"));
  EXPECT_TRUE(log.Contains("no scene with build index 3"));
  EXPECT_EQ(rl::SceneManager::GetActiveScene().name, "GameScene1");
}

TEST_F(Scenes, LoadAskedForInUpdateHappensAtTheEndOfTheFrame) {
  ASSERT_TRUE(rl::SceneManager::LoadScene("MainMenu"));
  world_.RunFrames(1, 0.02);
  Ticker* menu = world_.FindObjectOfType<Ticker>();
  // The raw pointer cannot tell that its component was destroyed, so the check after the switch
  // goes through a handle. Do not touch the raw pointer after the next frame.
  rl::Handle<Ticker> menuHandle = menu;
  menu->loadIndexOnUpdate = 2;

  world_.RunFrames(1, 0.02);
  // The frame that asked finished in the old scene (LateUpdate ran), then the switch happened.
  EXPECT_FALSE(menuHandle);
  EXPECT_EQ(rl::SceneManager::GetActiveScene().name, "GameScene1");
  rl::Handle<Ticker> race = world_.FindObjectOfType<Ticker>();
  ASSERT_TRUE(race);
  // The new scene came in after the update step of that frame, so its components have not had an
  // Update yet.
  EXPECT_EQ(race->updates, 0);
}

// Input handled before the scene manager's own turn in the frame (the UI runs first).
struct EarlyInput : rl::System {
  std::function<void()> onInput;
  EarlyInput() { order = -100; }
  void OnFrameBegin() override {
    if (!onInput) return;
    // The handler is taken out and the member cleared before the call, so it runs once, and a
    // handler that sets a new onInput does not have it wiped afterwards. The explicit null is
    // needed because a moved-from std::function is not guaranteed to be empty.
    auto handler = std::move(onInput);
    onInput = nullptr;
    handler();
  }
};

TEST_F(Scenes, LoadAskedForByAnInputHandlerWaitsUntilTheHandlerIsDone) {
  EarlyInput& input = world_.AddSystem<EarlyInput>();
  for (const bool inFrame : {true, false}) {
    SCOPED_TRACE(inFrame ? "in the frame's input phase" : "dispatched between frames");
    // Brings back the menu on both passes; the second one starts from the GameScene1 that the
    // first left active.
    ASSERT_TRUE(rl::SceneManager::LoadScene("MainMenu"));
    rl::Handle<rl::GameObject> button = world_.Find("MenuRoot");
    bool stillThere = false;
    auto handler = [&] {
      // True here means the load was accepted, not that it has happened: the button has to be
      // alive on the next line.
      EXPECT_TRUE(rl::SceneManager::LoadScene("GameScene1"));
      stillThere = bool(button);  // the handler goes on with its own objects
    };
    if (inFrame) {
      input.onInput = handler;
      world_.RunFrames(1, 0.02);
    } else {
      // Marks the handler as event dispatch although no frame is running. The switch happens when
      // the scope closes at the end of this block, so the checks must stay outside it.
      rl::World::EventScope dispatch(world_);
      handler();
    }
    EXPECT_TRUE(stillThere);
    EXPECT_FALSE(button);
    EXPECT_EQ(rl::SceneManager::GetActiveScene().name, "GameScene1");
  }
}

// The old scene keeps its LateUpdate on the frame that asks for the switch.
struct Witness : rl::Component {
  // Static so that the test can reach it without holding the component. Null turns recording off.
  static std::vector<std::string>* trace;
  void LateUpdate() override {
    if (trace) trace->push_back(rl::SceneManager::GetActiveScene().name);
  }
};
std::vector<std::string>* Witness::trace = nullptr;

TEST_F(Scenes, OldSceneFinishesTheFrameThatAskedForTheLoad) {
  ASSERT_TRUE(rl::SceneManager::LoadScene("MainMenu"));
  std::vector<std::string> trace;
  Witness::trace = &trace;
  world_.Find("MenuRoot")->AddComponent<Witness>();
  world_.RunFrames(1, 0.02);
  world_.FindObjectOfType<Ticker>()->loadOnUpdate = "Splash";
  world_.RunFrames(1, 0.02);
  // The vector is a local of the test, so the pointer is cleared before later teardown could write
  // through it.
  Witness::trace = nullptr;
  // One entry per frame: the first frame asks for nothing, the second asks for Splash in Update.
  // Its LateUpdate still reads MainMenu, so the switch came later.
  EXPECT_EQ(trace, (std::vector<std::string>{"MainMenu", "MainMenu"}));
  EXPECT_EQ(rl::SceneManager::GetActiveScene().name, "Splash");
}

TEST_F(Scenes, LevelTimeRestartsAfterTheSwitch) {
  ASSERT_TRUE(rl::SceneManager::LoadScene(0));
  world_.RunFrames(50, 0.02);
  // 50 frames of 0.02 s make 1.0 s; the tolerance absorbs rounding in the sum. After the second
  // load exactly zero is expected, because no frame has run since.
  EXPECT_NEAR(rl::Time::timeSinceLevelLoad(), 1.0f, 1e-4f);
  ASSERT_TRUE(rl::SceneManager::LoadScene(1));
  EXPECT_EQ(rl::Time::timeSinceLevelLoad(), 0.0f);
}

TEST_F(Scenes, ReloadCreatesTheComponentsAnew) {
  ASSERT_TRUE(rl::SceneManager::LoadScene("MainMenu"));
  world_.RunFrames(3, 0.02);
  rl::Handle<Ticker> first = world_.FindObjectOfType<Ticker>();
  ASSERT_TRUE(rl::SceneManager::ReloadScene());
  EXPECT_FALSE(first);
  Ticker* again = world_.FindObjectOfType<Ticker>();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->updates, 0);
  // One Ticker from the first load and one from the reload, so the old component was not reused.
  EXPECT_EQ(Ticker::created, 2);
  EXPECT_EQ(rl::SceneManager::GetActiveScene().name, "MainMenu");
}

TEST_F(Scenes, KeptObjectSurvivesAndASecondSingletonRemovesItself) {
  // Replaces the build list written in SetUp, so the list is now A and B. Both scenes hold an
  // object named Ads with a Keeper, told apart by serial.
  assets_.Scenes(
      {{"A", R"({"objects": [{"name": "Ads", "components": [{"type": "Keeper", "fields": {"serial": 1}}]},
                                         {"name": "AOnly"}]})"},
       {"B", R"({"objects": [{"name": "Ads", "components": [{"type": "Keeper", "fields": {"serial": 2}}]},
                                         {"name": "BOnly"}]})"}});
  ASSERT_TRUE(rl::SceneManager::LoadScene("A"));
  world_.RunFrames(1, 0.02);
  rl::Handle<Keeper> original = Keeper::instance;
  ASSERT_TRUE(original);
  ASSERT_TRUE(rl::SceneManager::LoadScene("B"));
  world_.RunFrames(1, 0.02);  // the copy's Destroy takes effect at the end of the frame
  // The copy from B does wake up before it gives way, so two awakes are right even though one
  // Keeper remains. Serial 1 shows that the survivor is the one from A.
  EXPECT_EQ(Keeper::awakes, 2);
  ASSERT_TRUE(original);
  EXPECT_EQ(Keeper::instance, original);
  EXPECT_EQ(original->serial, 1);
  EXPECT_EQ(world_.FindObjectsOfType<Keeper>().size(), 1u);
  EXPECT_EQ(world_.Find("AOnly"), nullptr);
  EXPECT_NE(world_.Find("BOnly"), nullptr);
  // And it is still there after going back.
  ASSERT_TRUE(rl::SceneManager::LoadScene("A"));
  world_.RunFrames(1, 0.02);
  EXPECT_EQ(Keeper::instance, original);
  EXPECT_EQ(world_.FindObjectsOfType<Keeper>().size(), 1u);
}

// Frames run until the background reader is done; each frame is a fixed 0.02 s of game time.
template <class Pred>
bool RunUntil(rl::World& w, Pred done, int maxFrames = 20000) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    w.RunFrames(1, 0.02);
    // Frames here take almost no real time, so the loop offers the processor to the reader thread.
    std::this_thread::yield();
  }
  return done();
}

TEST_F(Scenes, BackgroundLoadReportsProgressAndSwitchesOnlyWhenComplete) {
  ASSERT_TRUE(rl::SceneManager::LoadScene("MainMenu"));
  rl::Handle<rl::GameObject> menu = world_.Find("MenuRoot");
  auto op = rl::SceneManager::LoadSceneAsync("GameScene1");
  ASSERT_NE(op, nullptr);
  // Must be set before the first frame runs, or a quick read could switch scenes at once.
  op->allowSceneActivation = false;  // a loading screen holding the switch
  float last = op->progress();
  EXPECT_GE(last, 0.0f);
  bool monotonic = true;
  // The predicate doubles as a check on every frame of the wait: progress may not fall, and the
  // old scene has to stay whole.
  ASSERT_TRUE(RunUntil(world_, [&] {
    float p = op->progress();
    monotonic = monotonic && p >= last;
    last = p;
    // Until the switch the old scene runs and nothing of the new one exists.
    EXPECT_EQ(rl::SceneManager::GetActiveScene().name, "MainMenu");
    EXPECT_TRUE(menu);
    EXPECT_EQ(world_.Find("RaceRoot"), nullptr);
    return p >= 0.9f;
  }));
  world_.RunFrames(3, 0.02);
  EXPECT_TRUE(monotonic);
  // With activation held back, progress stops at 0.9 and the operation is not done, however many
  // frames pass. The last tenth belongs to the switch itself.
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_TRUE(menu);

  op->allowSceneActivation = true;
  world_.RunFrames(1, 0.02);
  EXPECT_TRUE(op->isDone());
  EXPECT_FALSE(op->failed());
  EXPECT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(rl::SceneManager::GetActiveScene().name, "GameScene1");
  EXPECT_FALSE(menu);
  EXPECT_NE(world_.Find("RaceRoot"), nullptr);
}

TEST_F(Scenes, BackgroundLoadOfAFaultyFileLeavesTheSceneRunning) {
  // Broken is well-formed JSON whose name is a number, so the fault lies in the content and not in
  // the syntax.
  assets_.Scenes({{"MainMenu", OneObject("MenuRoot")}, {"Broken", R"({"objects": [{"name": 5}]})"}});
  ASSERT_TRUE(rl::SceneManager::LoadScene("MainMenu"));
  rl::LogCapture log;
  auto op = rl::SceneManager::LoadSceneAsync(1);
  ASSERT_NE(op, nullptr);
  // A failed load also ends as done, so a caller has to read failed() as well before it expects
  // the new scene.
  ASSERT_TRUE(RunUntil(world_, [&] { return op->isDone(); }));
  EXPECT_TRUE(op->failed());
  EXPECT_TRUE(log.Contains("scenes/Broken.json: GameObject: name: expected a string, got an integer 5"));
  EXPECT_EQ(rl::SceneManager::GetActiveScene().name, "MainMenu");
  EXPECT_NE(world_.Find("MenuRoot"), nullptr);
  // An unknown name is refused at once with a null pointer, unlike a bad file, which yields an
  // operation that fails later.
  EXPECT_EQ(rl::SceneManager::LoadSceneAsync("Nowhere"), nullptr);
}

// The shipped scenes use the game's types, so they are checked with all of them registered by the
// game's own check (tests/game, `redline --check-data`); here only the build order is.
TEST(DataCheck, ShippedBuildListHasTheGameOrder) {
  rl::Resources::set_assetsRoot(REDLINE_ASSETS_DIR);
  std::vector<std::string> list = rl::SceneManager::BuildList();
  ASSERT_EQ(list.size(), 7u);
  // Position in the list is the build index, so moving an entry changes what a load by number
  // opens.
  EXPECT_EQ(list[1], "MainMenu");
  EXPECT_EQ(list[2], "GameScene1");
  EXPECT_EQ(list[5], "GameScene4");
  EXPECT_EQ(list[6], "Completeplayer");
}

TEST(DataCheck, CountsEveryFaultAcrossFiles) {
  RegisterDataTestTypes();
  TempAssets assets;
  assets.Scenes(
      {{"One", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})"}, {"Two", "{ not json"}});
  // Overwrites the index that Scenes() just wrote, adding Three, which has no file.
  assets.Write("scenes/index.json", R"({"scenes": ["One", "Two", "Three"]})");
  assets.Write("resources/Bad/T.json", R"({"name": "T", "layer": 99})");
  rl::LogCapture log;
  // The four are the missing Three, the unknown type Nope, the malformed Two and the layer 99 in
  // Bad/T. The check carries on after each fault and also covers resource files that no scene here
  // mentions.
  EXPECT_EQ(rl::CheckAllData(assets.root()), 4);
  EXPECT_TRUE(log.Contains("scenes/index.json: scenes[2]: no file scenes/Three.json"));
  EXPECT_TRUE(log.Contains("scenes/One.json: A: components[0]: unknown component type 'Nope'"));
  EXPECT_TRUE(log.Contains("scenes/Two.json:1: malformed JSON"));
  EXPECT_TRUE(log.Contains("resources/Bad/T.json: T: layer: expected a layer number"));
}

}  // namespace
