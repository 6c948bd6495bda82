// CharacterManager: the menu's rider screen. One in the menu scene on the rider screen's panel,
// created by the scene and ended with it. The scene's array of CharacterSpecifications is the
// rider catalogue (the index is the rider index of every key); one rider is shown at a time on the
// showroom stage, wearing the helmet stored under "CurrentHelmet".
//
// The left and right buttons step the index (their objects hide at the ends); the display follows
// in OnMovementEnd, which the scene calls after a step. A locked rider shows its price and the
// purchase button; buying goes through the wallet. The forward button stores the rider under
// "CurrentCharacter" and opens screen 9 in the race set-up flow, or goes home without storing
// anything when the screen was entered from the home screen.
//
//   riders->RightBtn(); riders->OnMovementEnd();   // show the next rider
//   riders->UnlockWeapon();                        // buy it
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/data/Reflection.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace redline::progress {
class PlayerProfileManager;
}  // namespace redline::progress

namespace redline::garage {

struct CharacterSpecifications {
  std::string CharacterName;
  int Price = 0;
  rl::Handle<rl::GameObject> CharacterModel;  // active only while the rider is shown
  int LockStatus = 0;                         // 0 = locked, anything else = owned
  rl::Handle<rl::GameObject> LockImage;
  std::vector<rl::Handle<rl::GameObject>> Helmets;  // this model's helmets, by helmet index
  rl::Handle<rl::ParticleSystem> StarParticle;
};

class CharacterManager : public rl::Component {
 public:
  std::vector<CharacterSpecifications> _CharacteSpecification;
  rl::Handle<redline::progress::PlayerProfileManager> playerProfileHandler;
  rl::Handle<rl::GameObject> NotEnoughCoins;
  int CurrentCharacter = 0;
  rl::Handle<rl::Button> SelectButton;
  rl::Handle<rl::Button> PurchaseButton;
  rl::Handle<rl::Text> PriceText;
  rl::Handle<rl::Text> PlayerName;
  int CurrentHelmet = 0;
  rl::Handle<rl::GameObject> WarningObject;
  rl::Handle<rl::GameObject> CharacterPostion;
  rl::Handle<rl::GameObject> LeftButton;
  rl::Handle<rl::GameObject> RightButton;
  rl::Handle<rl::GameObject> Particals;
  int Previousid = 0;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;

  void LeftBtn();
  void RightBtn();
  void OnMovementEnd();
  void OnActiveButton();
  void LoadCharaacterDataFromPrefrences();
  void UnlockWeapon();
  void NextButton();
  void ShowWarningPnl();
  void HideWarninngPnl();

 private:
  CharacterSpecifications* Shown();
  void Step(int by);
  void PlaceAtStand(int rider);
  void ShowLockState(bool makeSelectInteractive);
};

RL_DECLARE_REGISTRATION(CharacterSpecifications);
RL_DECLARE_REGISTRATION(CharacterManager);

}  // namespace redline::garage
