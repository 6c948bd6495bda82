// The shipped Splash and MainMenu scenes with every game type registered: every reference of the
// menu's components is set, every button reaches an operation, every control is big enough for a
// finger, a first run goes from the profile through the career board to a race request by taps,
// and a saved career holding values the game cannot use opens in range.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "../common/PlayerFinger.h"
#include "../common/UnderTheBanner.h"
#include "../platform/prefs/PrefsTestSupport.h"
#include "MenuTestWorld.h"
#include "ads/KavoAds.h"
#include "ads/StoreManager.h"
#include "game/GameSetup.h"
#include "menus/MainMenu12.h"
#include "platform/ads/AdsLayer.h"
#include "platform/app/CommandLine.h"
#include "platform/app/Services.h"
#include "platform/core/Log.h"
#include "platform/data/Event.h"
#include "platform/data/Reflection.h"
#include "platform/data/SceneManager.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransformData.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "progress/CareerManager.h"
#include "progress/PlayerProfileManager.h"

using namespace redline::menus;

using namespace redline::progress;

using namespace redline::ads;

namespace {

namespace keys = rl::keys;

bool IsRef(rl::ValueKind k) {
  return k == rl::ValueKind::ObjectRef || k == rl::ValueKind::TransformRef ||
         k == rl::ValueKind::ComponentRef;
}

struct RealMenu : ::testing::Test {
  rl::World world;
  rl::UISystem* ui = nullptr;

  RealMenu() {
    redline::PrepareGameData(REDLINE_ASSETS_DIR, REDLINE_BINARY_DIR "/generated");
    rl::AppOptions options;
    options.headless = true;
    redline::InstallGameSystems(world, options);
    ui = world.GetSystem<rl::UISystem>();
    rl::PrefStore::Instance() = rl::PrefStore();
    rl::Time::set_timeScale(1);
    rl::Input::Reset();
    KavoAds::_KavoAds = nullptr;
    StoreManager::_storeManager = nullptr;
  }
  ~RealMenu() override { rl::Resources::set_assetsRoot(REDLINE_ASSETS_DIR); }

  void Frames(int n) { world.RunFrames(n, menutest::kDt); }

  rl::GameObject& Object(const std::string& path) {
    rl::GameObject* go = world.Find(path);
    EXPECT_TRUE(go) << path;
    if (!go) throw std::runtime_error("no object " + path);
    return *go;
  }
  bool Tap(const std::string& path) { return ui->Tap(Object(path)); }
  // The menu of a player who has made a profile, at its home screen.
  void OpenHome() {
    rl::PrefStore::Instance().SetString(keys::FirstInstall, "NO");
    ASSERT_TRUE(rl::SceneManager::LoadScene("MainMenu"));
    Frames(2);
  }
  // Taps each control in turn, a frame after each; false at the first that is not there.
  bool TapEach(std::initializer_list<const char*> paths) {
    for (const char* path : paths) {
      if (!Tap(path)) return false;
      Frames(1);
    }
    return true;
  }
  rl::Text& TextAt(const std::string& path) { return *Object(path).GetComponent<rl::Text>(); }

  // Where a label's glyphs are drawn, in screen pixels: its laid-out line placed by its alignment
  // in its rectangle, as tall as a capital or a digit (0.75 of the font size).
  static rl::Rect Glyphs(rl::Text& label) {
    const auto* rt = label.GetComponent<rl::RectTransformData>();
    const rl::Rect box = rt->ScreenRect();
    const float scale = rt->canvasScale();
    float width = 0;
    for (const auto& line : label.lines()) width = std::max(width, line.width * scale);
    const float height = 0.75f * float(label.fontSize) * scale;
    float x = box.x + (box.width - width) * 0.5f;  // centred
    if (label.alignment == rl::TextAnchor::MiddleLeft) x = box.x;
    if (label.alignment == rl::TextAnchor::MiddleRight) x = box.x + box.width - width;
    return {x, box.y + (box.height - height) * 0.5f, width, height};
  }
  // The screen bounds of an object and everything drawn under it.
  static rl::Rect Bounds(rl::GameObject& go) {
    rl::Rect r = go.GetComponent<rl::RectTransformData>()->ScreenRect();
    for (auto* part : go.GetComponentsInChildren<rl::RectTransformData>()) {
      const rl::Rect p = part->ScreenRect();
      const float x0 = std::min(r.x, p.x), y0 = std::min(r.y, p.y);
      const float x1 = std::max(r.x + r.width, p.x + p.width), y1 = std::max(r.y + r.height, p.y + p.height);
      r = {x0, y0, x1 - x0, y1 - y0};
    }
    return r;
  }

  // Every reference field (and list of them) of the scene's game components resolves, to a
  // component of the type the field holds (and, for a field held as any component, the type it
  // is registered as referring to).
  void ExpectReferencesSet(const char* scene) {
    const std::vector<std::string> gameTypes = {"Splashmanager", "MainMenu12",    "PlayerProfileManager",
                                                "CareerManager", "StoreManager",  "KavoAds",
                                                "SoundXYZ",      "GarageHandler", "Showroom"};
    rl::TypeRegistry& registry = rl::TypeRegistry::Instance();
    int checked = 0;
    auto expectFits = [&](const rl::FieldInfo& f, const rl::ValueType& t, rl::SlotId id,
                          const std::string& where) {
      if (t.kind != rl::ValueKind::ComponentRef) {
        EXPECT_TRUE(world.ResolveObject(id) != nullptr) << where;
        return;
      }
      const rl::Component* target = world.ResolveComponent(id);
      ASSERT_TRUE(target != nullptr) << where;
      EXPECT_TRUE(t.acceptsInstance(target)) << where;
      if (f.refersTo.empty()) return;
      const rl::ComponentType* wanted = registry.Find(f.refersTo);
      ASSERT_TRUE(wanted) << where << ": " << f.refersTo << " is not registered";
      const rl::ComponentType* got = registry.TypeOf(*target);
      EXPECT_TRUE(wanted->IsInstance(*target))
          << where << " refers to a " << (got ? got->name() : "?") << ", not a " << f.refersTo;
    };
    for (rl::GameObject* go : world.AllObjects())
      for (const auto& c : go->components()) {
        const rl::ComponentType* type = registry.TypeOf(*c);
        if (!type || std::find(gameTypes.begin(), gameTypes.end(), type->name()) == gameTypes.end()) continue;
        ++checked;
        void* self = type->Self(*c);
        for (const rl::FieldInfo& f : type->fields()) {
          void* value = f.access(self);
          const std::string where =
              std::string(scene) + ": " + go->name() + ": " + type->name() + "." + f.name;
          if (IsRef(f.type->kind)) {
            expectFits(f, *f.type, f.type->getRef(value), where);
          } else if (f.type->kind == rl::ValueKind::List && IsRef(f.type->element->kind)) {
            for (size_t i = 0; i < f.type->size(value); ++i)
              expectFits(f, *f.type->element, f.type->element->getRef(f.type->at(value, i)),
                         where + "[" + std::to_string(i) + "]");
          }
        }
      }
    EXPECT_GT(checked, 0) << scene;
  }

  // Every button's bound calls name a live target with that operation.
  void ExpectButtonsBound() {
    for (rl::Button* b : world.FindObjectsOfType<rl::Button>(/*includeInactive=*/true)) {
      EXPECT_FALSE(b->onClick.bindings.empty()) << b->gameObject().name();
      for (const rl::EventBinding& e : b->onClick.bindings) {
        EXPECT_TRUE(e.target) << b->gameObject().name() << " -> " << e.operation;
        EXPECT_TRUE(e.Resolve()) << b->gameObject().name() << " -> " << e.component << "." << e.operation;
      }
    }
  }
};

TEST_F(RealMenu, SplashSceneIsCompleteAndLoadsTheMenuTwoSecondsLater) {
  // The read runs in the background here, as in a window: the splash stays up while it lasts.
  rl::SceneManager::set_waitForLoads(false);
  ASSERT_TRUE(rl::SceneManager::LoadScene("Splash"));
  ExpectReferencesSet("Splash");
  Frames(1);
  rl::GameObject* loading = world.Find("SplashCanvas/Loading");
  EXPECT_FALSE(loading);  // inactive objects are not found
  world.RunSeconds(1.9, menutest::kDt);
  EXPECT_EQ(rl::SceneManager::GetActiveScene().name, "Splash");
  world.RunSeconds(0.15, menutest::kDt);
  EXPECT_TRUE(world.Find("SplashCanvas/Loading"));
  // The indicator's bar and text follow the load, never going back.
  float lastFill = 0;
  std::string lastText;
  for (int i = 0; i < 5000 && rl::SceneManager::GetActiveScene().name != "MainMenu"; ++i) {
    if (rl::GameObject* fill = world.Find("SplashCanvas/Loading/Track/Fill")) {
      const float f = fill->GetComponent<rl::Image>()->fillAmount;
      EXPECT_GE(f, lastFill);
      lastFill = f;
      lastText = Object("SplashCanvas/Loading/LoadingText").GetComponent<rl::Text>()->text;
      EXPECT_EQ(lastText, "LOADING " + std::to_string(int(f * 100 + 0.5f)) + "%");
    }
    Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GE(lastFill, 0.1f) << lastText;
  ASSERT_EQ(rl::SceneManager::GetActiveScene().name, "MainMenu");
  Frames(2);
  // The splash's advertising wrapper lives on; the menu's copy stood down.
  EXPECT_TRUE(KavoAds::_KavoAds);
  EXPECT_EQ(world.FindObjectsOfType<KavoAds>().size(), 1u);
}

TEST_F(RealMenu, MainMenuSceneHasEveryReferenceAndEnoughPanelsAndTiles) {
  ASSERT_TRUE(rl::SceneManager::LoadScene("MainMenu"));
  ExpectReferencesSet("MainMenu");
  ExpectButtonsBound();
  auto* menu = world.FindObjectOfType<MainMenu12>();
  auto* profile = world.FindObjectOfType<PlayerProfileManager>();
  auto* board = world.FindObjectOfType<CareerManager>();
  ASSERT_TRUE(menu && profile && board);
  EXPECT_GE(menu->GamePanels.size(), 10u);
  EXPECT_FALSE(menu->PlayStoreRateUS.empty());
  EXPECT_GE(profile->AvatarSprites.size(), 1u);
  for (auto* list : {&board->DisabledImages, &board->GlowImage, &board->UnlockImage})
    EXPECT_EQ(list->size(), size_t(CareerManager::kLevelCount));
  EXPECT_EQ(board->ProgressText.size(), size_t(CareerManager::kLevelCount));
}

TEST_F(RealMenu, EveryControlIsAtLeastAFingerWide) {
  ASSERT_TRUE(rl::SceneManager::LoadScene("MainMenu"));
  Frames(1);
  auto* menu = world.FindObjectOfType<MainMenu12>();
  auto* profile = world.FindObjectOfType<PlayerProfileManager>();
  ASSERT_TRUE(menu && profile);
  std::vector<rl::GameObject*> screens;
  for (const auto& p : menu->GamePanels) screens.push_back(p.get());
  for (const auto* overlay : {&profile->ProfilePnl, &profile->AvatarChoosePnl, &profile->SignUpRewardPnl,
                              &profile->NotEnoughCoinsPnl})
    screens.push_back(overlay->get());
  int controls = 0;
  for (rl::GameObject* screen : screens) {
    screen->SetActive(true);
    ui->Layout();
    for (rl::Selectable* s : screen->GetComponentsInChildren<rl::Selectable>()) {
      const rl::Rect r = s->GetComponent<rl::RectTransformData>()->ScreenRect();
      const float minimum = rl::UISystem::kMinTouchTargetDp * ui->dpScale();
      EXPECT_GE(r.width, minimum) << screen->name() << "/" << s->gameObject().name();
      EXPECT_GE(r.height, minimum) << screen->name() << "/" << s->gameObject().name();
      ++controls;
    }
    screen->SetActive(false);
  }
  EXPECT_GT(controls, 40);
}

// The screens drawn over the backdrop (the career's and quick play's) keep their controls and
// labels off the red kerb line across the backdrop's foot: each stands wholly above it or wholly
// on the strip below it.
TEST_F(RealMenu, NoControlOrLabelStraddlesTheBackdropsKerb) {
  ASSERT_TRUE(rl::SceneManager::LoadScene("MainMenu"));
  Frames(1);
  std::vector<rl::GameObject*> screens;
  for (rl::GameObject* go : world.AllObjects())
    for (rl::Transform* child : go->transform().children())
      if (child->gameObject().name() == "Backdrop" && child->Find("Kerb")) screens.push_back(go);
  ASSERT_GE(screens.size(), 10u);
  for (rl::GameObject* screen : screens) {
    const bool was = screen->activeSelf();
    screen->SetActive(true);
    ui->Layout();
    rl::GameObject& backdrop = screen->transform().Find("Backdrop")->gameObject();
    const rl::Rect kerb =
        backdrop.transform().Find("Kerb")->gameObject().GetComponent<rl::RectTransformData>()->ScreenRect();
    auto straddles = [&](const rl::Rect& r) { return r.y < kerb.y + kerb.height && r.y + r.height > kerb.y; };
    auto onBackdrop = [&](const rl::GameObject& go) {
      for (const rl::Transform* t = &go.transform(); t; t = t->parent())
        if (&t->gameObject() == &backdrop) return true;
      return false;
    };
    for (rl::Selectable* s : screen->GetComponentsInChildren<rl::Selectable>())
      EXPECT_FALSE(straddles(s->GetComponent<rl::RectTransformData>()->ScreenRect()))
          << screen->name() << "/" << s->gameObject().name();
    for (rl::Text* t : screen->GetComponentsInChildren<rl::Text>()) {
      if (t->text.empty() || onBackdrop(t->gameObject())) continue;
      EXPECT_FALSE(straddles(Glyphs(*t)))
          << screen->name() << "/" << t->gameObject().name() << " (" << t->text << ")";
    }
    screen->SetActive(was);
  }
}

// Each tile of quick play's upgrade screen says on its second line what its upgrade does, as the
// card the tile opens says it.
TEST_F(RealMenu, QuickPlayUpgradeTilesSayWhatTheirUpgradeDoes) {
  OpenHome();
  ASSERT_TRUE(TapEach({"MenuCanvas/HomeScreen/QuickPlayButtonFrame/QuickPlayButton",
                       "QuickPlayMenu/GarageButton", "QuickGarage/UpgradeButtonFrame/UpgradeButton"}));
  for (const char* kind : {"Speed", "Braking", "Handling", "Torque"}) {
    const std::string tile = std::string("QuickUpgrade/") + kind + "Button";
    const std::string says = TextAt(tile + "/Sub").text;
    ASSERT_TRUE(Tap(tile)) << kind;
    Frames(1);
    EXPECT_EQ(says, TextAt(std::string("Quick") + kind + "/Card/Body").text) << kind;
    ASSERT_TRUE(Tap(std::string("Quick") + kind + "/BackButtonFrame/BackButton")) << kind;
    Frames(1);
    EXPECT_FALSE(world.Find(std::string("Quick") + kind + "/Card")) << kind << " stays open";
  }
}

// A quick-play screen opened over another (the quit question over the hub, an upgrade's card
// over the upgrade screen) hides the top bar beneath under its own: one title and one BACK show.
TEST_F(RealMenu, AQuickPlayScreenOpenedOverAnotherHidesItsTitleAndBack) {
  struct Case {
    std::vector<const char*> taps;  // from the quick-play hub
    const char *under, *over;
  };
  for (const Case& c : {Case{{"QuickPlayMenu/QuitButton"}, "QuickPlayMenu", "QuickQuit"},
                        Case{{"QuickPlayMenu/GarageButton", "QuickGarage/UpgradeButtonFrame/UpgradeButton",
                              "QuickUpgrade/TorqueButton"},
                             "QuickUpgrade",
                             "QuickTorque"}}) {
    OpenHome();
    ASSERT_TRUE(TapEach({"MenuCanvas/HomeScreen/QuickPlayButtonFrame/QuickPlayButton"}));
    for (const char* tap : c.taps) ASSERT_TRUE(TapEach({tap})) << tap;
    ASSERT_TRUE(world.Find(c.under) && world.Find(c.over)) << c.over;
    const rl::Image& bar = *Object(std::string(c.over) + "/TopBar").GetComponent<rl::Image>();
    const rl::Rect barRect = bar.GetComponent<rl::RectTransformData>()->ScreenRect();
    for (const char* part : {"/Title", "/BackButtonFrame/BackButton/Caption"}) {
      rl::Text& beneath = TextAt(c.under + std::string(part));
      ASSERT_TRUE(Glyphs(beneath).Overlaps(barRect)) << c.under << part;
      EXPECT_GE(bar.color.a, 0.99f) << beneath.text << " shows through " << c.over << "'s top bar";
    }
  }
}

// A name field shows against what is behind it (the card, or the screen's backdrop), so a player
// sees where to type.
TEST_F(RealMenu, ANameFieldStandsOutFromWhatIsBehindIt) {
  ASSERT_TRUE(rl::SceneManager::LoadScene("MainMenu"));
  Frames(1);
  int fields = 0;
  for (rl::InputField* field : world.FindObjectsOfType<rl::InputField>(/*includeInactive=*/true)) {
    const rl::Image* behind = nullptr;
    for (rl::Transform* t = field->transform().parent(); t && !behind; t = t->parent()) {
      behind = t->gameObject().GetComponent<rl::Image>();
      if (rl::Transform* backdrop = t->Find("Backdrop"); !behind && backdrop)
        behind = backdrop->gameObject().GetComponent<rl::Image>();
    }
    ASSERT_TRUE(behind) << field->gameObject().name();
    const rl::Color a = field->GetComponent<rl::Image>()->color, b = behind->color;
    const float apart = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    EXPECT_GE(apart, 0.05f) << field->transform().parent()->gameObject().name() << "/"
                            << field->gameObject().name();
    ++fields;
  }
  EXPECT_GE(fields, 2);
}

// The banner the garage brings up stays at the top of the screen for the rest of the menu: no
// screen of the career menu or of quick play has a text or a control under it.
TEST_F(RealMenu, NothingOnAMenuScreenIsUnderTheBanner) {
  OpenHome();
  rl::AdsLayer* ads = rl::AdsLayer::Current();
  ASSERT_TRUE(ads);
  ads->ShowBanner(rl::AdNetwork::AppLovin);
  world.RunSeconds(1, menutest::kDt);
  ASSERT_TRUE(ads->bannerVisible());
  auto* menu = world.FindObjectOfType<MainMenu12>();
  ASSERT_TRUE(menu);
  std::vector<rl::GameObject*> screens;
  for (const auto& panel : menu->GamePanels) screens.push_back(panel.get());
  for (rl::Canvas* canvas : world.FindObjectsOfType<rl::Canvas>(/*includeInactive=*/true))
    if (canvas->gameObject().name().rfind("Quick", 0) == 0) screens.push_back(&canvas->gameObject());
  for (rl::GameObject* screen : screens) {
    for (rl::GameObject* other : screens) other->SetActive(other == screen);
    EXPECT_EQ(testsupport::UnderTheBanner(world), std::vector<std::string>{}) << screen->name();
  }
}

TEST_F(RealMenu, FirstRunByTapsFromTheProfileToARaceRequest) {
  ASSERT_TRUE(rl::SceneManager::LoadScene("MainMenu"));
  Frames(2);
  auto* profile = world.FindObjectOfType<PlayerProfileManager>();
  ASSERT_TRUE(profile);
  EXPECT_TRUE(profile->ProfilePnl->activeSelf());
  EXPECT_EQ(rl::PrefStore::Instance().GetString(keys::FirstInstall), "NO");

  // Name the rider and save: the reward panel opens over the home screen.
  ASSERT_TRUE(Tap("MenuCanvas/ProfilePnl/Card/NameInput"));
  ui->TextInput("Ayrton");
  ASSERT_TRUE(Tap("MenuCanvas/ProfilePnl/Card/SaveButtonFrame/SaveButton"));
  Frames(1);
  EXPECT_EQ(rl::PrefStore::Instance().GetString(keys::PlayerName), "Ayrton");
  EXPECT_FALSE(profile->ProfilePnl->activeSelf());
  ASSERT_TRUE(profile->SignUpRewardPnl->activeSelf());
  EXPECT_EQ(Object("MenuCanvas/HomeScreen/ProfileButton/PlayerName").GetComponent<rl::Text>()->text,
            "Ayrton");

  ASSERT_TRUE(Tap("MenuCanvas/SignUpRewardPnl/Card/ClaimButtonFrame/ClaimButton"));
  Frames(1);
  EXPECT_EQ(rl::PrefStore::Instance().GetInt(keys::TotalCoins), profile->SignUpReward);
  EXPECT_EQ(Object("MenuCanvas/HomeScreen/CoinsPill/Coins").GetComponent<rl::Text>()->text,
            std::to_string(profile->SignUpReward));

  // Choose an avatar from the profile.
  profile->OpenProfile(true);
  Frames(1);
  ASSERT_TRUE(Tap("MenuCanvas/ProfilePnl/Card/ChangeAvatarFrame/ChangeAvatar"));
  Frames(1);
  ASSERT_TRUE(Tap("MenuCanvas/AvatarChoosePnl/Card/Avatar3"));
  Frames(1);
  EXPECT_EQ(rl::PrefStore::Instance().GetInt(keys::CurrentAvataar, -1), 3);
  EXPECT_FALSE(profile->AvatarChoosePnl->activeSelf());
  ASSERT_TRUE(Tap("MenuCanvas/ProfilePnl/Card/CloseButton"));
  Frames(1);

  // Home → career board → level 1 → race.
  ASSERT_TRUE(Tap("MenuCanvas/HomeScreen/PlayButtonFrame/PlayButton"));
  Frames(1);
  EXPECT_TRUE(world.Find("MenuCanvas/CareerScreen"));
  EXPECT_EQ(Object("MenuCanvas/CareerScreen/Board/Level1/Tile/Progress").GetComponent<rl::Text>()->text,
            "In Progress");
  EXPECT_EQ(Object("MenuCanvas/CareerScreen/Board/Level2/Tile/Progress").GetComponent<rl::Text>()->text,
            "Locked");
  // A locked level can be highlighted but the race button refuses it.
  ASSERT_TRUE(Tap("MenuCanvas/CareerScreen/Board/Level2/Tile"));
  Frames(1);
  rl::LogCapture log;
  Tap("MenuCanvas/CareerScreen/RaceButtonFrame/RaceButton");
  Frames(1);
  EXPECT_FALSE(log.Contains("Current Lelvel"));
  ASSERT_TRUE(Tap("MenuCanvas/CareerScreen/Board/Level1/Tile"));
  Frames(1);
  ASSERT_TRUE(Tap("MenuCanvas/CareerScreen/RaceButtonFrame/RaceButton"));
  EXPECT_TRUE(log.Contains("Current Lelvel :  0"));
  EXPECT_EQ(rl::PrefStore::Instance().GetInt(keys::CurrentLevel, -1), 0);
  EXPECT_TRUE(world.Find("MenuCanvas/LoadingScreen"));
  auto* board = world.FindObjectOfType<CareerManager>();
  ASSERT_TRUE(board && board->loading());
}

TEST_F(RealMenu, BackFromTheCareerBoardReturnsHome) {
  OpenHome();
  ASSERT_TRUE(TapEach({"MenuCanvas/HomeScreen/PlayButtonFrame/PlayButton",
                       "MenuCanvas/CareerScreen/BackButtonFrame/BackButton"}));
  EXPECT_TRUE(world.Find("MenuCanvas/HomeScreen"));
  EXPECT_FALSE(world.Find("MenuCanvas/CareerScreen"));
}

// ---- a saved career the game cannot use as it stands ----

struct StoredMenuCase {
  const char* name;
  std::function<void(rl::PrefStore&)> store;
  int frontier;             // the board's tile "In Progress"
  const char* coins;        // the home screen's coin label
  std::string playerName;   // the home screen's name label
  const char* logFragment;  // the one line that says what was wrong
};

const std::string kMegabyteName(1 << 20, 'x');

const StoredMenuCase kStoredMenuCases[] = {
    {"FrontierAtIntMax", [](rl::PrefStore& p) { p.SetInt(keys::UnlockedLevel, INT_MAX); }, 39, "0", "NoName",
     "prefs: \"UnlockedLevel\" holds 2147483647, outside 0 to 39; using 39"},
    {"FrontierAtTwoBillion", [](rl::PrefStore& p) { p.SetInt(keys::UnlockedLevel, 2000000000); }, 39, "0",
     "NoName", "prefs: \"UnlockedLevel\" holds 2000000000, outside 0 to 39; using 39"},
    {"NegativeFrontier", [](rl::PrefStore& p) { p.SetInt(keys::UnlockedLevel, -7); }, 0, "0", "NoName",
     "prefs: \"UnlockedLevel\" holds -7, outside 0 to 39; using 0"},
    {"NegativeCoins", [](rl::PrefStore& p) { p.SetInt(keys::TotalCoins, -250); }, 0, "0", "NoName",
     "prefs: \"TotalCoins\" holds -250, outside 0 to 2147483647; using 0"},
    {"NameWithTerminalControls",
     [](rl::PrefStore& p) { p.SetString(keys::PlayerName, "Ana\x1b[2J\x07\r\nprefs: forged"); }, 0, "0",
     "Ana[2Jprefs: for",
     "prefs: \"PlayerName\" holds a name of 23 bytes, with control characters, more than 16"},
    {"MegabyteName", [](rl::PrefStore& p) { p.SetString(keys::PlayerName, kMegabyteName); }, 0, "0",
     std::string(16, 'x'),
     "prefs: \"PlayerName\" holds a name of 1048576 bytes, with more than 16 characters"},
    {"WidestNameAndMostCoins",
     [](rl::PrefStore& p) {
       p.SetString(keys::PlayerName, std::string(16, 'W'));
       p.SetInt(keys::TotalCoins, INT_MAX);
     },
     0, "2147483647", std::string(16, 'W'), nullptr},
};

void PrintTo(const StoredMenuCase& c, std::ostream* os) { *os << c.name; }

class StoredMenu : public RealMenu, public ::testing::WithParamInterface<StoredMenuCase> {};

TEST_P(StoredMenu, OpensInRangeWithOneLineSayingWhatWasWrong) {
  const StoredMenuCase& c = GetParam();
  rl::test::TempDir dir;
  const auto file = dir / std::string(rl::PrefStore::kFileName);
  {
    rl::PrefStore saved(file);
    saved.SetString(keys::FirstInstall, "NO");
    c.store(saved);
  }
  rl::PrefStore::Instance() = rl::PrefStore(file);
  rl::LogCapture log;
  ASSERT_TRUE(rl::SceneManager::LoadScene("MainMenu"));
  Frames(2);
  EXPECT_EQ(Object("MenuCanvas/HomeScreen/CoinsPill/Coins").GetComponent<rl::Text>()->text, c.coins);
  EXPECT_EQ(Object("MenuCanvas/HomeScreen/ProfileButton/PlayerName").GetComponent<rl::Text>()->text,
            c.playerName);
  // The name and the total stay inside their panels, clear of the coin icon.
  ui->Layout();
  for (const char* path :
       {"MenuCanvas/HomeScreen/CoinsPill/Coins", "MenuCanvas/HomeScreen/ProfileButton/PlayerName"}) {
    const rl::Text* label = Object(path).GetComponent<rl::Text>();
    const rl::Rect box = Object(path).GetComponent<rl::RectTransformData>()->rect();
    for (const rl::TextLine& line : label->lines()) EXPECT_LE(line.width, box.width + 0.01f) << path;
  }
  const rl::Rect icon =
      Object("MenuCanvas/HomeScreen/CoinsPill/CoinIcon").GetComponent<rl::RectTransformData>()->ScreenRect();
  const rl::Rect coins =
      Object("MenuCanvas/HomeScreen/CoinsPill/Coins").GetComponent<rl::RectTransformData>()->ScreenRect();
  EXPECT_GE(coins.xMin(), icon.xMax() + 2) << "the coin total's box reaches over the coin icon";
  ASSERT_TRUE(Tap("MenuCanvas/HomeScreen/PlayButtonFrame/PlayButton"));
  Frames(1);
  const auto progress = [&](int level) {
    return Object("MenuCanvas/CareerScreen/Board/Level" + std::to_string(level + 1) + "/Tile/Progress")
        .GetComponent<rl::Text>()
        ->text;
  };
  EXPECT_EQ(progress(c.frontier), "In Progress");
  if (c.frontier > 0) {
    EXPECT_EQ(progress(c.frontier - 1), "UnLocked");
  }
  if (c.frontier < 39) {
    EXPECT_EQ(progress(c.frontier + 1), "Locked");
  }
  EXPECT_EQ(log.Count("prefs: "), c.logFragment ? 1 : 0) << ::testing::PrintToString(log.Lines());
  if (c.logFragment) {
    EXPECT_EQ(log.Count(c.logFragment), 1) << ::testing::PrintToString(log.Lines());
  }
  for (const std::string& line : log.Lines())
    for (unsigned char ch : line) EXPECT_GE(ch, 0x20) << line;
  rl::PrefStore::Instance() = rl::PrefStore();
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredMenu, ::testing::ValuesIn(kStoredMenuCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RealMenu, ATypedNameIsSavedWithoutControlCharacters) {
  ASSERT_TRUE(rl::SceneManager::LoadScene("MainMenu"));
  Frames(2);
  ASSERT_TRUE(Tap("MenuCanvas/ProfilePnl/Card/NameInput"));
  ui->TextInput("Ay\x1b]0;x\x07rton\x7f");
  ASSERT_TRUE(Tap("MenuCanvas/ProfilePnl/Card/SaveButtonFrame/SaveButton"));
  Frames(1);
  EXPECT_EQ(rl::PrefStore::Instance().GetString(keys::PlayerName), "Ay]0;xrton");
  EXPECT_EQ(Object("MenuCanvas/HomeScreen/ProfileButton/PlayerName").GetComponent<rl::Text>()->text,
            "Ay]0;xrton");
}

TEST_F(RealMenu, TheFreeCoinsButtonsRewardedAdPaysFiftyCoinsIntoTheStore) {
  rl::PrefStore::Instance().SetString(keys::FirstInstall, "NO");
  rl::PrefStore::Instance().SetInt(keys::TotalCoins, 120);
  ASSERT_TRUE(rl::SceneManager::LoadScene("MainMenu"));
  rl::AdsLayer* ads = rl::AdsLayer::Current();
  ASSERT_TRUE(ads);
  for (int i = 0; i < 600 && !ads->IsRewardedReady(rl::AdNetwork::AppLovin); ++i) Frames(1);
  ASSERT_TRUE(ads->IsRewardedReady(rl::AdNetwork::AppLovin));

  // The "+" beside the coin total opens the store; its free-coins button, pressed by a finger,
  // shows the ad, which is watched to its end.
  ASSERT_TRUE(
      testsupport::PressControl(Object("MenuCanvas/HomeScreen/CoinsPill/FreeCoins"), [&] { Frames(1); }));
  Frames(1);
  ASSERT_TRUE(testsupport::PressControl(
      Object("MenuCanvas/StoreScreen/FreeCoinsCard/WatchButtonFrame/WatchButton"), [&] { Frames(1); }));
  ASSERT_EQ(ads->showing(), rl::AdsLayer::Showing::Rewarded);
  for (int i = 0; i < 3000 && ads->showing() != rl::AdsLayer::Showing::None; ++i) Frames(1);
  Frames(2);
  EXPECT_EQ(rl::PrefStore::Instance().GetInt(keys::TotalCoins), 170);
  EXPECT_EQ(Object("MenuCanvas/StoreScreen/CoinsPill/Coins").GetComponent<rl::Text>()->text, "170");
}

// Icons stand beside the figures they go with, never over them: the welcome popup's coin and its
// amount, every career tile's padlock and its level number (one- and two-digit numbers).
TEST_F(RealMenu, IconsDoNotCoverTheirFigures) {
  ASSERT_TRUE(rl::SceneManager::LoadScene("MainMenu"));
  Frames(1);
  auto* profile = world.FindObjectOfType<PlayerProfileManager>();
  ASSERT_TRUE(profile);
  profile->SignUpRewardPnl->SetActive(true);
  auto* menu = world.FindObjectOfType<MainMenu12>();
  menu->SetScreen(1);
  Frames(1);
  ui->Layout();
  struct Case {
    const char* icon;
    const char* figure;
  };
  for (const Case& c :
       {Case{"MenuCanvas/SignUpRewardPnl/Card/Coin", "MenuCanvas/SignUpRewardPnl/Card/Amount"},
        Case{"MenuCanvas/CareerScreen/Board/Level2/Tile/Disabled/Lock",
             "MenuCanvas/CareerScreen/Board/Level2/Tile/Number"},
        Case{"MenuCanvas/CareerScreen/Board/Level40/Tile/Disabled/Lock",
             "MenuCanvas/CareerScreen/Board/Level40/Tile/Number"}}) {
    rl::Text& figure = TextAt(c.figure);
    ASSERT_FALSE(figure.lines().empty()) << c.figure;
    EXPECT_FALSE(Bounds(Object(c.icon)).Overlaps(Glyphs(figure))) << c.icon << " covers " << figure.text;
  }
}

// A blank name is refused on the profile panel: the panel stays, the hint asks for a name, nothing
// is stored and the header keeps a name; a real name then goes through and closes the panel.
TEST_F(RealMenu, TheProfileRefusesABlankName) {
  ASSERT_TRUE(rl::SceneManager::LoadScene("MainMenu"));
  Frames(2);
  auto* profile = world.FindObjectOfType<PlayerProfileManager>();
  ASSERT_TRUE(profile && profile->ProfilePnl->activeSelf());
  for (const char* blank : {"", "   "}) {
    ASSERT_TRUE(Tap("MenuCanvas/ProfilePnl/Card/NameInput"));
    ui->TextInput(blank);
    ASSERT_TRUE(Tap("MenuCanvas/ProfilePnl/Card/SaveButtonFrame/SaveButton"));
    Frames(1);
    EXPECT_TRUE(profile->ProfilePnl->activeSelf()) << "'" << blank << "'";
    EXPECT_FALSE(rl::PrefStore::Instance().HasKey(keys::PlayerName)) << "'" << blank << "'";
    EXPECT_FALSE(profile->SignUpRewardPnl->activeSelf());
    EXPECT_EQ(TextAt("MenuCanvas/ProfilePnl/Card/NameHint").text, PlayerProfileManager::kAskForName);
    EXPECT_EQ(TextAt("MenuCanvas/HomeScreen/ProfileButton/PlayerName").text, "NoName");
  }
  ASSERT_TRUE(Tap("MenuCanvas/ProfilePnl/Card/NameInput"));
  ui->TextInput("Marc");
  ASSERT_TRUE(Tap("MenuCanvas/ProfilePnl/Card/SaveButtonFrame/SaveButton"));
  Frames(1);
  EXPECT_FALSE(profile->ProfilePnl->activeSelf());
  EXPECT_EQ(rl::PrefStore::Instance().GetString(keys::PlayerName), "   Marc");
  EXPECT_TRUE(profile->SignUpRewardPnl->activeSelf());
}

// A locked tile says why RACE is dimmed and what opens it; a playable tile hides the notice.
TEST_F(RealMenu, ALockedLevelSaysWhyItCannotBeRaced) {
  rl::PrefStore::Instance().SetString(keys::FirstInstall, "NO");
  rl::PrefStore::Instance().SetInt(keys::UnlockedLevel, 4);
  ASSERT_TRUE(rl::SceneManager::LoadScene("MainMenu"));
  Frames(2);
  ASSERT_TRUE(Tap("MenuCanvas/HomeScreen/PlayButtonFrame/PlayButton"));
  Frames(1);
  const std::string notice = "MenuCanvas/CareerScreen/LockedNotice";
  EXPECT_FALSE(world.Find(notice));  // the frontier level is chosen: nothing to say
  struct Case {
    const char* tile;
    bool locked;
    const char* says;
  };
  for (const Case& c : {Case{"Level6", true, "LEVEL 6 IS LOCKED: WIN LEVEL 5 TO UNLOCK IT"},
                        Case{"Level9", true, "LEVEL 9 IS LOCKED: WIN LEVELS 5 TO 8 FIRST"},
                        Case{"Level3", false, ""}, Case{"Level5", false, ""}}) {
    ASSERT_TRUE(Tap(std::string("MenuCanvas/CareerScreen/Board/") + c.tile + "/Tile"));
    Frames(1);
    rl::GameObject* shown = world.Find(notice);
    EXPECT_EQ(shown != nullptr, c.locked) << c.tile;
    if (shown) {
      EXPECT_EQ(shown->GetComponent<rl::Text>()->text, c.says) << c.tile;
    }
    EXPECT_EQ(
        Object("MenuCanvas/CareerScreen/RaceButtonFrame/RaceButton").GetComponent<rl::Button>()->interactable,
        !c.locked)
        << c.tile;
  }
}

// RATE US answers on screen whether or not a browser could be started, and the notice goes away.
TEST_F(RealMenu, RateUsSaysWhetherTheStorePageOpens) {
  rl::PrefStore::Instance().SetString(keys::FirstInstall, "NO");
  ASSERT_TRUE(rl::SceneManager::LoadScene("MainMenu"));
  Frames(2);
  struct Case {
    bool browser;
    const char* says;
  };
  for (const Case& c : {Case{false, "Could not open a web browser"}, Case{true, "Opening the store page"}}) {
    std::vector<std::string> asked;
    rl::Application::SetUrlOpener([&](const std::vector<std::string>& argv) {
      asked.push_back(argv[1]);
      return c.browser;
    });
    ASSERT_TRUE(Tap("MenuCanvas/HomeScreen/RateButtonFrame/RateButton"));
    Frames(1);
    rl::GameObject* notice = world.Find("MenuCanvas/RateUsNotice");
    ASSERT_TRUE(notice) << c.says;
    EXPECT_NE(TextAt("MenuCanvas/RateUsNotice/Text").text.find(c.says), std::string::npos)
        << TextAt("MenuCanvas/RateUsNotice/Text").text;
    EXPECT_EQ(asked.size(), 1u);
    world.RunSeconds(MainMenu12::kNoticeSeconds + 0.1, menutest::kDt);
    EXPECT_FALSE(world.Find("MenuCanvas/RateUsNotice")) << c.says;
  }
  rl::Application::SetUrlOpener({});
}

// A data folder that takes no writes (read-only, or a full disk) still shows the saved career.
TEST_F(RealMenu, SavedCareerShowsFromAReadOnlyDataFolderWithOneLineThatItCannotBeSaved) {
  rl::test::TempDir dir;
  rl::test::AsOrdinaryUser user(dir.path());
  ASSERT_FALSE(user.failed());
  {
    rl::PrefStore saved(dir / std::string(rl::PrefStore::kFileName));
    saved.SetString(keys::FirstInstall, "NO");
    saved.SetInt(keys::TotalCoins, 4200);
    saved.SetInt(keys::UnlockedLevel, 6);
  }
  ::chmod(dir.path().c_str(), 0555);
  rl::LogCapture log;
  rl::PrefStore::Open(dir.path());
  ASSERT_TRUE(rl::SceneManager::LoadScene("MainMenu"));
  Frames(2);
  EXPECT_EQ(Object("MenuCanvas/HomeScreen/CoinsPill/Coins").GetComponent<rl::Text>()->text, "4200");
  ASSERT_TRUE(Tap("MenuCanvas/HomeScreen/PlayButtonFrame/PlayButton"));
  Frames(1);
  EXPECT_EQ(Object("MenuCanvas/CareerScreen/Board/Level7/Tile/Progress").GetComponent<rl::Text>()->text,
            "In Progress");
  EXPECT_EQ(log.Count("prefs: progress cannot be saved to "), 1) << ::testing::PrintToString(log.Lines());
  rl::PrefStore::Instance() = rl::PrefStore();
  ::chmod(dir.path().c_str(), 0755);
}

}  // namespace
