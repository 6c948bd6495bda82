#include "racing/Statistics.h"

#include <charconv>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"
#include "race/RaceGlobalData.h"
#include "race/RaceManager.h"
#include "race/RaceUI.h"
#include "racing/ProgressTracker.h"
#include "racing/RankManager.h"
#include "racing/WaypointCircuit.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

using namespace redline::race;

namespace Zelvo {

namespace {
std::string NoSceneName() { return {}; }

void ShowInfo(const std::string& text, float seconds) {
  if (RaceUI::instance) RaceUI::instance->ShowRaceInfo(text, seconds, rl::Color::White());
}

// Every descendant of `container`, depth first in hierarchy order, the container itself excluded.
void CollectDescendants(const rl::Transform& container, std::vector<rl::Transform*>& out) {
  for (rl::Transform* child : container.children()) {
    out.push_back(child);
    CollectDescendants(*child, out);
  }
}

// Shortest decimal text of a real number ("12.5", "80").
std::string DecimalText(float v) {
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}
}  // namespace

std::string (*Statistics::activeSceneName)() = &NoSceneName;

// ---- start-up ----

void Statistics::Start() {
  RaceManager* race = RaceManager::instance.get();
  if (!race) {
    set_enabled(false);
    return;
  }

  std::vector<rl::Transform*> nodes;
  if (race->pathContainer) CollectDescendants(*race->pathContainer, nodes);
  path.assign(nodes.begin(), nodes.end());
  passednodes.assign(path.size(), false);
  if (!path.empty()) lastPassedNode = path.front();

  // Speed traps and time checkpoints only count in their own race types.
  checkpoints.clear();
  const bool wantsCheckpoints =
      race->_raceType == RaceType::SpeedTrap || race->_raceType == RaceType::Checkpoints;
  if (wantsCheckpoints && race->checkpointContainer) {
    const CheckpointType wanted =
        race->_raceType == RaceType::SpeedTrap ? CheckpointType::Speedtrap : CheckpointType::TimeCheckpoint;
    std::vector<rl::Transform*> all;
    CollectDescendants(*race->checkpointContainer, all);
    for (rl::Transform* t : all)
      if (const Checkpoint* c = t->gameObject().GetComponent<Checkpoint>(); c && c->checkpointType == wanted)
        checkpoints.emplace_back(t);
  }
  passedcheckpoints.assign(checkpoints.size(), false);

  lap = 1;
  switch (race->_raceType) {
    case RaceType::TimeTrial:
      infiniteLaps = true;
      break;
    case RaceType::Checkpoints:
      lapTimeCounter = race->initialCheckpointTime;
      break;
    case RaceType::Elimination:
      lapTimeCounter = race->eliminationTime;
      break;
    case RaceType::Drift:
      if (race->timeLimit) lapTimeCounter = race->driftTimeLimit;
      break;
    default:
      break;
  }
  currentNodeNumber = 1;
  IsPlayer = gameObject().CompareTag("Player");
}

// ---- every frame ----

void Statistics::Update() {
  if (!RaceManager::instance) return;
  const float dt = rl::Time::deltaTime();
  RegisterNodes();
  RaceClocks(dt);
  WrongWayCheck(dt, RacerSpeed());
  RespawnCheck(dt);
}

void Statistics::RegisterNodes() {
  // Registration needs nodes and the marker that passes them.
  if (path.empty() || passednodes.size() != path.size() || !target) return;
  const int count = int(path.size());
  // A path of one node would otherwise be read past its end on the first frame.
  if (currentNodeNumber < 0 || currentNodeNumber >= count) currentNodeNumber = 0;

  if (const rl::Transform* node = path[size_t(currentNodeNumber)].get()) {
    const float distance = rl::Vec3::Magnitude(target->InverseTransformPoint(node->position()));
    if (distance <= registerDistance) {
      const int registered = currentNodeNumber;
      currentNodeNumber += 1;
      passednodes[size_t(registered)] = true;
      lastPassedNode = path[size_t(registered == 0 ? count - 1 : registered - 1)];
    }
  }
  // The player is never held back by nodes it missed.
  if (gameObject().CompareTag("Player")) passednodes.back() = true;
  passedAllNodes = passednodes.back();
  if (currentNodeNumber >= count) currentNodeNumber = 0;
}

void Statistics::RaceClocks(float dt) {
  RaceManager* race = RaceManager::instance.get();
  if (race && race->raceStarted && !knockedOut && !finishedRace) {
    if (race->timerType == TimerType::CountUp) {
      lapTimeCounter += dt;
    } else {
      lapTimeCounter -= dt;
      if (lapTimeCounter <= 0) {
        if (race->_raceType == RaceType::Checkpoints) {
          knockedOut = true;
          race->KnockoutRacer(*this);
        } else if (race->_raceType == RaceType::Drift && !knockedOut && !finishedRace) {
          FinishRace();
        }
      }
    }
    totalTimeCounter += dt;
  }
  RaceManager::FormatTime(lapTimeCounter, currentLapTime);
  RaceManager::FormatTime(totalTimeCounter, totalRaceTime);
}

void Statistics::WrongWayCheck(float dt, float racerSpeed) {
  if (!target) return;
  const float gap =
      std::fabs(rl::Quat::Heading(target->rotation()) - rl::Quat::Heading(transform().rotation()));
  const bool reversed = gap >= 120.0f && gap <= 230.0f;
  const bool backwardsAtSpeed = reversed && racerSpeed >= 5.0f;

  if (IsPlayer) {
    const float previous = wrongwayTimer;
    wrongwayTimer = backwardsAtSpeed ? previous + dt : 0.0f;
    const float distance = rl::Vec3::Distance(target->position(), transform().position());
    if (previous >= 1.0f || distance > 65.0f) {
      goingWrongway = true;
    } else if (distance < 50.0f) {
      goingWrongway = false;
    }
  } else {
    goingWrongway = wrongwayTimer >= 1.0f;
    wrongwayTimer = backwardsAtSpeed ? wrongwayTimer + dt : 0.0f;
  }
}

void Statistics::RespawnCheck(float dt) {
  if (finishedRace && knockedOut) return;
  RaceManager* race = RaceManager::instance.get();
  if (race && race->forceWrongwayRespawn && goingWrongway) {
    reviveTimer += dt;
    if (reviveTimer >= 1.0f) {
      if (lastPassedNode) race->RespawnRacer(gameObject(), *lastPassedNode, 1.0f);
      reviveTimer = 0;
    }
  } else {
    reviveTimer = 0;
  }

  // The player only (an opponent has its own stuck respawn): a bike can come to rest wedged
  // where it cannot ride on (against a barrier with its wheels off the ground), or drop through
  // the track after a hard crash, and the race could then never be finished. Well below the node
  // it last passed, it is put back there at once; standing still for kStuckSeconds of a started
  // race (longer than a crash's rest, which ends on its own), it is put back there too.
  if (!IsPlayer || finishedRace || knockedOut || !race || !race->raceStarted || !lastPassedNode) {
    stillTimer = 0;
    headwayTimer = 0;
    return;
  }
  if (lastPassedNode->position().y - transform().position().y > kFellThroughDepth) {
    rl::Log("Player fell through the track: back on the route");
    race->RespawnRacer(gameObject(), *lastPassedNode, 1.0f);
    stillTimer = 0;
    return;
  }
  if (GetComponent<rl::Rigidbody>()) {
    stillTimer = RacerSpeed() < 1.0f ? stillTimer + dt : 0.0f;
    if (stillTimer >= kStuckSeconds) {
      rl::Log("Player stuck: back on the route");
      race->RespawnRacer(gameObject(), *lastPassedNode, 1.0f);
      stillTimer = 0;
      headwayTimer = 0;
      return;
    }
  }
  // Wedged but not still (rocking against a barrier, turning on the spot off the track): no
  // headway along the route for kNoHeadwaySeconds puts it back too.
  if (const ProgressTracker* tracker = GetComponent<ProgressTracker>()) {
    if (tracker->progressDistance >= bestProgress + 1.0f) {
      bestProgress = tracker->progressDistance;
      headwayTimer = 0;
    } else if ((headwayTimer += dt) >= kNoHeadwaySeconds) {
      rl::Log("Player making no headway: back on the route");
      race->RespawnRacer(gameObject(), *lastPassedNode, 1.0f);
      headwayTimer = 0;
    }
  }
}

// ---- on trigger ----

void Statistics::OnTriggerEnter(rl::Collider& other) { HandleTrigger(other.gameObject()); }

void Statistics::HandleTrigger(rl::GameObject& other) {
  if (other.CompareTag("FinishLine") || other.CompareTag("Finish")) {
    if ((!gameObject().CompareTag("Player") || passedAllNodes) && RodeTheLap()) NewLap();
  }
  if (const Checkpoint* c = other.GetComponent<Checkpoint>()) {
    const size_t n = std::min(checkpoints.size(), passedcheckpoints.size());
    for (size_t k = 0; k < n; ++k) {
      if (checkpoints[k].get() == &other.transform() && !passedcheckpoints[k]) {
        passedcheckpoints[k] = true;
        RegisterCheckpoint(c->checkpointType, c->timeToAdd);
      }
    }
  }
}

// ---- laps and the finish ----

bool Statistics::RodeTheLap() const {
  // Without a tracker on a route there is nothing to measure the lap by.
  const ProgressTracker* tracker = GetComponent<ProgressTracker>();
  const WaypointCircuit* route = tracker ? tracker->circuit.get() : nullptr;
  if (!route || route->Length <= 0) return true;
  return tracker->progressDistance >= (float(lap) - kLapShareToRide) * route->Length;
}

int Statistics::FinishingPlace() const {
  int ahead = 0;
  for (const Statistics* other : world().FindObjectsOfType<Statistics>())
    if (other != this && other->finishedRace && !other->knockedOut) ++ahead;
  return ahead + 1;
}

void Statistics::NewLap() {
  if (finishedRace || knockedOut) return;
  RaceManager* race = RaceManager::instance.get();
  if (!race) return;
  // The lap's best time and, on the last lap, the race's reward and unlock reach the disk together:
  // a crash between the coins and the unlock would pay the same win again.
  const rl::PrefStore::Batch outcome(rl::PrefStore::Instance());

  prevLapTime = currentLapTime;
  prevLapCounter = lapTimeCounter;
  CheckForBestTime();
  passednodes.assign(passednodes.size(), false);
  passedcheckpoints.assign(passedcheckpoints.size(), false);
  lap += 1;

  if (!infiniteLaps) {
    if (lap == race->totalLaps && gameObject().CompareTag("Player") && race->showRaceInfoMessages)
      ShowInfo("Final Lap!", 2);
    if (lap > race->totalLaps && !knockedOut && !finishedRace) FinishRace();
  }
  if (race->timerType == TimerType::CountUp) lapTimeCounter = 0;

  if (race->_raceType == RaceType::LapKnockout && RankManager::instance &&
      rank == RankManager::instance->currentRacers - 1) {
    if (Statistics* last = race->GetLastPlace()) race->KnockoutRacer(*last);
  }
}

void Statistics::CheckForBestTime() {
  // In-race best. (The ghost-vehicle recorder, when the race framework has one, is told here
  // whether this was the first lap or a new best.)
  if (bestLapCounter == 0) {
    bestLapCounter = lapTimeCounter;
    bestLapTime = RaceManager::FormatTime(bestLapCounter);
  } else if (prevLapCounter < bestLapCounter) {
    bestLapCounter = prevLapCounter;
    bestLapTime = RaceManager::FormatTime(bestLapCounter);
  }

  if (!gameObject().CompareTag("Player")) return;
  const RaceManager* race = RaceManager::instance.get();
  const bool messages = race && race->showRaceInfoMessages;
  const std::string scene = activeSceneName ? activeSceneName() : std::string();
  const std::string realKey = rl::keys::BestTimeFloat(scene);
  const std::string textKey = rl::keys::BestTimeText(scene);
  rl::PrefStore& prefs = rl::PrefStore::Instance();

  if (!prefs.HasKey(realKey)) {
    prefs.SetString(textKey, RaceManager::FormatTime(lapTimeCounter));
    prefs.SetFloat(realKey, std::fabs(lapTimeCounter));
    if (messages) ShowInfo("New best time!", 2);
  }
  if (prefs.GetFloat(realKey, 0) > lapTimeCounter) {
    prefs.SetString(textKey, RaceManager::FormatTime(lapTimeCounter));
    prefs.SetFloat(realKey, lapTimeCounter);
    if (messages) ShowInfo("New best time!", 2);
  }
}

void Statistics::FinishRace() {
  if (finishedRace) return;
  // The place is the order of arrival: the ranking writes `rank` only twice a second, and a rival
  // that crossed the line just before this racer may not have been ranked ahead of it yet.
  if (!knockedOut && (!RaceManager::instance || RaceManager::instance->_raceType != RaceType::Drift))
    rank = FinishingPlace();
  finishedRace = true;
  RaceManager* race = RaceManager::instance.get();

  if (gameObject().CompareTag("Player")) {
    if (RaceGlobalData::_racesStartUp && RaceGlobalData::_racesStartUp->Particals)
      RaceGlobalData::_racesStartUp->Particals->SetActive(true);
    if (race) race->EndRace(rank);
  }
  if (!race) return;
  if (race->continueAfterFinish) {
    AIMode();
  } else {
    race->DisableRacerInput(gameObject());
  }
}

void Statistics::AIMode() {
  // The hand-over disables the racer's player input (PlayerControl) and enables its AI rider
  // (OpponentControl). Neither component exists in the game yet, so every racer is one without a
  // player input and stays as it is.
}

void Statistics::RegisterCheckpoint(CheckpointType type, float timeAdd) {
  if (finishedRace || knockedOut) return;
  const RaceManager* race = RaceManager::instance.get();
  if (!race) return;
  const bool player = gameObject().CompareTag("Player");

  if (race->_raceType == RaceType::Checkpoints && type == CheckpointType::TimeCheckpoint) {
    checkpoint += 1;
    lapTimeCounter += timeAdd;
    if (player && race->showRaceInfoMessages) ShowInfo("+ " + RaceManager::FormatTime(timeAdd), 1);
  } else if (race->_raceType == RaceType::SpeedTrap && type == CheckpointType::Speedtrap) {
    // Speed traps read miles per hour, the race framework's controllers' unit.
    const float mph = RacerSpeed() * 2.237f;
    speedRecord += mph;
    if (player && race->showRaceInfoMessages) ShowInfo("+ " + DecimalText(mph) + " mph", 1);
  }
}

float Statistics::RacerSpeed() const {
  if (const rl::Rigidbody* body = GetComponent<rl::Rigidbody>()) return rl::Vec3::Magnitude(body->velocity());
  return 0;
}

}  // namespace Zelvo
