// The career level board: the three tile looks by the stored frontier, the highlight and the play
// button's guard, and a selection storing "CurrentLevel" and loading the level's race scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../menus/MenuTestWorld.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/data/SceneManager.h"
#include "platform/prefs/Keys.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "progress/CareerManager.h"

using namespace redline::progress;

namespace {

using menutest::MenuWorld;
namespace keys = rl::keys;

// A board of 40 tiles as the menu scene holds it: the disabled look active, the unlocked look and
// the highlight inactive, a progress label each.
struct Board : MenuWorld {
  rl::Handle<CareerManager> board;
  rl::Handle<rl::Button> play;
  rl::Handle<rl::GameObject> loading;
  std::vector<rl::Handle<rl::GameObject>> disabled, unlocked, glow;
  std::vector<rl::Handle<rl::Text>> labels;

  // Preferences go in before the component exists, because the board reads them while it starts.
  // With storeFrontier false the key stays absent, which is a different case from a stored 0.
  explicit Board(int frontier, bool storeFrontier = true) {
    if (storeFrontier) prefs().SetInt(keys::UnlockedLevel, frontier);
    play = &world.CreateObject("Play").AddComponent<rl::Button>();
    loading = Panel("Loading").handle();
    for (int i = 0; i < CareerManager::kLevelCount; ++i) {
      const std::string n = std::to_string(i);
      disabled.push_back(Panel("Disabled" + n, true).handle());
      unlocked.push_back(Panel("Unlocked" + n).handle());
      glow.push_back(Panel("Glow" + n).handle());
      auto& t = world.CreateObject("Progress" + n).AddComponent<rl::Text>();
      t.text = "scene";
      labels.push_back(&t);
    }
    rl::Time::set_timeScale(0.4f);  // left over from a race's slow motion
    // The component's fields can only be filled after AddComponent returns, so the tiles are set
    // up by the frame run at the end of this constructor.
    auto& b = world.CreateObject("Career").AddComponent<CareerManager>();
    b.DisabledImages = disabled;
    b.UnlockImage = unlocked;
    b.GlowImage = glow;
    b.ProgressText = labels;
    b.SelectButton = play;
    b.LoadingScreen = loading;
    board = &b;
    Frames(1);
  }

  // Gives the index of the lit tile only if exactly one is lit. Otherwise the result is negative
  // and carries the count: no lit tile gives -100, two give -102. No tile index can match it, and
  // the failure message shows how many were lit.
  int Highlighted() const {
    int found = -1, count = 0;
    for (size_t i = 0; i < glow.size(); ++i)
      if (glow[i]->activeSelf()) found = int(i), ++count;
    return count == 1 ? found : -100 - count;
  }
};

// Covers the missing key: the frontier falls back to 0, so tile 0 is in progress and playable
// while tiles 1 to 39 are locked.
TEST(CareerBoardTest, EmptyStoreShowsLevelZeroInProgressAndTheRestLocked) {
  Board b(0, /*storeFrontier=*/false);
  EXPECT_EQ(b.board->InProgressLevel, 0);
  EXPECT_EQ(b.board->CurrentLevel, 0);
  EXPECT_EQ(b.labels[0]->text, "In Progress");
  for (int i = 1; i < 40; ++i) EXPECT_EQ(b.labels[size_t(i)]->text, "Locked") << i;
  EXPECT_FALSE(b.disabled[0]->activeSelf());
  EXPECT_TRUE(b.unlocked[0]->activeSelf());
  EXPECT_TRUE(b.disabled[1]->activeSelf());
  EXPECT_FALSE(b.unlocked[1]->activeSelf());
  EXPECT_EQ(b.Highlighted(), 0);
  EXPECT_TRUE(b.play->interactable);
  EXPECT_EQ(rl::Time::timeScale(), 1.0f);  // the board restores normal time when created
}

// With frontier 5, tiles 0 to 4 read "UnLocked", tile 5 "In Progress" and tiles 6 to 39 "Locked".
// The unlocked picture includes the frontier tile itself, hence i <= 5 here against i < 5 for the
// label.
TEST(CareerBoardTest, FrontierFiveGivesThreeLooks) {
  Board b(5);
  for (int i = 0; i < 40; ++i) {
    const char* expected = i < 5 ? "UnLocked" : i == 5 ? "In Progress" : "Locked";
    EXPECT_EQ(b.labels[size_t(i)]->text, expected) << i;
    EXPECT_EQ(b.unlocked[size_t(i)]->activeSelf(), i <= 5) << i;
    EXPECT_EQ(b.disabled[size_t(i)]->activeSelf(), i > 5) << i;
  }
  EXPECT_EQ(b.Highlighted(), 5);
}

// Index 39 is the last of the 40 tiles, so no tile lies beyond the frontier.
TEST(CareerBoardTest, LastLevelFrontierUnlocksEveryTile) {
  Board b(39);
  EXPECT_EQ(b.labels[38]->text, "UnLocked");
  EXPECT_EQ(b.labels[39]->text, "In Progress");
  EXPECT_TRUE(b.unlocked[39]->activeSelf());
}

// Taps one tile above the frontier, one below and the frontier itself: 7 disables the play button,
// 3 enables it again, and 5 shows that the frontier counts as playable.
TEST(CareerBoardTest, TappingMovesTheHighlightAndGuardsThePlayButton) {
  Board b(5);
  rl::LogCapture log;
  b.board->LevelButton(7);
  EXPECT_EQ(b.Highlighted(), 7);
  EXPECT_FALSE(b.play->interactable);  // a locked tile can be chosen, not started
  EXPECT_TRUE(b.Playing(b.sounds->CrossButtonSound));
  EXPECT_TRUE(log.Contains("7"));
  b.board->LevelButton(3);
  EXPECT_EQ(b.Highlighted(), 3);
  EXPECT_TRUE(b.play->interactable);
  EXPECT_EQ(b.board->prevLevel, 3);
  b.board->LevelButton(5);
  EXPECT_TRUE(b.play->interactable);
  // The tile looks do not change with the choice.
  EXPECT_EQ(b.labels[7]->text, "Locked");
}

struct SelectCase {
  int frontier, level;
  const char* scene;
};

class CareerSelectTest : public ::testing::TestWithParam<SelectCase> {};

TEST_P(CareerSelectTest, SelectionStoresTheLevelAndLoadsItsRaceScene) {
  const SelectCase& c = GetParam();
  Board b(c.frontier);
  // When level and frontier are equal no tile is tapped, so those cases use the choice the board
  // made by itself at start.
  if (c.level != c.frontier) b.board->LevelButton(c.level);
  rl::LogCapture log;
  // Slowed again because the board already reset the time scale when it was created; without this
  // the check after SelectLevel would prove nothing.
  rl::Time::set_timeScale(0.4f);
  b.board->SelectLevel();
  EXPECT_EQ(rl::Time::timeScale(), 1.0f);
  EXPECT_TRUE(b.loading->activeSelf());
  EXPECT_TRUE(b.Playing(b.sounds->Button));
  EXPECT_EQ(b.prefs().GetInt(keys::CurrentLevel, -1), c.level);
  EXPECT_EQ(b.prefs().GetInt(keys::UnlockedLevel, -1), c.frontier);  // the board never moves the frontier
  EXPECT_TRUE(log.Contains("Current Lelvel :  " + std::to_string(c.level)));
  // The board goes with the menu scene: hold the load itself.
  const std::shared_ptr<rl::AsyncOperation> op = b.board->loading();
  // A fatal check, since the lines below dereference the operation.
  ASSERT_TRUE(op);
  b.FinishLoad(*op);
  EXPECT_FALSE(op->failed());
  EXPECT_TRUE(op->isDone()) << op->progress();
  EXPECT_EQ(rl::SceneManager::GetActiveScene().name, c.scene);
  // Looks for an object of the loaded scene too, so a changed scene name alone is not enough.
  EXPECT_TRUE(b.world.Find(std::string(c.scene) + "Marker"));
}

// The expected scenes repeat every four levels: 0 and 36 give GameScene1, 5 gives GameScene2, 6
// gives GameScene3 and 39 gives GameScene4. The pair 12, 5 replays a level below the frontier.
// Test names are built from the level alone, so each case needs a different level.
INSTANTIATE_TEST_SUITE_P(Levels, CareerSelectTest,
                         ::testing::Values(SelectCase{0, 0, "GameScene1"}, SelectCase{6, 6, "GameScene3"},
                                           SelectCase{39, 39, "GameScene4"}, SelectCase{12, 5, "GameScene2"},
                                           SelectCase{39, 36, "GameScene1"}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

// Sets the field directly, without a tap, to reach 40, one past the last level. The value is still
// stored and the loading screen still opens, but no load operation is created.
TEST(CareerBoardTest, LevelOutsideTheCareerLoadsNothing) {
  Board b(0);
  b.board->CurrentLevel = 40;
  b.board->SelectLevel();
  EXPECT_EQ(b.prefs().GetInt(keys::CurrentLevel, -1), 40);
  EXPECT_FALSE(b.board->loading());
  EXPECT_TRUE(b.loading->activeSelf());  // the loading screen stays
  EXPECT_EQ(CareerManager::SceneForLevel(-1), "");
}

TEST(CareerBoardTest, FreeModeOnlyLogs) {
  Board b(0);
  rl::LogCapture log;
  b.board->FreeMode();
  EXPECT_TRUE(log.Contains("FreeMode .........Load"));
  EXPECT_FALSE(b.board->loading());
}

}  // namespace
