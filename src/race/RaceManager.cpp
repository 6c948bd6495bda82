#include "race/RaceManager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/core/Log.h"
#include "racing/RankManager.h"
#include "racing/Statistics.h"

namespace Zelvo {

rl::Handle<RaceManager> RaceManager::instance;

void RaceManager::Awake() { instance = this; }

void RaceManager::EndRace(int rank) {
  endRaceCalls.push_back(rank);
  raceCompleted = true;
  rl::Log("Race ended in position " + std::to_string(rank));
}

void RaceManager::SwitchRaceState(RaceState state) { _raceState = state; }

void RaceManager::RespawnRacer(rl::GameObject& racer, rl::Transform& node, float ignoreCollisionTime) {
  if (!raceStarted) return;
  respawnCalls.push_back({racer.handle(), rl::Handle<rl::Transform>(node), ignoreCollisionTime});
  racer.transform().SetPositionAndRotation(node.position() + rl::Vector3(0, 0.1f, 0), node.rotation());
}

void RaceManager::DisableRacerInput(rl::GameObject& racer) {
  disabledInputs.push_back(racer.handle());
  if (Statistics* s = racer.GetComponent<Statistics>()) s->finishedRace = true;
}

void RaceManager::KnockoutRacer(Statistics& racer) {
  racer.knockedOut = true;
  knockedOutRacers.push_back(racer.gameObject().handle());
  if (RankManager::instance) RankManager::instance->RefreshRacerCount();
}

Statistics* RaceManager::GetLastPlace() const {
  if (!RankManager::instance) return nullptr;
  const RankManager& ranks = *RankManager::instance;
  const int last = ranks.currentRacers - 1;
  if (last < 0 || last >= int(ranks.racerRanks.size())) return nullptr;
  const auto& racer = ranks.racerRanks[size_t(last)].racer;
  return racer ? racer->GetComponent<Statistics>() : nullptr;
}

namespace {
// Custom format "00": at least two digits, the sign in front.
void AppendTwoDigits(std::string& out, long v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, v < 0 ? "-%02ld" : "%02ld", std::labs(v));
  out += buf;
}
}  // namespace

std::string RaceManager::FormatTime(float time) {
  // A clock that is not a number (or beyond any race) would make the integer parts meaningless.
  if (!std::isfinite(time)) time = 0;
  time = std::fmax(-1e8f, std::fmin(time, 1e8f));
  const long minutes = long(std::floor(time / 60.0f));
  const long seconds = long(std::fmod(time, 60.0f));
  const long hundredths = long(time * 100.0f) % 100;
  std::string out;
  AppendTwoDigits(out, minutes);
  out += ':';
  AppendTwoDigits(out, seconds);
  out += ':';
  AppendTwoDigits(out, hundredths);
  return out;
}

}  // namespace Zelvo
