#include "race/RaceGlobalData.h"

#include "platform/anim/PlayableDirector.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/data/SceneManager.h"
#include "platform/prefs/Career.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "race/PlayerData.h"
#include "race/RaceLinks.h"
#include "race/RaceManager.h"
#include "race/RaceUI.h"

namespace redline::race {

rl::Handle<RaceGlobalData> RaceGlobalData::_racesStartUp;

namespace {

void SetActive(const rl::Handle<rl::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

void SetText(const rl::Handle<rl::Text>& label, std::string value) {
  if (label) label->text = std::move(value);
}

void SetInteractable(const rl::Handle<rl::GameObject>& go, bool on) {
  if (!go) return;
  if (rl::Button* b = go->GetComponent<rl::Button>()) b->interactable = on;
}

// Without a race manager the race counts as not paused.
bool Paused() {
  return Zelvo::RaceManager::instance && Zelvo::RaceManager::instance->_raceState == Zelvo::RaceState::Paused;
}

}  // namespace

// ---- creation and scene start ----

void RaceGlobalData::Awake() {
  if (!_racesStartUp) _racesStartUp = this;
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  CurrentLevel = rl::career::CurrentLevel(prefs);
  TotalCoins = rl::career::Coins(prefs);
  rl::Log("CurrentLevel" + std::string(85, '>') + std::to_string(CurrentLevel));
  // A scene entered from a paused race runs at normal speed.
  rl::Time::set_timeScale(1);
}

void RaceGlobalData::Start() {
  PlayCutscene();
  SetActive(RaceUIPnl, false);
  Zelvo::links::Call(sound1.get(), "CheckSoundStatus");
  Zelvo::links::Call(Sound2.get(), "CheckSoundStatus");
}

// ---- intro ----

void RaceGlobalData::PlayCutscene() {
  SetActive(CutSceneObjects, true);
  SetActive(CutsceneCamera, true);
  SetActive(CutSceneSound, true);
  rl::PlayableDirector* timeline =
      CutSceneSound ? CutSceneSound->GetComponent<rl::PlayableDirector>() : nullptr;
  if (!timeline) return;
  timeline->Play();
  Invoke("GamePlayAfterCutscene", float(timeline->EffectiveDuration()), [this] { GamePlayAfterCutscene(); });
}

void RaceGlobalData::GamePlayAfterCutscene() {
  // Skip and the intro's end both lead here; whichever comes first cancels the other.
  CancelInvoke("GamePlayAfterCutscene");
  SetActive(CutSceneObjects, false);
  SetActive(skipButton, false);
  SetActive(cutsceneImage, false);
  SetActive(CutsceneCamera, false);
  SetActive(CutSceneSound, false);
  SetActive(PlayerCam, true);
  Zelvo::links::SetBool(_bikeanaimation.get(), "ikActive", true);
  if (_raceUI) _raceUI->StartCountDown(1.0f);
  if (SignBoardImage) SignBoardImage->gameObject().SetActive(true);
}

// ---- steering mode ----

void RaceGlobalData::CheckControls() {
  if (rl::PrefStore::Instance().GetInt(rl::keys::ControlsType, 0) != 0)
    ChangeToTilt();
  else
    ChangetoButtons();
}

void RaceGlobalData::ChangetoButtons() {
  Zelvo::links::SetInt(BikePlayer.get(), "BikeControlMode", 0);
  SetActive(LeftButton, true);
  SetActive(RightButton, true);
  SetActive(GyroControl, false);
  SetActive(ButtonControle, true);
  SetActive(GyroBreak, false);
  SetActive(ButtonsBreak, true);
  rl::PrefStore::Instance().SetInt(rl::keys::ControlsType, 0);
}

// Mirrors ChangetoButtons: a control added to one method needs the opposite state in the other, or
// it stays visible after a switch.
void RaceGlobalData::ChangeToTilt() {
  Zelvo::links::SetInt(BikePlayer.get(), "BikeControlMode", 1);
  SetActive(LeftButton, false);
  SetActive(RightButton, false);
  SetActive(GyroControl, true);
  SetActive(ButtonControle, false);
  SetActive(GyroBreak, true);
  SetActive(ButtonsBreak, false);
  rl::PrefStore::Instance().SetInt(rl::keys::ControlsType, 1);
}

// ---- win presentation and the finish ----

void RaceGlobalData::PlayerWon() {
  SetActive(Particals, true);
  SetText(gameplay, std::to_string(kWinBonus));
  SetText(totalReward, std::to_string(TotalReward + kWinBonus));
  // The bonus shown is paid: once a race, though this runs for every reward text (each unlock,
  // the double reward). Added to the total as stored now: the race reward went in just before.
  if (!winBonusPaid_) {
    winBonusPaid_ = true;
    Zelvo::PlayerData::AddCurrency(kWinBonus);
  }
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  const int unlocked = rl::career::UnlockedLevel(prefs);
  const int next = CurrentLevel + 1;
  if (next >= unlocked && next < TotalLevels) prefs.SetInt(rl::keys::UnlockedLevel, next);
  Zelvo::links::LogEvent("complete_lvl_" + std::to_string(next));
}

void RaceGlobalData::startCinamaticEffect() {
  // At 0.4, one second of game time lasts 2.5 real seconds.
  rl::Time::set_timeScale(0.4f);
  SetActive(CinmaticEffecctCam, true);
  SetActive(PlayerCam, false);
}

void RaceGlobalData::RaceCompleted() {
  // A player who already left through a results control has had that control's interstitial; the
  // scene still runs while the next one loads, and a second one would cover the new race.
  if (!Leaving()) Zelvo::links::ShowApplovinIS();
}

// ---- double reward ----

void RaceGlobalData::RewardedAdButtonClicked() {
  // Disabled at once so that a second click cannot request another advertisement;
  // RaceRewardFailToShow enables it again.
  SetInteractable(DoubleRewardButtonl, false);
  Zelvo::links::ShowRewardedAd();
}

// Credits one more TotalReward, then doubles the field for display: with 500, the player receives
// 500 here and the panel shows 1000.
void RaceGlobalData::GiveReward() {
  Zelvo::PlayerData::AddCurrency(TotalReward);
  TotalReward *= 2;
  if (Zelvo::RaceUI::instance) Zelvo::RaceUI::instance->SetRewardText(std::to_string(TotalReward), "", "");
}

void RaceGlobalData::RaceRewardFailToShow() { SetInteractable(DoubleRewardButtonl, true); }

// ---- leaving the race ----

const char* RaceGlobalData::SceneForLevel(int level) {
  if (level < 0 || level > 39) return nullptr;
  static constexpr const char* kScenes[] = {"GameScene1", "GameScene2", "GameScene3", "GameScene4"};
  // The four scenes repeat through the career: level 6 leaves remainder 2 and gives "GameScene3".
  return kScenes[level % 4];
}

void RaceGlobalData::LoadLevelScene(int level) {
  const char* scene = SceneForLevel(level);
  if (!scene) return;
  if (level % 4 == 1) rl::Log(std::to_string(level));
  load_ = rl::SceneManager::LoadSceneAsync(scene);
  leaving_ = load_ != nullptr;
}

// Once a control has asked for the next scene, the others (and a second tap on the same one,
// before that scene is up) do nothing; a load that failed lets the player choose again.
bool RaceGlobalData::Leaving() const { return leaving_ && !(load_ && load_->failed()); }

void RaceGlobalData::Restart() {
  if (Leaving()) return;
  if (Paused()) {
    rl::Time::set_timeScale(1);
    Zelvo::links::SetVolume();
  }
  Zelvo::links::ShowApplovinIS();
  LoadLevelScene(CurrentLevel);
}

void RaceGlobalData::NextLevel() {
  // After the last level there is none to race: the level stays, so RESTART still has a scene.
  if (Leaving() || !SceneForLevel(CurrentLevel + 1)) return;
  CurrentLevel += 1;
  if (CurrentLevel < TotalLevels) {
    rl::PrefStore::Instance().SetInt(rl::keys::CurrentLevel, CurrentLevel);
    rl::Log("CurrentLevel" + std::string(91, '<') + std::to_string(CurrentLevel));
  }
  LoadLevelScene(CurrentLevel);
}

void RaceGlobalData::Home() {
  if (Leaving()) return;
  if (Paused()) {
    rl::Time::set_timeScale(1);
    Zelvo::links::SetVolume();
  }
  Zelvo::links::ShowApplovinIS();
  load_ = nullptr;
  leaving_ = rl::SceneManager::LoadScene("MainMenu");
}

}  // namespace redline::race
