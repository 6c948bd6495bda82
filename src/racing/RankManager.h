// RankManager: the race positions. It keeps a table of the racers still in the race, re-sorts it
// every frame by each racer's share of the race completed (highest first; speed-trap totals in
// speed-trap races) and writes the order into the racers' Statistics::rank every 0.5 s.
//
// One per race scene, added by the scene; publishes itself in `instance` when created. The race
// manager calls RefreshRacerCount after spawning the racers and after each knock-out.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"

namespace Zelvo {

class ProgressTracker;

// One row of the table, and the table's ordering.
struct Ranker {
  rl::Handle<rl::GameObject> racer;
  float raceCompletion = 0;  // completion percent minus rank / 10000 (keeps the better-placed ahead on ties)
  float speedRecord = 0;

  // Ascending order of the key of the race type (a value that is not a number comes first).
  bool operator()(const Ranker& a, const Ranker& b) const;
};

class RankManager : public rl::Component {
 public:
  static rl::Handle<RankManager> instance;

  std::vector<Ranker> racerRanks = std::vector<Ranker>(100);  // best first after each sort
  std::vector<rl::Handle<ProgressTracker>> racerStats;        // racers still in the race
  int totalRacers = 0;
  int currentRacers = 0;

  void Awake() override;
  void Start() override;
  void Update() override;

  void RefreshRacerCount();
  void SetCarRank();
};

}  // namespace Zelvo
