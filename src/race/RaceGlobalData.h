// RaceGlobalData: the director of one career race scene (the game's own component, outside the
// race framework). It plays the intro and hands over to the countdown, applies the stored steering
// mode to the player's bike, shows the win presentation and raises the career frontier, runs the
// slow-motion finish, the double reward through a rewarded advertisement, and the buttons that
// leave the race (restart, next level, home) with the career level → race scene map.
//
// One per race scene, added by the scene (or a test). The first live one is `_racesStartUp`; one
// left over from an unloaded scene reads as absent, so every new race scene registers its own.
// Object references are set in the scene (the bike, rider and camera slots by the race manager at
// spawn); the intro's duration is seconds of game time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/data/Reflection.h"
#include "platform/render/Material.h"

namespace rl {
class Text;
class Image;
class AsyncOperation;
}  // namespace rl

namespace Zelvo {
class RaceUI;
}

namespace redline::race {

class RaceGlobalData : public rl::Component {
 public:
  static rl::Handle<RaceGlobalData> _racesStartUp;

  rl::Handle<rl::GameObject> RaceUIPnl;
  rl::Handle<Zelvo::RaceUI> _raceUI;
  rl::Handle<rl::GameObject> CinmaticEffecctCam;
  rl::Handle<rl::GameObject> PlayerCam;
  rl::Handle<rl::GameObject> cam1, cam2, cam3;
  int CurrentLevel = 0;
  int TotalLevels = 40;
  rl::Handle<rl::Component> _bikeanaimation;  // the player's rider (BikeAnimation), set at spawn
  rl::Handle<rl::GameObject> NextButton, MissionFail, MissionComplete;
  std::vector<std::shared_ptr<rl::Material>> _CharacterMaterials;  // one look per rider (CharacterScript)
  rl::Handle<rl::GameObject> DoubleRewardButtonl;                  // carries a Button
  int TotalReward = 0;
  rl::Handle<rl::GameObject> LeftButton, RightButton, ButtonsBreak, GyroBreak, ButtonControle, GyroControl;
  rl::Handle<rl::Component> sound1, Sound2;  // sound and music switch widgets
  rl::Handle<rl::GameObject> CutSceneSound;  // carries the intro's PlayableDirector
  rl::Handle<rl::GameObject> cutsceneImage, CutsceneCamera, skipButton, CutSceneObjects;
  rl::Handle<rl::Text> totalReward, gameplay, RaceReward;
  rl::Handle<rl::GameObject> Particals;  // finish celebration effect
  rl::Handle<rl::Image> SignBoardImage, RedImg, YellowImg, GreenImg;
  int TotalCoins = 0;
  rl::Handle<rl::Component> BikePlayer;  // the player's BikeControl, set at spawn

  void Awake() override;
  void Start() override;
  bool WantsUpdate() const override { return false; }

  void CheckControls();
  void ChangetoButtons();
  void ChangeToTilt();
  void PlayCutscene();
  void GamePlayAfterCutscene();
  void PlayerWon();
  void startCinamaticEffect();
  void RaceCompleted();
  void RewardedAdButtonClicked();
  void GiveReward();
  void RaceRewardFailToShow();
  void Restart();
  void NextLevel();
  void Home();

  // The race scene of a career level (index mod 4 → "GameScene1" … "GameScene4"), or null for an
  // index outside 0…39.
  static const char* SceneForLevel(int level);
  // False on the career's last level: the results offer restart and home, not the next race.
  bool HasNextLevel() const noexcept {
    return CurrentLevel + 1 < TotalLevels && SceneForLevel(CurrentLevel + 1);
  }

  // The background load a leaving control started (next race, restart), null before one; a loading
  // indicator can show its progress.
  const std::shared_ptr<rl::AsyncOperation>& sceneLoad() const noexcept { return load_; }

  // The win bonus the results show; paid once a race, with the first reward text.
  static constexpr int kWinBonus = 50;

 private:
  void LoadLevelScene(int level);
  bool Leaving() const;

  bool leaving_ = false;                      // restart, next or home asked for a scene
  std::shared_ptr<rl::AsyncOperation> load_;  // that load, while it runs in the background
  bool winBonusPaid_ = false;
};

}  // namespace redline::race
