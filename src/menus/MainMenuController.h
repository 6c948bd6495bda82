// MainMenuController: dresses the quick-play race scene "Completeplayer" from the quick-play
// menu's stored choices and runs its in-race screens. One in that scene, created with it.
//
// At creation it reads "selectedBike", "selectedEnvironment", "selectedLevel" and "Control",
// switches on the chosen environment and level and puts the chosen bike at the level's start
// point. Its buttons pause (time scale 0) and resume (1), show and hide the in-race screens,
// restart the scene and go back to "MainMenu" (both at time scale 1).
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/data/Reflection.h"
#include "platform/ui/Canvas.h"

namespace redline::menus {

class MainMenuController : public rl::Component {
 public:
  rl::Handle<rl::Canvas> SettingCanvas, GamePlayCanvas, PauseCanvas, StoreCanvas;
  rl::Handle<rl::GameObject> ControlButtons;
  rl::Handle<rl::Canvas> BikeUpgradeCanvas, BrakingCanvas, TorqueCanvas, HandlingCanvas, SpeedCanvas,
      ControlCanvas;
  rl::Handle<rl::GameObject> SelectedBike, SelectedPlayer, SelectedEnvironment, SelectedLevel;  // unused
  int bike = 0;
  int player = 0;  // never read from the store
  int Environ = 0;
  int level = 0;
  int Control = 0;
  std::vector<rl::Handle<rl::GameObject>> Players;  // unused
  std::vector<rl::Handle<rl::GameObject>> Bikes;
  std::vector<rl::Handle<rl::GameObject>> Environments;
  std::vector<rl::Handle<rl::GameObject>> Levels;
  std::vector<rl::Handle<rl::GameObject>> LevelTransform;  // start points; entries 1…4 used
  int setting = 0;                                         // unused

  void Awake() override;
  bool WantsUpdate() const override { return false; }

  void ActiveLevel(int environment, int levelIndex, int bikeIndex, int rider);
  void DisplayLevel(int L, int B, int R);
  void PauseGame();
  void ReleaseGame();
  void DeviceControl();
  void Buttoncontrol();
  void ReStartGame();
  void LoadMenuScene();

  void EnableControlPanel();
  void DisableControlPanel();
  void EnableSetting();
  void DisableSetting();
  void Enablegameplay();
  void DisablegamePlay();
  void EnablePausepanel();
  void Disablepausepanel();
  void EnableBrakingpanel();
  void DisableBrakingpanel();
  void EnableTorquepanel();
  void DisableTorquepanel();
  void EnableHandlingpanel();
  void DisableHandlingpanel();
  void EnableSpeedpanel();
  void DisableSpeedpanel();
  void EnableBikeUpgradepanel();
  void DisableBikeUpgradepanel();
  void EnableStore();
  void DisableStore();
};

RL_DECLARE_REGISTRATION(MainMenuController);

}  // namespace redline::menus
