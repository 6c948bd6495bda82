// RaceHarness: a whole game in one process, headless, for the whole-race tests, the career soak and
// the benchmarks. It builds the World with the same systems as `redline --headless --autopilot`
// (redline::InstallGameSystems), fixes the random seed, sets the career in the PrefStore (in memory,
// or on disk under a data folder), loads race scenes by career level, runs fixed frames and watches
// the race: state transitions, every racer's place and progress, the finish, the results and the
// stored outcome. While it runs it samples every racer for positions that are not numbers and for
// racers that went through the road.
//
// A race scene that carries no race manager yet (only the static track: route, starting grid,
// finish line) gets a stand-in race set-up in code when it loads (see InstallStandInRace), so the
// same tests run before and after the scenes are wired; `sceneHasRace()` tells which one raced.
//
// One harness at a time (it owns the current World). Times are seconds of game time, distances
// metres.
//
//   wholegame::RaceHarness h({.seed = 7});
//   h.SetCareer(0, 0, 0);
//   ASSERT_TRUE(h.LoadLevel(0));
//   ASSERT_TRUE(h.RunRace());
//   h.Leave(wholegame::Exit::NextLevel);
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/World.h"
#include "race/RaceManager.h"

namespace Zelvo {
class Statistics;
}
namespace redline::race {
class RaceGlobalData;
}  // namespace redline::race

namespace wholegame {

struct HarnessOptions {
  uint64_t seed = 1;
  bool autopilot = true;
  double frameTime = 1.0 / 60.0;  // real seconds per frame
  std::filesystem::path dataDir;  // empty: the store lives in memory only
  bool sample = true;             // NaN and below-the-road checks after every frame
  int belowTrackEvery = 10;       // frames between the ray checks of each racer
};

// The results controls of a race scene.
enum class Exit { NextLevel, Restart, Home };

struct RacerState {
  std::string name;
  bool player = false;
  rl::Vector3 position{0, 0, 0};
  float progress = 0;  // metres along the route
  int lap = 0;
  int rank = 0;
  int finishRank = 0;  // its place in the order of arrival at the line (0 before it finished)
  bool finished = false;
  float totalTime = 0;
  float bestLap = 0;
  double lastAdvance = 0;  // game time at which its progress last grew by a metre
  // Its last two seconds, one entry a frame (game time, position, body velocity), written into
  // the fault lines the first time it is found under the road.
  struct Moment {
    double time;
    rl::Vector3 position, velocity;
  };
  std::vector<Moment> recent;
  size_t recentNext = 0;
  bool historyShown = false;
  bool rising = false;    // inside a throw counted as a launch
  double tailSince = -1;  // game time its tail stand began, -1 when it is not standing on it
  bool tailCounted = false;
};

struct Transition {
  double time = 0;  // game time since the scene loaded
  int64_t frame = 0;
  Zelvo::RaceState state = Zelvo::RaceState::StartingGrid;
  bool started = false;    // raceStarted
  bool completed = false;  // raceCompleted
};

struct Faults {
  int nanPositions = 0;
  int belowTrack = 0;
  // A racer thrown upwards at kLaunchSpeed or more within kLaunchReach of a crashed bike (counted
  // once a throw: again only after it has come back down).
  int launches = 0;
  // The player's bike standing on its tail (pitched more than kTailPitch from level, not crashed,
  // slower than 1 m/s) for kTailSeconds.
  int tailStands = 0;
  float highestLaunch = 0;         // m/s, the fastest of those throws
  std::vector<std::string> lines;  // the first few, for the failure message
  bool any() const noexcept { return nanPositions + belowTrack + launches + tailStands > 0; }
  std::string Summary() const;
};

inline constexpr float kLaunchSpeed = 6.0f;  // m/s upwards
inline constexpr float kLaunchReach = 3.0f;  // metres between the racer and a crashed bike
inline constexpr float kTailPitch = 50.0f;   // degrees
inline constexpr double kTailSeconds = 3.0;  // game seconds

class RaceHarness {
 public:
  // Real seconds the harness's player looks at an interstitial before closing it.
  static constexpr float kInterstitialSeconds = 1.0f;

  explicit RaceHarness(const HarnessOptions& options = {});
  ~RaceHarness();
  RaceHarness(const RaceHarness&) = delete;
  RaceHarness& operator=(const RaceHarness&) = delete;

  rl::World& world() noexcept { return *world_; }
  const HarnessOptions& options() const noexcept { return options_; }

  // ---- career ----
  void SetCareer(int currentLevel, int unlockedLevel, int coins);
  int GetInt(std::string_view key, int def = 0) const;
  float GetFloat(std::string_view key, float def = 0) const;
  bool HasKey(std::string_view key) const;

  // ---- scenes ----
  // Stores CurrentLevel and loads the level's race scene at once (as the menu's play button does).
  bool LoadLevel(int level);
  bool LoadScene(std::string_view name);
  std::string activeScene() const;
  // True when the loaded race scene brought its own race manager (no stand-in was needed).
  bool sceneHasRace() const noexcept { return sceneHasRace_; }

  // ---- frames ----
  void Frame();
  void RunFrames(int count);
  // Runs frames until `done` or `maxSeconds` of game time; true when `done` came first.
  bool RunUntil(const std::function<bool()>& done, double maxSeconds);
  double levelTime() const;  // game seconds since the scene loaded

  // ---- the race ----
  Zelvo::RaceManager* race() const;
  redline::race::RaceGlobalData* director() const;
  // Ends the intro at once, as its skip button does.
  void SkipIntro();
  // Until "GO!" (raceStarted), skipping the intro first when asked.
  bool RunToGreen(double maxSeconds = 120, bool skipIntro = true);
  // Until the player crossed the line for the last time.
  bool RunToFinish(double maxSeconds = 600);
  // Until the results show (state Complete).
  bool RunToResults(double maxSeconds = 30);
  // The three above in a row.
  bool RunRace(double maxSeconds = 600, bool skipIntro = true);
  // Presses a results control and runs frames until the next scene is active.
  bool Leave(Exit how, double maxRealSeconds = 30);

  // ---- what happened ----
  std::vector<RacerState> Racers() const;
  RacerState Player() const;
  const std::vector<Transition>& transitions() const noexcept { return transitions_; }
  const Faults& faults() const noexcept { return faults_; }
  void ClearFaults() { faults_ = Faults{}; }
  // Called after every frame, once the harness has looked at it (a trace, a test's own checks).
  std::function<void()> onFrame;
  // Prints one line on the player's bike: its body (position, velocity, spin, Euler angles),
  // whether it is grounded or crashed, its speed figure and the race state, its respawn timers,
  // each wheel's contact.
  void TracePlayer() const;
  // From now on TracePlayer runs after every frame from `from` to `to` s of the scene's level time
  // (replacing onFrame); `on` false clears onFrame.
  void TraceBetween(bool on, double from, double to);
  // Racers neither finished nor advanced along the route for `seconds`.
  std::vector<RacerState> StuckRacers(double seconds) const;
  // The highest surface of the track (road, verge, terrain) under `p`, or false off the map.
  bool GroundBelow(const rl::Vector3& p, float& height) const;

 private:
  void AfterFrame();
  void SceneChanged();
  void Sample();
  void WatchLaunch(rl::GameObject& racer, RacerState& r, const rl::Vector3& velocity);
  void WatchTail(rl::GameObject& racer, RacerState& r, const rl::Vector3& velocity);
  void RecordState();

  HarnessOptions options_;
  std::unique_ptr<rl::World> world_;
  int scene_ = -1;
  bool sceneHasRace_ = false;
  std::vector<Transition> transitions_;
  Faults faults_;
  mutable std::unordered_map<uint64_t, RacerState> tracked_;  // by the racer object's id
  std::vector<Zelvo::Statistics*> scratch_;
  std::vector<const rl::GameObject*> crashed_;  // this frame's crashed bikes
};

// A trace asked for in an environment variable as "which,from,to" (which race or level, and
// seconds of it); `which` is -1 when the variable is unset or unreadable.
struct TraceWindow {
  int which = -1;
  double from = 0, to = 0;
};
TraceWindow TraceWindowFrom(const char* variable);

// The race set-up a race scene carries once it is wired, made in code for a scene that has only
// the static track: the career's data loader, race manager, ranking, race interface and director,
// the gameplay camera, the development bike as the player's template and five opponent templates.
// Returns false (and changes nothing) when the scene has no route or starting grid.
bool InstallStandInRace(rl::World& world);

}  // namespace wholegame
