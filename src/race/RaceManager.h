// RaceManager: runs one race of the race framework (namespace Zelvo): race type, laps, state, the
// route and checkpoint containers, and the operations the racers call (finish, respawn, knock-out).
//
// NOTE: only the part of the race manager that the racing rules (statistics, ranking, progress
// tracker) read or call is here so far. Set-up by race type, spawning, names, the countdown, pause
// and the end-of-race sequence with rewards are still to come; EndRace, KnockoutRacer,
// DisableRacerInput and RespawnRacer keep a record of each call (the *Calls fields below) so the
// racing rules can be exercised before the full race flow exists.
//
// One per race scene, added by the scene (or a test); publishes itself in `instance` when created.
// Times are seconds of game time, distances metres.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"

namespace Zelvo {

class Statistics;

enum class RaceType { Circuit = 0, LapKnockout = 1, TimeTrial = 2, SpeedTrap = 3, Checkpoints = 4, Elimination = 5, Drift = 6 };
enum class RaceState { StartingGrid = 0, Racing = 1, Paused = 2, Complete = 3, KnockedOut = 4, Replay = 5 };
enum class TimerType { CountUp = 0, CountDown = 1 };

class RaceManager : public rl::Component {
 public:
  // The scene's race manager; tests false once its scene is unloaded.
  static rl::Handle<RaceManager> instance;

  RaceType _raceType = RaceType::Circuit;
  RaceState _raceState = RaceState::StartingGrid;
  TimerType timerType = TimerType::CountUp;
  int totalLaps = 3;
  int totalRacers = 4;
  float raceDistance = 0;
  float initialCheckpointTime = 10.0f;
  float driftTimeLimit = 60.0f;
  float eliminationTime = 30.0f;
  float goldDriftPoints = 10000, silverDriftPoints = 5000, bronzeDriftPoints = 1000;
  rl::Handle<rl::Transform> pathContainer;
  rl::Handle<rl::Transform> checkpointContainer;
  bool continueAfterFinish = true;
  bool showRaceInfoMessages = true;
  bool forceWrongwayRespawn = false;
  bool raceStarted = false;
  bool raceCompleted = false;
  bool enableGhostVehicle = true;
  bool timeLimit = false;

  // What was asked of the manager so far (kept until the full race flow replaces the bodies).
  struct RespawnRequest {
    rl::Handle<rl::GameObject> racer;
    rl::Handle<rl::Transform> node;
    float ignoreCollisionTime = 0;
  };
  std::vector<int> endRaceCalls;                           // ranks passed to EndRace
  std::vector<rl::Handle<rl::GameObject>> disabledInputs;  // racers passed to DisableRacerInput
  std::vector<rl::Handle<rl::GameObject>> knockedOutRacers;
  std::vector<RespawnRequest> respawnCalls;

  void Awake() override;
  bool WantsUpdate() const override { return false; }

  // The player's finish with its position (1 = first).
  void EndRace(int rank);
  void SwitchRaceState(RaceState state);
  // Puts the racer back on `node` (raised 0.1 m, node's rotation); refused before the start.
  void RespawnRacer(rl::GameObject& racer, rl::Transform& node, float ignoreCollisionTime);
  void DisableRacerInput(rl::GameObject& racer);
  void KnockoutRacer(Statistics& racer);
  // The statistics of the racer in last place of the ranking, or null.
  Statistics* GetLastPlace() const;
  // "mm:ss:hh" (minutes not wrapped; seconds and hundredths truncated).
  static std::string FormatTime(float time);
};

}  // namespace Zelvo
