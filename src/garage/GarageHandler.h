// GarageHandler: the menu scene's garage. One in the menu scene, created by the scene and ended
// with it; the navigator calls BikeSetPos whenever it opens the garage screen.
//
// The catalogue is the scene's array of BikeAttributes records (the array index is the bike index
// of every garage key). At start-up the stored progress of every bike is laid over the scene's
// values, then the last selected bike is shown: its model on the showroom turntable, its name, its
// four attribute bars, its lock state and price. From then on the garage keeps each record and its
// keys in step: every operation that changes a stored field writes the field and its key together.
//
// Buying goes through the menu's wallet (PlayerProfileManager): a price the total cannot cover
// opens the not-enough-coins panel and plays "NotEnoughCoinsSound", and nothing changes. A speed
// upgrade step adds 2 to the speed value, the other three add 1; every step of a bike costs its
// UpgradePrice and is offered while the value is below its maximum.
//
//   garage->ChangeCurrntBike(2);   // show bike 2
//   garage->UnlockBike();          // buy it (or the not-enough-coins panel)
//   garage->SelectBike();          // race it: "CurrentBike" = 2 and its four values stored
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/data/Reflection.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace redline::progress {
class PlayerProfileManager;
}  // namespace redline::progress

namespace redline::garage {

// One bike of the catalogue: scene values, partly overwritten from the store at start-up.
struct BikeAttributes {
  int SpeedValue = 0;  // shown with "Km/h"; the race's forward-speed limit
  int BreakingValue = 0;
  int HandlingValue = 0;
  int TorqueValue = 0;
  int LockedStatus = 0;                          // 0 = locked, anything else = owned (the game writes 1)
  rl::Handle<rl::GameObject> BikeModel;          // active only while the bike is shown
  rl::Handle<rl::GameObject> LockImage;          // padlock: active exactly while locked
  rl::Handle<rl::GameObject> SelectedBikeImage;  // highlight of the bike's button
  std::string BikeName;
  int BikePrice = 0;
  int UpgradePrice = 0;  // coins per upgrade step
  int MaxSpeed = 0;
  int MaxBreaking = 0;
  int MaxHandling = 0;
  int MaxTorque = 0;
  int SpeedLevel = 1;
  int BreakingLevel = 1;
  int handlingLevel = 1;
  int TorqueLevel = 1;
  int CurrentTire = 0;
  int CurrentRim = 0;
  int CurrentBikeSkin = 0;
  std::string BikeUnlockAdtext;
};

class GarageHandler : public rl::Component {
 public:
  rl::Handle<redline::progress::PlayerProfileManager> _playerProfileHandler;
  rl::Handle<rl::Slider> speedBar;
  rl::Handle<rl::Slider> handlingBar;
  rl::Handle<rl::Slider> breakingBar;
  rl::Handle<rl::Slider> torqueBar;
  std::vector<BikeAttributes> bikeAttributes;
  rl::Handle<rl::GameObject> SelectBikeButton;
  rl::Handle<rl::GameObject> UnlockBikeButton;
  rl::Handle<rl::GameObject> UpgradeBikeButton;
  rl::Handle<rl::Text> BikeName;
  rl::Handle<rl::Text> LockStatus;
  rl::Handle<rl::Text> PriceText;
  int currentBike = 0;
  rl::Handle<rl::GameObject> NotEnoughCoinsPnl;
  int selectedBike = 0;
  rl::Handle<rl::GameObject> UpgradePnll;
  rl::Handle<rl::Text> SpeedPriceText;
  rl::Handle<rl::Text> HandlingPriceText;
  rl::Handle<rl::Text> breakingpriceText;
  rl::Handle<rl::Text> torquePriceText;
  rl::Handle<rl::Image> BikeImage;
  rl::Handle<rl::Text> speedText;
  rl::Handle<rl::Button> SpeedUpgradeButton;
  rl::Handle<rl::Button> BrakingUpgrade;
  rl::Handle<rl::Button> torqueUpgrade;
  rl::Handle<rl::Button> handlingUpgrade;
  rl::Handle<rl::GameObject> OriginalBikesPosition;
  rl::Handle<rl::GameObject> BikeParent;
  rl::Handle<rl::GameObject> UpgradePosition;
  rl::Handle<rl::GameObject> WarningObject;
  int CurrentSelectedBike = 0;

  void Start() override;
  bool WantsUpdate() const override { return false; }

  // Catalogue, browsing, buying and choosing.
  void GetAllBIkeDataFromPrefrences();
  void ChangeCurrntBike(int BikeNo);
  void SelectBike();
  void UnlockBike();
  void UnlockBike_ByAd_Button();
  void BikeSetPos();
  void ShowWarningPnl();
  void HideWarninngPnl();
  // Back to the bike last selected (leaving the garage after browsing others): its model, bars
  // and buttons, so the showroom behind the other screens shows the bike that races.
  void ShowSelectedBike();

  // The upgrade panel.
  void UpgradeButton();
  void DeactiveUpgradePnl();
  void SpeedUpgrade();
  void BreakingUpgrade();
  void HandlingUpgrade();
  void TorqueUpgrade();

  // One upgradeable attribute's fields, keys and widgets (speed, braking, handling, torque).
  struct Attribute;

 private:
  BikeAttributes* Current();
  bool ValidBike(int index) const noexcept { return index >= 0 && index < int(bikeAttributes.size()); }
  void Upgrade(const Attribute& attribute);
  void ShowValue(const Attribute& attribute, const BikeAttributes& bike);
  void PlaceShowroom(const rl::Handle<rl::GameObject>& marker);
  void SetModelActive(bool active);
};

RL_DECLARE_REGISTRATION(BikeAttributes);
RL_DECLARE_REGISTRATION(GarageHandler);

}  // namespace redline::garage
