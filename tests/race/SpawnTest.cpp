// The starting grid: clamps, the player's slot draw, the opponent template picks, names.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "RaceFixture.h"
#include "platform/core/Log.h"
#include "platform/prefs/Keys.h"

using namespace redline::race;

namespace race_test {
namespace {

using Zelvo::AISpawnType;
using Zelvo::PlayerSpawnPosition;
using Zelvo::RaceManager;

// Checks how a started RaceManager clamps its settings, picks the player's slot and fills the rest
// of the grid from the opponent templates. The tests lay out a grid and templates, set the
// manager's fields in the callback given to StartedManager, then compare those fields with the
// racers found in the world. Slot indexes count from 0 and playerStartRank from 1, so rank 2 is
// index 1. Tests that loop over seeds unload the scene and clear the shared RankManager between
// passes.
class Spawn : public RaceScene {
 protected:
  // The grid index (0-based) a racer stands on, found by its position; -1 when on none.
  int SlotOf(const rl::GameObject& racer) const {
    // The grids in these tests have at most six slots, so ten indexes cover them without passing
    // the grid in.
    for (int i = 0; i < 10; ++i)
      if (rl::Vec3::Distance(racer.transform().position(), SlotPosition(i)) < 1e-4f) return i;
    return -1;
  }
};

// One run could land on the first slot by luck, so 25 fixed seeds are tried; a placement that
// depended on the draw would show up in some of them.
TEST_F(Spawn, CareerLevelZeroAlwaysPutsThePlayerInSlotOne) {
  for (uint64_t seed = 1; seed <= 25; ++seed) {
    SCOPED_TRACE(seed);
    rl::Random::InitState(seed);
    rl::Transform& grid = Grid(6);
    rl::GameObject& player = PlayerTemplate();
    rl::GameObject& a = OpponentTemplate("A");
    RaceManager& rm = StartedManager([&](RaceManager& m) {
      m.spawnpointContainer = grid;
      m.playerCar = player;
      m.opponentCars = {a.handle()};
      m.totalRacers = 2;  // level 0
    });
    EXPECT_EQ(rm.playerStartRank, 1);
    // Ends the test on a missing player, because the next line dereferences the result.
    ASSERT_NE(world.FindWithTag("Player"), nullptr);
    EXPECT_EQ(SlotOf(*world.FindWithTag("Player")), 0);
    EXPECT_EQ(Racers().size(), 2u);
    // All passes share one world, so this pass's racers must go before the next pass looks up the
    // player and counts the racers.
    world.UnloadScene();
    // The static instance is not owned by the scene, so it is cleared by hand and the next pass
    // starts without one.
    Zelvo::RankManager::instance = nullptr;
  }
}

// One row of the clamp table: slots to spawn are the inputs, racers and laps the values expected
// after the start. The rank bounds are inclusive, and equal where the slot is selected rather than
// drawn.
struct ClampCase {
  const char* name;
  int slots, totalRacers, playerStartRank, totalLaps;
  PlayerSpawnPosition spawn;
  int racers, laps;
  int minRank, maxRank;  // the player's slot after the draw
};

class SpawnClamps : public Spawn, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(SpawnClamps, RacersLapsAndPlayerSlotStayInRange) {
  const ClampCase& c = GetParam();
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(seed);
    rl::Random::InitState(seed);
    rl::Transform& grid = Grid(c.slots);
    rl::GameObject& player = PlayerTemplate();
    std::vector<rl::Handle<rl::GameObject>> opponents;
    // No row needs more than four opponents, so six templates keep a shortage of them from
    // affecting the racer count.
    for (int k = 0; k < 6; ++k) opponents.push_back(OpponentTemplate("O" + std::to_string(k)).handle());
    RaceManager& rm = StartedManager([&](RaceManager& m) {
      m.spawnpointContainer = grid;
      m.playerCar = player;
      m.opponentCars = opponents;
      m.totalRacers = c.totalRacers;
      m.playerStartRank = c.playerStartRank;
      m.totalLaps = c.totalLaps;
      m._playerSpawnPosition = c.spawn;
    });
    EXPECT_EQ(rm.totalRacers, c.racers);
    // Checked beside the field above, so that the clamped number and the racers really spawned
    // cannot drift apart.
    EXPECT_EQ(int(Racers().size()), c.racers);
    EXPECT_EQ(rm.totalLaps, c.laps);
    // A range is needed because a randomized slot differs from seed to seed.
    EXPECT_GE(rm.playerStartRank, c.minRank);
    EXPECT_LE(rm.playerStartRank, c.maxRank);
    EXPECT_EQ(SlotOf(*world.FindWithTag("Player")), rm.playerStartRank - 1);
    world.UnloadScene();
    Zelvo::RankManager::instance = nullptr;
  }
}

// Each row pushes one setting to or past a limit. For example, asking for slot 9 on a three-slot
// grid must give 3, and 5000 laps must become 1000.
INSTANTIATE_TEST_SUITE_P(
    Grids, SpawnClamps,
    ::testing::Values(
        // Six racers on five slots: five race; the draw never gives the last slot.
        ClampCase{"MoreRacersThanSlots", 5, 6, 4, 3, PlayerSpawnPosition::Randomized, 5, 3, 1, 4},
        ClampCase{"SelectedSlotBeyondTheGrid", 3, 3, 9, 3, PlayerSpawnPosition::Selected, 3, 3, 3, 3},
        ClampCase{"SelectedSlotZeroRaisedToOne", 4, 4, 0, 3, PlayerSpawnPosition::Selected, 4, 3, 1, 1},
        ClampCase{"NoLapsRaisedToOne", 4, 4, 2, 0, PlayerSpawnPosition::Selected, 4, 1, 2, 2},
        ClampCase{"LapsCutToAThousand", 4, 4, 2, 5000, PlayerSpawnPosition::Selected, 4, 1000, 2, 2},
        ClampCase{"ZeroRacersRaisedToOne", 4, 0, 1, 3, PlayerSpawnPosition::Randomized, 1, 3, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// With the player selected into slot 2 of four, A takes slot 1, B skips over the player to slot 3,
// and C takes slot 4.
TEST_F(Spawn, OrderPicksTemplatesInOrderFromTheFirstSlotThatIsNotThePlayers) {
  rl::Transform& grid = Grid(4);
  rl::GameObject& player = PlayerTemplate();
  const auto a = OpponentTemplate("A").handle(), b = OpponentTemplate("B").handle(),
             c = OpponentTemplate("C").handle();
  RaceManager& rm = StartedManager([&](RaceManager& m) {
    m.spawnpointContainer = grid;
    m.playerCar = player;
    m.opponentCars = {a, b, c};
    m.totalRacers = 4;
    m._aiSpawnType = AISpawnType::Order;
    m._playerSpawnPosition = PlayerSpawnPosition::Selected;
    m.playerStartRank = 2;
  });
  EXPECT_EQ(rm._aiSpawnType, AISpawnType::Order);
  // Without duplicates each template leaves the list as it is used, and three opponents use up all
  // three.
  EXPECT_TRUE(rm.opponentCars.empty());  // consumed
  EXPECT_EQ(SlotOf(*world.FindWithTag("Player")), 1);
  // SetRacerPreferences strips "(Clone)" from the copies' names.
  ASSERT_NE(world.Find("A"), nullptr);
  EXPECT_EQ(SlotOf(*world.Find("A")), 0);
  EXPECT_EQ(SlotOf(*world.Find("B")), 2);
  EXPECT_EQ(SlotOf(*world.Find("C")), 3);
}

TEST_F(Spawn, RandomizedWithEnoughTemplatesUsesEachOnce) {
  rl::Transform& grid = Grid(6);
  rl::GameObject& player = PlayerTemplate();
  std::vector<rl::Handle<rl::GameObject>> opponents;
  for (const char* n : {"A", "B", "C", "D", "E"}) opponents.push_back(OpponentTemplate(n).handle());
  RaceManager& rm = StartedManager([&](RaceManager& m) {
    m.spawnpointContainer = grid;
    m.playerCar = player;
    m.opponentCars = opponents;
    m.totalRacers = 6;
  });
  EXPECT_FALSE(rm.allowDuplicateRacers);
  // A multiset keeps repeats, so a template used twice would make the comparison fail where a set
  // would hide it.
  std::multiset<std::string> names;
  for (auto* s : Racers())
    if (!s->gameObject().CompareTag("Player")) names.insert(s->gameObject().name());
  EXPECT_EQ(names, (std::multiset<std::string>{"A", "B", "C", "D", "E"}));
}

// Five opponents are wanted from three templates, so the start itself must replace the requested
// Order with Randomized and turn duplicates on.
TEST_F(Spawn, TooFewTemplatesAreDrawnAtRandomWithRepeats) {
  rl::Transform& grid = Grid(6);
  rl::GameObject& player = PlayerTemplate();
  const auto a = OpponentTemplate("A").handle(), b = OpponentTemplate("B").handle(),
             c = OpponentTemplate("C").handle();
  RaceManager& rm = StartedManager([&](RaceManager& m) {
    m.spawnpointContainer = grid;
    m.playerCar = player;
    m.opponentCars = {a, b, c};
    m.totalRacers = 6;
    m._aiSpawnType = AISpawnType::Order;
  });
  EXPECT_EQ(rm._aiSpawnType, AISpawnType::Randomized);
  EXPECT_TRUE(rm.allowDuplicateRacers);
  EXPECT_EQ(rm.opponentCars.size(), 3u);  // nothing consumed when duplicates are allowed
  EXPECT_EQ(Racers().size(), 6u);
  std::set<std::string> distinct;
  for (auto* s : Racers())
    if (!s->gameObject().CompareTag("Player")) distinct.insert(s->gameObject().name());
  // Only an upper bound holds: random draws with repeats may leave a template out, giving one to
  // three names.
  EXPECT_LE(distinct.size(), 3u);
}

TEST_F(Spawn, WithoutAPlayerTemplateNothingSpawnsAndTheGridStays) {
  // Created before the manager starts, so that a message logged during the start is captured.
  rl::LogCapture log;
  rl::Transform& grid = Grid(4);
  const auto a = OpponentTemplate("A").handle();
  RaceManager& rm = StartedManager([&](RaceManager& m) {
    m.spawnpointContainer = grid;
    m.opponentCars = {a};
  });
  EXPECT_TRUE(log.Contains("Please add a player vehicle!"));
  EXPECT_TRUE(Racers().empty());
  EXPECT_EQ(rm._raceState, Zelvo::RaceState::StartingGrid);
}

TEST_F(Spawn, SpawnedPlayerIsFrozenAndWiredIntoTheDirector) {
  // Stored before the start, because the spawn reads the control mode while wiring up the player.
  rl::PrefStore::Instance().SetInt(rl::keys::ControlsType, 2);
  RaceGlobalData& director = world.CreateObject("Director").AddComponent<RaceGlobalData>();
  rl::Transform& grid = Grid(2);
  rl::GameObject& player = PlayerTemplate();
  RaceManager& rm = StartedManager([&](RaceManager& m) {
    m.spawnpointContainer = grid;
    m.playerCar = player;
    // The player is the only racer, so no opponent templates are needed.
    m.totalRacers = 1;
  });
  auto* control = world.FindWithTag("Player")->GetComponent<FakeBikeControl>();
  ASSERT_NE(control, nullptr);
  EXPECT_FALSE(control->activeControl);
  EXPECT_EQ(director.BikePlayer.get(), control);
  // Any non-zero stored mode selects tilt and is stored back as 1.
  EXPECT_EQ(control->BikeControlMode, 1);
  EXPECT_EQ(rl::PrefStore::Instance().GetInt(rl::keys::ControlsType), 1);
  // On the grid through the intro: the countdown's start makes the race Racing.
  EXPECT_EQ(rm._raceState, Zelvo::RaceState::StartingGrid);
  EXPECT_FALSE(rm.raceStarted);
}

// Five opponents share three listed names. The two left over must each log a message and still get
// a name that is neither empty nor a repeat.
TEST_F(Spawn, OpponentsGetDistinctNamesAndTheListRunningOutDoesNotCrash) {
  rl::LogCapture log;
  rl::Transform& grid = Grid(6);
  rl::GameObject& player = PlayerTemplate();
  std::vector<rl::Handle<rl::GameObject>> opponents;
  for (const char* n : {"A", "B", "C", "D", "E"}) opponents.push_back(OpponentTemplate(n).handle());
  RaceManager& rm = StartedManager([&](RaceManager& m) {
    m.spawnpointContainer = grid;
    m.playerCar = player;
    m.opponentCars = opponents;
    m.totalRacers = 6;
    m.playerName = "Ada";
    m.opponentNamesList = {"Dario", "Mika", "Tobin"};
  });
  EXPECT_TRUE(rm.opponentNamesList.empty());
  std::multiset<std::string> given;
  for (auto* s : Racers()) {
    if (s->gameObject().CompareTag("Player")) {
      EXPECT_EQ(s->racerDetails.racerName, "Ada");
    } else {
      EXPECT_FALSE(s->racerDetails.racerName.empty());
      given.insert(s->racerDetails.racerName);
    }
  }
  // A total of three, together with the check below that all five names differ, proves that each
  // listed name was given exactly once.
  EXPECT_EQ(given.count("Dario") + given.count("Mika") + given.count("Tobin"), 3u);
  EXPECT_EQ(std::set<std::string>(given.begin(), given.end()).size(), 5u);
  EXPECT_EQ(log.Count("Racer names ran out"), 2);
}

}  // namespace
}  // namespace race_test
