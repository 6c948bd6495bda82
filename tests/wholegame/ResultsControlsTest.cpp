// The pause card's and the results panel's controls in the real race scenes, pressed by a finger
// through the input layer and the UI's hit test, with real frames after each press.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "../common/PlayerFinger.h"
#include "../common/UnderTheBanner.h"
#include "RaceHarness.h"
#include "platform/ads/AdsLayer.h"
#include "platform/app/VisibleControls.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Object.h"
#include "platform/data/SceneManager.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransformData.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "race/DataLoader.h"
#include "race/RaceGlobalData.h"
#include "race/RaceManager.h"
#include "race/RaceUI.h"
#include "racing/Statistics.h"

using namespace redline::race;

namespace wholegame {
namespace {

constexpr const char* kCanvas = "RaceRig/RaceCanvas/";

rl::GameObject* Control(RaceHarness& h, const std::string& path) { return h.world().Find(kCanvas + path); }

// A finger on the control at `path` under the race canvas; false when it is not on screen.
bool Press(RaceHarness& h, const std::string& path) {
  rl::GameObject* go = Control(h, path);
  return go && testsupport::PressControl(*go, [&] { h.Frame(); });
}

// The player closes a full-screen interstitial with its close control (it takes every tap while
// it shows); true when none is left on screen.
bool CloseInterstitial(RaceHarness& h) {
  rl::AdsLayer* ads = rl::AdsLayer::Current();
  if (!ads || ads->showing() != rl::AdsLayer::Showing::Interstitial) return true;
  return testsupport::PressControl(*ads->closeControl(), [&] { h.Frame(); }) &&
         ads->showing() == rl::AdsLayer::Showing::None;
}

// Runs frames until the scene named is active; false after `frames` frames.
bool RunUntilScene(RaceHarness& h, const std::string& scene, int frames = 120) {
  for (int i = 0; i < frames && h.activeScene() != scene; ++i) h.Frame();
  return h.activeScene() == scene;
}

// From the grid to the results panel with the built-in rider, the results' interstitial closed.
bool RaceToResultsPanel(RaceHarness& h) {
  if (!h.RunRace()) return false;
  rl::GameObject* panel = Control(h, "ResultsPanel/Home");
  if (!h.RunUntil([&] { return panel && panel->activeInHierarchy(); }, 5)) return false;
  h.RunFrames(60);  // the interstitial comes half a second after the panel
  return CloseInterstitial(h);
}

// ---- HOME leaves the race for the menu ----

struct HomeCase {
  const char* name;
  bool fromResults;  // else from the pause card
};
void PrintTo(const HomeCase& c, std::ostream* os) { *os << c.name; }

class HomeButton : public ::testing::TestWithParam<HomeCase> {};

TEST_P(HomeButton, LoadsTheMenuAfterTheFrameWithoutACrash) {
  RaceHarness h({.seed = 4});
  h.SetCareer(0, 0, 0);
  ASSERT_TRUE(h.LoadLevel(0));
  if (GetParam().fromResults) {
    ASSERT_TRUE(RaceToResultsPanel(h));
    ASSERT_TRUE(Press(h, "ResultsPanel/Home"));
  } else {
    ASSERT_TRUE(h.RunToGreen());
    h.RunFrames(60);
    ASSERT_TRUE(Press(h, "RacePanel/PauseButton"));
    ASSERT_EQ(h.race()->_raceState, Zelvo::RaceState::Paused);
    ASSERT_TRUE(CloseInterstitial(h));
    ASSERT_TRUE(Press(h, "PausePanel/Card/Home"));
  }
  EXPECT_TRUE(RunUntilScene(h, "MainMenu"));
  h.RunFrames(30);
  EXPECT_EQ(h.activeScene(), "MainMenu");
  EXPECT_FALSE(h.director());
}

INSTANTIATE_TEST_SUITE_P(Cases, HomeButton,
                         ::testing::Values(HomeCase{"FromThePauseCard", false},
                                           HomeCase{"FromTheResults", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a full-screen ad takes the screen from the game ----

// What moves while the game runs: its clock, its bodies and its sounds.
struct GameMotion {
  double time = 0, levelTime = 0;
  std::vector<rl::Vector3> bodies;
  std::vector<float> sounds;  // playback time of each playing source
  bool operator==(const GameMotion&) const = default;
};

GameMotion Motion(RaceHarness& h) {
  GameMotion m{h.world().clock().time, h.levelTime(), {}, {}};
  for (rl::Rigidbody* b : h.world().FindObjectsOfType<rl::Rigidbody>()) m.bodies.push_back(b->position());
  for (rl::AudioSource* a : h.world().FindObjectsOfType<rl::AudioSource>())
    if (a->isPlaying()) m.sounds.push_back(a->time());
  return m;
}

struct AdCase {
  const char* name;
  const char*
      control;  // on the pause card; its interstitial covers the race (RESUME) or the new intro (RESTART)
};
void PrintTo(const AdCase& c, std::ostream* os) { *os << c.name; }

class FullScreenAd : public ::testing::TestWithParam<AdCase> {};

TEST_P(FullScreenAd, TheGameStandsStillUnderItAndGoesOnWhenItCloses) {
  const AdCase& c = GetParam();
  RaceHarness h({.seed = 5});
  rl::AdsLayer* ads = rl::AdsLayer::Current();
  ASSERT_TRUE(ads);
  ads->settings().interstitialAutoClose = -1;  // this player closes each one by hand
  h.SetCareer(0, 0, 0);
  ASSERT_TRUE(h.LoadLevel(0));
  ASSERT_TRUE(h.RunToGreen());
  h.RunFrames(120);
  ASSERT_TRUE(Press(h, "RacePanel/PauseButton"));
  ASSERT_TRUE(CloseInterstitial(h));  // the pause's own
  const int scene = h.world().currentScene();
  ASSERT_TRUE(Press(h, std::string("PausePanel/Card/") + c.control));
  for (int i = 0; i < 10; ++i) h.Frame();  // a new scene is built under the ad
  ASSERT_EQ(ads->showing(), rl::AdsLayer::Showing::Interstitial);
  const bool restarted = h.world().currentScene() != scene;
  EXPECT_EQ(restarted, std::string(c.control) == "Restart");

  const GameMotion under = Motion(h);
  EXPECT_FALSE(under.sounds.empty());
  h.RunFrames(300);  // five seconds of looking at the ad
  EXPECT_TRUE(Motion(h) == under) << "the game moved under the ad: game time " << under.time << " -> "
                                  << h.world().clock().time;
  // Taps go to the ad: the pause button under it does nothing.
  if (!restarted) {
    rl::GameObject* pause = Control(h, "RacePanel/PauseButton");
    ASSERT_TRUE(pause);
    testsupport::PressControl(*pause, [&] { h.Frame(); });
    EXPECT_EQ(ads->showing(), rl::AdsLayer::Showing::Interstitial);
  }

  ASSERT_TRUE(CloseInterstitial(h));
  h.RunFrames(60);
  const GameMotion after = Motion(h);
  EXPECT_NEAR(after.time - under.time, 1.0, 0.05);
  if (restarted) {
    // The new race starts from its intro once the ad is gone.
    EXPECT_LT(after.levelTime, 1.1);
    EXPECT_FALSE(h.race()->raceStarted);
  } else {
    EXPECT_EQ(h.race()->_raceState, Zelvo::RaceState::Racing);
    EXPECT_NE(after.bodies, under.bodies);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FullScreenAd,
                         ::testing::Values(AdCase{"ResumeCoversTheRace", "Resume"},
                                           AdCase{"RestartCoversTheNewIntro", "Restart"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the results and pause controls act once ----

struct TapCase {
  const char* name;
  bool onResults;       // else on the pause card
  const char* control;  // under the panel
  const char* scene;    // where the one tap leads
  int storedLevel;      // "CurrentLevel" afterwards
};
void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }

class DoubleTap : public ::testing::TestWithParam<TapCase> {};

TEST_P(DoubleTap, ActsOnce) {
  const TapCase& c = GetParam();
  RaceHarness h({.seed = 4});
  // No interstitial is ready, so the second tap reaches the control rather than an ad.
  for (rl::AdFill& fill : rl::AdsLayer::Current()->settings().interstitial) fill.available = false;
  h.SetCareer(0, 0, 0);
  ASSERT_TRUE(h.LoadLevel(0));
  std::string panel;
  if (c.onResults) {
    ASSERT_TRUE(RaceToResultsPanel(h));
    panel = "ResultsPanel/";
  } else {
    ASSERT_TRUE(h.RunToGreen());
    ASSERT_TRUE(Press(h, "RacePanel/PauseButton"));
    panel = "PausePanel/Card/";
  }
  rl::GameObject* control = Control(h, panel + c.control);
  ASSERT_TRUE(control);
  rl::Vector2 at;
  ASSERT_TRUE(testsupport::InputPointOf(*control, at));
  // Two fingers in a row: the second comes down as the first lifts, and lifts a frame later,
  // while the next scene is still being read (as on a phone: the harness otherwise waits for the
  // read within the frame that asked for it).
  rl::SceneManager::set_waitForLoads(false);
  const int scene = h.world().currentScene();
  rl::Input::SimulateTouchBegin(1, at);
  h.Frame();
  rl::Input::SimulateTouchEnd(1, at);
  rl::Input::SimulateTouchBegin(2, at);
  h.Frame();
  // HOME's menu comes in at the end of the tap's frame; a race scene is read in the background.
  const bool home = std::string(c.control) == "Home";
  ASSERT_EQ(h.world().currentScene(), scene + (home ? 1 : 0)) << "the scene was read before the second tap";
  rl::Input::SimulateTouchEnd(2, at);
  h.Frame();
  // Every load asked for has come in well before this ends.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
  while (std::chrono::steady_clock::now() < until) {
    h.Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  rl::SceneManager::set_waitForLoads(true);
  EXPECT_EQ(h.world().currentScene(), scene + 1) << "scenes loaded: " << h.world().currentScene() - scene;
  EXPECT_EQ(h.activeScene(), c.scene);
  EXPECT_EQ(h.GetInt(rl::keys::CurrentLevel, -1), c.storedLevel);
  EXPECT_EQ(h.GetInt(rl::keys::UnlockedLevel, -1), c.onResults ? 1 : 0);
  if (h.director()) {
    EXPECT_EQ(h.director()->CurrentLevel, c.storedLevel);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DoubleTap,
                         ::testing::Values(TapCase{"NextRace", true, "Next", "GameScene2", 1},
                                           TapCase{"RestartOnTheResults", true, "Restart", "GameScene1", 0},
                                           TapCase{"HomeOnTheResults", true, "Home", "MainMenu", 0},
                                           TapCase{"RestartOnThePauseCard", false, "Restart", "GameScene1",
                                                   0},
                                           TapCase{"HomeOnThePauseCard", false, "Home", "MainMenu", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the last level ----

TEST(LastLevel, ResultsOfferRestartAndHomeAndRestartRacesItAgain) {
  RaceHarness h({.seed = 4});
  h.SetCareer(39, 39, 0);
  ASSERT_TRUE(h.LoadLevel(39));
  ASSERT_TRUE(h.RunToGreen());
  // The rivals stay on the grid, so the player wins.
  for (Zelvo::Statistics* s : h.world().FindObjectsOfType<Zelvo::Statistics>())
    if (!s->gameObject().CompareTag("Player")) s->gameObject().SetActive(false);
  ASSERT_TRUE(RaceToResultsPanel(h));
  RaceGlobalData* d = h.director();
  ASSERT_TRUE(d->MissionComplete->activeInHierarchy());
  EXPECT_FALSE(d->NextButton->activeInHierarchy());
  EXPECT_TRUE(Control(h, "ResultsPanel/Restart"));  // found only when shown
  EXPECT_TRUE(Control(h, "ResultsPanel/Home"));
  // Asked for all the same (a stale binding, a key), NEXT leaves the director on the last level.
  h.director()->NextLevel();
  h.RunFrames(10);
  EXPECT_EQ(h.director()->CurrentLevel, 39);
  EXPECT_EQ(h.activeScene(), "GameScene4");

  const int scene = h.world().currentScene();
  ASSERT_TRUE(Press(h, "ResultsPanel/Restart"));
  ASSERT_TRUE(CloseInterstitial(h));
  h.RunFrames(30);
  EXPECT_EQ(h.world().currentScene(), scene + 1);
  EXPECT_EQ(h.activeScene(), "GameScene4");
  ASSERT_TRUE(h.director());
  EXPECT_EQ(h.director()->CurrentLevel, 39);
  EXPECT_EQ(h.GetInt(rl::keys::CurrentLevel, -1), 39);
  EXPECT_EQ(h.GetInt(rl::keys::UnlockedLevel, -1), 39);
}

// ---- the rewards shown are the coins paid ----

// The on-screen rectangles of two elements share pixels.
bool Overlap(rl::GameObject& a, rl::GameObject& b) {
  const rl::Rect ra = a.GetComponent<rl::RectTransformData>()->ScreenRect();
  const rl::Rect rb = b.GetComponent<rl::RectTransformData>()->ScreenRect();
  return ra.Overlaps(rb);
}

std::string TextOf(RaceHarness& h, const std::string& path) {
  rl::GameObject* go = Control(h, path);
  const rl::Text* t = go ? go->GetComponent<rl::Text>() : nullptr;
  return t ? t->text : "<no text " + path + ">";
}

// The coin total as the store on disk holds it.
int CoinsOnDisk(const std::filesystem::path& dir) {
  rl::PrefStore disk(dir / std::string(rl::PrefStore::kFileName));
  return disk.GetInt(rl::keys::TotalCoins, -1);
}

TEST(RewardsPanel, PaysWhatItShowsAndEveryFigureHasItsOwnLabelledRow) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("redline-rewards-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    RaceHarness h({.seed = 4, .dataDir = dir});
    h.SetCareer(0, 0, 100);
    ASSERT_TRUE(h.LoadLevel(0));
    ASSERT_TRUE(RaceToResultsPanel(h));
    ASSERT_TRUE(h.director()->MissionComplete->activeInHierarchy());
    const std::string card = "ResultsPanel/Rewards/";
    EXPECT_EQ(TextOf(h, card + "Currency"), "500");
    EXPECT_EQ(TextOf(h, card + "WinBonus"), "50");
    EXPECT_EQ(TextOf(h, card + "Total"), "550");
    EXPECT_EQ(CoinsOnDisk(dir), 100 + 550);

    // Each figure has its caption on its row; no two elements of the card share pixels.
    for (const char* row : {"Currency", "WinBonus", "Total"}) {
      rl::GameObject* caption = Control(h, card + row + "Label");
      ASSERT_TRUE(caption) << row;
      EXPECT_FALSE(TextOf(h, card + row + "Label").empty()) << row;
      const rl::Rect v = Control(h, card + row)->GetComponent<rl::RectTransformData>()->ScreenRect();
      const rl::Rect l = caption->GetComponent<rl::RectTransformData>()->ScreenRect();
      EXPECT_NEAR(v.y + v.height / 2, l.y + l.height / 2, 1.0) << row;
    }
    // The same for the panel's own parts (title, column captions, table, card, buttons).
    for (const char* group : {"ResultsPanel/Rewards", "ResultsPanel", "ResultsPanel/ResultsHeader"}) {
      std::vector<rl::GameObject*> parts;
      for (rl::Transform* t : Control(h, group)->transform().children())
        if (t->gameObject().activeInHierarchy()) parts.push_back(&t->gameObject());
      for (size_t i = 0; i < parts.size(); ++i)
        for (size_t j = i + 1; j < parts.size(); ++j)
          EXPECT_FALSE(Overlap(*parts[i], *parts[j]))
              << group << ": " << parts[i]->name() << " and " << parts[j]->name();
    }
    // Each time in the table stands under its column's caption.
    for (const auto& [cell, caption] :
         {std::pair{"bestLapTime", "BestLap"}, std::pair{"totalTime", "Total"}}) {
      const rl::Rect c = Control(h, std::string("ResultsPanel/ResultsHeader/") + caption)
                             ->GetComponent<rl::RectTransformData>()
                             ->ScreenRect();
      const rl::Rect v = Control(h, std::string("ResultsPanel/ResultsTable/Row1/") + cell)
                             ->GetComponent<rl::RectTransformData>()
                             ->ScreenRect();
      EXPECT_NEAR(c.x + c.width, v.x + v.width, 1.0) << cell;
      EXPECT_FALSE(TextOf(h, std::string("ResultsPanel/ResultsHeader/") + caption).empty()) << caption;
    }

    // The double reward, watched to its end: the shown total is again what the store holds.
    rl::AdsLayer* ads = rl::AdsLayer::Current();
    for (int i = 0; i < 300 && !ads->IsRewardedReady(rl::AdNetwork::AppLovin); ++i) h.Frame();
    ASSERT_TRUE(Press(h, card + "DoubleReward"));
    ASSERT_EQ(ads->showing(), rl::AdsLayer::Showing::Rewarded);
    for (int i = 0; i < 3000 && ads->showing() != rl::AdsLayer::Showing::None; ++i) h.Frame();
    h.RunFrames(2);
    EXPECT_EQ(TextOf(h, card + "Currency"), "1000");
    EXPECT_EQ(TextOf(h, card + "Total"), "1050");
    EXPECT_EQ(CoinsOnDisk(dir), 100 + 1050);
  }
  std::filesystem::remove_all(dir);
}

// RESTART pressed as soon as the results show, on a phone whose disk is slow: the finished race
// runs on while the next one loads. The player looks at RESTART's interstitial and closes it, and
// no other comes after it, over the old results or over the new race.
TEST(ResultsControls, RestartWhileTheNextRaceLoadsShowsOnlyItsOwnInterstitial) {
  RaceHarness h({.seed = 4});
  h.SetCareer(0, 0, 0);
  ASSERT_TRUE(h.LoadLevel(0));
  ASSERT_TRUE(h.RunRace());  // the results have just come up
  rl::AdsLayer* ads = rl::AdsLayer::Current();
  ASSERT_TRUE(ads);
  ASSERT_EQ(ads->showing(), rl::AdsLayer::Showing::None);
  RaceGlobalData* director = h.director();
  const int race = h.world().currentScene();
  // The scene file is read on its own thread, as on a phone; the next race is held once read.
  rl::SceneManager::set_waitForLoads(false);
  ASSERT_TRUE(Press(h, "ResultsPanel/Restart"));
  ASSERT_EQ(h.world().currentScene(), race) << "the next race was read within a frame";
  ASSERT_TRUE(director->sceneLoad());
  director->sceneLoad()->allowSceneActivation = false;
  // RESTART's interstitial is looked at for three seconds (long enough for the next one to load)
  // and closed with its X.
  ads->settings().interstitialAutoClose = -1;
  ASSERT_EQ(ads->showing(), rl::AdsLayer::Showing::Interstitial);
  h.RunFrames(180);
  ASSERT_TRUE(CloseInterstitial(h));
  int covered = 0;
  for (int i = 0; i < 180; ++i) {
    h.Frame();
    covered += ads->showing() == rl::AdsLayer::Showing::Interstitial;
  }
  EXPECT_EQ(covered, 0) << "an interstitial came over the finished race after RESTART";
  director->sceneLoad()->allowSceneActivation = true;
  rl::SceneManager::set_waitForLoads(true);
  for (int i = 0; i < 120 && h.world().currentScene() == race; ++i) h.Frame();
  ASSERT_NE(h.world().currentScene(), race);
  h.RunFrames(60);
  EXPECT_EQ(ads->showing(), rl::AdsLayer::Showing::None) << "an interstitial covers the new race";
}

// The banner the menu's garage brings up stays at the top of the screen through the races: the
// race screen with a message on its line, the pause card and the results all stand clear of it.
TEST(RaceScreens, NothingTheRiderReadsOrPressesIsUnderTheBanner) {
  RaceHarness h({.seed = 4});
  h.SetCareer(0, 0, 0);
  ASSERT_TRUE(h.LoadLevel(0));
  rl::AdsLayer* ads = rl::AdsLayer::Current();
  ASSERT_TRUE(ads);
  ads->ShowBanner(rl::AdNetwork::AppLovin);
  ASSERT_TRUE(h.RunToGreen());
  h.RunFrames(60);
  ASSERT_TRUE(ads->bannerVisible());
  ASSERT_TRUE(Zelvo::RaceUI::instance);
  Zelvo::RaceUI::instance->ShowRaceInfo("Final Lap!", 2, rl::Color::White());
  h.RunFrames(2);
  const std::vector<std::string> none;
  EXPECT_EQ(testsupport::UnderTheBanner(h.world()), none) << "racing";

  ASSERT_TRUE(Press(h, "RacePanel/PauseButton"));
  ASSERT_TRUE(CloseInterstitial(h));
  EXPECT_EQ(testsupport::UnderTheBanner(h.world()), none) << "paused";
  ASSERT_TRUE(Press(h, "PausePanel/Card/Resume"));
  h.RunFrames(60);
  ASSERT_TRUE(CloseInterstitial(h));

  ASSERT_TRUE(RaceToResultsPanel(h));
  EXPECT_EQ(testsupport::UnderTheBanner(h.world()), none) << "results";
}

// The pause card names its steering choices as the settings screen does, each pressed by its
// name sets the steering the race uses and stores it, and the card ends with its last row.
TEST(PauseCard, SteeringIsChosenByTheNamesTheSettingsUse) {
  RaceHarness h({.seed = 4});
  h.SetCareer(0, 0, 0);
  ASSERT_TRUE(h.LoadLevel(0));
  ASSERT_TRUE(h.RunToGreen());
  h.RunFrames(60);
  ASSERT_TRUE(Press(h, "RacePanel/PauseButton"));
  ASSERT_TRUE(CloseInterstitial(h));
  rl::UISystem& ui = *h.world().GetSystem<rl::UISystem>();
  for (const auto& [name, mode] : {std::pair{"TILT", 1}, std::pair{"BUTTONS", 0}}) {
    const rl::ControlSearch found = rl::FindControlShowing(h.world(), ui, name);
    ASSERT_TRUE(found.control) << name << ": " << found.why;
    ASSERT_TRUE(testsupport::PressControl(*found.control, [&] { h.Frame(); })) << name;
    EXPECT_EQ(h.GetInt(rl::keys::ControlsType, -1), mode) << name;
  }
  const rl::Rect card = Control(h, "PausePanel/Card")->GetComponent<rl::RectTransformData>()->ScreenRect();
  const rl::Rect last =
      Control(h, "PausePanel/Card/SteeringSwitch")->GetComponent<rl::RectTransformData>()->ScreenRect();
  EXPECT_LE(card.y + card.height - (last.y + last.height), 40) << "an empty band at the card's foot";
}

// The results table shows a row for each racer of the field and no empty plates below them, on a
// level with a small field as on one with a full grid.
TEST(ResultsTable, ShowsARowForEachRacerAndNoEmptyRows) {
  for (int level : {0, 39}) {
    SCOPED_TRACE("level " + std::to_string(level));
    RaceHarness h({.seed = 6});
    h.SetCareer(level, level, 0);
    ASSERT_TRUE(h.LoadLevel(level));
    Zelvo::DataLoader::LevelSettings row{};
    ASSERT_TRUE(Zelvo::DataLoader::LevelRow(level, row));
    ASSERT_TRUE(RaceToResultsPanel(h));
    rl::GameObject* table = Control(h, "ResultsPanel/ResultsTable");
    ASSERT_TRUE(table);
    int shown = 0, empty = 0;
    float lastRow = 0;  // the lowest shown row's lower edge, screen pixels down
    for (rl::Transform* t : table->transform().children()) {
      if (!t->gameObject().activeInHierarchy()) continue;
      ++shown;
      const rl::Transform* name = t->Find("name");
      if (!name || name->gameObject().GetComponent<rl::Text>()->text.empty()) ++empty;
      const rl::Rect r = t->gameObject().GetComponent<rl::RectTransformData>()->ScreenRect();
      lastRow = std::max(lastRow, r.y + r.height);
    }
    EXPECT_EQ(shown, row.totalRacers);
    EXPECT_EQ(empty, 0);
    // The table's dark backing ends with the rows shown (and the gap under the last one).
    float backing = 0;
    for (rl::Image* image : table->GetComponentsInChildren<rl::Image>()) {
      if (!image->gameObject().activeInHierarchy() || image->color.a <= 0) continue;
      const rl::Rect r = image->GetComponent<rl::RectTransformData>()->ScreenRect();
      backing = std::max(backing, r.y + r.height);
    }
    EXPECT_GT(backing, lastRow);
    EXPECT_LE(backing, lastRow + 8) << "the backing reaches " << backing - lastRow
                                    << " px below the last row";
  }
}

}  // namespace
}  // namespace wholegame
