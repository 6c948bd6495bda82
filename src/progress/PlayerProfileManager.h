// PlayerProfileManager: the menu scene's coin wallet and player profile. One in the menu scene,
// created by the scene and ended with it; the garage, the wardrobe screens and the store button
// hold a reference to it.
//
// The wallet mirrors the stored "TotalCoins": it reads it once at start-up, and every earning or
// spending in the menu goes through AddCoins / DeductCoins, which write the new total at once and
// refresh every coin label. A deduction the total cannot cover is refused: nothing is charged, the
// not-enough-coins panel opens and "NotEnoughCoinsSound" plays (callers compare with TotalCoins
// first, so this only stops a caller that forgot). Totals saturate at the 32-bit range.
//
// The profile keeps the player's name and avatar ("PlayerName", "CurrentAvataar") and runs the
// first-install sign-up: the very first menu start opens the profile panel instead of the home
// screen, and the first confirmed name opens the sign-up reward panel.
//
//   if (wallet->TotalCoins >= price) wallet->DeductCoins(price);
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/data/Reflection.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace redline::menus {
class MainMenu12;
}  // namespace redline::menus

namespace redline::progress {

// One avatar picture: what an avatar image shows (its sprite, or its colour where there is none).
struct AvatarPicture {
  std::string sprite;
  rl::Color color = rl::Color::White();
};

class PlayerProfileManager : public rl::Component {
 public:
  rl::Handle<redline::menus::MainMenu12> _tirmMenu;
  rl::Handle<rl::GameObject> AvatarChoosePnl;
  rl::Handle<rl::GameObject> ProfilePnl;
  rl::Handle<rl::InputField> NameInput;
  std::vector<rl::Handle<rl::Text>> PlayerNameText;
  std::vector<rl::Handle<rl::Image>> TotalAvatarImages;
  std::vector<AvatarPicture> AvatarSprites;  // the avatar index selects one
  std::string PlayerName;
  int CurrentAvataar = 0;
  bool FirstLogIn = false;
  std::vector<rl::Handle<rl::GameObject>> CurrentAvataarIcon;
  rl::Handle<rl::GameObject> SignUpRewardPnl;
  int TotalCoins = 0;
  std::vector<rl::Handle<rl::Text>> CoinsText;
  // Opened when a deduction is refused (may be left unset).
  rl::Handle<rl::GameObject> NotEnoughCoinsPnl;
  // Coins the sign-up reward panel's claim button grants, once per run.
  int SignUpReward = 500;
  // The line under the name entry; ConfirmProfile uses it to ask for a name (may be left unset).
  rl::Handle<rl::Text> NameHintText;

  void Start() override;
  bool WantsUpdate() const override { return false; }

  void ResetCoins();
  void AddCoins(int amount);
  void DeductCoins(int amount);
  void GetPlayerName();
  void SetPlayerName();
  void SetPlayerAvatar(int _currentavatar);
  void OpenProfile(bool active);
  void OpenAvatarPnl(bool active);
  // The sign-up reward panel's claim button: grants SignUpReward once and closes the panel.
  void ClaimSignUpReward();
  // The profile panel's save button: a name of nothing but blanks is refused (the panel stays
  // open and the hint asks for a name); any other name goes through SetPlayerName and the panel
  // closes.
  void ConfirmProfile();
  static constexpr std::string_view kAskForName = "Type a name to save your profile";

 private:
  void SetTotal(int total);
  int NameLimit() const;  // characters a name may hold: the name field's limit
  void ShowPlayerName();
  void ShowAvatar();
  bool signUpRewardClaimed_ = false;
};

RL_DECLARE_REGISTRATION(AvatarPicture);
RL_DECLARE_REGISTRATION(PlayerProfileManager);

}  // namespace redline::progress
