// UIManager: the quick-play menu. One component runs the whole second menu flow: one canvas per
// screen, each with a show and a hide operation bound to buttons (nothing pairs them: the scene's
// buttons call both), the rider, profile-picture, name, environment, level, steering and bike
// choices, and the quick-play bike display with its three upgrade levels per bike and the second
// bike's purchase. Created by the menu scene and ended with it.
//
// The choices the quick-play race needs are written to the store by explicit operations
// ("selectedBike", "selectedEnvironment", "selectedLevel", "Control", "playername"). Lock states
// and applied upgrade levels live in object tags ("LOCK"/"UNLOCK", "Active"/"Inactive"), so a
// scene load brings back what the scene was built with — except what was paid for: the coin total
// is the player's wallet ("TotalCoins"), the second bike's unlock and every applied upgrade level
// are stored, and the start-up lays them back over the scene's tags.
//
//   ui->Level3(); ui->storeLevel();   // "selectedLevel" = 2
//   ui->ShowBike2(); ui->PurchaseBike();
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/data/Reflection.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace redline::menus {

class UIManager : public rl::Component {
 public:
  static constexpr int kBikes = 5;
  static constexpr int kLevelsPerBike = 3;

  // Screens.
  rl::Handle<rl::Canvas> ProfileCanvas, CharacterCanvas, GarageCanvas, SettingCanvas, MainMenuCanvas,
      StoreCanvas, QuitCanvas, EnvironmentCanvas, MissioncompleteCanvas, BikeUpgradeCanvas, CarrerModeCanvas,
      BrakingCanvas, TorqueCanvas, HandlingCanvas, SpeedCanvas, Gallarycanvas, ControlCanvas;
  rl::Handle<rl::GameObject> LoadingImage;
  std::vector<rl::Handle<rl::GameObject>> Players;
  std::vector<rl::Handle<rl::GameObject>> Bikes;
  std::vector<rl::Handle<rl::GameObject>> Levels;  // unused
  rl::Handle<rl::InputField> PlayerInput;
  rl::Handle<rl::Text> PlayerName;
  std::vector<rl::Handle<rl::GameObject>> PlayerImages;  // tags hold the riders' lock state
  rl::Handle<rl::GameObject> PlayerPurchase;
  std::vector<rl::Handle<rl::Image>> PLayerProfileImages;
  rl::Handle<rl::Image> playerProfileMain, playerProfilePanel;
  int check = 0;
  bool Confirm = false;  // unused
  rl::Handle<rl::Text> SelectedText;
  int Environmentselect = 0;
  int LevelSelect = 0;

  // The bike display and upgrades.
  std::vector<rl::Handle<rl::GameObject>> BikesStats;
  std::vector<rl::Handle<rl::GameObject>> Bike1UpgradeStatsGarage, Bike2UpgradeStatsGarage,
      Bike3UpgradeStatsGarage, Bike4UpgradeStatsGarage, Bike5UpgradeStatsGarage;
  std::vector<rl::Handle<rl::GameObject>> Bike1UpgradeStats, Bike2UpgradeStats, Bike3UpgradeStats,
      Bike4UpgradeStats, Bike5UpgradeStats;
  bool bike1Upgrade = false, bike2Upgrade = false, bike3Upgrade = false, bike4Upgrade = false,
       bike5Upgrade = false;
  rl::Handle<rl::GameObject> PurchaseButton, UpgradeButton, SelectButton;
  std::vector<rl::Handle<rl::GameObject>> BikesImages;  // tags hold the bikes' lock state
  int bike1LevelCount = 0, bike2LevelCount = 0, bike3LevelCount = 0, bike4LevelCount = 0, bike5LevelCount = 0;
  int p = 0, p1 = 0, p2 = 0, p3 = 0, p4 = 0;  // per bike, the garage entry to hide next
  std::vector<rl::Handle<rl::GameObject>> UpgradePanelModel;
  rl::Handle<rl::Text> BikeNameText, BikeStatusText;
  rl::Handle<rl::Text> CoinText;
  int Coins = 0;
  rl::Handle<rl::Text> UpgradeText;
  int UpgradePrice = 50;
  int AdditionAfterUpgrade = 50;
  int bikePurchasePrice = 100;
  rl::Handle<rl::GameObject> PurchaseButtonBike;

  void Start() override;
  bool WantsUpdate() const override { return false; }

  // Screens: each shows or hides one canvas.
  void EnableProfile();
  void DisableProfile();
  void EnableCharactere();
  void DisableCharacter();
  void EnableGarage();
  void DisableGarage();
  void EnableSetting();
  void DisableSetting();
  void EnableMainMenu();
  void DisableMainMenu();
  void EnableStore();
  void DisableStore();
  void EnableQuitpanel();
  void DisableQuitpanel();
  void EnableEnvironmentpanel();
  void DisableEnvironmentpanel();
  void EnableMissionCompletepanel();
  void DisableMissionCompletepanel();
  void EnableBikeUpgradepanel();
  void DisableBikeUpgradepanel();
  void EnableCareerModepanel();
  void DisableCareerModepanel();
  void EnableBrakingpanel();
  void DisableBrakingpanel();
  void EnableTorquepanel();
  void DisableTorquepanel();
  void EnableHandlingpanel();
  void DisableHandlingpanel();
  void EnableSpeedpanel();
  void DisableSpeedpanel();
  void Enablegallary();
  void Disablegallary();
  void EnableControlPanel();
  void DisableControlPanel();

  // Choices.
  void ShowPlayer1() { ShowPlayer(1); }
  void ShowPlayer2() { ShowPlayer(2); }
  void ShowPlayer3() { ShowPlayer(3); }
  void ShowPlayer4() { ShowPlayer(4); }
  void ShowPlayer5() { ShowPlayer(5); }
  void PlayerCheckForLock(int index, const std::vector<rl::Handle<rl::GameObject>>& Array);
  void sprite1() { Sprite(1); }
  void sprite2() { Sprite(2); }
  void sprite3() { Sprite(3); }
  void sprite4() { Sprite(4); }
  void sprite5() { Sprite(5); }
  void PlayerNameManager();
  void Environment1() { Environmentselect = 0; }
  void Environment2() { Environmentselect = 1; }
  void Environment3() { Environmentselect = 2; }
  void storeEnvironment();
  void Level1() { LevelSelect = 0; }
  void Level2() { LevelSelect = 1; }
  void Level3() { LevelSelect = 2; }
  void Level4() { LevelSelect = 3; }
  void Level5() { LevelSelect = 4; }
  void storeLevel();
  void Buttoncontrol();
  void DeviceControl();
  void BikeSelection();
  void LoadGameScene();
  void QuitApplication();
  void PlayAudio(rl::Handle<rl::GameObject> buttonAudio);

  // The bike display.
  void ShowBike1() { ShowBike(1); }
  void ShowBike2() { ShowBike(2); }
  void ShowBike3() { ShowBike(3); }
  void ShowBike4() { ShowBike(4); }
  void ShowBike5() { ShowBike(5); }
  void CheckForLock(int index, const std::vector<rl::Handle<rl::GameObject>>& Array);
  void UpgradeBike();
  void ConfirmUpgradeBike();
  void PurchaseBike();

 private:
  void ShowPlayer(int k);  // 1…5
  void Sprite(int k);      // 1…5
  void ShowBike(int k);    // 1…5
  struct BikeSlot {
    std::vector<rl::Handle<rl::GameObject>>* garage;
    std::vector<rl::Handle<rl::GameObject>>* preview;
    bool* flag;
    int* levelCount;
    int* hideIndex;
  };
  BikeSlot Slot(int k);  // 1…5
  void ApplyLevel(int k, bool pay);
  void SetCoins(int coins);
  void ReadWallet();
  void RestorePaidProgress();
};

RL_DECLARE_REGISTRATION(UIManager);

}  // namespace redline::menus
