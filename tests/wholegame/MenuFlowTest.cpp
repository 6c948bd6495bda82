// The menu as the whole game runs it: the real splash, menu and race scenes with every system,
// presses at the controls' rectangles through the UI input path, real frames and, where a restart
// matters, the store on disk. The analytics logger's "App Open", the settings that survive a
// restart and agree with the race's switches, the quality tier decided at boot, the showroom's
// bike in view behind the home screen, and the menu's music and interface sounds.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RaceHarness.h"
#include "audio_settings/SoundManager.h"
#include "audio_settings/SoundXYZ.h"
#include "garage/GarageHandler.h"
#include "menus/MainMenu12.h"
#include "menus/Showroom.h"
#include "platform/ads/AnalyticsSink.h"
#include "platform/app/Screen.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MobilePostProcessing.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransformData.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "progress/PlayerProfileManager.h"

using namespace redline::garage;

using namespace redline::menus;

using namespace redline::progress;

using namespace redline::audio_settings;

namespace {

namespace keys = rl::keys;
using wholegame::Exit;
using wholegame::HarnessOptions;
using wholegame::RaceHarness;

struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path = std::filesystem::temp_directory_path() /
           ("redline-menuflow-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// One run of the game: a harness with the store in `dataDir` (or in memory), booted to the menu.
struct Game {
  std::unique_ptr<RaceHarness> h;

  explicit Game(const std::filesystem::path& dataDir = {}) {
    HarnessOptions o;
    o.dataDir = dataDir;
    o.autopilot = false;
    o.sample = false;
    h = std::make_unique<RaceHarness>(o);
  }
  rl::World& world() { return h->world(); }
  rl::UISystem& ui() { return *world().GetSystem<rl::UISystem>(); }

  // From the splash, as the app starts, until the menu has run a few frames.
  void Boot(bool nameTheRider = false) {
    ASSERT_TRUE(h->LoadScene("Splash"));
    ASSERT_TRUE(h->RunUntil([&] { return h->activeScene() == "MainMenu"; }, 10));
    h->RunFrames(3);
    if (nameTheRider) {
      Tap("MenuCanvas/ProfilePnl/Card/NameInput");
      ui().TextInput("Rider One");
      Tap("MenuCanvas/ProfilePnl/Card/SaveButtonFrame/SaveButton");
      Tap("MenuCanvas/SignUpRewardPnl/Card/ClaimButtonFrame/ClaimButton");
    }
  }
  rl::GameObject* Find(const std::string& path) { return world().Find(path); }
  rl::GameObject& Object(const std::string& path) {
    rl::GameObject* go = Find(path);
    if (!go) throw std::runtime_error("not on screen: " + path);
    return *go;
  }
  // A press and release at the control's rectangle, then two frames.
  void Tap(const std::string& path) {
    EXPECT_TRUE(ui().Tap(Object(path))) << path;
    h->RunFrames(2);
  }
  bool Shown(const std::string& path) { return Find(path) != nullptr; }
  // A player with a profile boots the game and opens the garage from home, closing its
  // interstitial.
  void OpenGarage() {
    rl::PrefStore::Instance().SetString(keys::FirstInstall, "NO");
    Boot();
    Tap("MenuCanvas/HomeScreen/MenuColumn/GarageButton");
    if (Shown("AdsOverlay/AdCard/Panel/Close")) Tap("AdsOverlay/AdCard/Panel/Close");
    ASSERT_TRUE(Shown("MenuCanvas/GarageScreen"));
  }
};

// "App Open" is the app opening: logged once when the splash starts, not again when the menu
// loads, nor at each race or each return to the menu.
TEST(MenuFlow, AppOpenIsLoggedOnceARun) {
  Game g;
  g.Boot();
  rl::AnalyticsSink* sink = g.world().GetSystem<rl::AnalyticsSink>();
  ASSERT_TRUE(sink);
  EXPECT_EQ(sink->Count("App Open"), 1);
  for (int level : {0, 1}) {
    ASSERT_TRUE(g.h->LoadLevel(level));
    g.h->RunFrames(30);
    ASSERT_TRUE(g.h->Leave(Exit::Home));
    ASSERT_EQ(g.h->activeScene(), "MainMenu");
    g.h->RunFrames(10);
  }
  EXPECT_EQ(sink->Count("App Open"), 1);
}

struct SettingsPaths {
  static constexpr const char* screen = "MenuCanvas/SettingsScreen";
  static std::string Switch(const char* row) { return std::string(screen) + "/AudioCard/" + row + "/Switch"; }
  static std::string Option(const char* card, const char* option) {
    return std::string(screen) + "/" + card + "/" + option;
  }
};

// The settings screen's choices go into the store as they are made, survive a restart of the
// game, and show from the store when the screen opens again; the race's own switches show the
// same values, and the chosen quality tier is on the menu's camera at once.
TEST(MenuFlow, SettingsAreStoredAndShownAfterARestart) {
  TempFolder folder;
  using P = SettingsPaths;
  {
    Game g(folder.path);
    g.Boot(/*nameTheRider=*/true);
    g.Tap("MenuCanvas/HomeScreen/MenuColumn/SettingsButton");
    ASSERT_TRUE(g.Shown(P::screen));
    // The first visit shows the defaults: sound and music on, buttons, the tier decided at boot.
    EXPECT_TRUE(g.Shown(P::Switch("SoundRow") + "/OFF"));
    EXPECT_TRUE(g.Shown(P::Switch("MusicRow") + "/OFF"));
    EXPECT_TRUE(g.Shown(P::Option("SteeringCard", "ButtonsOption/Selected")));
    const int tier = g.h->GetInt(keys::QualityLevel);
    ASSERT_GE(tier, 1);
    EXPECT_TRUE(g.Shown(P::Option("GraphicsCard", ("Quality" + std::to_string(tier) + "/Selected").c_str())));

    g.Tap(P::Switch("SoundRow") + "/OFF");
    g.Tap(P::Switch("MusicRow") + "/OFF");
    g.Tap(P::Option("SteeringCard", "TiltOption"));
    g.Tap(P::Option("GraphicsCard", "Quality1"));
    EXPECT_EQ(g.h->GetInt(keys::SoundSetting, -1), 0);
    EXPECT_EQ(g.h->GetInt(keys::MusicSetting, -1), 0);
    EXPECT_EQ(g.h->GetInt(keys::ControlsType, -1), 1);
    EXPECT_EQ(g.h->GetInt(keys::QualityLevel, -1), 1);
    EXPECT_TRUE(SoundXYZ::IsSoundMuted);
    auto* menu = g.world().FindObjectOfType<SoundXYZ>();
    ASSERT_TRUE(menu && menu->BackGroundMusic);
    EXPECT_FALSE(menu->BackGroundMusic->isPlaying());
    // Tier 1 draws the showroom without post-processing and with the short view.
    rl::GameObject& camera = g.Object("Showroom/ShowroomCamera");
    EXPECT_FALSE(camera.GetComponent<rl::MobilePostProcessing>()->isActiveAndEnabled());
    EXPECT_FLOAT_EQ(camera.GetComponent<rl::Camera>()->farClipPlane, 150);
    g.Tap("MenuCanvas/SettingsScreen/BackButtonFrame/BackButton");
    EXPECT_TRUE(g.Shown("MenuCanvas/HomeScreen"));
  }
  {
    Game g(folder.path);  // the game started again on the same store
    g.Boot();
    ASSERT_TRUE(g.Shown("MenuCanvas/HomeScreen"));
    auto* menu = g.world().FindObjectOfType<SoundXYZ>();
    ASSERT_TRUE(menu && menu->BackGroundMusic);
    EXPECT_FALSE(menu->BackGroundMusic->isPlaying());
    g.Tap("MenuCanvas/HomeScreen/MenuColumn/SettingsButton");
    EXPECT_TRUE(g.Shown(P::Switch("SoundRow") + "/ON"));  // "ON" is the control shown while off
    EXPECT_FALSE(g.Shown(P::Switch("SoundRow") + "/OFF"));
    EXPECT_TRUE(g.Shown(P::Switch("MusicRow") + "/ON"));
    EXPECT_TRUE(g.Shown(P::Option("SteeringCard", "TiltOption/Selected")));
    EXPECT_FALSE(g.Shown(P::Option("SteeringCard", "ButtonsOption/Selected")));
    EXPECT_TRUE(g.Shown(P::Option("GraphicsCard", "Quality1/Selected")));
    for (const char* other : {"Quality2/Selected", "Quality3/Selected", "Quality4/Selected"})
      EXPECT_FALSE(g.Shown(P::Option("GraphicsCard", other))) << other;

    // Music back on here; the race's switches then show sound off and music on.
    g.Tap(P::Switch("MusicRow") + "/ON");
    EXPECT_EQ(g.h->GetInt(keys::MusicSetting, -1), 1);
    EXPECT_TRUE(menu->BackGroundMusic->isPlaying());
    ASSERT_TRUE(g.h->LoadLevel(0));
    g.h->RunFrames(40);
    int switches = 0;
    for (SoundManager* s : g.world().FindObjectsOfType<SoundManager>(/*includeInactive=*/true)) {
      const bool on = s->isMusic;  // music on, sound effects off
      ASSERT_TRUE(s->ON && s->OFF);
      EXPECT_EQ(s->OFF->activeSelf(), on) << (s->isMusic ? "music" : "sound");
      EXPECT_EQ(s->ON->activeSelf(), !on) << (s->isMusic ? "music" : "sound");
      ++switches;
    }
    EXPECT_GT(switches, 0);
  }
}

// The tier is decided from the device's memory at boot, in the splash, before the menu draws.
TEST(MenuFlow, TheQualityTierIsDecidedAtBoot) {
  Game g;
  ASSERT_EQ(g.h->GetInt(keys::QualityLevel, 0), 0);
  ASSERT_TRUE(g.h->LoadScene("Splash"));
  g.h->RunFrames(2);
  EXPECT_EQ(g.h->activeScene(), "Splash");
  const int tier = g.h->GetInt(keys::QualityLevel, 0);
  EXPECT_GE(tier, 1);
  EXPECT_LE(tier, 4);
}

// Behind the home screen the stored bike stands on the turntable, as a display piece (no
// physics), turning; no panel of the home screen covers it, and its name is shown.
TEST(MenuFlow, TheHomeScreenOpensOnTheStoredBikeInTheShowroom) {
  Game g;
  g.h->SetCareer(0, 0, 0);
  rl::PrefStore::Instance().SetString(keys::FirstInstall, "NO");
  rl::PrefStore::Instance().SetInt(keys::CurrentBike, 2);
  g.Boot();
  ASSERT_TRUE(g.Shown("MenuCanvas/HomeScreen"));
  auto* showroom = g.world().FindObjectOfType<Showroom>();
  ASSERT_TRUE(showroom);
  EXPECT_EQ(showroom->shownBike(), 2);
  rl::GameObject* bike = showroom->shownModel();
  ASSERT_TRUE(bike);
  EXPECT_TRUE(bike->transform().IsChildOf(*showroom->BikeSetPos));
  EXPECT_TRUE(g.world().FindObjectsOfType<rl::Rigidbody>().empty());
  EXPECT_EQ(g.Object("MenuCanvas/HomeScreen/BikeName").GetComponent<rl::Text>()->text, "TOURER");

  const rl::Quaternion before = showroom->Turntable->rotation();
  g.h->RunFrames(60);
  EXPECT_GT(rl::Quat::Angle(before, showroom->Turntable->rotation()), 5.0f);

  // The bike's middle, a metre above the stand, on screen and under no image of the home screen.
  rl::Camera* camera = g.Object("Showroom/ShowroomCamera").GetComponent<rl::Camera>();
  const rl::Vector3 p =
      camera->WorldToScreenPoint(showroom->BikeSetPos->position() + rl::Vector3(0, 0.6f, 0));
  const rl::Vector2 at{p.x, float(rl::Screen::height()) - p.y};
  ASSERT_GT(p.z, 0);
  EXPECT_GT(at.x, 0);
  EXPECT_LT(at.x, float(rl::Screen::width()));
  for (rl::Image* image : g.Object("MenuCanvas/HomeScreen").GetComponentsInChildren<rl::Image>())
    EXPECT_FALSE(image->GetComponent<rl::RectTransformData>()->ScreenRect().Contains(at))
        << image->gameObject().name() << " covers the bike at " << at.x << ", " << at.y;
}

// The stored rider sits on the showroom's bike in the stored helmet from the first frame of the
// home screen, not only once the rider screen has been opened; the rider screen then shows the same.
TEST(MenuFlow, TheHomeScreenShowsTheStoredRiderInTheStoredHelmet) {
  Game g;
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  prefs.SetString(keys::FirstInstall, "NO");
  prefs.SetInt(keys::CurrentCharacter, 1);
  prefs.SetInt(keys::CurrentHelmet, 2);
  g.Boot();
  ASSERT_TRUE(g.Shown("MenuCanvas/HomeScreen"));
  auto* showroom = g.world().FindObjectOfType<Showroom>();
  ASSERT_TRUE(showroom);
  ASSERT_GE(showroom->RiderModels.size(), 3u);
  auto wornBy = [](rl::GameObject& rider) {
    std::string worn;
    for (int c = 0; c < rider.transform().childCount(); ++c) {
      rl::GameObject& child = rider.transform().GetChild(c)->gameObject();
      if (child.name().rfind("Helmet", 0) == 0 && child.activeSelf()) worn += child.name();
    }
    return worn;
  };
  auto shown = [&] {
    std::string out;
    for (size_t i = 0; i < showroom->RiderModels.size(); ++i)
      if (showroom->RiderModels[i]->activeInHierarchy())
        out += "rider " + std::to_string(i) + " in " + wornBy(*showroom->RiderModels[i]) + ";";
    return out;
  };
  EXPECT_EQ(shown(), "rider 1 in Helmet2;");
  g.Tap("MenuCanvas/HomeScreen/MenuColumn/RiderButton");
  ASSERT_TRUE(g.Shown("MenuCanvas/RiderScreen"));
  EXPECT_EQ(shown(), "rider 1 in Helmet2;");
}

// The menu music plays from the start and the screens' presses play the interface sounds; the
// wallet plays the refusal (no purchase control of the menu reaches it yet).
TEST(MenuFlow, TheMenuPlaysItsMusicAndInterfaceSounds) {
  Game g;
  g.Boot();
  auto* sounds = g.world().FindObjectOfType<SoundXYZ>();
  ASSERT_TRUE(sounds);
  EXPECT_TRUE(sounds->BackGroundMusic->isPlaying());
  const std::array<const rl::Handle<rl::AudioSource>*, 6> all{
      &sounds->Button,          &sounds->BackButtonSound,     &sounds->GarrageBackSound,
      &sounds->BuySuccessSound, &sounds->NotEnoughCoinsSound, &sounds->CrossButtonSound};
  const auto stopAll = [&] {
    for (const auto* s : all) (*s)->Stop();
  };
  g.Tap("MenuCanvas/ProfilePnl/Card/NameInput");
  g.ui().TextInput("Rider One");
  struct Press {
    const char* control;
    const rl::Handle<rl::AudioSource>* sound;
  };
  for (const Press& p : {
           Press{"MenuCanvas/ProfilePnl/Card/SaveButtonFrame/SaveButton", &sounds->Button},
           Press{"MenuCanvas/SignUpRewardPnl/Card/ClaimButtonFrame/ClaimButton", &sounds->BuySuccessSound},
           Press{"MenuCanvas/HomeScreen/ProfileButton", &sounds->Button},
           Press{"MenuCanvas/ProfilePnl/Card/CloseButton", &sounds->CrossButtonSound},
           Press{"MenuCanvas/HomeScreen/MenuColumn/SettingsButton", &sounds->Button},
           Press{"MenuCanvas/SettingsScreen/SteeringCard/TiltOption", &sounds->GarrageBackSound},
           Press{"MenuCanvas/SettingsScreen/BackButtonFrame/BackButton", &sounds->BackButtonSound},
           Press{"MenuCanvas/HomeScreen/PlayButtonFrame/PlayButton", &sounds->Button},
           Press{"MenuCanvas/CareerScreen/Board/Level3/Tile", &sounds->CrossButtonSound},
       }) {
    stopAll();
    EXPECT_TRUE(g.ui().Tap(g.Object(p.control))) << p.control;
    g.h->RunFrames(1);
    EXPECT_TRUE((*p.sound)->isPlaying()) << p.control;
  }
  stopAll();
  auto* wallet = g.world().FindObjectOfType<PlayerProfileManager>();
  ASSERT_TRUE(wallet);
  wallet->DeductCoins(wallet->TotalCoins + 1);
  EXPECT_TRUE(sounds->NotEnoughCoinsSound->isPlaying());
}

// The garage over the showroom: each bike's own model stands on the turntable while its tile is
// chosen (a display piece, with no physics), the store's free unlock owns a bike, a sideways drag
// turns the turntable round, the upgrade view moves the stand to its marker, and leaving the
// garage by another way than its controls puts the view away.
TEST(MenuFlow, TheGarageShowsEachBikeOnTheTurntableAndTheUpgradeViewMovesIt) {
  Game g;
  ASSERT_NO_FATAL_FAILURE(g.OpenGarage());
  const std::string garage = "MenuCanvas/GarageScreen/";
  auto* handler = g.world().FindObjectOfType<GarageHandler>();
  auto* showroom = g.world().FindObjectOfType<Showroom>();
  ASSERT_TRUE(handler && showroom);
  const size_t bikes = handler->bikeAttributes.size();
  ASSERT_EQ(showroom->BikeModels.size(), bikes);
  for (size_t i = 0; i < bikes; ++i) {
    g.Tap(garage + "Showcase/BikeList/Bike" + std::to_string(i));
    EXPECT_EQ(handler->currentBike, int(i));
    for (size_t j = 0; j < bikes; ++j) {
      rl::GameObject* stand = showroom->BikeModels[j].get();
      ASSERT_TRUE(stand);
      EXPECT_EQ(stand->activeInHierarchy(), i == j) << "bike " << i << ", stand " << j;
      EXPECT_TRUE(stand->transform().IsChildOf(*showroom->Turntable));
    }
    EXPECT_FALSE(showroom->BikeModels[i]->GetComponentsInChildren<rl::MeshRenderer>().empty())
        << "bike " << i;
  }
  EXPECT_TRUE(g.world().FindObjectsOfType<rl::Rigidbody>().empty());

  // The store's free unlock owns the bike shown without taking a coin.
  const int coins = rl::PrefStore::Instance().GetInt(keys::TotalCoins, 0);
  g.Tap(garage + "Showcase/BikeList/Bike2");
  ASSERT_EQ(handler->bikeAttributes[2].LockedStatus, 0);
  g.Tap(garage + "UnlockButtonFrame/FreeUnlockButtonFrame/FreeUnlockButton");
  EXPECT_EQ(handler->bikeAttributes[2].LockedStatus, 1);
  EXPECT_EQ(rl::PrefStore::Instance().GetInt(keys::LockStatus(2), 0), 1);
  EXPECT_EQ(rl::PrefStore::Instance().GetInt(keys::TotalCoins, 0), coins);
  EXPECT_TRUE(g.Shown(garage + "SelectButtonFrame"));

  // Dragged 200 pixels to the left, the turntable turns 40 degrees past its rest; let go, it eases back.
  rl::Transform& drag = *showroom->Turntable->parent();
  const rl::Quaternion rest = drag.rotation();
  rl::Input::SimulateMouseDown(0, {700, 360});
  g.h->RunFrames(1);
  rl::Input::SimulateMouseMove({500, 360});
  g.h->RunFrames(90);
  EXPECT_NEAR(rl::Quat::Angle(rest, drag.rotation()), 40, 2);
  rl::Input::SimulateMouseUp(0, {500, 360});
  g.h->RunFrames(120);
  EXPECT_LT(rl::Quat::Angle(rest, drag.rotation()), 5.5f);

  rl::Transform& stand = handler->BikeParent->transform();
  g.Tap(garage + "Showcase/BikeList/Bike0");
  g.Tap(garage + "SelectButtonFrame/UpgradeButtonFrame/UpgradeButton");
  EXPECT_TRUE(g.Shown(garage + "UpgradePnll"));
  EXPECT_FALSE(g.Shown(garage + "Showcase/BikeList"));
  EXPECT_NEAR(glm::distance(stand.position(), handler->UpgradePosition->transform().position()), 0, 1e-4f);
  // Off to the store by the coin total's "+" and back: the upgrade view was put away on the way
  // out, and the garage opens on its list with the stand in place.
  g.Tap(garage + "CoinsPill/FreeCoins");
  g.Tap("MenuCanvas/StoreScreen/BackButtonFrame/BackButton");
  ASSERT_TRUE(g.Shown("MenuCanvas/GarageScreen"));
  EXPECT_FALSE(g.Shown(garage + "UpgradePnll"));
  EXPECT_TRUE(g.Shown(garage + "Showcase/BikeList"));
  EXPECT_NEAR(glm::distance(stand.position(), handler->OriginalBikesPosition->transform().position()), 0,
              1e-4f);
}

// The glyphs of a label, in screen pixels from the top left: its laid-out lines placed by its
// alignment in its rectangle.
rl::Rect GlyphsOf(const rl::Text& label) {
  const auto* rt = label.GetComponent<rl::RectTransformData>();
  const rl::Rect box = rt->ScreenRect();
  float width = 0;
  for (const auto& line : label.lines()) width = std::max(width, line.width * rt->canvasScale());
  const float height = 0.75f * label.laidFontSize() * rt->canvasScale();
  const int column = int(label.alignment) % 3;
  return {box.x + (box.width - width) * 0.5f * float(column), box.y + (box.height - height) * 0.5f, width,
          height};
}

// Where a drawn box shows on the screen through `camera`: the rectangle round its corners, in
// screen pixels from the top left.
rl::Rect OnScreen(const rl::Camera& camera, const rl::Bounds& box) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (int corner = 0; corner < 8; ++corner) {
    const rl::Vector3 p =
        box.center + rl::Vector3(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1, corner & 4 ? 1 : -1) * box.extents;
    const rl::Vector3 s = camera.WorldToScreenPoint(p);
    const float y = float(rl::Screen::height()) - s.y;
    x0 = std::min(x0, s.x), x1 = std::max(x1, s.x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// The garage's heading (the shown bike's name and whether it is owned) reads clear of the bike and
// the rider on the turntable, for every bike of the list, the long names too.
TEST(MenuFlow, TheGaragesBikeNameStandsClearOfTheBikeAndItsRider) {
  Game g;
  ASSERT_NO_FATAL_FAILURE(g.OpenGarage());
  const std::string garage = "MenuCanvas/GarageScreen/";
  auto* handler = g.world().FindObjectOfType<GarageHandler>();
  auto* showroom = g.world().FindObjectOfType<Showroom>();
  rl::GameObject* lens = g.Find("Showroom/ShowroomCamera");
  ASSERT_TRUE(handler && showroom && lens);
  const rl::Camera& camera = *lens->GetComponent<rl::Camera>();
  for (size_t i = 0; i < handler->bikeAttributes.size(); ++i) {
    g.Tap(garage + "Showcase/BikeList/Bike" + std::to_string(i));
    g.h->RunFrames(30);
    std::vector<rl::MeshRenderer*> shown =
        showroom->BikeModels[i]->GetComponentsInChildren<rl::MeshRenderer>();
    for (const auto& rider : showroom->RiderModels)
      if (rider && rider->activeInHierarchy())
        for (rl::MeshRenderer* part : rider->GetComponentsInChildren<rl::MeshRenderer>())
          shown.push_back(part);
    ASSERT_FALSE(shown.empty());
    for (const char* label : {"Showcase/BikeName", "Showcase/Heading/LockStatus"}) {
      const rl::Text& text = *g.Object(garage + label).GetComponent<rl::Text>();
      const rl::Rect glyphs = GlyphsOf(text);
      for (const rl::MeshRenderer* part : shown) {
        const rl::Rect drawn = OnScreen(camera, part->bounds());
        EXPECT_FALSE(glyphs.Overlaps(drawn))
            << text.text << " at x " << glyphs.x << ", y " << glyphs.y << " over "
            << part->gameObject().name() << " (bike " << i << ") reaching x " << drawn.x + drawn.width
            << ", from y " << drawn.y;
      }
    }
  }
}

}  // namespace
