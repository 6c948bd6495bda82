/*
 * Drives the race screen: it copies race state into labels each frame and switches panels when the
 * race flow asks. Start clears the rows and fixes the best-time key; Update then waits for a
 * player and refreshes the texts, plus the standings while Racing or the results once Complete. It
 * keeps no ranking of its own but reads RaceManager, RankManager and the racers' Statistics
 * through handles that may be empty. Fades and timed messages run as coroutines across frames, and
 * scratch_ is one string buffer reused for the per-frame texts.
 */
#include "race/RaceUI.h"

#include <charconv>

#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/data/SceneManager.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "race/RaceGlobalData.h"
#include "race/RaceManager.h"
#include "racing/RankManager.h"
#include "racing/Statistics.h"

using namespace redline::race;

namespace Zelvo {

// Set in Awake, so it is empty before then, and with several RaceUI components the last to wake
// takes it.
rl::Handle<RaceUI> RaceUI::instance;

namespace {

// Walks the whole subtree and switches off each object except keep; t itself is untouched. Only
// keep is spared: its own children, and any parent between it and t, are still switched off.
void Deactivate(rl::Transform& t, const rl::GameObject* keep) {
  for (rl::Transform* child : t.children()) {
    if (&child->gameObject() != keep) child->gameObject().SetActive(false);
    Deactivate(*child, keep);
  }
}

// Compares first so that calls repeated every frame do not reach SetActive unless something
// changes. An empty handle is ignored.
void Show(const rl::Handle<rl::GameObject>& go, bool on) {
  if (go && go->activeSelf() != on) go->SetActive(on);
}

// A standings or results line stands on its row: the parent of its position text.
void ShowRowOf(const RacerInfoUI& row, bool on) {
  if (row.position)
    if (rl::Transform* holder = row.position->transform().parent())
      if (holder->gameObject().activeSelf() != on) holder->gameObject().SetActive(on);
}

// Formats into a stack buffer to avoid a temporary string each frame. The longest int,
// -2147483648, takes 11 characters, so 16 suffice and to_chars cannot run out of room. It writes
// no terminator, hence the append by range.
void AppendInt(std::string& out, int v) {
  char buf[16];
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  out.append(buf, end);
}

}  // namespace

// Ignores unset labels and writes only when the text differs, which lets the per-frame callers
// pass the same value repeatedly without touching the label.
void RaceUI::SetText(const rl::Handle<rl::Text>& label, const std::string& value) {
  if (rl::Text* t = label.get(); t && t->text != value) t->text = value;
}

// ---- lifecycle ----

void RaceUI::Awake() { instance = this; }

void RaceUI::Start() {
  if (fadeOnStart && screenFade) StartCoroutine(FadeOut());
  ResetRows();
  // The key is built once, so it belongs to the scene active at this moment. RegisterRaceTypes
  // must have set activeSceneName earlier; without it the key is built from an empty name.
  bestTimeKey_ =
      rl::keys::BestTimeText(Statistics::activeSceneName ? Statistics::activeSceneName() : std::string());
  scratch_.reserve(64);
  UpdateUIPanels();
}

void RaceUI::Update() {
  // The player may not exist yet when this component starts, so the lookup is repeated each frame
  // until an object tagged "Player" with Statistics turns up. Until then no text is refreshed.
  if (!player) {
    if (rl::GameObject* go = world().FindWithTag("Player")) player = go->GetComponent<Statistics>();
    if (!player) return;
  }
  UpdateRaceTexts();
}

// Runs every frame in any race state and needs player to be set. Each text is built in scratch_
// and handed to SetText before the next one overwrites it, for example "Pos 2/8". Without a
// manager the second number is 0.
void RaceUI::UpdateRaceTexts() {
  const Statistics& p = *player;
  const RaceManager* race = RaceManager::instance.get();
  if (racingUI.rank) {
    scratch_.assign("Pos ");
    AppendInt(scratch_, p.rank);
    scratch_ += '/';
    AppendInt(scratch_, RankManager::instance ? RankManager::instance->currentRacers : 0);
    SetText(racingUI.rank, scratch_);
  }
  if (racingUI.lap) {
    scratch_.assign("Lap ");
    AppendInt(scratch_, p.lap);
    scratch_ += '/';
    AppendInt(scratch_, race ? race->totalLaps : 0);
    SetText(racingUI.lap, scratch_);
  }
  if (racingUI.currentLapTime)
    SetText(racingUI.currentLapTime, scratch_.assign("Current ").append(p.currentLapTime));
  if (racingUI.totalTime) SetText(racingUI.totalTime, scratch_.assign("Total ").append(p.totalRaceTime));
  if (racingUI.previousLapTime)
    SetText(racingUI.previousLapTime, p.prevLapTime.empty() ? scratch_.assign("Last --:--:--")
                                                            : scratch_.assign("Last ").append(p.prevLapTime));
  if (racingUI.bestLapTime) {
    // Read from the store each frame, so a newly saved best time appears without anyone notifying
    // this class.
    rl::PrefStore& prefs = rl::PrefStore::Instance();
    if (prefs.HasKey(bestTimeKey_))
      SetText(racingUI.bestLapTime, scratch_.assign("Best ").append(prefs.GetString(bestTimeKey_, "")));
    else
      SetText(racingUI.bestLapTime, scratch_.assign("Best --:--:--"));
  }

  // The texts above work without a race manager; what follows depends on the race state.
  if (!race) return;
  if (race->_raceState == RaceState::Racing) {
    ShowInRaceStandings();
    if (racingUI.wrongwayText)
      SetText(racingUI.wrongwayText, p.goingWrongway ? scratch_.assign("Wrong Way!") : scratch_.assign(""));
    if (racingUI.wrongwayImage) Show(racingUI.wrongwayImage->gameObject().handle(), p.goingWrongway);
  } else if (race->_raceState == RaceState::Complete) {
    ShowResults();
  }
}

// Called each frame while the race is Complete, so a racer still on track changes from
// "Running..." to a time when finishing.
void RaceUI::ShowResults() {
  const RankManager* ranks = RankManager::instance.get();
  if (!ranks) return;
  // The smallest of the three sizes keeps each index valid. A negative totalRacers is raised to 0
  // first, since converting it to size_t would give a huge number.
  const size_t count =
      std::min({size_t(std::max(ranks->totalRacers, 0)), ranks->racerRanks.size(), raceResults.size()});
  for (size_t i = 0; i < count; ++i) {
    const rl::GameObject* go = ranks->racerRanks[i].racer.get();
    const Statistics* s = go ? go->GetComponent<Statistics>() : nullptr;
    // The first entry without a racer ends the table; the rows after it are left as they were.
    if (!s) break;
    const RacerInfoUI& row = raceResults[i];
    ShowRowOf(row, true);
    if (row.position) {
      scratch_.clear();
      AppendInt(scratch_, s->rank);
      SetText(row.position, scratch_);
    }
    SetText(row.name, s->racerDetails.racerName);
    // Tested before finishedRace, so a racer with both flags set reads "Knocked Out".
    if (s->knockedOut)
      SetText(row.totalTime, scratch_.assign("Knocked Out"));
    else if (s->finishedRace)
      SetText(row.totalTime, s->totalRaceTime);
    else
      SetText(row.totalTime, scratch_.assign("Running..."));
    SetText(row.bestLapTime, s->bestLapTime.empty() ? scratch_.assign("--:--:--") : s->bestLapTime);
    SetText(row.vehicleName, s->racerDetails.vehicleName);
  }
}

// ---- operations the race flow calls ----

void RaceUI::StartCountDown(float time) {
  // The routine is RaceManager's, but it is started on this component.
  if (RaceManager* race = RaceManager::instance.get()) StartCoroutine(race->Countdown(time));
}

// The race flow passes each countdown step here. Only the exact text "GO!" goes on to enable the
// starting animators, so changing that word at the caller stops them.
void RaceUI::SetCountDownText(const std::string& value) {
  rl::Log("Goooooppp" + value);
  if (!racingUI.countdown) return;
  rl::Log("Gooooo" + value);
  racingUI.countdown->text = value;
  if (value != "GO!") return;
  rl::Log("Gooooo1");
  // Looks at six slots at most and checks the list size for each: with 4 animators, slots 4 and 5
  // are skipped.
  for (size_t k = 0; k < 6; ++k) {
    rl::Log("Gooooo2");
    if (k < racingUI.StartingAnimators.size() && racingUI.StartingAnimators[k]) {
      rl::Log("Gooooo3");
      racingUI.StartingAnimators[k]->set_enabled(true);
    }
  }
}

// An empty string means no such reward and leaves its label alone. PlayerWon is called even when
// all three are empty, and after the labels are written.
void RaceUI::SetRewardText(const std::string& currency, const std::string& vehicleUnlock,
                           const std::string& trackUnlock) {
  if (!currency.empty()) SetText(rewardTexts.rewardCurrency, currency);
  if (!vehicleUnlock.empty()) SetText(rewardTexts.rewardVehicle, "You Unlocked : " + vehicleUnlock);
  if (!trackUnlock.empty()) SetText(rewardTexts.rewardTrack, "You Unlocked : " + trackUnlock);
  if (RaceGlobalData* director = RaceGlobalData::_racesStartUp.get()) director->PlayerWon();
}

void RaceUI::SetFailRace(const std::string& title, const std::string& reason) {
  SetText(failTitle, title);
  SetText(failReason, reason);
}

void RaceUI::SetFinishedText(const std::string& word) { SetText(racingUI.finishedText, word); }

// Clears the race panel down to the finished text. Without that label nothing is switched off.
void RaceUI::DisableRacePanelChildren() {
  if (!racingUI.finishedText || !racePanel) return;
  Deactivate(racePanel->transform(), &racingUI.finishedText->gameObject());
}

// Expected after each state change. racePanel is only ever hidden here; entering Racing does not
// show it.
void RaceUI::UpdateUIPanels() {
  const RaceManager* race = RaceManager::instance.get();
  if (!race) return;
  const RaceState s = race->_raceState;
  if (s != RaceState::Racing) Show(racePanel, false);
  Show(pausePanel, s == RaceState::Paused);
  Show(failRacePanel, s == RaceState::KnockedOut);
  Show(raceCompletePanel, s == RaceState::Complete);
  Show(replayPanel, s == RaceState::Replay);
}

void RaceUI::PauseResume() {
  if (RaceManager* race = RaceManager::instance.get()) race->PauseRace();
}

// A paused race is taken through PauseResume before the fade starts, because the fade advances
// only with deltaTime. With no fade image, or fadeOnExit off, the scene reloads at once.
void RaceUI::Restart() {
  if (RaceManager::instance && RaceManager::instance->_raceState == RaceState::Paused) PauseResume();
  if (fadeOnExit && screenFade)
    StartCoroutine(FadeIn(fadeSpeed * 2, rl::SceneManager::GetActiveScene().name));
  else
    rl::SceneManager::ReloadScene();
}

void RaceUI::Exit() {
  if (RaceManager::instance && RaceManager::instance->_raceState == RaceState::Paused) PauseResume();
  if (fadeOnExit && screenFade)
    StartCoroutine(FadeIn(fadeSpeed * 2, menuScene));
  else
    rl::SceneManager::LoadScene(menuScene);
}

// Works on its own copy of the handle and tests it again after each frame, as the image may be
// gone by then. The last step can overshoot below 0, so alpha is set to exactly 0 at the end.
rl::Coroutine RaceUI::FadeOut() {
  const rl::Handle<rl::Image> fade = screenFade;
  float alpha = 1;
  while (fade && alpha > 0) {
    fade->set_alpha(alpha);
    co_await rl::NextFrame();
    alpha -= rl::Time::deltaTime() * fadeSpeed;
  }
  if (fade) fade->set_alpha(0);
}

// The scene name is taken by value because it must outlive the caller across the waits. If the
// image disappears, the loop ends and the scene still loads. Speed must be above 0, or alpha never
// reaches 1.
rl::Coroutine RaceUI::FadeIn(float speed, std::string scene) {
  const rl::Handle<rl::Image> fade = screenFade;
  float alpha = 0;
  if (fade) fade->set_alpha(0);
  while (fade && alpha < 1) {
    co_await rl::NextFrame();
    alpha += rl::Time::deltaTime() * speed;
    if (fade) fade->set_alpha(std::min(alpha, 1.0f));
  }
  rl::SceneManager::LoadScene(scene);
}

// ---- messages ----

void RaceUI::ShowRaceInfo(const std::string& info, float time, rl::Color colour) {
  // Records each message, including those that end up waiting.
  raceInfoShown.push_back({info, time, colour});
  StartCoroutine(RaceInfoRoutine(info, time, colour));
}

// A non-empty label means another message is on screen. The new one then waits in raceInfos as
// text only, so its time and colour are dropped and it later appears in white for 2 seconds.
rl::Coroutine RaceUI::RaceInfoRoutine(std::string info, float time, rl::Color colour) {
  const rl::Handle<rl::Text> line = racingUI.raceInfo;
  if (!line) co_return;
  if (!line->text.empty()) {
    raceInfos.push_back(std::move(info));
    co_return;
  }
  line->text = info;
  rl::Color working = colour;
  working.a = 1;
  line->color = working;
  co_await rl::WaitForSeconds(time);
  // Alpha falls by 2 per second, so the fade takes about half a second. The handle is tested again
  // after each wait.
  while (line && working.a > 0.01f) {
    working.a -= 2 * rl::Time::deltaTime();
    line->color = working;
    if (working.a <= 0.01f) break;
    co_await rl::NextFrame();
  }
  if (!line) co_return;
  // Must come before CheckRaceInfoList: the next routine would otherwise find the label occupied
  // and queue its message again.
  line->text.clear();
  CheckRaceInfoList();
}

// Shows the newest waiting message first: with A then B queued, B comes next and A after it. Each
// finished message calls this again until the list is empty.
void RaceUI::CheckRaceInfoList() {
  if (raceInfos.empty()) return;
  std::string last = std::move(raceInfos.back());
  raceInfos.pop_back();
  StartCoroutine(RaceInfoRoutine(std::move(last), 2, rl::Color::White()));
}

// ---- standings ----

void RaceUI::ResetRows() {
  for (const RacerInfoUI& row : startingGrid) {
    SetText(row.position, "");
    SetText(row.name, "");
    SetText(row.vehicleName, "");
  }
  // Position numbers are written once, as row 0 is always place 1. ShowInRaceStandings later
  // changes only names and colours.
  for (size_t i = 0; i < racingUI.inRaceStandings.size(); ++i) {
    const RacerInfoUI& row = racingUI.inRaceStandings[i];
    SetText(row.position, std::to_string(i + 1));
    ShowRowOf(row, false);
  }
  // A results row stands on its own plate: rows beyond the field stay hidden, not shown empty.
  for (const RacerInfoUI& row : raceResults) {
    SetText(row.position, "");
    SetText(row.name, "");
    SetText(row.vehicleName, "");
    SetText(row.bestLapTime, "");
    SetText(row.totalTime, "");
    ShowRowOf(row, false);
  }
  SetText(racingUI.countdown, "");
  SetText(racingUI.raceInfo, "");
  SetText(racingUI.finishedText, "");
  SetText(rewardTexts.rewardCurrency, "");
  SetText(rewardTexts.rewardVehicle, "");
  SetText(rewardTexts.rewardTrack, "");
}

// Makes the rows visible, while ShowInRaceStandings only fills them, so the race flow has to call
// this for the table to appear. With fewer than two racers the rows stay hidden.
void RaceUI::RefreshInRaceStandings() {
  const RankManager* ranks = RankManager::instance.get();
  if (!ranks || ranks->totalRacers < 2) return;
  const size_t count = std::min(racingUI.inRaceStandings.size(), size_t(ranks->totalRacers));
  for (size_t i = 0; i < count; ++i) ShowRowOf(racingUI.inRaceStandings[i], true);
}

// The early return below two racers also means totalRacers is positive when it is converted to
// size_t.
void RaceUI::ShowInRaceStandings() {
  const RankManager* ranks = RankManager::instance.get();
  if (racingUI.inRaceStandings.empty() || !ranks || ranks->totalRacers < 2) return;
  const RaceManager* race = RaceManager::instance.get();
  const bool speedTrap = race && race->_raceType == RaceType::SpeedTrap;
  const size_t count =
      std::min({racingUI.inRaceStandings.size(), size_t(ranks->totalRacers), ranks->racerRanks.size()});
  for (size_t i = 0; i < count; ++i) {
    const Ranker& entry = ranks->racerRanks[i];
    const rl::GameObject* go = entry.racer.get();
    const Statistics* s = go ? go->GetComponent<Statistics>() : nullptr;
    if (!s) break;
    const RacerInfoUI& row = racingUI.inRaceStandings[i];
    if (row.name) {
      if (speedTrap) {
        scratch_.assign(s->racerDetails.racerName).append(" [");
        // The cast drops the fraction, so a record of 87.9 shows as "87 mph".
        AppendInt(scratch_, int(entry.speedRecord));
        scratch_.append(" mph]");
        SetText(row.name, scratch_);
      } else {
        SetText(row.name, s->racerDetails.racerName);
      }
    }
    // Chosen anew each frame because the player moves between rows as the ranking changes.
    const rl::Color colour = s == player.get() ? racingUI.playerColor : racingUI.normalColor;
    if (row.position) row.position->color = colour;
    if (row.name) row.name->color = colour;
  }
}

}  // namespace Zelvo
