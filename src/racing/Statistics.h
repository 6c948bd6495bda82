// Statistics: one racer's record of the race (player and opponents alike). Every frame it registers
// the path nodes the racer's progress marker passes, runs the lap and race clocks, watches for
// riding the wrong way and, when the race manager asks for it, respawns a racer stuck going the
// wrong way. On the finish line it closes the lap, keeps the best lap (the player's also in the
// PrefStore under the track's scene name) and finishes the racer after the last lap; the player's
// finish ends the race. The ranking writes `rank`.
//
// One per racer, on the racer's object, added with it (scene or template); inert without a
// RaceManager. Times are seconds of game time, distances metres, headings degrees about +Y.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "racing/Checkpoint.h"

namespace Zelvo {

struct RacerDetails {
  std::string racerName;
  std::string vehicleName;
};

class Statistics : public rl::Component {
 public:
  RacerDetails racerDetails;
  bool IsPlayer = false;
  int rank = 0;        // 1 = leading; written by the ranking
  int lap = 0;         // 1 at the start
  int checkpoint = 0;  // time checkpoints passed
  std::string currentLapTime, prevLapTime, totalRaceTime, bestLapTime;
  float lapTimeCounter = 0;
  float totalTimeCounter = 0;
  float prevLapCounter = 0;
  float bestLapCounter = 0;  // 0: no lap yet
  float registerDistance = 10;
  float reviveTimer = 0;
  float wrongwayTimer = 0;
  // The player's way back onto the track when it cannot ride on (see RespawnCheck): seconds it
  // has stood still in a started race, and how long that may last; seconds it has gone without
  // reaching farther along the route than its best (rocking against a barrier, turning on the
  // spot), and how long that may last; how far below the node it last passed means it fell
  // through the track.
  float stillTimer = 0;
  static constexpr float kStuckSeconds = 12.0f;
  float headwayTimer = 0;
  float bestProgress = 0;  // metres along the route
  static constexpr float kNoHeadwaySeconds = 25.0f;
  static constexpr float kFellThroughDepth = 12.0f;
  rl::Handle<rl::Transform> lastPassedNode;
  rl::Handle<rl::Transform> target;  // the progress marker, from the racer's ProgressTracker
  int currentNodeNumber = 0;
  std::vector<rl::Handle<rl::Transform>> path;
  std::vector<bool> passednodes;
  std::vector<rl::Handle<rl::Transform>> checkpoints;
  std::vector<bool> passedcheckpoints;
  bool finishedRace = false;
  bool knockedOut = false;
  bool goingWrongway = false;
  bool passedAllNodes = false;
  bool infiniteLaps = false;
  float speedRecord = 0;

  // The name of the active scene, for the best-lap keys. Until the scene manager exists the scene
  // flow sets this; it defaults to an empty name.
  static std::string (*activeSceneName)();

  void Start() override;
  void Update() override;
  void OnTriggerEnter(rl::Collider& other) override;

  // One frame's steps, in the order Update runs them (callable on their own with a given frame time
  // and speed).
  void RegisterNodes();
  void RaceClocks(float dt);
  void WrongWayCheck(float dt, float racerSpeed);
  void RespawnCheck(float dt);
  // The racer's body entered the trigger volume of `other`: the finish line and checkpoints.
  void HandleTrigger(rl::GameObject& other);

  // The finish line closes a lap only when the racer rode it: its progress along the route has
  // come to within kLapShareToRide of a lap of the lap's end (crossing the line backwards, or being
  // put back onto it, closes nothing). True without a tracker on a route.
  bool RodeTheLap() const;
  static constexpr float kLapShareToRide = 0.25f;
  // 1 + the racers that finished before this one (knocked-out racers aside).
  int FinishingPlace() const;

  void NewLap();
  void FinishRace();
  void CheckForBestTime();
  void RegisterCheckpoint(CheckpointType type, float timeAdd);
  void AIMode();

 private:
  // Magnitude of the racer's physics body's velocity (0 without a body), m/s.
  float RacerSpeed() const;
};

}  // namespace Zelvo
