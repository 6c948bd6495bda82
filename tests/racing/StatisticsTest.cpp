// Racer statistics: node registration, laps, the finish, best laps, wrong way and respawn.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RacingFixture.h"
#include "platform/core/Log.h"
#include "platform/data/Reflection.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/Keys.h"
#include "race/PlayerData.h"
#include "race/RaceGlobalData.h"
#include "race/RaceUI.h"
#include "racing/Checkpoint.h"
#include "racing/ProgressTracker.h"
#include "racing/Statistics.h"

using namespace redline::race;

namespace racing_test {
namespace {

using rl::Vector3;
using Zelvo::Statistics;

std::string SceneTwo() { return "GameScene2"; }

// The player's input as the manager finds it on a racer, by its type name.
struct StandInInput : rl::Component {};

class Racer : public RaceWorld {
 protected:
  void SetUp() override {
    RaceWorld::SetUp();
    rl::TypeRegistry::Instance().Component<StandInInput>("PlayerControl",
                                                         [](rl::FieldBuilder<StandInInput>&) {});
    Statistics::activeSceneName = &SceneTwo;
    race = &AddRaceManager();
    race->totalLaps = 1;
    race->raceStarted = true;
    ui = &world.CreateObject("RaceUI").AddComponent<Zelvo::RaceUI>();
    director = &world.CreateObject("Director").AddComponent<RaceGlobalData>();
    particals = &world.CreateObject("Particals");
    particals->SetActive(false);
    director->Particals = particals->handle();

    // Four path nodes 100 m apart under the path container.
    rl::GameObject& pathRoot = world.CreateObject("Path");
    for (int k = 0; k < 4; ++k) {
      rl::GameObject& node = world.CreateObject("Node" + std::to_string(k), &pathRoot.transform());
      node.transform().set_position({float(k) * 100, 0, 0});
      nodes.push_back(&node.transform());
    }
    race->pathContainer = pathRoot.transform();
    marker = &world.CreateObject("Marker").transform();
    finishLine = &world.CreateObject("Finish");
    finishLine->set_tag("FinishLine");
  }
  void TearDown() override {
    Statistics::activeSceneName = nullptr;
    RaceWorld::TearDown();
  }

  // A racer with statistics fed by the test's marker, started (one frame run). With `manual` its
  // per-frame update is switched off so the test runs each step itself.
  Statistics& AddRacer(bool player, bool manual = true) {
    rl::GameObject& go = world.CreateObject(player ? "Player" : "Opponent");
    if (player) go.set_tag("Player");
    world.CreateObject("Body", &go.transform());
    Statistics& s = go.AddComponent<Statistics>();
    s.target = *marker;
    world.RunFrames(1, 0.02);
    if (manual) s.set_enabled(false);
    return s;
  }

  // Where the manager's respawn leaves a racer: just above the node, its parts (the body under the
  // racer's root) on the layer that ignores the other racers.
  static int PartsLayer(const Statistics& s) { return s.transform().GetChild(0)->gameObject().layer(); }
  static bool PutBackOn(const Statistics& s, const rl::Transform* node) {
    return node &&
           rl::Vec3::Distance(s.transform().position(), node->position() + Vector3(0, 0.1f, 0)) < 1e-3f &&
           PartsLayer(s) == rl::LayerMask::NameToLayer("IgnoreCollision");
  }
  static bool PutBack(const Statistics& s) { return PutBackOn(s, s.lastPassedNode.get()); }

  // The coins the store holds: the manager pays the reward of the place it was told at the end.
  static int Coins() { return rl::PrefStore::Instance().GetInt(rl::keys::TotalCoins, 0); }

  int Shown(const std::string& text) const {
    int n = 0;
    for (const auto& info : ui->raceInfoShown) n += info.info == text;
    return n;
  }

  Zelvo::RaceManager* race = nullptr;
  Zelvo::RaceUI* ui = nullptr;
  RaceGlobalData* director = nullptr;
  rl::GameObject* particals = nullptr;
  rl::GameObject* finishLine = nullptr;
  rl::Transform* marker = nullptr;
  std::vector<rl::Transform*> nodes;
};

TEST_F(Racer, StartUpCollectsThePathAndStartsOnLapOne) {
  Statistics& s = AddRacer(true);
  EXPECT_TRUE(s.IsPlayer);
  EXPECT_EQ(s.lap, 1);
  EXPECT_EQ(s.currentNodeNumber, 1);
  ASSERT_EQ(s.path.size(), 4u);
  EXPECT_EQ(s.path[2].get(), nodes[2]);
  // Nothing registered yet; the player's last-node flag is set every frame.
  EXPECT_EQ(s.passednodes, (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(s.lastPassedNode.get(), nodes[0]);
}

TEST_F(Racer, InertWithoutARaceManager) {
  world.Destroy(race->gameObject());
  world.RunFrames(1, 0.02);
  Statistics& s = AddRacer(false, false);
  EXPECT_FALSE(s.enabled());
  EXPECT_TRUE(s.path.empty());
}

struct FinishCase {
  const char* name;
  const char* tag;
  bool player;
  bool continueAfterFinish;
};

class OneLapFinish : public Racer, public ::testing::WithParamInterface<FinishCase> {};

TEST_P(OneLapFinish, FirstPassOverTheLineFinishes) {
  race->continueAfterFinish = GetParam().continueAfterFinish;
  race->raceRewards = {{.currency = 500}, {.currency = 200}, {.currency = 100}};
  Zelvo::PlayerData::currency = 0;
  const int coins = Coins();
  finishLine->set_tag(GetParam().tag);
  // A rival crossed the line first; the ranking has not written the places since.
  AddRacer(false).finishedRace = true;
  Statistics& s = AddRacer(GetParam().player, false);
  const auto& input = s.gameObject().AddComponent<StandInInput>();
  s.rank = 1;
  world.RunFrames(1, 0.02);
  s.HandleTrigger(*finishLine);

  EXPECT_EQ(s.lap, 2);
  EXPECT_TRUE(s.finishedRace);
  EXPECT_EQ(Shown("Final Lap!"), 0);
  // The player's finish ends the race in second place: the manager pays second place (and the
  // results screen the bonus it shows).
  EXPECT_EQ(race->raceCompleted, GetParam().player);
  EXPECT_EQ(Coins() - coins, GetParam().player ? 200 + RaceGlobalData::kWinBonus : 0);
  EXPECT_EQ(particals->activeSelf(), GetParam().player);
  // Without the hand-over to the AI the manager takes the racer's input away.
  EXPECT_EQ(input.enabled(), GetParam().continueAfterFinish);

  s.HandleTrigger(*finishLine);  // the finish acts once
  EXPECT_EQ(s.lap, 2);
  EXPECT_EQ(Coins() - coins, GetParam().player ? 200 + RaceGlobalData::kWinBonus : 0);
}

INSTANTIATE_TEST_SUITE_P(Racers, OneLapFinish,
                         ::testing::Values(FinishCase{"PlayerOnFinishLine", "FinishLine", true, true},
                                           FinishCase{"PlayerOnFinish", "Finish", true, false},
                                           FinishCase{"OpponentHandedToAI", "FinishLine", false, true},
                                           FinishCase{"OpponentInputDisabled", "Finish", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Racer, PlayerWhoSkippedNodesStillCountsTheLap) {
  race->totalLaps = 3;
  Statistics& s = AddRacer(true, false);  // the marker never comes near a node
  world.RunFrames(2, 0.02);
  EXPECT_EQ(s.currentNodeNumber, 1);
  s.HandleTrigger(*finishLine);
  EXPECT_EQ(s.lap, 2);
  EXPECT_FALSE(s.finishedRace);
}

TEST_F(Racer, OpponentTrustsTheLineAndOtherVolumesCountNothing) {
  race->totalLaps = 3;
  Statistics& s = AddRacer(false);
  rl::GameObject& wall = world.CreateObject("Wall");
  s.HandleTrigger(wall);
  EXPECT_EQ(s.lap, 1);
  s.HandleTrigger(*finishLine);
  EXPECT_EQ(s.lap, 2);
}

TEST_F(Racer, FinalLapMessageOnTheLastLapThenFinishAfterIt) {
  race->totalLaps = 3;
  Statistics& s = AddRacer(true);
  s.RegisterNodes();  // the player's last node flag
  s.HandleTrigger(*finishLine);
  EXPECT_EQ(Shown("Final Lap!"), 0);
  s.RegisterNodes();
  s.HandleTrigger(*finishLine);
  EXPECT_EQ(s.lap, 3);
  EXPECT_EQ(Shown("Final Lap!"), 1);
  EXPECT_FALSE(s.finishedRace);
  s.RegisterNodes();
  s.HandleTrigger(*finishLine);
  EXPECT_TRUE(s.finishedRace);
}

TEST_F(Racer, BestLapIsStoredOnceAndOnlyBeatenByAFasterLap) {
  race->totalLaps = 10;
  race->raceStarted = false;  // the test sets the lap clock itself
  Statistics& s = AddRacer(true);
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  const std::string realKey = "BestTimeFloatGameScene2", textKey = "BestTimeGameScene2";

  auto lapIn = [&](float seconds) {
    s.RegisterNodes();
    s.lapTimeCounter = seconds;
    s.HandleTrigger(*finishLine);
  };
  lapIn(42.5f);
  EXPECT_FLOAT_EQ(prefs.GetFloat(realKey, -1), 42.5f);
  EXPECT_EQ(prefs.GetString(textKey), "00:42:50");
  EXPECT_EQ(Shown("New best time!"), 1);
  EXPECT_FLOAT_EQ(s.bestLapCounter, 42.5f);
  EXPECT_EQ(s.bestLapTime, "00:42:50");
  EXPECT_EQ(s.lapTimeCounter, 0);  // a counting-up lap clock starts again

  lapIn(50);  // slower: nothing stored, no message
  EXPECT_FLOAT_EQ(prefs.GetFloat(realKey, -1), 42.5f);
  EXPECT_EQ(prefs.GetString(textKey), "00:42:50");
  EXPECT_EQ(Shown("New best time!"), 1);
  EXPECT_FLOAT_EQ(s.bestLapCounter, 42.5f);

  lapIn(40.25f);  // faster: stored again with the message
  EXPECT_FLOAT_EQ(prefs.GetFloat(realKey, -1), 40.25f);
  EXPECT_EQ(prefs.GetString(textKey), "00:40:25");
  EXPECT_EQ(Shown("New best time!"), 2);
  EXPECT_FLOAT_EQ(s.bestLapCounter, 40.25f);
}

TEST_F(Racer, OpponentsStoreNoBestLap) {
  race->totalLaps = 3;
  Statistics& s = AddRacer(false);
  s.lapTimeCounter = 30;
  s.HandleTrigger(*finishLine);
  EXPECT_FALSE(rl::PrefStore::Instance().HasKey(rl::keys::BestTimeFloat("GameScene2")));
  EXPECT_FLOAT_EQ(s.bestLapCounter, 30);
}

TEST_F(Racer, RaceClocksRunOnlyWhileRacing) {
  race->raceStarted = false;
  Statistics& s = AddRacer(false);
  s.RaceClocks(0.5f);
  EXPECT_EQ(s.totalTimeCounter, 0);
  race->raceStarted = true;
  s.RaceClocks(0.5f);
  s.RaceClocks(0.25f);
  EXPECT_FLOAT_EQ(s.lapTimeCounter, 0.75f);
  EXPECT_FLOAT_EQ(s.totalTimeCounter, 0.75f);
  EXPECT_EQ(s.currentLapTime, "00:00:75");
  s.finishedRace = true;
  s.RaceClocks(1);
  EXPECT_FLOAT_EQ(s.totalTimeCounter, 0.75f);
}

// ---- wrong way ----

class WrongWay : public Racer {
 protected:
  // The racer faces back along the marker's heading; the marker 10 m ahead.
  Statistics& Reversed(bool player) {
    Statistics& s = AddRacer(player);
    marker->set_position({0, 0, 10});
    s.transform().set_eulerAngles({0, 180, 0});
    return s;
  }
};

TEST_F(WrongWay, SpeedFourNeverBuildsTheTimer) {
  for (bool player : {true, false}) {
    Statistics& s = Reversed(player);
    for (int k = 0; k < 20; ++k) s.WrongWayCheck(0.25f, 4);
    EXPECT_EQ(s.wrongwayTimer, 0) << player;
    EXPECT_FALSE(s.goingWrongway) << player;
  }
}

TEST_F(WrongWay, SpeedFiveRaisesTheFlagOneFrameAfterTheTimerReachesOneSecond) {
  for (bool player : {true, false}) {
    Statistics& s = Reversed(player);
    for (int k = 0; k < 4; ++k) s.WrongWayCheck(0.25f, 5);
    EXPECT_FLOAT_EQ(s.wrongwayTimer, 1.0f) << player;
    EXPECT_FALSE(s.goingWrongway) << player;
    s.WrongWayCheck(0.25f, 5);
    EXPECT_TRUE(s.goingWrongway) << player;
    s.transform().set_eulerAngles({0, 0, 0});  // turned round: the timer drops at once
    s.WrongWayCheck(0.25f, 5);
    EXPECT_EQ(s.wrongwayTimer, 0) << player;
  }
}

struct HeadingCase {
  float marker, racer;
  bool reversed;
};

class Headings : public WrongWay, public ::testing::WithParamInterface<HeadingCase> {};

TEST_P(Headings, ReversedWhenTheGapIsFrom120To230) {
  Statistics& s = AddRacer(false);
  marker->set_eulerAngles({0, GetParam().marker, 0});
  s.transform().set_eulerAngles({0, GetParam().racer, 0});
  s.WrongWayCheck(0.5f, 10);
  EXPECT_EQ(s.wrongwayTimer > 0, GetParam().reversed);
}

INSTANTIATE_TEST_SUITE_P(Gaps, Headings,
                         ::testing::Values(HeadingCase{0, 180, true}, HeadingCase{0, 125, true},
                                           HeadingCase{0, 225, true}, HeadingCase{0, 115, false},
                                           HeadingCase{0, 235, false}, HeadingCase{350, 170, true},
                                           HeadingCase{10, 350, false}, HeadingCase{90, 90, false}));

TEST_F(WrongWay, PlayerFarFromTheMarkerIsFlaggedUntilBackWithinFifty) {
  Statistics& s = AddRacer(true);
  struct Step {
    float distance;
    bool expected;
  };
  // From 70 m at once; 55 m keeps either value; only below 50 m clears it.
  const Step steps[] = {{55, false}, {70, true},  {60, true}, {50, true},
                        {49, false}, {64, false}, {66, true}};
  for (const Step& step : steps) {
    marker->set_position({0, 0, step.distance});
    s.WrongWayCheck(0.02f, 0);
    EXPECT_EQ(s.goingWrongway, step.expected) << step.distance;
  }
}

TEST_F(WrongWay, OpponentsIgnoreTheDistance) {
  Statistics& s = AddRacer(false);
  marker->set_position({0, 0, 70});
  s.WrongWayCheck(0.02f, 0);
  EXPECT_FALSE(s.goingWrongway);
}

// ---- nodes and respawn ----

TEST_F(Racer, NodesRegisterInOrderNodeZeroOnlyOnLaterLaps) {
  Statistics& s = AddRacer(false);
  marker->set_position(nodes[0]->position());
  s.RegisterNodes();
  EXPECT_EQ(s.currentNodeNumber, 1);  // node 0 is skipped on the first lap
  marker->set_position(nodes[2]->position());
  s.RegisterNodes();
  EXPECT_EQ(s.currentNodeNumber, 1);  // node 1 comes first
  for (int k = 1; k < 4; ++k) {
    marker->set_position(nodes[size_t(k)]->position() + Vector3(0, 0, 9.5f));  // within 10 m
    s.RegisterNodes();
    EXPECT_TRUE(s.passednodes[size_t(k)]);
    EXPECT_EQ(s.lastPassedNode.get(), nodes[size_t(k - 1)]);
  }
  EXPECT_TRUE(s.passedAllNodes);
  EXPECT_EQ(s.currentNodeNumber, 0);  // wrapped
  marker->set_position(nodes[0]->position());
  s.RegisterNodes();
  EXPECT_EQ(s.currentNodeNumber, 1);
  EXPECT_EQ(s.lastPassedNode.get(), nodes[3]);  // the node before node 0 is the last one
}

TEST_F(Racer, OneNodePathDoesNotReadPastItsEnd) {
  for (size_t k = 1; k < nodes.size(); ++k) world.DestroyImmediate(nodes[k]->gameObject());
  Statistics& s = AddRacer(false);
  ASSERT_EQ(s.path.size(), 1u);
  marker->set_position(nodes[0]->position());
  s.RegisterNodes();
  EXPECT_TRUE(s.passednodes[0]);
  EXPECT_EQ(s.currentNodeNumber, 0);
}

struct RespawnCase {
  const char* name;
  bool finished, knockedOut, respawned;
};

class WrongWayRespawn : public Racer, public ::testing::WithParamInterface<RespawnCase> {};

TEST_P(WrongWayRespawn, PutsTheRacerOnTheNodeBeforeTheLastRegistered) {
  race->forceWrongwayRespawn = true;
  Statistics& s = AddRacer(false);
  for (int k = 1; k <= 2; ++k) {
    marker->set_position(nodes[size_t(k)]->position());
    s.RegisterNodes();
  }
  ASSERT_EQ(s.lastPassedNode.get(), nodes[1]);
  s.finishedRace = GetParam().finished;
  s.knockedOut = GetParam().knockedOut;
  s.goingWrongway = true;
  for (int k = 0; k < 3; ++k) s.RespawnCheck(0.25f);
  EXPECT_FALSE(PutBack(s));
  s.RespawnCheck(0.25f);
  if (GetParam().respawned) {
    EXPECT_TRUE(PutBackOn(s, nodes[1]));
    EXPECT_EQ(s.reviveTimer, 0);
    // Out of the others' way for a second, then back among them.
    world.RunFrames(45, 0.02);
    EXPECT_TRUE(PutBackOn(s, nodes[1]));
    world.RunFrames(10, 0.02);
    EXPECT_EQ(PartsLayer(s), rl::LayerMask::NameToLayer("Player"));
  } else {
    EXPECT_FALSE(PutBack(s));
  }
}

INSTANTIATE_TEST_SUITE_P(States, WrongWayRespawn,
                         ::testing::Values(RespawnCase{"Racing", false, false, true},
                                           RespawnCase{"FinishedOnly", true, false, true},
                                           RespawnCase{"KnockedOutOnly", false, true, true},
                                           RespawnCase{"FinishedAndKnockedOut", true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The player's bike can come to rest where it cannot ride on, or drop through the track after a
// hard crash: well below the node it last passed it is put back there at once, and after standing
// still for the stuck time of a started race too. Opponents have their own recovery.
struct RecoveryCase {
  const char* name;
  bool player;
  bool finished;
  float depth;  // below the last node
  bool respawned;
};

class FellThrough : public Racer, public ::testing::WithParamInterface<RecoveryCase> {};

TEST_P(FellThrough, PutsThePlayerBackOnTheLastNodeAtOnce) {
  const RecoveryCase& c = GetParam();
  Statistics& s = AddRacer(c.player);
  for (int k = 1; k <= 2; ++k) {
    marker->set_position(nodes[size_t(k)]->position());
    s.RegisterNodes();
  }
  ASSERT_EQ(s.lastPassedNode.get(), nodes[1]);
  s.finishedRace = c.finished;
  s.transform().set_position(nodes[1]->position() + Vector3(3, -c.depth, 40));
  s.RespawnCheck(0.02f);
  EXPECT_EQ(PutBackOn(s, nodes[1]), c.respawned);
}

INSTANTIATE_TEST_SUITE_P(Cases, FellThrough,
                         ::testing::Values(RecoveryCase{"PlayerFarBelow", true, false, 15, true},
                                           RecoveryCase{"PlayerDownAHill", true, false, 5, false},
                                           RecoveryCase{"OpponentFarBelow", false, false, 15, false},
                                           RecoveryCase{"FinishedPlayerFarBelow", true, true, 15, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Racer, APlayerStandingStillForTheStuckTimeIsPutBackOnTheLastNode) {
  Statistics& s = AddRacer(true);
  auto& body = s.gameObject().AddComponent<rl::Rigidbody>();
  body.useGravity = false;
  for (int k = 1; k <= 2; ++k) {
    marker->set_position(nodes[size_t(k)]->position());
    s.RegisterNodes();
  }
  s.transform().set_position(nodes[1]->position() + Vector3(14, 0, 30));  // against a barrier
  // Rolling slowly on: never stuck, however long.
  body.set_velocity({0, 0, 2});
  for (int k = 0; k < 1000; ++k) s.RespawnCheck(0.02f);
  EXPECT_FALSE(PutBack(s));
  // Still: put back once the stuck time has passed, not before (a crash's rest is shorter).
  body.set_velocity({0, 0, 0.3f});
  const int steps = int(Statistics::kStuckSeconds / 0.02f);
  for (int k = 0; k < steps - 2; ++k) s.RespawnCheck(0.02f);
  EXPECT_FALSE(PutBack(s));
  for (int k = 0; k < 4; ++k) s.RespawnCheck(0.02f);
  EXPECT_TRUE(PutBackOn(s, nodes[1]));
  // Not while the race has not started: wedged again and still, it stays where it is.
  race->raceStarted = false;
  s.transform().set_position(nodes[1]->position() + Vector3(14, 0, 30));
  body.set_velocity({0, 0, 0.3f});
  for (int k = 0; k < 2 * steps; ++k) s.RespawnCheck(0.02f);
  ExpectVec(s.transform().position(), nodes[1]->position() + Vector3(14, 0, 30));
}

TEST_F(Racer, APlayerMakingNoHeadwayAlongTheRouteIsPutBackOnTheLastNode) {
  // Rocking against a barrier or turning on the spot off the track, never still for long, the
  // player gets no farther along the route than its best: put back once that has lasted.
  Statistics& s = AddRacer(true);
  auto& tracker = s.gameObject().AddComponent<Zelvo::ProgressTracker>();
  tracker.set_enabled(false);  // its progress is set by hand below
  s.target = *marker;
  for (int k = 1; k <= 2; ++k) {
    marker->set_position(nodes[size_t(k)]->position());
    s.RegisterNodes();
  }
  const int steps = int(Statistics::kNoHeadwaySeconds / 0.02f);
  // Riding on: headway all the time, never put back.
  for (int k = 0; k < 3 * steps; ++k) {
    tracker.progressDistance = 0.2f * float(k);
    s.RespawnCheck(0.02f);
  }
  EXPECT_FALSE(PutBack(s));
  // Back and forth just short of its best: put back once the time has passed.
  const float best = tracker.progressDistance;
  for (int k = 0; k < steps - 10; ++k) {  // its last headway was up to four steps before
    tracker.progressDistance = best - 3.0f + 2.5f * std::fabs(std::sin(0.05f * float(k)));
    s.RespawnCheck(0.02f);
  }
  EXPECT_FALSE(PutBack(s));
  for (int k = 0; k < 12; ++k) s.RespawnCheck(0.02f);
  EXPECT_TRUE(PutBackOn(s, nodes[1]));
  // A finished player is left alone, however long it makes no headway.
  s.finishedRace = true;
  s.transform().set_position({7, 0, 7});
  for (int k = 0; k < 2 * steps; ++k) s.RespawnCheck(0.02f);
  ExpectVec(s.transform().position(), {7, 0, 7});
}

TEST_F(Racer, NoRespawnUnlessTheManagerForcesIt) {
  Statistics& s = AddRacer(false);
  s.goingWrongway = true;
  for (int k = 0; k < 8; ++k) s.RespawnCheck(0.25f);
  EXPECT_FALSE(PutBack(s));
  EXPECT_EQ(s.reviveTimer, 0);
}

// ---- other race types ----

TEST_F(Racer, CheckpointRaceCountsDownAddsTimeAndKnocksOutAtZero) {
  race->_raceType = Zelvo::RaceType::Checkpoints;
  race->timerType = Zelvo::TimerType::CountDown;
  rl::GameObject& container = world.CreateObject("Checkpoints");
  rl::GameObject& gate = world.CreateObject("Gate", &container.transform());
  auto& cp = gate.AddComponent<Zelvo::Checkpoint>();
  cp.checkpointType = Zelvo::CheckpointType::TimeCheckpoint;
  cp.timeToAdd = 5;
  rl::GameObject& trap = world.CreateObject("Trap", &container.transform());
  trap.AddComponent<Zelvo::Checkpoint>().checkpointType = Zelvo::CheckpointType::Speedtrap;
  race->checkpointContainer = container.transform();

  race->raceStarted = false;
  Statistics& s = AddRacer(true);
  race->raceStarted = true;
  ASSERT_EQ(s.checkpoints.size(), 1u);  // only the time checkpoint counts here
  EXPECT_FLOAT_EQ(s.lapTimeCounter, 10);
  s.HandleTrigger(gate);
  s.HandleTrigger(gate);  // once per lap
  s.HandleTrigger(trap);
  EXPECT_EQ(s.checkpoint, 1);
  EXPECT_FLOAT_EQ(s.lapTimeCounter, 15);
  EXPECT_EQ(Shown("+ 00:05:00"), 1);

  for (int k = 0; k < 14; ++k) s.RaceClocks(1);
  EXPECT_FALSE(s.knockedOut);
  s.RaceClocks(1);
  EXPECT_TRUE(s.knockedOut);
  EXPECT_EQ(Shown(s.racerDetails.racerName + " timed out."), 1);
  s.RaceClocks(1);  // the clock has stopped
  EXPECT_FLOAT_EQ(s.lapTimeCounter, 0);
  EXPECT_EQ(Shown(s.racerDetails.racerName + " timed out."), 1);
}

TEST_F(Racer, TimeTrialLapsNeverFinish) {
  race->_raceType = Zelvo::RaceType::TimeTrial;
  Statistics& s = AddRacer(false);
  EXPECT_TRUE(s.infiniteLaps);
  for (int k = 0; k < 3; ++k) s.HandleTrigger(*finishLine);
  EXPECT_EQ(s.lap, 4);
  EXPECT_FALSE(s.finishedRace);
}

}  // namespace
}  // namespace racing_test
