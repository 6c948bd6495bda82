#include "racing/RankManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/World.h"
#include "race/RaceManager.h"
#include "racing/ProgressTracker.h"
#include "racing/Statistics.h"

namespace Zelvo {

rl::Handle<RankManager> RankManager::instance;

namespace {
bool SpeedTrapRace() {
  return RaceManager::instance && RaceManager::instance->_raceType == RaceType::SpeedTrap;
}

// std::sort needs a strict weak ordering, which a plain < breaks once a NaN is present. Here NaN
// is below every number and two NaNs are equal, so such rows end last after the reversal.
bool Less(float a, float b) {
  if (std::isnan(a)) return !std::isnan(b);
  if (std::isnan(b)) return false;
  return a < b;
}

// Where the table puts a finished racer: above any completion a racer still riding can reach.
constexpr float kFinishedCompletion = 1.0e6f;

// Drift points of a racer; 0 until the race framework's drift-point counter exists.
float DriftPoints(const rl::GameObject&) { return 0; }
}  // namespace

bool Ranker::operator()(const Ranker& a, const Ranker& b) const {
  return SpeedTrapRace() ? Less(a.speedRecord, b.speedRecord) : Less(a.raceCompletion, b.raceCompletion);
}

void RankManager::Awake() { instance = this; }

void RankManager::Start() {
  InvokeRepeating("SetCarRank", 0.1f, 0.5f, [this] { SetCarRank(); });
}

void RankManager::RefreshRacerCount() {
  const std::vector<Statistics*> all = world().FindObjectsOfType<Statistics>();
  totalRacers = int(all.size());
  for (Statistics* s : all) {
    const rl::Handle<ProgressTracker> tracker(s->GetComponent<ProgressTracker>());
    const auto it =
        std::find_if(racerStats.begin(), racerStats.end(),
                     [&](const rl::Handle<ProgressTracker>& h) { return h.id() == tracker.id(); });
    if (s->knockedOut) {
      if (it != racerStats.end()) racerStats.erase(it);
    } else if (it == racerStats.end() && tracker) {
      racerStats.push_back(tracker);
    }
  }
  if (size_t(totalRacers) < racerRanks.size()) racerRanks.resize(size_t(totalRacers));
  currentRacers = int(racerStats.size());
}

void RankManager::Update() {
  if (currentRacers <= 0) return;
  const size_t n = std::min({size_t(currentRacers), racerRanks.size(), racerStats.size()});
  for (size_t k = 0; k < n; ++k) {
    const ProgressTracker* tracker = racerStats[k].get();
    Ranker& row = racerRanks[k];
    if (!tracker) {
      // A racer that has gone: its row sinks to the bottom with no racer, so that whatever the last
      // sort left in this row is not counted twice.
      row = Ranker{};
      row.raceCompletion = row.speedRecord = std::numeric_limits<float>::lowest();
      continue;
    }
    const Statistics* stats = tracker->_statistics.get();
    row.racer = tracker->gameObject().handle();
    // A racer over the line heads the table in the order of arrival, above every racer still
    // riding, whatever its tracker reads (a rider past the line on a lap that does not count can
    // read more than 100).
    if (stats && stats->finishedRace && !stats->knockedOut)
      row.raceCompletion = kFinishedCompletion - float(stats->rank);
    else
      row.raceCompletion = tracker->raceCompletion - float(stats ? stats->rank : 0) / 10000.0f;
    row.speedRecord = stats ? stats->speedRecord : 0.0f;
  }
  // Ascending by the Ranker ordering, then reversed: highest first. The race type is read once
  // per sort rather than once per comparison.
  const bool speedTrap = SpeedTrapRace();
  std::sort(racerRanks.begin(), racerRanks.end(), [speedTrap](const Ranker& a, const Ranker& b) {
    return speedTrap ? Less(a.speedRecord, b.speedRecord) : Less(a.raceCompletion, b.raceCompletion);
  });
  std::reverse(racerRanks.begin(), racerRanks.end());
}

void RankManager::SetCarRank() {
  const RaceManager* race = RaceManager::instance.get();
  const bool drift = race && race->_raceType == RaceType::Drift;
  const size_t n = std::min(size_t(std::max(currentRacers, 0)), racerRanks.size());
  for (size_t k = 0; k < n; ++k) {
    rl::GameObject* racer = racerRanks[k].racer.get();
    if (!racer) continue;
    Statistics* stats = racer->GetComponent<Statistics>();
    if (!stats) continue;
    // The place of a racer over the line was fixed when it crossed: the reward was paid for it.
    if (stats->finishedRace && !stats->knockedOut && !drift) continue;
    if (drift) {
      const float points = DriftPoints(*racer);
      stats->rank = points >= race->goldDriftPoints     ? 1
                    : points >= race->silverDriftPoints ? 2
                    : points >= race->bronzeDriftPoints ? 3
                                                        : 4;
    } else {
      stats->rank = int(k) + 1;
    }
  }
}

}  // namespace Zelvo
