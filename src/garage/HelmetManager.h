// HelmetManager: the menu's helmet screen (screen 8). One in the menu scene on the helmet
// screen's panel, created by the scene and ended with it. The scene's array of
// HelmetSpecifications is the helmet catalogue (the index is the helmet index of every key); one
// helmet is shown at a time on the showroom stage. Ownership is read once, at start-up.
//
// Browsing, buying and the forward button work as on the rider screen: forward stores the helmet
// under "CurrentHelmet" and opens screen 6 in the race set-up flow (the navigator's HelmetScreen
// opens this screen from the garage), or goes home without storing anything.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/data/Reflection.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace redline::progress {
class PlayerProfileManager;
}  // namespace redline::progress

namespace redline::garage {

struct HelmetSpecifications {
  std::string CharacterName;  // the helmet's display name
  int Price = 0;
  rl::Handle<rl::GameObject> CharacterModel;  // the helmet's showroom model
  int LockStatus = 0;                         // 0 = locked, anything else = owned
  rl::Handle<rl::GameObject> LockImage;
};

class HelmetManager : public rl::Component {
 public:
  std::vector<HelmetSpecifications> _CharacteSpecification;
  rl::Handle<redline::progress::PlayerProfileManager> playerProfileHandler;
  rl::Handle<rl::GameObject> NotEnoughCoins;
  int CurrentCharacter = 0;  // the helmet shown
  rl::Handle<rl::Button> SelectButton;
  rl::Handle<rl::Button> PurchaseButton;
  rl::Handle<rl::Text> PriceText;
  rl::Handle<rl::Text> PlayerName;
  int CurrentHelmet = 0;  // scene data, unused
  rl::Handle<rl::GameObject> WarningObject;
  rl::Handle<rl::GameObject> LeftButton;
  rl::Handle<rl::GameObject> RightButton;
  int Previousid = 0;

  void Awake() override;
  void Start() override;
  bool WantsUpdate() const override { return false; }

  void LoadCharaacterDataFromPrefrences();
  void OnMovementEnd();
  void ButtonActive();
  void LeftBtn();
  void RightBtn();
  void UnlockWeapon();
  void NextButton();
  void ShowWarningPnl();
  void HideWarninngPnl();

 private:
  HelmetSpecifications* Shown();
  void Step(int by);
};

// HelmetLoader: on a rider model (showroom or race), shows the stored helmet when it starts:
// activates Helmets["CurrentHelmet"] and leaves the others as the scene has them.
class HelmetLoader : public rl::Component {
 public:
  std::vector<rl::Handle<rl::GameObject>> Helmets;

  void Start() override;
  bool WantsUpdate() const override { return false; }
};

RL_DECLARE_REGISTRATION(HelmetSpecifications);
RL_DECLARE_REGISTRATION(HelmetManager);
RL_DECLARE_REGISTRATION(HelmetLoader);

}  // namespace redline::garage
