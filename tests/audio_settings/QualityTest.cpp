/*
 * Tests the quality tier from its first choice to its effects, and the steering choice on the
 * settings screen. RamChecker stores a tier worked out from memory, while QualitySetting and
 * Posthandler act on the stored tier, so the preference store is their only link here and tests
 * can write to it directly. These components do their work once a frame runs, so each case sets
 * the store, creates its objects, runs a frame and then looks. Setting_Manager is instead called
 * directly and answers at once.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "AudioSettingsFixture.h"
#include "audio_settings/AudioSettingsTypes.h"
#include "audio_settings/Posthandler.h"
#include "audio_settings/QualitySetting.h"
#include "audio_settings/RamChecker.h"
#include "audio_settings/Setting_Manager.h"
#include "audio_settings/SoundXYZ.h"
#include "platform/data/Resources.h"
#include "platform/data/SceneManager.h"
#include "platform/prefs/Keys.h"
#include "platform/render/Camera.h"
#include "platform/render/MobilePostProcessing.h"

using namespace redline::audio_settings;

namespace audiotest {
namespace {

// The hook is a function without arguments, so a test passes it the wanted figure through this
// global.
int g_memory = 0;
int FakeMemory() { return g_memory; }

struct Quality : AudioWorld {
  Quality() { RamChecker::memorySize = &FakeMemory; }
  // The hook is static and outlives the test; null makes RamChecker use the device's own memory
  // again.
  ~Quality() override { RamChecker::memorySize = nullptr; }

  void RunRamChecker() {
    world.CreateObject("RamChecker").AddComponent<RamChecker>();
    Frames(1);
  }

  // A camera without the effect lets a test check that the settings cope with one that has nothing
  // to switch.
  rl::Camera& Cam(const std::string& name, bool withEffect = true) {
    rl::GameObject& go = world.CreateObject(name);
    auto& cam = go.AddComponent<rl::Camera>();
    if (withEffect) go.AddComponent<rl::MobilePostProcessing>();
    return cam;
  }
};

TEST_F(Quality, FirstRunTierFollowsTheDeviceMemory) {
  struct Case {
    int megabytes;
    int tier;
  };
  // The rows sit on both sides of each limit: 1999 MB is still tier 1 and 2000 is tier 2, and the
  // same holds at 3000 and 4000. A reading of 0 falls into the lowest tier.
  for (const Case& c : {Case{0, 1}, Case{1024, 1}, Case{1999, 1}, Case{2000, 2}, Case{2999, 2}, Case{3000, 3},
                        Case{3999, 3}, Case{4000, 4}, Case{16000, 4}}) {
    // Without a fresh store the tier from the previous row would stand, since a stored tier is not
    // decided again.
    rl::PrefStore::Instance() = rl::PrefStore();
    g_memory = c.megabytes;
    RunRamChecker();
    EXPECT_EQ(prefs().GetInt(rl::keys::QualityLevel, -1), c.tier) << c.megabytes << " MB";
  }
}

TEST_F(Quality, ADecidedTierIsNeverDecidedAgain) {
  prefs().SetInt(rl::keys::QualityLevel, 2);
  // 8000 MB would give tier 4 on a first run, so a result of 2 shows that the stored value was
  // respected.
  g_memory = 8000;
  RunRamChecker();
  EXPECT_EQ(prefs().GetInt(rl::keys::QualityLevel, -1), 2);

  rl::PrefStore::Instance() = rl::PrefStore();
  g_memory = 1500;
  RunRamChecker();
  g_memory = 8000;
  RunRamChecker();  // a later scene, more memory: still the first decision
  EXPECT_EQ(prefs().GetInt(rl::keys::QualityLevel, -1), 1);
}

TEST_F(Quality, TheDevicesOwnMemoryGivesATier) {
  RamChecker::memorySize = nullptr;
  RunRamChecker();
  // The exact tier depends on the machine running the test, so only the range is checked; the
  // default of -1 fails the lower bound if nothing was stored.
  const int tier = prefs().GetInt(rl::keys::QualityLevel, -1);
  EXPECT_GE(tier, 1);
  EXPECT_LE(tier, 4);
}

TEST_F(Quality, TierSetsFarClipPostProcessingAndCrowd) {
  struct Case {
    int stored;  // -1: nothing stored
    float farClip;
    bool post;
    bool crowd;
    // The effect's cost: lower tiers draw fewer pixels and a smaller bloom.
    float renderScale;
    int bloomResolution, bloomLevels;
    // The share of pixels the cameras draw at with no effects: tier 1 has none.
    float cameraScale;
  };
  // A stored 0, an empty store (-1) and an unknown 9 all get the values of tier 4. Tier 1 alone
  // turns the effect off and lowers the cameras' own scale; tier 2 keeps its cameras at full scale
  // but draws the effect at 0.75 with a bloom of 120 and 4 levels. The crowd needs the tier 4
  // values.
  for (const Case& c :
       {Case{1, 150, false, false, 0.75f, 120, 4, 0.75f}, Case{2, 180, true, false, 0.75f, 120, 4, 1},
        Case{3, 250, true, false, 0.85f, 180, 5, 1}, Case{4, 400, true, true, 1, 240, 5, 1},
        Case{0, 400, true, true, 1, 240, 5, 1}, Case{-1, 400, true, true, 1, 240, 5, 1},
        Case{9, 400, true, true, 1, 240, 5, 1}}) {
    rl::PrefStore::Instance() = rl::PrefStore();
    // For -1 nothing is written, so the component meets a missing key and not a stored -1.
    if (c.stored >= 0) prefs().SetInt(rl::keys::QualityLevel, c.stored);
    rl::Camera& a = Cam("CamA");
    rl::Camera& b = Cam("CamB");
    rl::Camera& bare = Cam("CamNoEffect", false);
    // The effects, like the crowd below, start in the opposite state to the expected one, so a
    // check passes only if QualitySetting really switched them.
    a.GetComponent<rl::MobilePostProcessing>()->set_enabled(!c.post);
    b.GetComponent<rl::MobilePostProcessing>()->set_enabled(!c.post);
    rl::GameObject& crowd = world.CreateObject("Audience");
    crowd.SetActive(!c.crowd);
    auto& q = world.CreateObject("Quality").AddComponent<QualitySetting>();
    q.AllCams = {&a, &b, &bare};
    q.Audience = &crowd;
    Frames(1);
    EXPECT_EQ(q.qualityLevel, c.stored < 0 ? 0 : c.stored);
    // The camera without an effect still has to get its far clip and scale.
    for (rl::Camera* cam : {&a, &b, &bare}) {
      EXPECT_FLOAT_EQ(cam->farClipPlane, c.farClip) << "tier " << c.stored;
      EXPECT_FLOAT_EQ(cam->renderScale, c.cameraScale) << "tier " << c.stored;
    }
    // The effect's costs are checked in tier 1 as well: they are set even though the effect is
    // off.
    for (rl::Camera* cam : {&a, &b}) {
      const rl::MobilePostProcessing& effect = *cam->GetComponent<rl::MobilePostProcessing>();
      EXPECT_EQ(effect.enabled(), c.post) << "tier " << c.stored;
      EXPECT_FLOAT_EQ(effect.renderScale, c.renderScale) << "tier " << c.stored;
      EXPECT_EQ(effect.bloomResolution, c.bloomResolution) << "tier " << c.stored;
      EXPECT_EQ(effect.bloomLevels, c.bloomLevels) << "tier " << c.stored;
    }
    EXPECT_EQ(crowd.activeSelf(), c.crowd) << "tier " << c.stored;
    // Removes this row's cameras, crowd and QualitySetting, so the next row is not affected by
    // them.
    world.UnloadScene();
  }
}

TEST_F(Quality, NoCamerasChangesOnlyTheCrowdAndNoCrowdIsFine) {
  prefs().SetInt(rl::keys::QualityLevel, 4);
  rl::Camera& other = Cam("Unlisted");
  other.farClipPlane = 1000;
  rl::GameObject& crowd = world.CreateObject("Audience");
  crowd.SetActive(false);
  // Two settings share the work: this one has a crowd but no cameras, the second a camera but no
  // crowd. One frame shows that neither gap stops the part that is present.
  auto& q = world.CreateObject("Quality").AddComponent<QualitySetting>();
  q.Audience = &crowd;
  world.CreateObject("Quality2").AddComponent<QualitySetting>().AllCams = {&other};
  Frames(1);
  EXPECT_TRUE(crowd.activeSelf());
  EXPECT_FLOAT_EQ(other.farClipPlane, 400);
}

// ---- Posthandler: the scene's name decides, tier 1 switches both off ----

struct PostScenes : Quality {
  std::filesystem::path root =
      std::filesystem::path(REDLINE_BINARY_DIR) /
      ("audio_settings_scenes" +
       std::to_string(::getpid())) /* one per process: ctest runs cases side by side */;
  // Read while the members are initialised, before the constructor body changes the root, so the
  // destructor can put the old one back.
  std::filesystem::path previous = rl::Resources::assetsRoot();

  PostScenes() {
    std::filesystem::create_directories(root / "scenes");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the scene manager is installed.
    std::ofstream(root / "scenes/index.json") << R"({"scenes": ["Track03", "GameScene1"]})";
    for (const char* name : {"Track03", "GameScene1"})
      std::ofstream(root / "scenes" / (std::string(name) + ".json"))
          << R"({"objects": [{"name": "Ground", "id": 1}]})";
    rl::Resources::set_assetsRoot(root);
    rl::SceneManager::Install(world);
  }
  ~PostScenes() override { rl::Resources::set_assetsRoot(previous); }
};

TEST_F(PostScenes, EffectChosenByScene) {
  struct Case {
    const char* scene;
    int tier;
    bool post3, post2;
  };
  // Track03 turns on _post3 and GameScene1 _post2. Only a stored 1 switches both off; 0 still gets
  // the scene's effect.
  for (const Case& c : {Case{"Track03", 4, true, false}, Case{"GameScene1", 4, false, true},
                        Case{"Track03", 2, true, false}, Case{"GameScene1", 0, false, true},
                        Case{"Track03", 1, false, false}, Case{"GameScene1", 1, false, false}}) {
    prefs().SetInt(rl::keys::QualityLevel, c.tier);
    ASSERT_TRUE(rl::SceneManager::LoadScene(c.scene));
    ASSERT_EQ(rl::SceneManager::GetActiveScene().name, c.scene);
    // Created after the load, so the objects belong to the scene whose name the handler goes by.
    rl::GameObject& go = world.CreateObject("Post");
    auto& p3 = go.AddComponent<rl::MobilePostProcessing>();
    auto& p2 = world.CreateObject("Post2").AddComponent<rl::MobilePostProcessing>();
    // Both start opposite to the expected state, so an untouched effect fails the check.
    p3.set_enabled(!c.post3);
    p2.set_enabled(!c.post2);
    auto& handler = go.AddComponent<Posthandler>();
    handler._post3 = &p3;
    handler._post2 = &p2;
    Frames(1);
    EXPECT_EQ(p3.enabled(), c.post3) << c.scene << " tier " << c.tier;
    EXPECT_EQ(p2.enabled(), c.post2) << c.scene << " tier " << c.tier;
  }
}

// ---- steering choice ----

struct Steering : AudioWorld {
  // Both marks start active, which is how the tests recognise a choice that left them alone.
  Setting_Manager& Screen() {
    rl::GameObject& go = world.CreateObject("Settings");
    auto& s = go.AddComponent<Setting_Manager>();
    s.TiltImgae = &world.CreateObject("TiltImgae");
    s.ButtonImage = &world.CreateObject("ButtonImage");
    return s;
  }
  // Nothing hands this handler to Setting_Manager, which has to find it by itself.
  SoundXYZ& Menu() {
    rl::GameObject& go = world.CreateObject("SoundXYZ");
    auto& h = go.AddComponent<SoundXYZ>();
    h.GarrageBackSound = &Source("GarrageBackSound");
    return h;
  }
};

TEST_F(Steering, ControlBtnStoresTheChoiceShowsItsMarkAndClicks) {
  struct Case {
    int control;
    int stored;  // -1: nothing stored
    bool tilt, buttons;
  };
  SoundXYZ& menu = Menu();
  // 1 is tilt and 0 is buttons. Other values store nothing and leave both marks as they were, yet
  // the click still plays.
  for (const Case& c : {Case{1, 1, true, false}, Case{0, 0, false, true}, Case{2, -1, true, true},
                        Case{-1, -1, true, true}}) {
    rl::PrefStore::Instance() = rl::PrefStore();
    Setting_Manager& s = Screen();
    // The clip lasts two seconds and no frame runs between rows, so without this the previous
    // click would satisfy the check.
    menu.GarrageBackSound->Stop();
    s.ControlBtn(c.control);
    EXPECT_TRUE(menu.GarrageBackSound->isPlaying()) << c.control;
    // 0 is a valid choice, so the key's presence is what tells it from nothing stored.
    EXPECT_EQ(prefs().HasKey(rl::keys::ControlsType) ? prefs().GetInt(rl::keys::ControlsType) : -1, c.stored);
    EXPECT_EQ(s.TiltImgae->activeSelf(), c.tilt) << c.control;
    EXPECT_EQ(s.ButtonImage->activeSelf(), c.buttons) << c.control;
  }
}

TEST_F(Steering, OpeningTheScreenShowsTheStoredChoice) {
  Setting_Manager& s = Screen();
  s.ControlBtn(0);
  prefs().SetInt(rl::keys::ControlsType, 1);  // the race switched to tilt
  // The stored 1 wins over the marks left by ControlBtn(0), and the argument 0 does not overwrite
  // it.
  s.setscreen(0);
  EXPECT_FALSE(s.ButtonImage->activeSelf());
  EXPECT_TRUE(s.TiltImgae->activeSelf());
  EXPECT_EQ(prefs().GetInt(rl::keys::ControlsType), 1);
}

TEST_F(Steering, WithoutAMenuHandlerTheChoiceStillWorks) {
  Setting_Manager& s = Screen();
  s.ControlBtn(1);
  EXPECT_EQ(prefs().GetInt(rl::keys::ControlsType), 1);
  EXPECT_EQ(Setting_Manager::setting_Manager.get(), &s);
  Screen();
  EXPECT_EQ(Setting_Manager::setting_Manager.get(), &s);  // the first stays
}

// ---- registration: the race flow and the scenes find the types by these names ----

TEST(AudioSettingsRegistry, TypesAreRegisteredUnderTheirNames) {
  rl::TypeRegistry& r = rl::TypeRegistry::Instance();
  // This test has no fixture to register the types, so it does so itself before looking them up.
  RegisterAudioSettingsTypes(r);
  const rl::ComponentType* race = r.Find("Zelvo.SoundManager");
  ASSERT_NE(race, nullptr);
  for (const char* op : {"PlaySound", "StartMusic", "SetVolume"})
    EXPECT_NE(race->FindOperation(op), nullptr) << op;
  EXPECT_NE(race->FindField("musicStart"), nullptr);
  EXPECT_NE(race->FindField("musicVolume"), nullptr);
  const rl::ComponentType* widget = r.Find("SoundManager");
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->FindOperation("StartMusic"), nullptr);  // told apart from the race's by this
  for (const char* op : {"CheckSoundStatus", "ONButton", "OFFButton"})
    EXPECT_NE(widget->FindOperation(op), nullptr);
  for (const char* name :
       {"SoundXYZ", "BackGroundSound", "Setting_Manager", "RamChecker", "QualitySetting", "Posthandler"})
    EXPECT_NE(r.Find(name), nullptr) << name;
}

}  // namespace
}  // namespace audiotest
