/*
 * Drives the menu's coin total and player profile from the PrefStore. Start takes either the
 * first-install path, which opens the profile panel, or the returning path, which shows the home
 * screen and reloads name and avatar; both end by repainting the coin labels. Coin changes meet in
 * SetTotal, which must store the total before ResetCoins reads it back. Name and avatar changes
 * are stored and copied to their labels and images. A stored flag carries the sign-up reward from
 * the first start until ClaimSignUpReward pays it.
 */
#include "progress/PlayerProfileManager.h"

#include <charconv>
#include <string>

#include "audio_settings/SoundXYZ.h"
#include "menus/MainMenu12.h"
#include "platform/prefs/Career.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

using namespace redline::menus;

using namespace redline::audio_settings;

namespace redline::progress {

namespace {

constexpr std::string_view kFirstInstallYes = "Yes";
constexpr std::string_view kFirstInstallDone = "NO";
constexpr std::string_view kNoName = "NoName";

}  // namespace

void PlayerProfileManager::Start() {
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  // With no entry stored the default "Yes" comes back and equals itself, so a fresh store takes
  // this branch; once "NO" is stored, later starts take the other one.
  if (prefs.GetString(rl::keys::FirstInstall, kFirstInstallYes) == kFirstInstallYes) {
    // Written at once: a player who quits on the profile panel goes to the home screen next time.
    if (ProfilePnl) ProfilePnl->SetActive(true);
    {
      // The sign-up reward is owed from here until it is claimed, across restarts.
      rl::PrefStore::Batch firstRun(prefs);
      prefs.SetString(rl::keys::FirstInstall, kFirstInstallDone);
      prefs.SetInt(rl::keys::SignUpRewardOwed, 1);
    }
    // Not written to the store here: it lets SetPlayerName open the reward panel during this run,
    // while the stored owed flag covers later starts.
    FirstLogIn = true;
  } else {
    if (_tirmMenu) _tirmMenu->SetScreen(MainMenu12::kHomeScreen);
    GetPlayerName();
    // A player who left before claiming it (or before naming the rider) still gets it.
    if (prefs.GetInt(rl::keys::SignUpRewardOwed, 0) == 1 && SignUpRewardPnl) SignUpRewardPnl->SetActive(true);
  }
  // Seeds the total from the store, because ResetCoins passes the current TotalCoins as its
  // fallback.
  TotalCoins = rl::career::Coins(prefs);
  ResetCoins();
}

// Replaces TotalCoins with the stored total before painting the labels, so a change that exists
// only in memory is lost here once an entry is stored.
void PlayerProfileManager::ResetCoins() {
  // The quick-play screens pay from the same wallet: the total shown and spent here is the stored one.
  TotalCoins = rl::career::Coins(rl::PrefStore::Instance(), TotalCoins);
  // The longest 32-bit value, -2147483648, needs 11 characters, so the conversion cannot run out
  // of room. to_chars writes no terminator, which is why the text is cut at the returned end
  // pointer.
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, TotalCoins).ptr;
  const std::string_view text(digits, size_t(end - digits));
  for (const auto& label : CoinsText)
    if (rl::Text* t = label.get()) t->text.assign(text);
}

// The write has to come before ResetCoins; the other way round, the old stored total would be read
// back over the new one.
void PlayerProfileManager::SetTotal(int total) {
  TotalCoins = total;
  rl::PrefStore::Instance().SetInt(rl::keys::TotalCoins, TotalCoins);
  ResetCoins();
}

void PlayerProfileManager::AddCoins(int amount) { SetTotal(rl::career::AddCoins(TotalCoins, amount)); }

void PlayerProfileManager::DeductCoins(int amount) {
  // Widened before the sign is flipped, since negating -2147483648 as an int would overflow.
  const int total = rl::career::AddCoins(TotalCoins, -(long long)amount);
  // With 300 coins, a price of 500 gives -200 and is refused, while a price of 300 gives 0 and
  // goes through. A zero or negative amount is never refused, even if the total is below zero.
  if (amount > 0 && total < 0) {
    // The player cannot pay this: charge nothing and say so, as every purchase screen does.
    if (NotEnoughCoinsPnl) NotEnoughCoinsPnl->SetActive(true);
    if (SoundXYZ::_soundhandler) SoundXYZ::_soundhandler->PlayButtonSound("NotEnoughCoinsSound");
    // Nothing was charged, but the labels are still brought level with the stored total.
    ResetCoins();
    return;
  }
  SetTotal(total);
}

void PlayerProfileManager::GetPlayerName() {
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  PlayerName = rl::career::PlayerName(prefs, kNoName, NameLimit());
  // A blank name stored by an older version would leave the header empty.
  if (PlayerName.find_first_not_of(" \t") == std::string::npos) PlayerName.assign(kNoName);
  // A player with no stored avatar gets index 0, the first picture; ShowAvatar does the range
  // check.
  CurrentAvataar = prefs.GetInt(rl::keys::CurrentAvataar, 0);
  ShowPlayerName();
  ShowAvatar();
}

// Cleans the field's text with the same limit as ConfirmProfile, which tests for a blank name
// before calling this.
void PlayerProfileManager::SetPlayerName() {
  PlayerName = rl::career::CleanName(NameInput ? NameInput->text : std::string(), NameLimit());
  ShowPlayerName();
  rl::PrefStore::Instance().SetString(rl::keys::PlayerName, PlayerName);
  // Cleared before the panel opens, so only the first name saved in a first-install run brings up
  // the reward; later renames just store and show the name.
  if (FirstLogIn) {
    FirstLogIn = false;
    if (SignUpRewardPnl) SignUpRewardPnl->SetActive(true);
  }
}

void PlayerProfileManager::SetPlayerAvatar(int _currentavatar) {
  CurrentAvataar = _currentavatar;
  rl::PrefStore::Instance().SetInt(rl::keys::CurrentAvataar, CurrentAvataar);
  ShowAvatar();
}

void PlayerProfileManager::OpenProfile(bool active) {
  if (ProfilePnl) ProfilePnl->SetActive(active);
}

void PlayerProfileManager::OpenAvatarPnl(bool active) {
  if (AvatarChoosePnl) AvatarChoosePnl->SetActive(active);
}

// The member flag makes a second tap in the same run pay nothing, yet the panel is closed on every
// call.
void PlayerProfileManager::ClaimSignUpReward() {
  if (!signUpRewardClaimed_) {
    signUpRewardClaimed_ = true;
    rl::PrefStore& prefs = rl::PrefStore::Instance();
    rl::PrefStore::Batch claim(prefs);  // paid and no longer owed, together
    AddCoins(SignUpReward);
    prefs.SetInt(rl::keys::SignUpRewardOwed, 0);
  }
  if (SignUpRewardPnl) SignUpRewardPnl->SetActive(false);
}

// A field limit of 12 gives 12; a limit of 0 or less, or no field at all, falls back to
// kPlayerNameLimit. Loading and saving both use this, so a name is held to one length.
int PlayerProfileManager::NameLimit() const {
  const rl::InputField* field = NameInput.get();
  return field && field->characterLimit > 0 ? field->characterLimit : rl::career::kPlayerNameLimit;
}

void PlayerProfileManager::ConfirmProfile() {
  const std::string typed = rl::career::CleanName(NameInput ? NameInput->text : std::string(), NameLimit());
  // The search finds nothing both for an empty name and for one made only of spaces and tabs, so
  // one test refuses both.
  if (typed.find_first_not_of(" \t") == std::string::npos) {
    // A blank name would leave every name label empty.
    if (rl::Text* hint = NameHintText.get()) {
      hint->text.assign(kAskForName);
      hint->color = rl::Color(0.96f, 0.36f, 0.40f, 1);
    }
    return;
  }
  SetPlayerName();
  OpenProfile(false);
}

void PlayerProfileManager::ShowPlayerName() {
  for (const auto& label : PlayerNameText)
    if (rl::Text* t = label.get()) t->text = PlayerName;
}

void PlayerProfileManager::ShowAvatar() {
  // A stored index with no picture (an older catalogue) leaves the images as they are.
  if (CurrentAvataar < 0 || CurrentAvataar >= int(AvatarSprites.size())) {
    // With 6 pictures, indexes 0 to 5 pass and -1 or 6 is reported; with an empty list every index
    // is. CurrentAvataar keeps its value.
    rl::PrefStore::Instance().ReportUnusable(
        rl::keys::CurrentAvataar, std::to_string(CurrentAvataar),
        "not one of the " + std::to_string(AvatarSprites.size()) + " avatar pictures",
        "the pictures the menu shows");
    return;
  }
  const AvatarPicture& picture = AvatarSprites[size_t(CurrentAvataar)];
  for (const auto& image : TotalAvatarImages)
    if (rl::Image* i = image.get()) {
      // Sprite and colour are set together, so no image keeps the colour of the previous picture.
      i->sprite = picture.sprite;
      i->color = picture.color;
    }
}

RL_RECORD(AvatarPicture) {
  f.Field("sprite", &AvatarPicture::sprite);
  f.Field("color", &AvatarPicture::color);
}

// The quoted names are separate from the member pointers, so renaming a member leaves its
// registered name as it was. The claim flag is not registered and starts false in each new
// component.
RL_COMPONENT(PlayerProfileManager) {
  f.Field("_tirmMenu", &PlayerProfileManager::_tirmMenu);
  f.Field("AvatarChoosePnl", &PlayerProfileManager::AvatarChoosePnl);
  f.Field("ProfilePnl", &PlayerProfileManager::ProfilePnl);
  f.Field("NameInput", &PlayerProfileManager::NameInput);
  f.Field("PlayerNameText", &PlayerProfileManager::PlayerNameText);
  f.Field("TotalAvatarImages", &PlayerProfileManager::TotalAvatarImages);
  f.Field("AvatarSprites", &PlayerProfileManager::AvatarSprites);
  f.Field("PlayerName", &PlayerProfileManager::PlayerName);
  f.Field("CurrentAvataar", &PlayerProfileManager::CurrentAvataar);
  f.Field("FirstLogIn", &PlayerProfileManager::FirstLogIn);
  f.Field("CurrentAvataarIcon", &PlayerProfileManager::CurrentAvataarIcon);
  f.Field("SignUpRewardPnl", &PlayerProfileManager::SignUpRewardPnl);
  f.Field("TotalCoins", &PlayerProfileManager::TotalCoins);
  f.Field("CoinsText", &PlayerProfileManager::CoinsText);
  f.Field("NotEnoughCoinsPnl", &PlayerProfileManager::NotEnoughCoinsPnl);
  f.Field("SignUpReward", &PlayerProfileManager::SignUpReward);
  f.Field("NameHintText", &PlayerProfileManager::NameHintText);
  f.Operation("ResetCoins", &PlayerProfileManager::ResetCoins);
  f.Operation("AddCoins", &PlayerProfileManager::AddCoins);
  f.Operation("DeductCoins", &PlayerProfileManager::DeductCoins);
  f.Operation("GetPlayerName", &PlayerProfileManager::GetPlayerName);
  f.Operation("SetPlayerName", &PlayerProfileManager::SetPlayerName);
  f.Operation("SetPlayerAvatar", &PlayerProfileManager::SetPlayerAvatar);
  f.Operation("OpenProfile", &PlayerProfileManager::OpenProfile);
  f.Operation("OpenAvatarPnl", &PlayerProfileManager::OpenAvatarPnl);
  f.Operation("ClaimSignUpReward", &PlayerProfileManager::ClaimSignUpReward);
  f.Operation("ConfirmProfile", &PlayerProfileManager::ConfirmProfile);
}

}  // namespace redline::progress
