// Ranking: the table sort with its tie-break and the positions written every half second.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RacingFixture.h"
#include "racing/ProgressTracker.h"
#include "racing/RankManager.h"
#include "racing/Statistics.h"

namespace racing_test {
namespace {

using Zelvo::ProgressTracker;
using Zelvo::RankManager;
using Zelvo::Statistics;

class Ranking : public RaceWorld {
 protected:
  struct Racer {
    Statistics* stats;
    ProgressTracker* tracker;
  };

  void SetUp() override {
    RaceWorld::SetUp();
    race = &AddRaceManager();
    race->totalLaps = 1;
    AddCircuit({{0, 0, 0}, {25, 0, 0}, {25, 0, 25}, {0, 0, 25}});
    ranks = &world.CreateObject("Ranking").AddComponent<RankManager>();
  }

  // A racer whose completion the test sets by hand (its tracker does not update it).
  Racer AddRacer(const std::string& name, float completion) {
    rl::GameObject& go = world.CreateObject(name);
    Racer r{&go.AddComponent<Statistics>(), &go.AddComponent<ProgressTracker>()};
    r.tracker->set_enabled(false);
    r.tracker->raceCompletion = completion;
    return r;
  }

  std::vector<int> Ranks(const std::vector<Racer>& racers) const {
    std::vector<int> out;
    for (const Racer& r : racers) out.push_back(r.stats->rank);
    return out;
  }

  Zelvo::RaceManager* race = nullptr;
  RankManager* ranks = nullptr;
};

TEST_F(Ranking, SixRacersLeaveSixRowsAfterTheFirstRefresh) {
  ASSERT_EQ(ranks->racerRanks.size(), 100u);
  for (int k = 0; k < 6; ++k) AddRacer(std::string(1, char('A' + k)), float(k));
  ranks->RefreshRacerCount();
  EXPECT_EQ(ranks->racerRanks.size(), 6u);
  EXPECT_EQ(ranks->totalRacers, 6);
  EXPECT_EQ(ranks->currentRacers, 6);
  ranks->RefreshRacerCount();  // a second refresh adds nobody twice
  EXPECT_EQ(ranks->racerStats.size(), 6u);
}

TEST_F(Ranking, NothingIsAssignedBeforeTheFirstRefresh) {
  Racer a = AddRacer("A", 30);
  world.RunFrames(30, 0.02);
  EXPECT_EQ(a.stats->rank, 0);
  EXPECT_EQ(ranks->racerRanks.size(), 100u);
}

TEST_F(Ranking, PositionsFollowCompletionFirstAfterATenthThenEveryHalfSecond) {
  std::vector<Racer> r{AddRacer("A", 10), AddRacer("B", 30), AddRacer("C", 20)};
  ranks->RefreshRacerCount();
  world.RunFrames(4, 0.02);  // 0.08 s
  EXPECT_EQ(Ranks(r), (std::vector<int>{0, 0, 0}));
  world.RunFrames(2, 0.02);  // 0.12 s: first assignment
  EXPECT_EQ(Ranks(r), (std::vector<int>{3, 1, 2}));
  ASSERT_TRUE(ranks->racerRanks[0].racer == r[1].stats->gameObject().handle());

  r[0].tracker->raceCompletion = 40;  // A takes the lead
  world.RunFrames(20, 0.02);          // 0.52 s: the table is sorted, the positions wait
  EXPECT_TRUE(ranks->racerRanks[0].racer == r[0].stats->gameObject().handle());
  EXPECT_EQ(r[0].stats->rank, 3);
  world.RunFrames(6, 0.02);  // 0.64 s: second assignment (0.6 s)
  EXPECT_EQ(Ranks(r), (std::vector<int>{1, 2, 3}));
}

struct TieCase {
  const char* name;
  int rankOfFirstAdded;
  int rankOfSecondAdded;
};

class Ties : public Ranking, public ::testing::WithParamInterface<TieCase> {};

// Both racers sit on the same rounded completion: whoever held the better position keeps it,
// whatever order the racers were added in.
TEST_P(Ties, KeepThePreviousOrder) {
  Racer first = AddRacer("First", 12.34f);
  Racer second = AddRacer("Second", 12.34f);
  first.stats->rank = GetParam().rankOfFirstAdded;
  second.stats->rank = GetParam().rankOfSecondAdded;
  ranks->RefreshRacerCount();
  for (int k = 0; k < 3; ++k) {
    world.RunFrames(30, 0.02);
    EXPECT_EQ(first.stats->rank, GetParam().rankOfFirstAdded);
    EXPECT_EQ(second.stats->rank, GetParam().rankOfSecondAdded);
  }
  EXPECT_NEAR(ranks->racerRanks[0].raceCompletion, 12.34f - 1.0f / 10000, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Orders, Ties,
                         ::testing::Values(TieCase{"FirstAddedLeads", 1, 2},
                                           TieCase{"SecondAddedLeads", 2, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct KnockoutCase {
  const char* name;
  int knockedOut;             // index of the racer knocked out
  std::vector<int> expected;  // positions afterwards (the knocked-out racer keeps its old one)
};

class AfterKnockout : public Ranking, public ::testing::WithParamInterface<KnockoutCase> {};

TEST_P(AfterKnockout, RemainingRacersArePlacedOneToCurrentRacers) {
  std::vector<Racer> r{AddRacer("A", 50), AddRacer("B", 40), AddRacer("C", 30), AddRacer("D", 20)};
  ranks->RefreshRacerCount();
  world.RunFrames(10, 0.02);
  ASSERT_EQ(Ranks(r), (std::vector<int>{1, 2, 3, 4}));

  race->KnockoutRacer(*r[size_t(GetParam().knockedOut)].stats);
  EXPECT_EQ(ranks->currentRacers, 3);
  EXPECT_EQ(ranks->totalRacers, 4);
  r[3].tracker->raceCompletion = 45;  // D passes B and C
  world.RunFrames(30, 0.02);
  EXPECT_EQ(Ranks(r), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Racers, AfterKnockout,
    ::testing::Values(
        KnockoutCase{"LastPlace", 3, {1, 2, 3, 4}},  // D out: keeps 4; its later pass counts for nothing
        KnockoutCase{"Leader", 0, {1, 2, 3, 1}},     // A out: keeps 1; D, B, C fill 1…3
        KnockoutCase{"Middle", 2, {1, 3, 3, 2}}),    // C out: keeps 3; A, D, B fill 1…3
    [](const auto& info) { return std::string(info.param.name); });

// Racers over the line keep the places they crossed it in (the rewards were paid for them), and
// head the table in that order, whatever a racer still riding reads: one past the line on a lap
// that does not count reads more than 100.
TEST_F(Ranking, FinishedRacersKeepTheirPlacesOfArrival) {
  std::vector<Racer> r{AddRacer("Winner", 100), AddRacer("Second", 100), AddRacer("Riding", 100.4f)};
  r[0].stats->finishedRace = true;
  r[0].stats->rank = 1;
  r[1].stats->finishedRace = true;
  r[1].stats->rank = 2;
  r[1].tracker->raceCompletion = 99.97f;  // its tracker stopped short of the line
  ranks->RefreshRacerCount();
  world.RunFrames(40, 0.02);
  EXPECT_EQ(Ranks(r), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(ranks->racerRanks[0].racer == r[0].stats->gameObject().handle());
  EXPECT_TRUE(ranks->racerRanks[1].racer == r[1].stats->gameObject().handle());
  EXPECT_TRUE(ranks->racerRanks[2].racer == r[2].stats->gameObject().handle());
}

TEST_F(Ranking, SpeedTrapRacesOrderBySpeedRecord) {
  race->_raceType = Zelvo::RaceType::SpeedTrap;
  Racer slow = AddRacer("Slow", 90);
  Racer fast = AddRacer("Fast", 10);
  slow.stats->speedRecord = 100;
  fast.stats->speedRecord = 250;
  ranks->RefreshRacerCount();
  world.RunFrames(10, 0.02);
  EXPECT_EQ(fast.stats->rank, 1);
  EXPECT_EQ(slow.stats->rank, 2);
}

TEST_F(Ranking, CompletionThatIsNotANumberSortsLast) {
  Racer broken = AddRacer("Broken", std::numeric_limits<float>::quiet_NaN());
  Racer fine = AddRacer("Fine", 1);
  ranks->RefreshRacerCount();
  world.RunFrames(10, 0.02);
  EXPECT_EQ(fine.stats->rank, 1);
  EXPECT_EQ(broken.stats->rank, 2);
}

TEST_F(Ranking, DriftRacesPlaceByThePointThresholds) {
  race->_raceType = Zelvo::RaceType::Drift;
  Racer a = AddRacer("A", 80);
  ranks->RefreshRacerCount();
  world.RunFrames(10, 0.02);
  EXPECT_EQ(a.stats->rank, 4);  // no drift points: below bronze
  race->bronzeDriftPoints = 0;
  world.RunFrames(25, 0.02);
  EXPECT_EQ(a.stats->rank, 3);
}

// The gone racer's row must not leave a stale copy of another racer's row behind (which would give
// that racer two rows and the lower position).
TEST_F(Ranking, DestroyedRacerIsSkipped) {
  Racer a = AddRacer("A", 50);
  Racer b = AddRacer("B", 40);
  ranks->RefreshRacerCount();
  world.RunFrames(10, 0.02);
  world.Destroy(a.stats->gameObject());
  b.tracker->raceCompletion = 60;
  world.RunFrames(30, 0.02);
  EXPECT_EQ(b.stats->rank, 1);
}

}  // namespace
}  // namespace racing_test
