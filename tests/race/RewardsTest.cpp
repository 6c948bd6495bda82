// The career configuration, the coin holder, the finish with its reward step, the director's win
// presentation, double reward and level flow.
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "RaceFixture.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/prefs/Keys.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "race/DataLoader.h"
#include "race/PlayerData.h"

using namespace redline::race;

namespace race_test {
namespace {

using Zelvo::RaceManager;
using Zelvo::RaceState;

// The store is shared by the whole process, so a value has to be written before the object that
// reads it is created.
rl::PrefStore& Prefs() { return rl::PrefStore::Instance(); }

// ---- the career level table ----

class Career : public RaceScene {
 protected:
  // A race manager created after a data loader, as in every career scene.
  RaceManager& Configure(int level) {
    // The level goes in first, then the loader, then the manager, because the manager is
    // configured from both of them as it is created.
    Prefs().SetInt(rl::keys::CurrentLevel, level);
    world.CreateObject("DataLoader").AddComponent<Zelvo::DataLoader>();
    rl::GameObject& go = world.CreateObject("RaceManager");
    // Kept inactive so that the scene's reward list is in place before the loader's values are
    // applied to it.
    go.SetActive(false);
    RaceManager& rm = go.AddComponent<RaceManager>();
    // The second entry is there to show that only the first place's reward is replaced.
    rm.raceRewards = {{100, "", ""}, {50, "", ""}};
    go.SetActive(true);  // creation: the loader configures the manager
    return rm;
  }
};

TEST_F(Career, EveryLevelOfTheTable) {
  struct Row {
    int first, last, racers, reward;
  };
  // The ranges include both ends and cover levels 0 to 39 without a gap. Level 20, for example,
  // has 6 racers and pays 700, while level 21 has 5 racers for the same 700.
  const Row table[] = {{0, 0, 2, 500},   {1, 1, 3, 500},   {2, 3, 4, 500},
                       {4, 7, 5, 500},   {8, 17, 6, 600},  {18, 20, 6, 700},
                       {21, 27, 5, 700}, {28, 38, 6, 800}, {39, 39, 6, 1000}};
  for (const Row& row : table) {
    for (int level = row.first; level <= row.last; ++level) {
      SCOPED_TRACE(level);
      RaceManager& rm = Configure(level);
      EXPECT_EQ(rm.totalLaps, 1);
      EXPECT_EQ(rm.totalRacers, row.racers);
      EXPECT_EQ(rm.aiDifficulty, Zelvo::AiDifficulty::Hard);
      EXPECT_EQ(rm._raceType, Zelvo::RaceType::Circuit);
      EXPECT_EQ(rm.raceRewards[0].currency, row.reward);
      EXPECT_EQ(rm.raceRewards[1].currency, 50);  // lower places stay as the scene has them
      // Clears out this level's loader and manager, so the next Configure starts with an empty
      // scene.
      world.UnloadScene();
    }
  }
  // A stored level that is no level races the career frontier's row (here level 8).
  Prefs().SetInt(rl::keys::UnlockedLevel, 8);
  // The nearest values on either side of the valid range 0 to 39.
  for (int level : {-1, 40}) {
    SCOPED_TRACE(level);
    RaceManager& rm = Configure(level);
    EXPECT_EQ(rm.totalLaps, 1);
    EXPECT_EQ(rm.totalRacers, 6);
    EXPECT_EQ(rm.aiDifficulty, Zelvo::AiDifficulty::Hard);
    EXPECT_EQ(rm.raceRewards[0].currency, 600);
    world.UnloadScene();
  }
}

TEST_F(Career, WithoutADataLoaderTheSceneValuesStay) {
  // The capture has to exist before the manager does, because the message is logged while the
  // manager is being created.
  rl::LogCapture log;
  RaceManager& rm = world.CreateObject("RaceManager").AddComponent<RaceManager>();
  EXPECT_TRUE(log.Contains("Add a DataLoader component to your scene to load race preferences!"));
  // Loading is still asked for, so it is the absent loader alone that leaves the manager's own
  // values, such as 4 racers, in place.
  EXPECT_TRUE(rm.loadRacePreferences);
  EXPECT_EQ(rm.totalRacers, 4);
}

// The reward list is left empty on purpose: the loader has to add an entry to hold level 8's 600
// instead of writing to a first element that does not exist.
TEST_F(Career, ASceneWithoutRewardEntriesGetsTheFirstPlaceOne) {
  Prefs().SetInt(rl::keys::CurrentLevel, 8);
  world.CreateObject("DataLoader").AddComponent<Zelvo::DataLoader>();
  RaceManager& rm = world.CreateObject("RaceManager").AddComponent<RaceManager>();
  ASSERT_EQ(rm.raceRewards.size(), 1u);
  EXPECT_EQ(rm.raceRewards[0].currency, 600);
}

// Bike templates come from a test assets folder.
class BikeChoice : public Career {
 protected:
  void SetUp() override {
    Career::SetUp();
    // One folder per process: ctest runs these cases side by side.
    root = std::filesystem::path(REDLINE_BINARY_DIR) / ("race_test_assets_" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "resources" / "PlayerVehicles");
    for (const char* name : {"Rocket", "Comet"})
      std::ofstream(root / "resources" / "PlayerVehicles" / (std::string(name) + ".json"))
          << R"({"name": ")" << name << R"(", "tag": "Player"})";
    // The assets root is global to the process, so the old one is kept for TearDown to put back.
    previousRoot = rl::Resources::assetsRoot();
    rl::Resources::set_assetsRoot(root);
  }
  void TearDown() override {
    Career::TearDown();
    // The root is put back before the folder is deleted, so it does not point at a directory that
    // is gone.
    rl::Resources::set_assetsRoot(previousRoot);
    std::error_code ec;
    // With an error code the removal reports failure without throwing, so a leftover folder does
    // not fail the test.
    std::filesystem::remove_all(root, ec);
  }
  RaceManager& Load(int storedBike) {
    Prefs().SetInt(rl::keys::CurrentBike, storedBike);
    // The names are set on the loader before the manager exists, because creating the manager is
    // what picks the bike.
    world.CreateObject("DataLoader").AddComponent<Zelvo::DataLoader>().BikeNames = {"Rocket", "Comet"};
    return world.CreateObject("RaceManager").AddComponent<RaceManager>();
  }
  std::filesystem::path root, previousRoot;
};

struct BikeCase {
  const char* name;
  int stored;
  const char* bike;
};

class StoredBike : public BikeChoice, public ::testing::WithParamInterface<BikeCase> {};

// Stored indexes outside the two names, such as 7 or -2, give bike 0, "Rocket". The log line still
// carries the number as stored, so it reads 7 and not 0.
TEST_P(StoredBike, PicksTheTemplateAndFallsBackToBikeZero) {
  rl::LogCapture log;
  RaceManager& rm = Load(GetParam().stored);
  ASSERT_TRUE(rm.playerCar);
  EXPECT_EQ(rm.playerCar->name(), GetParam().bike);
  // playerCar has to be the loaded template itself, not a copy placed in the scene.
  EXPECT_TRUE(rm.playerCar->isTemplate());
  EXPECT_TRUE(log.Contains("Loading Player Vehicle : " + std::to_string(GetParam().stored)));
}

INSTANTIATE_TEST_SUITE_P(Bikes, StoredBike,
                         ::testing::Values(BikeCase{"Second", 1, "Comet"}, BikeCase{"First", 0, "Rocket"},
                                           BikeCase{"PastTheList", 7, "Rocket"},
                                           BikeCase{"Negative", -2, "Rocket"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BikeChoice, StoredNameReplacesYouUnlessEmpty) {
  Prefs().SetString(rl::keys::PlayerName, "");
  EXPECT_EQ(Load(0).playerName, "You");
  // The first loader and manager must be gone before the second Load, or two of each would be in
  // the scene.
  world.UnloadScene();
  Prefs().SetString(rl::keys::PlayerName, "Ada");
  EXPECT_EQ(Load(0).playerName, "Ada");
}

// ---- coin holder ----

TEST(PlayerDataCoins, AddReadsTheStoredTotalFirstAndDeductKeepsAnEmptyTotal) {
  // This test has no fixture, so it replaces the shared store with a fresh one itself.
  rl::PrefStore::Instance() = rl::PrefStore();
  // The running total is static and would otherwise carry over from earlier tests.
  Zelvo::PlayerData::currency = 0;
  rl::PrefStore::Instance().SetInt(rl::keys::TotalCoins, 1200);
  Zelvo::PlayerData::AddCurrency(500);
  // 1200 stored + 500 = 1700. Starting from the in-memory 0 would have stored 500.
  EXPECT_EQ(rl::PrefStore::Instance().GetInt(rl::keys::TotalCoins), 1700);
  Zelvo::PlayerData::currency = 0;
  // Deducting starts from the in-memory 0 and not from the stored 1700. The 300 cannot be covered,
  // so the total stays at 0, and that 0 is written over the 1700.
  Zelvo::PlayerData::DeductCurrency(300);
  EXPECT_EQ(rl::PrefStore::Instance().GetInt(rl::keys::TotalCoins), 0);
}

// ---- the finish and the reward step ----

class Finish : public RaceScene {
 protected:
  // `level` is the one being raced and `unlocked` the furthest one open; whether a win pays
  // depends on how they compare. Both are stored before any object is created.
  void Build(int level, int unlocked, std::vector<Zelvo::RaceRewards> rewards) {
    Prefs().SetInt(rl::keys::CurrentLevel, level);
    Prefs().SetInt(rl::keys::UnlockedLevel, unlocked);
    // The starting balance behind the coin totals expected in the tests below.
    Prefs().SetInt(rl::keys::TotalCoins, 1200);
    director = &world.CreateObject("Director").AddComponent<RaceGlobalData>();
    for (auto* slot :
         {&director->NextButton, &director->MissionFail, &director->MissionComplete, &director->Particals}) {
      rl::GameObject& go = world.CreateObject("Panel");
      // The panels start hidden, so one that is active after the finish was switched on by it. The
      // double reward button starts visible, so there it is the hiding that is tested.
      go.SetActive(false);
      *slot = go.handle();
    }
    rl::GameObject& doubleButton = world.CreateObject("DoubleReward");
    doubleButton.AddComponent<rl::Button>();
    director->DoubleRewardButtonl = doubleButton.handle();
    director->gameplay = world.CreateObject("Bonus").AddComponent<rl::Text>();
    director->totalReward = world.CreateObject("Total").AddComponent<rl::Text>();
    ui = &world.CreateObject("RaceUI").AddComponent<Zelvo::RaceUI>();
    ui->rewardTexts.rewardCurrency = world.CreateObject("Coins").AddComponent<rl::Text>();
    ui->rewardTexts.rewardVehicle = world.CreateObject("Vehicle").AddComponent<rl::Text>();
    // The rewards are handed over inside the setup callback, which moves them into the manager;
    // `rewards` must not be used after this.
    race = &StartedManager([&](RaceManager& m) { m.raceRewards = std::move(rewards); });
    race->SwitchRaceState(RaceState::Racing);
  }
  // Reads the stored total, not the static one in memory, so a payment that was not saved would
  // show up here.
  int Coins() const { return Prefs().GetInt(rl::keys::TotalCoins); }
  bool Active(const rl::Handle<rl::GameObject>& go) const { return go->activeSelf(); }

  RaceGlobalData* director = nullptr;
  Zelvo::RaceUI* ui = nullptr;
  RaceManager* race = nullptr;
};

// One finish: the state before it, the rank reached and what must be left afterwards. `reward` is
// the first place's coins without the win bonus.
struct RewardCase {
  const char* name;
  int level, unlocked, rank, reward;
  int coins;  // stored total after the finish (from 1200)
  bool doubleButton;
  const char* text;  // reward text
  int unlockedAfter;
  bool won;           // won panel and next button
  const char* event;  // analytics event expected, "" for none
};

class RewardStep : public Finish, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardStep, PaidOnlyOnTheFurthestUnlockedLevel) {
  const RewardCase& c = GetParam();
  Build(c.level, c.unlocked, {{c.reward, "", ""}});
  race->EndRace(c.rank);
  EXPECT_TRUE(race->raceCompleted);
  // A paid win adds the reward and a bonus of 50: 1200 + 500 + 50 = 1750. The reward text shows
  // only the 500.
  EXPECT_EQ(Coins(), c.coins);
  EXPECT_EQ(Active(director->DoubleRewardButtonl), c.doubleButton);
  EXPECT_EQ(ui->rewardTexts.rewardCurrency->text, c.text);
  EXPECT_EQ(Prefs().GetInt(rl::keys::UnlockedLevel), c.unlockedAfter);
  EXPECT_EQ(Active(director->NextButton), c.won);
  EXPECT_EQ(Active(director->MissionComplete), c.won);
  EXPECT_EQ(Active(director->MissionFail), !c.won);
  // The whole event list is compared, so an event sent twice fails as well, and "" stands for no
  // event at all.
  EXPECT_EQ(analytics->events,
            std::string(c.event).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.event});
}

// Win events count levels from 1 and fail events from 0: winning level 3 sends complete_lvl_4,
// losing it sends fail_lvl_3. Winning level 3 with 5 already unlocked still opens the won panel
// but pays nothing and sends no event.
INSTANTIATE_TEST_SUITE_P(
    Finishes, RewardStep,
    ::testing::Values(
        RewardCase{"FirstOnTheFrontier", 3, 3, 1, 500, 1750, true, "500", 4, true, "complete_lvl_4"},
        RewardCase{"ThousandsGrouped", 0, 0, 1, 1500, 2750, true, "1,500", 1, true, "complete_lvl_1"},
        RewardCase{"SecondPlaceFails", 3, 3, 2, 500, 1200, false, "", 3, false, "fail_lvl_3"},
        RewardCase{"FirstOnAReplayedLevel", 3, 5, 1, 500, 1200, false, "", 5, true, ""},
        RewardCase{"UnrankedFinishPaysNothing", 0, 0, 0, 500, 1200, false, "", 0, false, "fail_lvl_0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Finish, WinPanelShowsBonusAndDoubleRewardCreditsAgain) {
  Build(0, 0, {{500, "", ""}});
  race->EndRace(1);
  EXPECT_EQ(director->gameplay->text, "50");
  EXPECT_EQ(director->totalReward->text, "550");
  // The field keeps the bare 500, while the text beside it already includes the bonus of 50.
  EXPECT_EQ(director->TotalReward, 500);

  // The click only disables the button and asks for the ad. The coins come with GiveReward, which
  // the test calls itself.
  director->RewardedAdButtonClicked();
  EXPECT_FALSE(director->DoubleRewardButtonl->GetComponent<rl::Button>()->interactable);
  EXPECT_EQ(ads->rewarded, 1);
  director->GiveReward();    // the ad wrapper's completion in a race scene
  EXPECT_EQ(Coins(), 2250);  // 1200 + 500 twice + the win bonus once: the total shown
  EXPECT_EQ(ui->rewardTexts.rewardCurrency->text, "1000");  // plain, no grouping
  // 500 twice plus the single bonus of 50; doubling the bonus too would give 1100.
  EXPECT_EQ(director->totalReward->text, "1050");
  EXPECT_EQ(analytics->Count("complete_lvl_1"), 2);
  EXPECT_EQ(director->CurrentLevel, 0);
  // An ad that could not be shown makes the button usable again, so the player can try once more.
  director->RaceRewardFailToShow();
  EXPECT_TRUE(director->DoubleRewardButtonl->GetComponent<rl::Button>()->interactable);
}

// The unlock is stored as 1 under the vehicle's own name. With a reward of 0 coins the coin text
// stays blank.
TEST_F(Finish, VehicleUnlockIsGrantedOnce) {
  Build(2, 2, {{0, "Bike5", ""}});
  race->EndRace(1);
  EXPECT_EQ(Prefs().GetInt("Bike5"), 1);
  EXPECT_EQ(ui->rewardTexts.rewardVehicle->text, "You Unlocked : Bike5");
  EXPECT_EQ(ui->rewardTexts.rewardCurrency->text, "");
  EXPECT_EQ(analytics->Count("complete_lvl_3"), 1);
  // Clearing the text first makes a repeated announcement visible; with Bike5 already stored as 1,
  // the second reward call must leave it blank.
  ui->rewardTexts.rewardVehicle->text.clear();
  race->CalculateRaceRewards(1);
  EXPECT_EQ(ui->rewardTexts.rewardVehicle->text, "");
}

TEST_F(Finish, SlowMotionThenResultsThenInterstitial) {
  Build(0, 0, {{500, "", ""}});
  rl::GameObject& finishCam = world.CreateObject("FinishCam");
  finishCam.SetActive(false);
  director->CinmaticEffecctCam = finishCam.handle();
  rl::GameObject& complete = world.CreateObject("CompletePanel");
  complete.SetActive(false);
  ui->raceCompletePanel = complete.handle();
  race->EndRace(1);
  // The results wait for 2 s of game time, which at this speed takes 2 / 0.4 = 5 s of real time.
  EXPECT_FLOAT_EQ(float(world.clock().timeScale), 0.4f);
  EXPECT_TRUE(finishCam.activeSelf());
  world.RunSeconds(4.9, 0.01);  // 1.96 s of game time
  EXPECT_NE(race->_raceState, RaceState::Complete);
  // 5.1 s at 0.4 is 2.04 s of game time, just past the 2 s mark.
  world.RunSeconds(0.2, 0.01);
  EXPECT_EQ(race->_raceState, RaceState::Complete);
  EXPECT_EQ(world.clock().timeScale, 1);
  EXPECT_TRUE(complete.activeSelf());
  // The ad follows the results after a delay of its own: none has been shown about 0.1 s after
  // them, and one has been by about 0.65 s.
  EXPECT_EQ(ads->applovinInterstitials, 0);
  world.RunSeconds(0.55, 0.01);
  EXPECT_EQ(ads->applovinInterstitials, 1);
  race->PauseRace();  // no pause after the finish
  EXPECT_EQ(race->_raceState, RaceState::Complete);
}

// ---- the director's unlock and level flow ----

struct UnlockCase {
  // `level` counts from 0, so a career of `totalLevels` levels ends at index totalLevels - 1.
  const char* name;
  int level, unlocked, totalLevels;
  int unlockedAfter;
  const char* event;
};

class PlayerWonUnlock : public RaceScene, public ::testing::WithParamInterface<UnlockCase> {};

// PlayerWon is called directly, without a race or a finish, so this covers the director's own
// unlock rule apart from the reward step.
TEST_P(PlayerWonUnlock, RaisesTheFrontierOnlyToTheNextLevel) {
  const UnlockCase& c = GetParam();
  Prefs().SetInt(rl::keys::CurrentLevel, c.level);
  Prefs().SetInt(rl::keys::UnlockedLevel, c.unlocked);
  RaceGlobalData& director = world.CreateObject("Director").AddComponent<RaceGlobalData>();
  director.TotalLevels = c.totalLevels;
  director.PlayerWon();
  EXPECT_EQ(Prefs().GetInt(rl::keys::UnlockedLevel), c.unlockedAfter);
  EXPECT_EQ(analytics->events, std::vector<std::string>{c.event});
  // Winning does not move CurrentLevel on; that is left to NextLevel.
  EXPECT_EQ(director.CurrentLevel, c.level);
}

// The frontier moves only if the next level is both beyond it and inside the career. After level
// 39 of 40 the next would be 40, which does not exist; after level 3 with 4 unlocked the next is
// 4, which is already open.
INSTANTIATE_TEST_SUITE_P(
    Levels, PlayerWonUnlock,
    ::testing::Values(UnlockCase{"FirstLevel", 0, 0, 40, 1, "complete_lvl_1"},
                      UnlockCase{"LastLevelStaysAt39", 39, 39, 40, 39, "complete_lvl_40"},
                      UnlockCase{"ReplayBelowTheFrontier", 2, 5, 40, 5, "complete_lvl_3"},
                      UnlockCase{"NextEqualsTheFrontier", 3, 4, 40, 4, "complete_lvl_4"},
                      UnlockCase{"ShortCareer", 9, 9, 10, 9, "complete_lvl_10"}),
    [](const auto& info) { return std::string(info.param.name); });

// For example, 38 % 4 = 2 gives the third scene, GameScene3.
TEST(LevelScenes, FourScenesByLevelModFourAndNoneOutsideTheCareer) {
  const std::pair<int, const char*> table[] = {
      {0, "GameScene1"},  {4, "GameScene1"}, {36, "GameScene1"}, {1, "GameScene2"}, {5, "GameScene2"},
      {37, "GameScene2"}, {2, "GameScene3"}, {38, "GameScene3"}, {3, "GameScene4"}, {39, "GameScene4"}};
  for (const auto& [level, scene] : table) EXPECT_STREQ(RaceGlobalData::SceneForLevel(level), scene) << level;
  // The modulo alone would not reject these: 40 and 1000 both leave 0 and would give GameScene1,
  // so the range has to be checked separately.
  for (int level : {-1, 40, 1000}) EXPECT_EQ(RaceGlobalData::SceneForLevel(level), nullptr) << level;
}

TEST_F(Career, NextLevelStoresTheLevelOnlyInsideTheCareer) {
  Prefs().SetInt(rl::keys::CurrentLevel, 7);
  RaceGlobalData& director = world.CreateObject("Director").AddComponent<RaceGlobalData>();
  // The director took level 7 from the store, so this writes 8.
  director.NextLevel();
  EXPECT_EQ(Prefs().GetInt(rl::keys::CurrentLevel), 8);
  // Only the director's own field is set to the last level; the store still holds 8, so an
  // unwanted write of 40 would show.
  director.CurrentLevel = 39;
  director.NextLevel();
  EXPECT_EQ(Prefs().GetInt(rl::keys::CurrentLevel), 8);
  EXPECT_EQ(director.CurrentLevel, 39);  // no level after the last: RESTART still has its scene
}

TEST_F(Career, HomeWhilePausedRestoresSpeedAndVolumeFirst) {
  RaceGlobalData& director = world.CreateObject("Director").AddComponent<RaceGlobalData>();
  RaceManager& rm = world.CreateObject("RaceManager").AddComponent<RaceManager>();
  rm._raceState = RaceState::Paused;
  // The pause is set up by hand, state and time scale both, so no volume change from PauseRace
  // gets into the counts below.
  world.clock().timeScale = 0;
  rl::LogCapture log;
  director.Restart();
  EXPECT_EQ(world.clock().timeScale, 1);
  EXPECT_EQ(sound->volumeSets, 1);
  EXPECT_EQ(ads->applovinInterstitials, 1);
  // Frozen again, so Home has to restore the speed itself and cannot pass on what Restart did.
  world.clock().timeScale = 0;
  director.Home();
  EXPECT_EQ(world.clock().timeScale, 1);
  // Each of the two ways out sets the volume once and asks for one interstitial, hence 2 of both
  // after the second.
  EXPECT_EQ(sound->volumeSets, 2);
  EXPECT_EQ(ads->applovinInterstitials, 2);
}

}  // namespace
}  // namespace race_test
