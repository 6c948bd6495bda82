/*
 * Drives a race from scene load to its rewards. Awake lets the loader fill in the settings, Start
 * adjusts them to the race type and spawns the field, and Countdown later releases the racers
 * through StartRace. From then on Update, PauseRace, KnockoutRacer and EndRace steer the race
 * through shared state: _raceState selects what the interface shows, while raceStarted and
 * raceCompleted gate what may still happen. The director, interface, ranking and camera singletons
 * are tested before use, so the race also runs in a scene that lacks them. Coroutines hold
 * handles, not pointers, because their objects can vanish during a wait.
 */
#include "race/RaceManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/audio/AudioListener.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/data/Resources.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/Career.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "race/CameraManager.h"
#include "race/DataLoader.h"
#include "race/PlayerData.h"
#include "race/RaceGlobalData.h"
#include "race/RaceLinks.h"
#include "race/RaceUI.h"
#include "race/RacerName.h"
#include "race/RacerPointer.h"
#include "racing/RankManager.h"
#include "racing/Statistics.h"
#include "racing/WaypointCircuit.h"

using namespace redline::race;

namespace Zelvo {

rl::Handle<RaceManager> RaceManager::instance;

namespace {

// Every descendant of `container`, depth first in hierarchy order, the container itself excluded.
void CollectDescendants(const rl::Transform& container, std::vector<rl::Transform*>& out) {
  // Each child is followed directly by its own subtree, so the output order is the hierarchy order
  // that the route nodes and grid slots depend on.
  for (rl::Transform* child : container.children()) {
    out.push_back(child);
    CollectDescendants(*child, out);
  }
}

void SetActive(const rl::Handle<rl::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

template <class T>
void SetActiveOf(const rl::Handle<T>& c, bool on) {
  if (c) c->gameObject().SetActive(on);
}

RaceGlobalData* Director() { return RaceGlobalData::_racesStartUp.get(); }
RaceUI* Interface() { return RaceUI::instance.get(); }

}  // namespace

// ---- creation and start-up ----

void RaceManager::Awake() {
  // Registered before the loader runs, so code reached from LoadRacePreferences can already find
  // this manager.
  instance = this;
  loadRacePreferences = true;
  if (DataLoader* loader = world().FindObjectOfType<DataLoader>()) {
    rl::Log("Data Loading " + std::string(195, '.'));
    loader->LoadRacePreferences();
  } else {
    rl::Log("Add a DataLoader component to your scene to load race preferences!");
  }
}

void RaceManager::Start() {
  // The preferences loaded in Awake are overridden here where the race type demands it, and before
  // SpawnRacers reads the racer count.
  switch (_raceType) {
    case RaceType::Circuit:
      timerType = TimerType::CountUp;
      break;
    case RaceType::LapKnockout:
      totalRacers = std::max(totalRacers, 2);
      // One racer drops out per lap, so 4 racers need 3 laps; the minimum of 2 racers above keeps
      // this at 1 or more.
      totalLaps = totalRacers - 1;
      timerType = TimerType::CountUp;
      break;
    case RaceType::TimeTrial:
      enableReplay = false;
      showStartingGrid = false;
      timerType = TimerType::CountUp;
      totalRacers = 1;
      // Countdown returns at once for a time trial, so its "before countdown" music start would
      // never be reached. Moving the setting to 2 leaves the start to StartRace.
      if (links::MusicStart() == 1) links::SetMusicStart(2);
      break;
    case RaceType::SpeedTrap:
      break;
    case RaceType::Checkpoints:
      timerType = TimerType::CountDown;
      break;
    case RaceType::Elimination:
      totalRacers = std::max(totalRacers, 2);
      timerType = TimerType::CountDown;
      eliminationCounter = eliminationTime;
      break;
    case RaceType::Drift:
      totalRacers = 1;
      showStartingGrid = false;
      timerType = timeLimit ? TimerType::CountDown : TimerType::CountUp;
      break;
  }
  ConfigureNodes();
  SpawnRacers();
}

void RaceManager::Update() {
  // Elimination races: every eliminationTime seconds the last racer still in the race drops out.
  if (_raceType != RaceType::Elimination || !raceStarted || raceCompleted) return;
  eliminationCounter -= rl::Time::deltaTime();
  if (eliminationCounter > 0) return;
  // The clock restarts from the full interval, so a long frame removes one racer at most. With 30
  // s, a counter that falls to -0.2 goes back to 30, not 29.8.
  eliminationCounter = eliminationTime;
  if (Statistics* last = GetLastPlace(); last && !last->knockedOut) KnockoutRacer(*last);
}

void RaceManager::ConfigureNodes() {
  if (!pathContainer) return;
  std::vector<rl::Transform*> nodes;
  CollectDescendants(*pathContainer, nodes);
  for (size_t i = 0; i < nodes.size(); ++i) {
    // The modulo closes the loop: with 5 nodes, node 4 looks at node 0. A single node would be its
    // own successor and is left unturned by the check below.
    const rl::Transform* next = nodes[(i + 1) % nodes.size()];
    if (next != nodes[i]) nodes[i]->LookAt(*next);
  }
  if (const WaypointCircuit* route = pathContainer->gameObject().GetComponent<WaypointCircuit>())
    if (!route->distances.empty()) raceDistance = route->distances.back();
}

// Builds the grid in a fixed order: collect the slots, fit the counts to them, choose the opponent
// policy, then fill slot by slot. Names, pointers and difficulty follow once the whole field
// exists, because SetRacerPreferences finds the racers by searching the world.
void RaceManager::SpawnRacers() {
  if (!playerCar) {
    rl::Log("Please add a player vehicle!");
    return;
  }
  std::vector<rl::Transform*> slots;
  if (spawnpointContainer) CollectDescendants(*spawnpointContainer, slots);
  spawnpoints.assign(slots.begin(), slots.end());

  const int slotCount = int(spawnpoints.size());
  // With 4 slots, a request for 6 racers becomes 4, and a start rank of 5 is then cut to 4 on the
  // next line. The rank must be fitted after the racer count, since that is its upper limit.
  totalRacers = totalRacers > slotCount ? slotCount : std::max(totalRacers, 1);
  playerStartRank = playerStartRank > totalRacers ? totalRacers : std::max(playerStartRank, 1);
  totalLaps = std::clamp(totalLaps, 1, 1000);
  // Drawn from 1 up to but excluding the racer count: never the last slot of two or more.
  if (_playerSpawnPosition == PlayerSpawnPosition::Randomized)
    playerStartRank = rl::Random::Range(1, totalRacers);

  // Too few templates to fill the grid without repeats: 4 racers need 3 opponents, so 2 templates
  // switch to random picks that leave the pool intact. Otherwise the later slots would find it
  // empty.
  if (int(opponentCars.size()) < totalRacers - 1) {
    _aiSpawnType = AISpawnType::Randomized;
    allowDuplicateRacers = true;
  }

  RaceGlobalData* director = Director();
  for (int i = 0; i < totalRacers; ++i) {
    rl::Transform* slot = spawnpoints[size_t(i)].get();
    if (!slot) continue;
    // The rank counts from 1 and the slots from 0, so rank 4 puts the player in slot 3 and
    // opponents in the others.
    if (i != playerStartRank - 1) {
      if (opponentCars.empty()) continue;
      rl::Handle<rl::GameObject> pick;
      if (_aiSpawnType == AISpawnType::Order) {
        // Copied before the erase, which destroys the list's own handle. This consumes
        // opponentCars, so a second spawn would start from what is left.
        pick = opponentCars.front();
        opponentCars.erase(opponentCars.begin());
      } else {
        const int r = rl::Random::Range(0, int(opponentCars.size()));
        pick = opponentCars[size_t(r)];
        if (!allowDuplicateRacers) opponentCars.erase(opponentCars.begin() + r);
      }
      if (pick) world().Instantiate(*pick, slot->position(), slot->rotation());
      continue;
    }

    const rl::Transform* at =
        _raceType == RaceType::TimeTrial && timeTrialStartPoint ? timeTrialStartPoint.get() : slot;
    rl::GameObject& bike = world().Instantiate(*playerCar, at->position(), at->rotation());
    bike.SetActive(true);
    // Wire the new bike into the director: frozen until "GO!", its camera, rider and speed text.
    rl::Component* control = links::FindInChildren(bike, "BikeControl");
    // Undone in StartRace, which looks the same component up again by name. If the bike has no
    // such component, the null pointer makes this a no-op.
    links::SetBool(control, "activeControl", false);
    // Without a director the bike still spawns and stays frozen; only the camera, rider and speed
    // label wiring is skipped.
    if (!director) continue;
    director->BikePlayer = control;
    rl::Component* speed = links::FindInChildren(bike, "PlayerSpeedManager");
    rl::SlotId id;
    if (links::GetRef(speed, "CinamaticCamera", id)) director->cam3 = rl::Handle<rl::GameObject>::FromId(id);
    if (links::GetRef(speed, "PlayerAnm", id))
      director->_bikeanaimation = rl::Handle<rl::Component>::FromId(id);
    director->CheckControls();
    // Only a bike that carries its own speed label takes over the figure: the garage bikes carry
    // none, and handing the camera their empty slot left the race screen's speed stuck at 0.
    if (director->PlayerCam && links::GetRef(speed, "SpeedText", id) && rl::Handle<rl::Component>::FromId(id))
      links::SetRef(links::FindOn(*director->PlayerCam, "BikeCamera"), "BikeUI.speedText", id);
  }

  // The ranking recounts before the standings are redrawn, and both wait until the loop has placed
  // the full field.
  if (RankManager::instance) RankManager::instance->RefreshRacerCount();
  if (RaceUI* ui = Interface()) ui->RefreshInRaceStandings();
  SetRacerPreferences();
  // The field waits on the grid through the intro; the countdown's start makes the race Racing
  // (a time trial has no countdown and races at once).
  SwitchRaceState(_raceType == RaceType::TimeTrial ? RaceState::Racing : RaceState::StartingGrid);
}

void RaceManager::SetRacerPreferences() {
  // Covers every Statistics component the search returns, so racers placed in the scene by hand
  // are named and equipped like spawned ones.
  const std::vector<Statistics*> racers = world().FindObjectsOfType<Statistics>();
  if (opponentNamesList.empty()) LoadRacerNames();
  for (Statistics* s : racers) {
    rl::GameObject& go = s->gameObject();
    // Done before the naming below, which may fall back on the object's name: "Rider(Clone)"
    // becomes "Rider".
    go.set_name(ReplaceString(go.name(), "(Clone)"));
    if (go.CompareTag("Player")) {
      if (assignPlayerName) s->racerDetails.racerName = playerName;
      if (showRacerPointers && playerPointer)
        if (RacerPointer* p = world().Instantiate(*playerPointer).GetComponent<RacerPointer>())
          p->target = go.transform();
      continue;
    }
    if (assignAiRacerNames) {
      if (!opponentNamesList.empty()) {
        const int r = rl::Random::Range(0, int(opponentNamesList.size()));
        s->racerDetails.racerName = opponentNamesList[size_t(r)];
        // Removing the drawn entry keeps two opponents from sharing it; a name can repeat only if
        // the list holds it twice.
        opponentNamesList.erase(opponentNamesList.begin() + r);
      } else {
        // More opponents than names: the racer keeps the name it came with (its object's name
        // when it has none) instead of reading past the list.
        if (s->racerDetails.racerName.empty()) s->racerDetails.racerName = go.name();
        rl::Log("Racer names ran out; " + s->racerDetails.racerName + " keeps its own name");
      }
    }
    if (showRacerNames && racerName) {
      if (RacerName* tag = world().Instantiate(*racerName).GetComponent<RacerName>()) {
        tag->target = go.transform();
        tag->Initialize();
      }
    }
    if (showRacerPointers && opponentPointer)
      if (RacerPointer* p = world().Instantiate(*opponentPointer).GetComponent<RacerPointer>())
        p->target = go.transform();
    links::Call(links::FindInChildren(go, "OpponentControl"), "SetDifficulty",
                rl::EventArg::Int(int(aiDifficulty)));
  }
}

void RaceManager::LoadRacerNames() {
  opponentNames = rl::Resources::LoadText("RacerNames");
  if (opponentNames.empty()) {
    rl::Log(
        "Names not found! Please add a .txt file named 'RacerNames' with a list of names to /Resources "
        "folder.");
    return;
  }
  for (std::string& line : rl::Resources::SplitLines(opponentNames))
    opponentNamesList.push_back(std::move(line));
}

// ---- countdown and start ----

rl::Coroutine RaceManager::Countdown(float delay) {
  if (_raceType == RaceType::TimeTrial) co_return;
  // The manager can be destroyed while the routine is suspended, so this handle is tested after a
  // wait before any member is touched.
  const rl::Handle<RaceManager> self(this);
  // Entered before the delay, so the race counts as Racing, and PauseRace accepts a pause, while
  // the digits are still to come. Whether the racers may move is tracked apart from this, by
  // raceStarted.
  SwitchRaceState(RaceState::Racing);
  if (CameraManager::instance) CameraManager::instance->ActivatePlayerCamera();
  if (links::MusicStart() == 1) links::StartMusic();
  co_await rl::WaitForSeconds(delay);
  if (!self) co_return;

  startCountdown = true;
  // One above the first digit, because the loop decrements before it shows anything. From 3 the
  // value starts at 4, and with countdownTimer at 1 the digits 3, 2 and 1 appear about a second
  // apart; 0 shows nothing and triggers "GO!" on the next frame.
  currentCountdownTime = countdownFrom + 1;
  while (true) {
    // Clearing startCountdown from elsewhere cancels the countdown here, without StartRace being
    // called.
    if (!self || !startCountdown) co_return;
    countdownTimer -= rl::Time::deltaTime();
    if (currentCountdownTime <= 0) {
      startCountdown = false;
      if (RaceGlobalData* director = Director()) SetActiveOf(director->SignBoardImage, false);
      if (RaceUI* ui = Interface()) ui->SetCountDownText("GO!");
      links::PlaySound("GO", true);
      StartRace();
      // Nothing after this wait touches a member, so the handle needs no further test.
      co_await rl::WaitForSeconds(1);
      if (RaceUI* ui = Interface()) ui->SetCountDownText("");
      co_return;
    }
    if (countdownTimer < 0.01f) {
      currentCountdownTime -= 1;
      countdownTimer = 1.0f;
      CountdownStep(currentCountdownTime);
    }
    co_await rl::NextFrame();
  }
}

void RaceManager::CountdownStep(int value) {
  // The step to 0 arrives here too and must show no digit, as "GO!" takes its place.
  if (value < 1) return;
  const std::string digit = std::to_string(value);
  if (RaceUI* ui = Interface()) ui->SetCountDownText(digit);
  // Only 3, 2 and 1 have a light and a sound; a countdown from 5 shows 5 and 4 as text alone.
  if (value > 3) return;
  rl::Log(digit + std::string(18, '.'));
  if (RaceGlobalData* director = Director())
    SetActiveOf(value == 3 ? director->RedImg : value == 2 ? director->YellowImg : director->GreenImg, true);
  links::PlaySound(digit, true);
}

// Releases every racer at once. Each kind of vehicle controller is tried by name on each racer,
// and those a racer lacks are silently passed over, so one loop serves the player and the
// opponents.
void RaceManager::StartRace() {
  RaceGlobalData* director = Director();
  for (Statistics* s : world().FindObjectsOfType<Statistics>()) {
    rl::GameObject& go = s->gameObject();
    links::SetBool(links::FindOn(go, "RCC_CarControllerV3"), "controllable", true);
    // A kinematic body ignores forces, so the racer could not be driven by physics until this is
    // cleared.
    if (rl::Rigidbody* body = go.GetComponent<rl::Rigidbody>()) body->isKinematic = false;
    links::SetBool(links::FindOn(go, "Motorbike_Controller"), "controllable", true);
    links::SetBool(links::FindInChildren(go, "BikeControl"), "activeControl", true);
    if (_raceType == RaceType::Elimination) eliminationList.emplace_back(s);
    if (director) SetActive(director->RaceUIPnl, true);
  }
  if (links::MusicStart() == 2) links::StartMusic();
  // Opens the gates that test this flag: the elimination clock in Update and RespawnRacer.
  raceStarted = true;
  rl::AudioListener::pause = false;
}

// ---- state ----

void RaceManager::SwitchRaceState(RaceState state) {
  // Stored before the interface is told, because UpdateUIPanels takes no argument and must find
  // the new state already in place.
  _raceState = state;
  if (RaceUI* ui = Interface()) ui->UpdateUIPanels();
}

// ---- pause, finish and rewards ----

void RaceManager::PauseRace() {
  // A finished race and one still on the grid cannot be paused. Otherwise the call is a toggle:
  // Paused resumes and other states pause.
  if (raceCompleted || _raceState == RaceState::StartingGrid) return;
  if (_raceState == RaceState::Paused) {
    rl::Time::set_timeScale(1);
    links::ShowApplovinIS();
    SwitchRaceState(RaceState::Racing);
    if (RaceGlobalData* director = Director()) SetActive(director->RaceUIPnl, true);
    links::SetVolume();
  } else {
    SwitchRaceState(RaceState::Paused);
    rl::Time::set_timeScale(0);
    links::ShowISAds();
  }
}

void RaceManager::EndRace(int rank) {
  // The reward, the unlock and the reward markers reach the disk together.
  const rl::PrefStore::Batch outcome(rl::PrefStore::Instance());
  StartCoroutine(EndRaceRoutine());
  // Set at once, whereas the Complete state follows about two seconds later in the routine. Update
  // and PauseRace test this flag, so no elimination or pause can slip into that gap.
  raceCompleted = true;
  CalculateRaceRewards(rank);
  RaceGlobalData* director = Director();
  // The rewards are already granted at this point; a missing director only costs the result panels
  // and the log event.
  if (!director) return;
  if (rank == 1) {
    SetActive(director->NextButton, director->HasNextLevel());
    SetActive(director->MissionComplete, true);
    SetActive(director->MissionFail, false);
  } else {
    SetActive(director->NextButton, false);
    SetActive(director->MissionFail, true);
    SetActive(director->MissionComplete, false);
    links::LogEvent("fail_lvl_" + std::to_string(director->CurrentLevel));
  }
}

rl::Coroutine RaceManager::EndRaceRoutine() {
  const rl::Handle<RaceManager> self(this);
  if (RaceGlobalData* director = Director()) director->startCinamaticEffect();
  if (RaceUI* ui = Interface()) {
    ui->DisableRacePanelChildren();
    ui->SetFinishedText("RACE COMPLETED");
  }
  rl::Log("Add Wait Here ");
  co_await rl::WaitForSeconds(2);
  if (!self) co_return;
  // Restores normal speed before the results are shown, so the half-second wait below runs in real
  // time.
  rl::Time::set_timeScale(1);
  SwitchRaceState(RaceState::Complete);
  co_await rl::WaitForSeconds(0.5);
  if (!self) co_return;
  if (RaceGlobalData* director = Director()) director->RaceCompleted();
}

void RaceManager::CalculateRaceRewards(int pos) {
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  // A level pays only while the career has not moved past it: with level 4 unlocked, finishing
  // level 3 earns nothing and finishing level 4 does. Without a director the level counts as 0.
  const int unlocked = rl::career::UnlockedLevel(prefs);
  RaceGlobalData* director = Director();
  const int level = director ? director->CurrentLevel : 0;
  // A position the ranking never wrote (0) has no reward entry either.
  if (pos < 1 || int(raceRewards.size()) < pos || unlocked > level) {
    if (director) SetActive(director->DoubleRewardButtonl, false);
    return;
  }
  if (director) SetActive(director->DoubleRewardButtonl, true);
  // Positions count from 1, so second place reads entry 1. The check above guarantees that the
  // entry exists.
  const RaceRewards reward = raceRewards[size_t(pos - 1)];
  RaceUI* ui = Interface();
  if (reward.currency >= 1) {
    if (director) director->TotalReward = reward.currency;
    PlayerData::AddCurrency(reward.currency);
    if (ui) ui->SetRewardText(GroupThousands(reward.currency), "", "");
    rl::Log("Reward Currency : " + std::to_string(reward.currency));
  }
  // The stored marker makes this a one-time reward: once the key exists, later finishes skip both
  // the write and the message. The track unlock below works the same way.
  if (!reward.vehicleUnlock.empty() && !prefs.HasKey(rl::keys::RewardMarker(reward.vehicleUnlock))) {
    prefs.SetInt(rl::keys::RewardMarker(reward.vehicleUnlock), 1);
    if (ui) ui->SetRewardText("", reward.vehicleUnlock, "");
    rl::Log("Reward Vehicle : " + reward.vehicleUnlock);
  }
  if (!reward.trackUnlock.empty() && !prefs.HasKey(rl::keys::RewardMarker(reward.trackUnlock))) {
    prefs.SetInt(rl::keys::RewardMarker(reward.trackUnlock), 1);
    if (ui) ui->SetRewardText("", "", reward.trackUnlock);
    rl::Log("Reward Track : " + reward.trackUnlock);
  }
}

void RaceManager::KnockoutRacer(Statistics& racer) {
  // Set first, so the ranking refresh at the end and Update's check both see the racer as out.
  racer.knockedOut = true;
  const char* title = "TIMED OUT";
  const char* reason = "You ran out of time.";
  const char* suffix = " timed out.";
  if (_raceType == RaceType::Elimination) {
    title = "ELIMINATED", reason = "You were eliminated from the race.", suffix = " eliminated.";
  } else if (_raceType == RaceType::LapKnockout) {
    title = "KNOCKED OUT", reason = "You were knocked out of the race.", suffix = " knocked out.";
  }
  RaceUI* ui = Interface();
  // Only the player's exit changes the race state and shows the fail screen; an opponent's exit
  // leaves the race running. AIMode is called on the player's own racer, which stays in the scene.
  if (racer.gameObject().CompareTag("Player")) {
    SwitchRaceState(RaceState::KnockedOut);
    racer.AIMode();
    if (ui) ui->SetFailRace(title, reason);
  }
  if (showRaceInfoMessages && ui)
    ui->ShowRaceInfo(racer.racerDetails.racerName + suffix, 2, rl::Color::White());
  ChangeLayer(racer.gameObject(), "IgnoreCollision");
  // GetLastPlace derives its index from the ranking's racer count, so the count is refreshed once
  // the racer is out.
  if (RankManager::instance) RankManager::instance->RefreshRacerCount();
}

// ---- respawn and helpers ----

void RaceManager::RespawnRacer(rl::GameObject& racer, rl::Transform& node, float ignoreCollisionTime) {
  if (!raceStarted) return;
  // Handles are passed because the routine can outlive both references; it resolves them itself.
  StartCoroutine(Respawn(racer.handle(), rl::Handle<rl::Transform>(node), ignoreCollisionTime));
}

rl::Coroutine RaceManager::Respawn(rl::Handle<rl::GameObject> racer, rl::Handle<rl::Transform> node,
                                   float ignoreCollisionTime) {
  rl::GameObject* go = racer.get();
  const rl::Transform* at = node.get();
  if (!go || !at) co_return;
  rl::Transform& t = go->transform();
  rl::Vector3 level = t.forward();
  level.y = 0;
  if (rl::Vec3::SqrMagnitude(level) > 1e-8f) t.set_rotation(rl::Quat::LookRotation(level));
  // Both velocities are cleared so the racer does not carry its old speed and spin away from the
  // new spot.
  if (rl::Rigidbody* body = go->GetComponent<rl::Rigidbody>()) {
    body->set_velocity(rl::Vec3::zero);
    body->set_angularVelocity(rl::Vec3::zero);
  }
  t.SetPositionAndRotation(at->position() + rl::Vector3(0, 0.1f, 0), at->rotation());
  ChangeLayer(*go, "IgnoreCollision");
  co_await rl::WaitForSeconds(ignoreCollisionTime);
  // Looked up again because the racer may have been destroyed during the wait. ChangeLayer is
  // static, so the manager itself need not have survived.
  if (rl::GameObject* again = racer.get()) ChangeLayer(*again, "Player");
}

void RaceManager::DisableRacerInput(rl::GameObject& racer) {
  if (rl::Component* input = links::FindOn(racer, "PlayerControl")) input->set_enabled(false);
  if (rl::Component* ai = links::FindOn(racer, "OpponentControl")) ai->set_enabled(false);
  if (Statistics* s = racer.GetComponent<Statistics>(); s && !s->finishedRace) s->finishedRace = true;
}

void RaceManager::ChangeLayer(rl::GameObject& racer, const std::string& layerName) {
  const int layer = rl::LayerMask::NameToLayer(layerName);
  // A negative index means the project has no layer of that name; the parts then keep the layer
  // they have.
  if (layer < 0) return;
  std::vector<rl::Transform*> parts;
  CollectDescendants(racer.transform(), parts);
  for (rl::Transform* part : parts) part->gameObject().set_layer(layer);
}

std::string RaceManager::ReplaceString(std::string text, std::string_view remove) {
  // An empty pattern matches at every position and erases nothing, so the loop below would never
  // end.
  if (remove.empty()) return text;
  // The search resumes at the cut, where the following text has moved up: in "A(Clone)(Clone)"
  // both matches are found at index 1, leaving "A".
  for (size_t at = text.find(remove); at != std::string::npos; at = text.find(remove, at))
    text.erase(at, remove.size());
  return text;
}

Statistics* RaceManager::GetLastPlace() const {
  if (!RankManager::instance) return nullptr;
  const RankManager& ranks = *RankManager::instance;
  const int last = ranks.currentRacers - 1;
  // The ranking's count and its list are separate fields, so the index is checked against the list
  // as well: 3 current racers read entry 2, and none give -1 and null.
  if (last < 0 || last >= int(ranks.racerRanks.size())) return nullptr;
  const auto& racer = ranks.racerRanks[size_t(last)].racer;
  return racer ? racer->GetComponent<Statistics>() : nullptr;
}

namespace {
// Custom format "00": at least two digits, the sign in front. Written at `out`; returns the end.
char* AppendTwoDigits(char* out, long v) {
  if (v < 0) *out++ = '-';
  // Negating in unsigned arithmetic keeps even the lowest long well defined, where -v would
  // overflow.
  unsigned long u = v < 0 ? 0ul - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
  char digits[24];
  int n = 0;
  do {
    digits[n++] = char('0' + u % 10);
    u /= 10;
  } while (u > 0);
  // Digits are gathered from the lowest up and written out in reverse, so 7 is stored as '7', '0'
  // and comes out as "07". The do-while above makes 0 yield a digit as well.
  if (n < 2) digits[n++] = '0';
  while (n > 0) *out++ = digits[--n];
  return out;
}
}  // namespace

std::string RaceManager::FormatTime(float time) {
  std::string out;
  FormatTime(time, out);
  return out;
}

void RaceManager::FormatTime(float time, std::string& out) {
  // A clock that is not a number (or beyond any race) would make the integer parts meaningless.
  if (!std::isfinite(time)) time = 0;
  // The limit keeps the minutes to seven digits (1e8 / 60 is about 1,666,667), so the text fits
  // the fixed buffer below.
  time = std::fmax(-1e8f, std::fmin(time, 1e8f));
  // For 83.456 s this gives 1 minute, 23 seconds and 8345 % 100 = 45 hundredths, so "01:23:45".
  const long minutes = long(std::floor(time / 60.0f));
  const long seconds = long(std::fmod(time, 60.0f));
  const long hundredths = long(time * 100.0f) % 100;
  // Every racer's clocks are formatted every frame: built on the stack, copied once.
  char text[80];
  char* end = AppendTwoDigits(text, minutes);
  *end++ = ':';
  end = AppendTwoDigits(end, seconds);
  *end++ = ':';
  end = AppendTwoDigits(end, hundredths);
  out.assign(text, size_t(end - text));
}

std::string RaceManager::GroupThousands(int amount) {
  // Widened before taking the absolute value, because the lowest int has no positive counterpart
  // in int.
  const std::string digits = std::to_string(std::llabs(static_cast<long long>(amount)));
  std::string out;
  if (amount < 0) out += '-';
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever a multiple of three digits remains: 1234567 gets one before index 1
    // (6 left) and one before index 4 (3 left), giving "1,234,567". The test on i prevents a
    // leading comma in "500".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace Zelvo
