// RaceManager: runs one race of the race framework (namespace Zelvo). At creation it registers as
// the shared instance and lets the scene's DataLoader configure it from the career; at start-up it
// configures itself for its race type, lays out the route nodes, spawns the player and the
// opponents on the starting grid, names them and hands the race over to the countdown. It is the
// hub the racers call (finish, respawn, knock-out) and it runs pause and resume, the end-of-race
// routine and the reward step.
//
// One per race scene, added by the scene (or a test); the newest one is `instance`, which tests
// false once its scene is unloaded. Times are seconds of game time (the countdown, the respawn and
// the end-of-race waits stretch with the time scale and hold at 0), distances metres.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/data/Reflection.h"
#include "race/AiDifficulty.h"

namespace Zelvo {

class Statistics;

enum class RaceType {
  Circuit = 0,
  LapKnockout = 1,
  TimeTrial = 2,
  SpeedTrap = 3,
  Checkpoints = 4,
  Elimination = 5,
  Drift = 6
};
enum class RaceState { StartingGrid = 0, Racing = 1, Paused = 2, Complete = 3, KnockedOut = 4, Replay = 5 };
enum class PlayerSpawnPosition { Randomized = 0, Selected = 1 };
enum class TimerType { CountUp = 0, CountDown = 1 };
enum class AISpawnType { Randomized = 0, Order = 1 };

// The reward of one finishing position (first entry = first place).
struct RaceRewards {
  int currency = 0;           // coins
  std::string vehicleUnlock;  // a stored key to set to 1, empty = none
  std::string trackUnlock;
};

class RaceManager : public rl::Component {
 public:
  static rl::Handle<RaceManager> instance;

  AiDifficulty aiDifficulty = AiDifficulty::Custom;
  RaceType _raceType = RaceType::Circuit;
  RaceState _raceState = RaceState::StartingGrid;
  PlayerSpawnPosition _playerSpawnPosition = PlayerSpawnPosition::Randomized;
  AISpawnType _aiSpawnType = AISpawnType::Randomized;
  TimerType timerType = TimerType::CountUp;
  int totalLaps = 3;
  int totalRacers = 4;
  int playerStartRank = 4;  // 1-based grid slot
  int countdownFrom = 3;
  int currentCountdownTime = 0;
  float raceDistance = 0;
  float countdownDelay = 3.0f;  // not used: the delay comes from the caller of Countdown
  float countdownTimer = 1.0f;
  float initialCheckpointTime = 10.0f;
  float driftTimeLimit = 60.0f;
  float eliminationTime = 30.0f;
  float eliminationCounter = 0;
  float ghostAlpha = 0.3f;
  float goldDriftPoints = 10000, silverDriftPoints = 5000, bronzeDriftPoints = 1000;
  rl::Handle<rl::Transform> pathContainer;
  rl::Handle<rl::Transform> spawnpointContainer;
  rl::Handle<rl::Transform> checkpointContainer;
  rl::Handle<rl::Transform> timeTrialStartPoint;
  rl::Handle<rl::GameObject> playerCar;                       // template
  rl::Handle<rl::GameObject> playerPointer, opponentPointer;  // templates
  rl::Handle<rl::GameObject> racerName;                       // name tag template
  rl::Handle<rl::GameObject> activeGhostCar;
  std::vector<rl::Handle<rl::GameObject>> opponentCars;  // templates, consumed by spawning
  std::vector<rl::Handle<rl::Transform>> spawnpoints;
  std::vector<RaceRewards> raceRewards;
  std::vector<std::string> opponentNamesList;  // names not yet given
  std::vector<rl::Handle<Statistics>> eliminationList;
  std::string opponentNames;  // the loaded names text
  std::string playerName = "You";
  rl::AssetRef ghostShader, ghostMaterial;
  bool startCountdown = false;
  bool continueAfterFinish = true;
  bool showRacerNames = true;
  bool showRacerPointers = true;
  bool showRaceInfoMessages = true;
  bool forceWrongwayRespawn = false;
  bool raceStarted = false;
  bool raceCompleted = false;
  bool loadRacePreferences = false;
  bool allowDuplicateRacers = false;
  bool assignAiRacerNames = true;
  bool assignPlayerName = true;
  bool enableGhostVehicle = true;
  bool useGhostMaterial = false;
  bool enableReplay = true;
  bool autoStartReplay = false;
  bool showStartingGrid = false;
  bool timeTrialAutoDrive = true;
  bool penalties = true;
  bool timeLimit = false;

  // ---- creation and start-up ----
  void Awake() override;
  void Start() override;
  void Update() override;  // elimination races only

  void ConfigureNodes();
  void SpawnRacers();
  void SetRacerPreferences();
  void LoadRacerNames();

  // ---- countdown and start ----
  // The routine the race interface runs (StartCountDown) with the delay before "3" is prepared.
  rl::Coroutine Countdown(float delay);
  void StartRace();

  // ---- state ----
  void SwitchRaceState(RaceState state);

  // ---- pause, finish and rewards ----
  void PauseRace();
  // The player's finish with its position (1 = first).
  void EndRace(int rank);
  rl::Coroutine EndRaceRoutine();
  void CalculateRaceRewards(int pos);
  void KnockoutRacer(Statistics& racer);

  // ---- respawn and helpers ----
  // Puts the racer back on `node` (raised 0.1 m, node's rotation) with its parts on
  // "IgnoreCollision" for ignoreCollisionTime seconds; refused before "GO!".
  void RespawnRacer(rl::GameObject& racer, rl::Transform& node, float ignoreCollisionTime);
  rl::Coroutine Respawn(rl::Handle<rl::GameObject> racer, rl::Handle<rl::Transform> node,
                        float ignoreCollisionTime);
  void DisableRacerInput(rl::GameObject& racer);
  // Sets the named layer on every descendant of the racer (not on the racer itself).
  static void ChangeLayer(rl::GameObject& racer, const std::string& layerName);
  static std::string ReplaceString(std::string text, std::string_view remove);
  // The statistics of the racer in last place of the ranking, or null.
  Statistics* GetLastPlace() const;
  // "mm:ss:hh" (minutes not wrapped; seconds and hundredths truncated).
  static std::string FormatTime(float time);
  // The same text written over `out` (no allocation once `out` has grown to it).
  static void FormatTime(float time, std::string& out);
  // Whole coins with thousands grouped by commas ("1,500").
  static std::string GroupThousands(int amount);

 private:
  void CountdownStep(int value);
  int spawnedOpponents_ = 0;  // for fallback names once the names list runs out
};

}  // namespace Zelvo
