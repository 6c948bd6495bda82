// Whole races on the real circuits, headless, with the built-in rider on the player's bike: the
// race from the grid to the results, what the career stores, the field at the end, runs that must
// repeat exactly, and rough handling (long frames, time-scale flips, pause spam, restarts).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RaceHarness.h"
#include "ads/KavoAds.h"
#include "audio_settings/Setting_Manager.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"
#include "race/DataLoader.h"
#include "race/RaceGlobalData.h"
#include "race/RaceManager.h"
#include "race/RaceUI.h"
#include "racing/WaypointCircuit.h"

using namespace redline::race;

using namespace redline::ads;

using namespace redline::audio_settings;

namespace wholegame {
namespace {

using Zelvo::RaceState;

int FirstPlaceReward(int level) {
  Zelvo::DataLoader::LevelSettings row{};
  EXPECT_TRUE(Zelvo::DataLoader::LevelRow(level, row));
  return row.firstPlaceReward;
}

float RouteLength(RaceHarness& h) {
  auto* route = h.world().FindObjectOfType<Zelvo::WaypointCircuit>();
  return route && !route->distances.empty() ? route->distances.back() : 0.0f;
}

// ---- one race per circuit ----

struct CircuitCase {
  int level;
  const char* scene;
};

class WholeRace : public ::testing::TestWithParam<CircuitCase> {};

TEST_P(WholeRace, RacesFromTheGridToTheResultsAndStoresTheOutcome) {
  const CircuitCase c = GetParam();
  rl::LogCapture log(false);
  RaceHarness h({.seed = 20240601u + unsigned(c.level)});
  h.SetCareer(c.level, c.level, 1000);  // racing the frontier level
  ASSERT_TRUE(h.LoadLevel(c.level));
  ASSERT_EQ(h.activeScene(), c.scene);
  // The circuit's road, kerbs and terrain got their height maps behind the load, not in a frame.
  EXPECT_GE(rl::Physics::Install(h.world()).heightMapCount(), 3);
  ASSERT_TRUE(h.RunToGreen()) << "no green light";
  const double green = h.levelTime();
  ASSERT_TRUE(h.RunToFinish(600)) << "player at " << h.Player().progress << " m after " << h.levelTime()
                                  << " s";
  ASSERT_TRUE(h.RunToResults()) << "no results after the finish";

  // The flow went grid → racing (countdown) → green → finished → results, in that order.
  const auto& t = h.transitions();
  ASSERT_GE(t.size(), 4u);
  EXPECT_EQ(t.back().state, RaceState::Complete);
  auto firstIndex = [&](auto pred) {
    for (size_t i = 0; i < t.size(); ++i)
      if (pred(t[i])) return int(i);
    return -1;
  };
  const int countdown =
      firstIndex([](const Transition& x) { return x.state == RaceState::Racing && !x.started; });
  const int go = firstIndex([](const Transition& x) { return x.started; });
  const int done = firstIndex([](const Transition& x) { return x.completed; });
  EXPECT_TRUE(countdown >= 0 && countdown < go && go < done) << countdown << " " << go << " " << done;

  // One lap of the route, ridden: no shorter than the lap at 180 km/h.
  const RacerState player = h.Player();
  const float lap = RouteLength(h);
  ASSERT_GT(lap, 1000);
  EXPECT_GT(player.totalTime, lap / 50.0f) << "the race was over too soon for a lap of " << lap << " m";
  EXPECT_NEAR(player.totalTime, h.levelTime() - green, 5.0);
  EXPECT_GT(player.progress, lap * 0.95f);

  // What the career stored.
  const std::string bestKey = rl::keys::BestTimeFloat(c.scene);
  ASSERT_TRUE(h.HasKey(bestKey));
  EXPECT_FLOAT_EQ(h.GetFloat(bestKey), player.bestLap);
  EXPECT_EQ(rl::PrefStore::Instance().GetString(rl::keys::BestTimeText(c.scene)),
            Zelvo::RaceManager::FormatTime(player.bestLap));
  if (!h.sceneHasRace()) {
    EXPECT_EQ(player.rank, 1) << "the stand-in field is slower than the built-in rider";
  }
  if (player.rank == 1) {
    EXPECT_EQ(h.GetInt(rl::keys::UnlockedLevel), c.level + 1);
    EXPECT_EQ(h.GetInt(rl::keys::TotalCoins), 1000 + FirstPlaceReward(c.level) + RaceGlobalData::kWinBonus);
  } else {
    EXPECT_EQ(h.GetInt(rl::keys::UnlockedLevel), c.level);
    EXPECT_EQ(h.GetInt(rl::keys::TotalCoins), 1000);
  }

  // The field carries on after the results: every opponent crosses the line or is still racing.
  h.RunUntil(
      [&] {
        for (const RacerState& r : h.Racers())
          if (!r.finished) return false;
        return true;
      },
      120);
  for (const RacerState& r : h.Racers()) {
    if (r.player) continue;
    EXPECT_TRUE(r.finished || h.levelTime() - r.lastAdvance < 10)
        << r.name << " stuck at " << r.progress << " m since " << r.lastAdvance << " s";
  }
  EXPECT_FALSE(h.faults().any()) << h.faults().Summary();
  std::printf("%s: %s race, player rank %d in %.1f s (lap %.0f m)\n", c.scene,
              h.sceneHasRace() ? "scene" : "stand-in", player.rank, player.totalTime, lap);
}

INSTANTIATE_TEST_SUITE_P(EveryCircuit, WholeRace,
                         ::testing::Values(CircuitCase{0, "GameScene1"}, CircuitCase{1, "GameScene2"},
                                           CircuitCase{2, "GameScene3"}, CircuitCase{3, "GameScene4"}),
                         [](const auto& info) { return std::string(info.param.scene); });

// A race that is not the frontier (an old level raced again) pays nothing and moves no frontier.
TEST(WholeRaceReplay, AnOldLevelWonAgainPaysNothingAndKeepsTheFrontier) {
  rl::LogCapture log(false);
  RaceHarness h({.seed = 99});
  h.SetCareer(0, 5, 300);
  ASSERT_TRUE(h.LoadLevel(0));
  ASSERT_TRUE(h.RunRace());
  EXPECT_EQ(h.GetInt(rl::keys::UnlockedLevel), 5);
  EXPECT_EQ(h.GetInt(rl::keys::TotalCoins), 300);
  EXPECT_TRUE(h.HasKey(rl::keys::BestTimeFloat("GameScene1")));
}

// ---- determinism ----

struct Outcome {
  std::vector<std::string> names;
  std::vector<rl::Vector3> positions;
  std::vector<float> times;
  std::vector<int> ranks;
  int coins = 0, unlocked = 0;
  float best = 0;
  int64_t frames = 0;
  // Ten seconds into the same level restarted from its results: the frames the next scene took to
  // load belong to the run too.
  std::vector<rl::Vector3> restarted;
  int64_t restartFrames = 0;
};

// A race of level 3 (four racers) with scripted inputs: a pause and its resume mid-race, a burst of
// slow motion, then the built-in rider to the line and 20 s past it; then the level restarted from
// its results and ten seconds of its race.
Outcome ScriptedRace(uint64_t seed) {
  rl::LogCapture log(false);
  RaceHarness h({.seed = seed});
  h.SetCareer(3, 3, 0);
  EXPECT_TRUE(h.LoadLevel(3));
  EXPECT_TRUE(h.RunToGreen());
  h.RunFrames(600);
  Zelvo::RaceUI::instance->PauseResume();
  h.RunFrames(30);
  Zelvo::RaceUI::instance->PauseResume();
  rl::Time::set_timeScale(0.4f);
  h.RunFrames(120);
  rl::Time::set_timeScale(1);
  EXPECT_TRUE(h.RunRace());
  h.RunUntil([] { return false; }, 20);
  Outcome o;
  for (const RacerState& r : h.Racers()) {
    o.names.push_back(r.name);
    o.positions.push_back(r.position);
    o.times.push_back(r.totalTime);
    o.ranks.push_back(r.rank);
  }
  o.coins = h.GetInt(rl::keys::TotalCoins);
  o.unlocked = h.GetInt(rl::keys::UnlockedLevel);
  o.best = h.GetFloat(rl::keys::BestTimeFloat("GameScene4"));
  o.frames = h.world().clock().frameCount;
  EXPECT_TRUE(h.Leave(Exit::Restart));
  EXPECT_TRUE(h.RunToGreen());
  h.RunFrames(600);
  for (const RacerState& r : h.Racers()) o.restarted.push_back(r.position);
  o.restartFrames = h.world().clock().frameCount;
  EXPECT_FALSE(h.faults().any()) << h.faults().Summary();
  return o;
}

TEST(Determinism, TheSameSeedAndInputsRepeatTheRaceExactlyAndAnotherSeedDoesNot) {
  const Outcome a = ScriptedRace(4242), b = ScriptedRace(4242), c = ScriptedRace(777);
  ASSERT_EQ(a.positions.size(), 4u);
  EXPECT_EQ(a.frames, b.frames);
  EXPECT_EQ(a.names, b.names);
  EXPECT_EQ(a.ranks, b.ranks);
  EXPECT_EQ(a.times, b.times);
  for (size_t i = 0; i < a.positions.size() && i < b.positions.size(); ++i) {
    EXPECT_EQ(a.positions[i].x, b.positions[i].x) << a.names[i];
    EXPECT_EQ(a.positions[i].y, b.positions[i].y) << a.names[i];
    EXPECT_EQ(a.positions[i].z, b.positions[i].z) << a.names[i];
  }
  EXPECT_EQ(a.coins, b.coins);
  EXPECT_EQ(a.unlocked, b.unlocked);
  EXPECT_EQ(a.best, b.best);
  EXPECT_EQ(a.restartFrames, b.restartFrames);
  ASSERT_EQ(a.restarted.size(), b.restarted.size());
  for (size_t i = 0; i < a.restarted.size(); ++i) {
    EXPECT_EQ(a.restarted[i].x, b.restarted[i].x) << "after the restart, racer " << i;
    EXPECT_EQ(a.restarted[i].z, b.restarted[i].z) << "after the restart, racer " << i;
  }

  bool differs = a.names != c.names || a.times != c.times;
  for (size_t i = 0; i < a.positions.size() && i < c.positions.size(); ++i)
    differs |= a.positions[i].x != c.positions[i].x || a.positions[i].z != c.positions[i].z;
  EXPECT_TRUE(differs) << "seed 777 raced exactly like seed 4242";
}

// ---- rough handling ----

// What a case does to the race besides letting it run: called before every frame with the frame's
// number since the scene loaded (counting from 0), the harness and the phase it is in.
enum class Phase { Countdown, Racing, Finish };
using Meddle = std::function<void(int64_t frame, RaceHarness&, Phase)>;

struct RoughCase {
  const char* name;
  double frameTime;
  Meddle meddle;
  friend void PrintTo(const RoughCase& c, std::ostream* os) { *os << c.name; }
};

Phase PhaseOf(RaceHarness& h) {
  const Zelvo::RaceManager* rm = h.race();
  if (!rm || !rm->raceStarted) return Phase::Countdown;
  return rm->raceCompleted ? Phase::Finish : Phase::Racing;
}

class RoughHandling : public ::testing::TestWithParam<RoughCase> {};

TEST_P(RoughHandling, NoCrashNoNaNAndNobodyThroughTheRoad) {
  const RoughCase& c = GetParam();
  rl::LogCapture log(false);
  RaceHarness h({.seed = 31337, .frameTime = c.frameTime, .belowTrackEvery = 1});
  h.SetCareer(7, 7, 0);  // five racers, Canyon Run
  ASSERT_TRUE(h.LoadLevel(7));
  h.RunFrames(2);
  h.SkipIntro();
  int64_t frame = 0;
  bool results = false;
  // 400 s of game time at most, then 10 s of results.
  const double end = 400;
  double resultsAt = -1;
  while (h.levelTime() < end) {
    if (c.meddle && h.race()) c.meddle(frame, h, PhaseOf(h));
    ++frame;
    h.Frame();
    if (h.race() && h.race()->_raceState == RaceState::Complete && resultsAt < 0) resultsAt = h.levelTime();
    if (resultsAt >= 0 && h.levelTime() > resultsAt + 10) {
      results = true;
      break;
    }
    // A frame of zero time scale advances nothing: count real frames too, so a stuck scale ends.
    if (frame > 400000) break;
  }
  rl::Time::set_timeScale(1);
  EXPECT_FALSE(h.faults().any()) << h.faults().Summary();
  ASSERT_NE(h.race(), nullptr);
  EXPECT_TRUE(h.race()->raceStarted);
  EXPECT_TRUE(results) << "no results within " << end << " s (player at " << h.Player().progress << " m)";
  for (const RacerState& r : h.Racers()) {
    EXPECT_TRUE(std::isfinite(r.position.x) && std::isfinite(r.position.y) && std::isfinite(r.position.z))
        << r.name;
    EXPECT_TRUE(std::isfinite(r.totalTime)) << r.name;
  }
}

const RoughCase kRough[] = {
    {"LongFrames", 0.333, nullptr},
    // The scale through 0, 0.4 and 1 every 45 frames at 60 frames a second, and 0.4 against 1
    // alone: the bike must neither freeze in place nor sink through the road.
    {"TimeScaleFlips", 1.0 / 60,
     [](int64_t frame, RaceHarness&, Phase) {
       static const float kScales[] = {0.0f, 0.4f, 1.0f};
       if (frame % 45 == 0) rl::Time::set_timeScale(kScales[(frame / 45) % 3]);
     }},
    {"SlowMotionFlips", 1.0 / 60,
     [](int64_t frame, RaceHarness&, Phase) {
       static const float kScales[] = {0.4f, 1.0f};
       if (frame % 45 == 0) rl::Time::set_timeScale(kScales[(frame / 45) % 2]);
     }},
    {"TimeScaleFlipsWithLongFrames", 0.333,
     [](int64_t frame, RaceHarness&, Phase) {
       static const float kScales[] = {0.4f, 0.0f, 1.0f};
       rl::Time::set_timeScale(kScales[frame % 3]);
     }},
    {"PauseSpam", 1.0 / 60,
     [](int64_t frame, RaceHarness&, Phase) {
       // Pressed every 7 frames and then left running for a while, over and over.
       if (frame % 300 < 120 && frame % 7 == 0 && Zelvo::RaceUI::instance)
         Zelvo::RaceUI::instance->PauseResume();
       if (frame % 300 == 120 && Zelvo::RaceManager::instance &&
           Zelvo::RaceManager::instance->_raceState == RaceState::Paused)
         Zelvo::RaceUI::instance->PauseResume();
     }},
    {"RestartsDuringTheCountdown", 1.0 / 60,
     [](int64_t frame, RaceHarness& h, Phase phase) {
       // Three restarts, each between the intro's end and "GO!".
       static int restarts = 0;
       if (frame == 0) restarts = 0;
       const Zelvo::RaceManager* rm = h.race();
       if (restarts < 3 && phase == Phase::Countdown && rm && rm->startCountdown &&
           rm->currentCountdownTime == 2) {
         ++restarts;
         EXPECT_TRUE(h.Leave(Exit::Restart));
         h.RunFrames(2);
         h.SkipIntro();
       }
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, RoughHandling, ::testing::ValuesIn(kRough),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- leaving a race scene ----

// However a race scene is left, the next one holds only its own race: one director reading the
// level just chosen, one race manager, one ads wrapper for the whole run, and its own settings
// service. (The ads wrapper once sat inside the race rig and kept the first rig alive for the
// whole run, so after Home and a level from the menu the stale director still raced the old level.)
struct LeaveCase {
  const char* name;
  bool fromSplash;  // the run starts at the splash, whose ads wrapper is the first
  Exit how;
  int from, to;  // career levels
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class LeavingARace : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(LeavingARace, TheNextSceneHoldsOnlyItsOwnRace) {
  const LeaveCase c = GetParam();
  rl::LogCapture log(false);
  RaceHarness h({.seed = 11});
  h.SetCareer(c.from, c.from, 0);
  if (c.fromSplash) {
    ASSERT_TRUE(h.LoadScene("Splash"));
    // The splash loads the menu in the background: headless frames can outrun the loading thread by
    // many game seconds on a busy machine, so the wait is bounded in real time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (h.activeScene() != "MainMenu" && std::chrono::steady_clock::now() < deadline) h.Frame();
    ASSERT_EQ(h.activeScene(), "MainMenu");
  }
  ASSERT_TRUE(h.LoadLevel(c.from));
  h.RunFrames(10);
  ASSERT_TRUE(h.Leave(c.how));
  if (c.how == Exit::Home) {
    ASSERT_EQ(h.activeScene(), "MainMenu");
    h.RunFrames(30);
    EXPECT_TRUE(h.world().FindObjectsOfType<RaceGlobalData>().empty())
        << "a race director outlived its scene";
    ASSERT_TRUE(h.LoadLevel(c.to));
  }
  ASSERT_EQ(h.activeScene(), RaceGlobalData::SceneForLevel(c.to));
  for (int frame = 0; frame < 2; ++frame) {
    EXPECT_EQ(h.world().FindObjectsOfType<RaceGlobalData>().size(), 1u) << "frame " << frame;
    EXPECT_EQ(h.world().FindObjectsOfType<Zelvo::RaceManager>().size(), 1u) << "frame " << frame;
    EXPECT_NE(h.world().FindObjectOfType<Setting_Manager>(), nullptr) << "frame " << frame;
    ASSERT_NE(h.director(), nullptr);
    EXPECT_EQ(h.director()->CurrentLevel, c.to) << "frame " << frame;
    h.Frame();
  }
  // A copy of the ads wrapper removes itself at the end of its first frame.
  EXPECT_EQ(h.world().FindObjectsOfType<KavoAds>().size(), 1u);
  EXPECT_EQ(h.GetInt(rl::keys::CurrentLevel), c.to);
}

const LeaveCase kLeaves[] = {
    {"HomeThenTheNextLevel", false, Exit::Home, 4, 5},
    {"HomeThenAnOlderLevel", false, Exit::Home, 6, 3},
    {"FromTheSplashHomeThenTheNextLevel", true, Exit::Home, 4, 5},
    {"NextLevel", false, Exit::NextLevel, 0, 1},
    {"FromTheSplashNextLevel", true, Exit::NextLevel, 3, 4},
    {"Restart", false, Exit::Restart, 2, 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, LeavingARace, ::testing::ValuesIn(kLeaves),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a short career ----

TEST(Career, ThreeLevelsInARowThroughTheResultsControls) {
  rl::LogCapture log(false);
  RaceHarness h({.seed = 5});
  h.SetCareer(0, 0, 0);
  ASSERT_TRUE(h.LoadLevel(0));
  int coins = 0;
  for (int level = 0; level < 3; ++level) {
    ASSERT_EQ(h.activeScene(), RaceGlobalData::SceneForLevel(level));
    ASSERT_EQ(h.director()->CurrentLevel, level);
    ASSERT_TRUE(h.RunRace()) << "level " << level;
    ASSERT_EQ(h.Player().rank, 1) << "level " << level;
    coins += FirstPlaceReward(level) + RaceGlobalData::kWinBonus;
    EXPECT_EQ(h.GetInt(rl::keys::TotalCoins), coins);
    EXPECT_EQ(h.GetInt(rl::keys::UnlockedLevel), level + 1);
    ASSERT_TRUE(h.Leave(Exit::NextLevel));
    EXPECT_EQ(h.GetInt(rl::keys::CurrentLevel), level + 1);
  }
  EXPECT_FALSE(h.faults().any()) << h.faults().Summary();
}

}  // namespace
}  // namespace wholegame
