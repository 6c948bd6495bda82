// The menu's coin wallet and player profile: the first-install sign-up, the coin total mirrored in
// the store and on every label, refused deductions, and the name and avatar kept across starts.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "../menus/MenuTestWorld.h"
#include "menus/MainMenu12.h"
#include "platform/core/Log.h"
#include "platform/prefs/Keys.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "progress/PlayerProfileManager.h"

using namespace redline::menus;

using namespace redline::progress;

namespace {

using menutest::MenuWorld;
namespace keys = rl::keys;

// A menu with three screens, the profile's panels, two coin labels, two name labels, two avatar
// images and three avatar pictures.
struct ProfileMenu : MenuWorld {
  // Handles to what Build creates; they are filled only once it has run.
  rl::Handle<MainMenu12> menu;
  rl::Handle<PlayerProfileManager> profile;
  std::vector<rl::Handle<rl::GameObject>> screens;
  rl::Handle<rl::GameObject> profilePanel, avatarPanel, rewardPanel, notEnoughPanel;
  rl::Handle<rl::InputField> nameInput;
  std::vector<rl::Handle<rl::Text>> coinLabels, nameLabels;
  std::vector<rl::Handle<rl::Image>> avatarImages;

  // Builds the menu; the profile starts with the first frame.
  void Build(int startScreen = 1) {
    auto& m = world.CreateObject("Menu").AddComponent<MainMenu12>();
    for (int i = 0; i < 3; ++i) {
      screens.push_back(Panel("Screen" + std::to_string(i)).handle());
      m.GamePanels.push_back(screens.back());
    }
    m.CurrentScreen = startScreen;
    menu = &m;
    profilePanel = Panel("ProfilePnl").handle();
    avatarPanel = Panel("AvatarChoosePnl").handle();
    rewardPanel = Panel("SignUpRewardPnl").handle();
    notEnoughPanel = Panel("NotEnoughCoinsPnl").handle();
    nameInput = &world.CreateObject("NameInput").AddComponent<rl::InputField>();
    for (int i = 0; i < 2; ++i) {
      auto& coins = world.CreateObject("Coins" + std::to_string(i)).AddComponent<rl::Text>();
      // Placeholder texts and pictures differ from what the tests store, so a label or image the
      // profile never wrote can be told from one it did.
      coins.text = "scene";
      coinLabels.push_back(&coins);
      auto& name = world.CreateObject("Name" + std::to_string(i)).AddComponent<rl::Text>();
      name.text = "scene name";
      nameLabels.push_back(&name);
      auto& avatar = world.CreateObject("Avatar" + std::to_string(i)).AddComponent<rl::Image>();
      avatar.sprite = "scene.png";
      avatarImages.push_back(&avatar);
    }
    auto& p = world.CreateObject("Profile").AddComponent<PlayerProfileManager>();
    p._tirmMenu = menu;
    p.ProfilePnl = profilePanel;
    p.AvatarChoosePnl = avatarPanel;
    p.SignUpRewardPnl = rewardPanel;
    p.NotEnoughCoinsPnl = notEnoughPanel;
    p.NameInput = nameInput;
    p.CoinsText = coinLabels;
    p.PlayerNameText = nameLabels;
    p.TotalAvatarImages = avatarImages;
    // Valid avatar indices are 0 to 2. Each picture has its own colour, so a test can see that the
    // colour is applied along with the sprite.
    p.AvatarSprites = {{"avatars/a0.png", rl::Color{1, 0, 0, 1}},
                       {"avatars/a1.png", rl::Color{0, 1, 0, 1}},
                       {"avatars/a2.png", rl::Color{0, 0, 1, 1}}};
    profile = &p;
    // The profile reads the store during this frame. Tests must therefore write their preferences
    // before calling Build.
    Frames(1);
  }

  // Checks the three places that hold the total: the field, the store and both labels. The default
  // of -999 keeps a missing key from passing as a total of 0.
  void ExpectCoins(int total) {
    EXPECT_EQ(profile->TotalCoins, total);
    EXPECT_EQ(prefs().GetInt(keys::TotalCoins, -999), total);
    for (const auto& label : coinLabels) EXPECT_EQ(label->text, std::to_string(total));
  }
  void ExpectNames(const std::string& name) {
    for (const auto& label : nameLabels) EXPECT_EQ(label->text, name);
  }
  void ExpectAvatar(const std::string& sprite) {
    for (const auto& image : avatarImages) EXPECT_EQ(image->sprite, sprite);
  }
};

// The fixture creates the menu world but does not build the menu, which leaves each test room to
// fill the store first.
class ProfileTest : public ::testing::Test {
 protected:
  ProfileMenu m;
};

// With no key in the store the start counts as the first run. The default "absent" proves that
// "NO" was really written, not merely returned as a fallback.
TEST_F(ProfileTest, FirstInstallOpensTheProfileStoresNoAndShowsZeroCoins) {
  m.Build(/*startScreen=*/1);
  EXPECT_TRUE(m.profilePanel->activeSelf());
  EXPECT_EQ(m.prefs().GetString(keys::FirstInstall, "absent"), "NO");
  EXPECT_TRUE(m.profile->FirstLogIn);
  // The home screen is not requested: the navigator stays on its start screen.
  EXPECT_EQ(m.menu->CurrentScreen, 1);
  EXPECT_FALSE(m.screens[0]->activeSelf());
  // Name and avatar keep their scene content.
  m.ExpectNames("scene name");
  m.ExpectAvatar("scene.png");
  EXPECT_EQ(m.profile->TotalCoins, 0);
  for (const auto& label : m.coinLabels) EXPECT_EQ(label->text, "0");
}

// Starting on screen 1 makes the move visible: the profile asks the menu for screen 0, so screen 1
// must close and screen 0 open.
TEST_F(ProfileTest, LaterStartsGoHomeAndLoadNameAvatarAndCoins) {
  m.prefs().SetString(keys::FirstInstall, "NO");
  m.prefs().SetString(keys::PlayerName, "Rossi");
  m.prefs().SetInt(keys::CurrentAvataar, 2);
  m.prefs().SetInt(keys::TotalCoins, 12345);
  m.Build(/*startScreen=*/1);
  EXPECT_FALSE(m.profilePanel->activeSelf());
  EXPECT_FALSE(m.profile->FirstLogIn);
  EXPECT_EQ(m.menu->CurrentScreen, 0);
  EXPECT_TRUE(m.screens[0]->activeSelf());
  EXPECT_FALSE(m.screens[1]->activeSelf());
  m.ExpectNames("Rossi");
  m.ExpectAvatar("avatars/a2.png");
  // Of the three pictures only the last has a blue of 1, so this shows the colour came from avatar
  // 2.
  EXPECT_EQ(m.avatarImages[0]->color.b, 1);
  m.ExpectCoins(12345);  // no digit grouping
}

// Unlike the first run, a later start without a stored name or avatar overwrites the scene
// content, with "NoName" and picture 0.
TEST_F(ProfileTest, AnyFirstInstallValueButYesMeansNotTheFirstRun) {
  m.prefs().SetString(keys::FirstInstall, "yes");  // compared exactly
  m.Build();
  EXPECT_FALSE(m.profilePanel->activeSelf());
  m.ExpectNames("NoName");
  m.ExpectAvatar("avatars/a0.png");
}

// The reward panel depends on FirstLogIn, which the first start sets and the first confirmation
// clears. A second confirmation only stores and shows the new name.
TEST_F(ProfileTest, FirstNameConfirmationShowsTheRewardPanelOnce) {
  m.Build();
  m.nameInput->text = "  Valentino  ";
  m.profile->SetPlayerName();
  EXPECT_EQ(m.prefs().GetString(keys::PlayerName), "  Valentino  ");  // kept as typed
  m.ExpectNames("  Valentino  ");
  EXPECT_TRUE(m.rewardPanel->activeSelf());
  EXPECT_FALSE(m.profile->FirstLogIn);
  EXPECT_TRUE(m.profilePanel->activeSelf());  // closed by its own control, not here

  // Closed by hand so that a second opening would be noticed; otherwise the panel would still be
  // active from the first confirmation.
  m.rewardPanel->SetActive(false);
  m.nameInput->text = "Vale";
  m.profile->SetPlayerName();
  EXPECT_FALSE(m.rewardPanel->activeSelf());
  EXPECT_EQ(m.prefs().GetString(keys::PlayerName), "Vale");
}

// Two claims in a row must leave 500 coins, not 1000, and the reward panel closed.
TEST_F(ProfileTest, SignUpRewardIsGrantedOnceAndClosesItsPanel) {
  m.Build();
  m.profile->SignUpReward = 500;
  m.nameInput->text = "Vale";
  m.profile->SetPlayerName();
  m.profile->ClaimSignUpReward();
  m.profile->ClaimSignUpReward();
  m.ExpectCoins(500);
  EXPECT_FALSE(m.rewardPanel->activeSelf());
}

TEST(ProfileRestartTest, NameAndAvatarSurviveTheNextMenuStart) {
  {
    // The inner scope destroys the first menu before the second is created. The preference store
    // is a single shared instance, so its entries can still be read after the scope ends.
    ProfileMenu first;
    first.Build();
    first.nameInput->text = "";
    first.profile->SetPlayerName();
    first.profile->SetPlayerAvatar(2);
    EXPECT_EQ(first.prefs().GetInt(keys::CurrentAvataar, -1), 2);
    first.ExpectAvatar("avatars/a2.png");
  }
  // MenuWorld clears the store: carry the entries over as the disk would.
  const std::string name = rl::PrefStore::Instance().GetString(keys::PlayerName, "absent");
  const std::string firstInstall = rl::PrefStore::Instance().GetString(keys::FirstInstall, "absent");
  const int avatar = rl::PrefStore::Instance().GetInt(keys::CurrentAvataar, -1);
  // Created only after the three values were copied out, because a new world starts from a cleared
  // store.
  ProfileMenu next;
  next.prefs().SetString(keys::PlayerName, name);
  next.prefs().SetString(keys::FirstInstall, firstInstall);
  next.prefs().SetInt(keys::CurrentAvataar, avatar);
  next.Build();
  next.ExpectNames("NoName");  // a blank stored name would leave the header empty
  next.ExpectAvatar("avatars/a2.png");
  EXPECT_FALSE(next.profilePanel->activeSelf());
}

// Index 7 is outside the three pictures 0 to 2. The start must go on with the scene's images in
// place and report the bad value.
TEST_F(ProfileTest, StoredAvatarWithoutAPictureLeavesTheImages) {
  m.prefs().SetString(keys::FirstInstall, "NO");
  m.prefs().SetInt(keys::CurrentAvataar, 7);
  // Capturing begins before Build because the message is logged during the start.
  rl::LogCapture log;
  m.Build();
  m.ExpectAvatar("scene.png");
  // The message is expected exactly once, although two images would have shown the avatar. On
  // failure the captured lines are printed.
  EXPECT_EQ(log.Count("prefs: \"CurrentAvataar\" holds 7, not one of the 3 avatar pictures; using the "
                      "pictures the menu shows"),
            1)
      << ::testing::PrintToString(log.Lines());
}

TEST_F(ProfileTest, PanelsOpenAndClose) {
  // A first run leaves the profile panel open, so the closing call below has something to close.
  m.Build();
  m.profile->OpenProfile(false);
  EXPECT_FALSE(m.profilePanel->activeSelf());
  m.profile->OpenAvatarPnl(true);
  EXPECT_TRUE(m.avatarPanel->activeSelf());
  m.profile->OpenAvatarPnl(false);
  EXPECT_FALSE(m.avatarPanel->activeSelf());
  m.profile->OpenProfile(true);
  EXPECT_TRUE(m.profilePanel->activeSelf());
}

// ---- the wallet ----

struct WalletCase {
  // Describes the case and also becomes the test's name, so it must differ between cases even
  // after punctuation is replaced.
  const char* what;
  int start;
  std::vector<std::pair<char, int>> ops;  // '+' AddCoins, '-' DeductCoins
  int total;
  bool refused;  // the not-enough-coins panel and sound
};

class WalletTest : public ::testing::TestWithParam<WalletCase> {};

// Loads a starting total from the store, applies the operations in order and then checks the final
// state once.
TEST_P(WalletTest, TotalLabelsAndStoreAgreeAfterEveryOperation) {
  const WalletCase& c = GetParam();
  ProfileMenu m;
  // Marks this as a later start, which keeps the first-run sign-up out of the wallet cases.
  m.prefs().SetString(keys::FirstInstall, "NO");
  m.prefs().SetInt(keys::TotalCoins, c.start);
  m.Build();
  for (auto [op, amount] : c.ops) {
    if (op == '+')
      m.profile->AddCoins(amount);
    else
      m.profile->DeductCoins(amount);
  }
  m.ExpectCoins(c.total);
  // A refusal leaves its mark: nothing in these operations closes the panel, so it stays open even
  // when a later deduction succeeds.
  EXPECT_EQ(m.notEnoughPanel->activeSelf(), c.refused);
  EXPECT_EQ(m.Playing(m.sounds->NotEnoughCoinsSound), c.refused);
}

// The cases sit on the edges of the rule that a deduction needs at least its amount: 300 from 300
// leaves 0, while 300 from 299 is refused and leaves 299. After a grant of 1 the same deduction
// passes and ends at 0. The last case adds 100 to INT_MAX - 5, which would pass the limit by 95,
// and must stop at INT_MAX instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Cases, WalletTest,
    ::testing::Values(
        WalletCase{"twice fifty from nothing", 0, {{'+', 50}, {'+', 50}}, 100, false},
        WalletCase{"a purchase", 1000, {{'-', 300}}, 700, false},
        WalletCase{"the whole total", 300, {{'-', 300}}, 0, false},
        WalletCase{"one coin short", 299, {{'-', 300}}, 299, true},
        WalletCase{"refused, then paid after a grant", 299, {{'-', 300}, {'+', 1}, {'-', 300}}, 0, true},
        WalletCase{"a huge grant saturates", INT_MAX - 5, {{'+', 100}}, INT_MAX, false}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "a purchase"
      // becomes "a_purchase".
      std::string n = info.param.what;
      // isalnum is undefined for negative values other than EOF, and plain char may be signed,
      // hence the cast to unsigned char.
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

}  // namespace
