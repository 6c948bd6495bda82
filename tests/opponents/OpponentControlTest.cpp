/*
 * Checks the decisions of the AI rider: speed, steering, overtaking, getting unstuck, nitro and
 * brake zones. The rider follows the marker in its Statistics; Navigate turns the marker's
 * position and rotation, the bike's motion and the sensor results into motor, brake and steering
 * inputs on the Motorbike_Controller. Tests of a single decision set the fields and call Navigate
 * directly, while tests of sensors and timers run frames of 0.02 s. Start-up applies the
 * difficulty tuning, so a first frame normally comes before a test overrides tuned values.
 */
#include <algorithm>
#include <cmath>
#include <map>

#include "OpponentFixture.h"
#include "racing/Statistics.h"
#include "racing/opponents/Brakezone.h"
#include "racing/opponents/OpponentControl.h"

namespace opponents_test {
namespace {

using Zelvo::AiDifficulty;
using Zelvo::AiState;
using Zelvo::OpponentControl;

// One opponent with the parts the tests reach into. The marker is an object of its own, not a
// child of the bike, so it stays where a test puts it.
struct Rider {
  Bike bike;
  OpponentControl* ai = nullptr;
  Zelvo::Statistics* stats = nullptr;
  rl::Transform* marker = nullptr;
};

class OpponentControlTest : public OpponentWorld {
 protected:
  // A rider standing at the origin facing +Z with its progress marker 20 m ahead; the bike is held
  // (not controllable) so only the AI's outputs are looked at.
  Rider AddRider(const rl::Vector3& at = {0, 0, 0}) {
    Rider r;
    r.bike = AddBike("Opponent", at);
    r.stats = &r.bike.root->AddComponent<Zelvo::Statistics>();
    r.ai = &r.bike.root->AddComponent<OpponentControl>();
    // Chosen before the first frame, because start-up tunes the rider for the difficulty it finds.
    // Tests that want another one change it before their first Step.
    r.ai->difficulty = AiDifficulty::Hard;
    r.marker = &world.CreateObject("Marker").transform();
    r.marker->set_position(at + rl::Vector3(0, 0.6f, 20));
    r.stats->target = r.marker;
    r.bike.controller->controllable = false;
    return r;
  }
  // Another racer: a box whose root carries statistics.
  rl::GameObject& AddOtherRacer(const rl::Vector3& at) {
    rl::GameObject& go = Box("OtherRacer", at, {0.6f, 1.2f, 1.8f});
    // The Statistics component is what makes the side sensors treat this box as a racer; a plain
    // box counts as a wall.
    go.AddComponent<Zelvo::Statistics>();
    return go;
  }
  // Runs one frame before raising the flag, so the components' start-up is over by then. That
  // frame also steps riders already in the world and can overwrite fields set on them earlier.
  Zelvo::RaceManager& StartedRace() {
    auto& race = world.CreateObject("RaceManager").AddComponent<Zelvo::RaceManager>();
    Step(1);
    race.raceStarted = true;
    return race;
  }
};

TEST_F(OpponentControlTest, ThrottleFollowsTheGapToTheWantedSpeed) {
  Ground();
  Rider r = AddRider();
  Step(1);
  ASSERT_EQ(r.ai->accelerationWander, 0);  // Hard: no fluctuation
  Zelvo::Motorbike_Controller& bike = *r.bike.controller;
  struct Case {
    float speed, throttle, motor, brake;
  };
  // The wanted speed is 150 and one unit of gap is worth full throttle: 149.5 gives 0.5 and 75 is
  // clamped to 1. A negative throttle becomes brake, so 150.5 gives no motor and 0.5 brake.
  for (const Case& k : {Case{150, 0, 0, 0}, Case{75, 1, 1, 0}, Case{149.5f, 0.5f, 0.5f, 0},
                        Case{150.5f, -0.5f, 0, 0.5f}, Case{200, -1, 0, 1}}) {
    // Navigate is called without running a frame, since a frame would measure the speed again from
    // the resting body and replace this value.
    bike.currentSpeed = k.speed;
    r.ai->Navigate();
    EXPECT_FLOAT_EQ(r.ai->throttle, k.throttle) << "speed " << k.speed;
    EXPECT_FLOAT_EQ(bike.motorInput, k.motor) << "speed " << k.speed;
    EXPECT_FLOAT_EQ(bike.brakeInput, k.brake) << "speed " << k.speed;
  }
}

TEST_F(OpponentControlTest, WanderMakesTheThrottleFluctuateOnEasy) {
  Ground();
  Rider r = AddRider();
  r.ai->difficulty = AiDifficulty::Easy;
  Step(1);
  EXPECT_GE(r.ai->accelerationWander, 0.5f);
  EXPECT_LE(r.ai->accelerationWander, 0.75f);
  // At standstill the gap alone would ask for full throttle, so whatever is missing from 1 comes
  // from the wander. A wander of 0.6 allows 0.4 to 1.
  r.bike.controller->currentSpeed = 0;
  r.ai->Navigate();
  EXPECT_LE(r.ai->throttle, 1.0f);
  EXPECT_GE(r.ai->throttle, 1 - r.ai->accelerationWander);
}

TEST_F(OpponentControlTest, BendsAndSpinsAskForCaution) {
  Ground();
  Rider r = AddRider();
  Step(1);
  r.bike.controller->currentSpeed = 100;
  struct Case {
    float bend, required;
  };
  // Caution grows with the angle up to 45° and lowers the wanted speed from 150 to 30 % of it.
  // Half caution at 22.5° lies midway between 150 and 45, at 97.5; 90° is clamped to the same 45
  // as 45°.
  for (const Case& k : {Case{0, 150}, Case{22.5f, 150 * 0.65f}, Case{45, 45}, Case{90, 45}}) {
    r.marker->set_rotation(rl::Quat::Euler(0, k.bend, 0));
    r.ai->Navigate();
    EXPECT_NEAR(r.ai->requiredSpeed, k.required, 1e-3f) << "bend " << k.bend;
  }
  // A spin of 1.5 rad/s with the default caution amount asks for full caution too.
  r.marker->set_rotation(rl::Quat::identity);
  // The marker points straight ahead again, so the caution measured here comes from the spin
  // alone.
  r.bike.body->set_angularVelocity({0, 1.5f, 0});
  r.ai->Navigate();
  EXPECT_NEAR(r.ai->cautionRequired, 1, 1e-3f);
  EXPECT_NEAR(r.ai->requiredSpeed, 45, 1e-2f);
}

TEST_F(OpponentControlTest, SteersTowardsTheAimPointAndAgainstItWhenReversing) {
  Ground();
  Rider r = AddRider();
  Step(1);
  r.ai->maxWanderDistance = 0;
  r.marker->set_position({10, 0.6f, 10});  // 45° to the right
  r.bike.controller->currentSpeed = 10;
  r.ai->Navigate();
  EXPECT_NEAR(r.ai->targetAngle, 45, 0.5f);
  // Each degree is worth 0.01 of steering, so 45° gives 0.45.
  EXPECT_NEAR(r.ai->newSteer, 0.45f, 0.01f);
  EXPECT_NEAR(r.bike.controller->steerInput, 0.45f, 0.01f);
  r.ai->reverse = true;
  r.ai->Navigate();
  EXPECT_NEAR(r.bike.controller->steerInput, -0.45f, 0.01f);
  EXPECT_EQ(r.bike.controller->motorInput, 0);
  // Full brake is how the AI backs up: the controller turns braking at standstill into reverse
  // drive.
  EXPECT_EQ(r.bike.controller->brakeInput, 1);
  // The side sensors' value counts twice.
  r.ai->reverse = false;
  r.ai->avoidanceSteer = 0.05f;
  r.ai->FeedInput(0, 0, 0.2f);
  // 0.2 of steering plus twice 0.05 of avoidance makes 0.3.
  EXPECT_FLOAT_EQ(r.bike.controller->steerInput, 0.3f);
}

TEST_F(OpponentControlTest, SideSensorsPushAwayFromRacersOnly) {
  Ground();
  Rider r = AddRider();
  Step(1);
  rl::GameObject& racer = AddOtherRacer({2, 0.6f, 0});  // right beside the bike
  Step(1);
  EXPECT_TRUE(r.ai->somethingRight);
  EXPECT_FALSE(r.ai->somethingLeft);
  // Negative steers left, away from the racer on the right.
  EXPECT_FLOAT_EQ(r.ai->avoidanceSteer, -0.05f);
  racer.transform().set_position({-2, 0.6f, 0});
  Step(1);
  EXPECT_TRUE(r.ai->somethingLeft);
  EXPECT_FLOAT_EQ(r.ai->avoidanceSteer, 0.05f);
  // A racer being respawned (IgnoreCollision layer) is seen but not treated as a racer; a wall
  // neither.
  racer.set_layer(rl::LayerMask::NameToLayer("IgnoreCollision"));
  Step(1);
  EXPECT_TRUE(r.ai->somethingLeft);
  EXPECT_EQ(r.ai->avoidanceSteer, 0);
  world.Destroy(racer);
  // The wall goes on the right because the destroyed racer stood on the left, so somethingRight
  // can only come from the wall.
  Box("Wall", {2, 0.6f, 0}, {0.5f, 2, 4});
  Step(1);
  EXPECT_TRUE(r.ai->somethingRight);
  EXPECT_EQ(r.ai->avoidanceSteer, 0);
}

// An overtake starts on a racer 10 m ahead and slightly right, aims 1.5 m left of the marker, and
// ends after 5 s, once the racer is passed and more than 5 m behind, or more than 20 m away.
TEST_F(OpponentControlTest, OvertakeStartsOffsetsAndEnds) {
  // One way for an overtake to end. endsWithin and notBefore bracket the time measured from the
  // move; a notBefore of 0 sets no lower limit.
  struct End {
    const char* name;
    rl::Vector3 moveTo;  // where the other racer goes once the overtake is under way
    float endsWithin;    // seconds
    float notBefore;
  };
  // Each position triggers one condition only. At (3, 10) the racer is still ahead and within 20
  // m, which leaves the timer; at z = -6 it is passed but near; at (3, 21) it is about 21.2 m
  // away.
  for (const End& e : {End{"time-out", {3, 0.6f, 10}, 5.2f, 4.9f}, End{"passed", {0.3f, 0.6f, -6}, 0.1f, 0},
                       End{"out of reach", {3, 0.6f, 21}, 0.1f, 0}}) {
    SCOPED_TRACE(e.name);
    // Starts from an empty scene, so the racer of the previous case cannot be sensed again.
    world.UnloadScene();
    Ground();
    Rider r = AddRider();
    // Without wander the aim point differs from the marker by the overtaking offset alone, which
    // allows the tight tolerance below.
    r.ai->maxWanderDistance = 0;
    Step(1);
    rl::GameObject& racer = AddOtherRacer({0.3f, 0.6f, 10});
    Step(2);
    ASSERT_EQ(r.ai->aiState, AiState::Overtaking);
    EXPECT_TRUE(r.ai->overtakeNow);
    EXPECT_TRUE(r.ai->somethingFront);
    EXPECT_EQ(r.ai->overtakeTarget.get(), &racer.transform());
    EXPECT_FLOAT_EQ(r.ai->avoidOffset, -1.5f);
    r.ai->Navigate();
    EXPECT_NEAR(r.ai->offsetTargetPos.x, r.marker->position().x - 1.5f, 1e-4f);

    racer.transform().set_position(e.moveTo);
    float t = 0;
    // The cap of 10 s turns an overtake that never ends into a failed expectation instead of an
    // endless loop.
    while (r.ai->aiState == AiState::Overtaking && t < 10) {
      Step(1);
      t += 0.02f;
    }
    EXPECT_EQ(r.ai->aiState, AiState::FollowingPath);
    EXPECT_LE(t, e.endsWithin);
    EXPECT_GE(t, e.notBefore);
    EXPECT_EQ(r.ai->overtakeCounter, 0);
    Step(2);
    // The state changes first and the routine clears its flag later, hence the two extra frames.
    EXPECT_FALSE(r.ai->overtakeNow);  // the routine has finished
  }
}

TEST_F(OpponentControlTest, BumpingARacerAheadStartsAnOvertake) {
  Ground();
  Rider r = AddRider();
  Step(1);
  rl::GameObject& racer = AddOtherRacer({0, 0.6f, 1.2f});  // touching the front of the bike
  // Moved 0.2 m closer to force the contact that this test is about.
  racer.transform().set_position({0, 0.6f, 1.0f});
  Step(3);
  EXPECT_EQ(r.ai->aiState, AiState::Overtaking);
}

TEST_F(OpponentControlTest, StuckAgainstAWallReversesAfterTwoSecondsAndRespawnsAfterTen) {
  Ground();
  Rider r = AddRider();
  Box("Wall", {0, 0.6f, 3}, {6, 3, 0.5f});
  rl::Transform& node = world.CreateObject("Node").transform();
  node.set_position({0, 0, -30});
  r.stats->lastPassedNode = &node;
  StartedRace();
  r.stats->lastPassedNode = &node;  // the statistics' start-up resets it from the race's route
  // Counts frames from the race start but leaves out those spent reversing, which get their own
  // counter. The time until the respawn is therefore the sum of both.
  int frames = 0;
  while (!r.ai->reverse && frames < 1000) {
    Step(1);
    ++frames;
  }
  EXPECT_NEAR(frames * 0.02f, 2.0f, 0.06f);
  EXPECT_TRUE(r.ai->somethingFront);
  // Backing up lasts about three seconds.
  int reversing = 0;
  while (r.ai->reverse && reversing < 1000) {
    Step(1);
    ++reversing;
  }
  EXPECT_NEAR(reversing * 0.02f, 3.0f, 0.1f);
  // The bike is held and cannot actually back away, so the stuck time runs on through the
  // reversing towards ten seconds.
  EXPECT_FALSE(OutOfTheWay(*r.bike.root));
  while (!OutOfTheWay(*r.bike.root) && frames < 2000) {
    Step(1);
    ++frames;
  }
  ASSERT_TRUE(OutOfTheWay(*r.bike.root));
  EXPECT_NEAR((frames + reversing) * 0.02f, 10.0f, 0.1f);
  // The respawn starts the stuck time from zero; otherwise the rider would be respawned again at
  // once.
  EXPECT_LT(r.ai->stuckTimer, 0.1f);
  Step(2);
  EXPECT_NEAR(r.bike.root->transform().position().z, -30, 0.5f);
  // Out of the others' way for three seconds.
  int apart = 2;
  // Starts at 2 because two frames have already run since the respawn.
  while (OutOfTheWay(*r.bike.root) && apart < 1000) {
    Step(1);
    ++apart;
  }
  EXPECT_NEAR(apart * 0.02f, 3.0f, 0.05f);
}

TEST_F(OpponentControlTest, NoStuckCheckBeforeTheStart) {
  Ground();
  Rider r = AddRider();
  Box("Wall", {0, 0.6f, 3}, {6, 3, 0.5f});
  // Four seconds, twice the time after which a rider in a started race begins to reverse.
  Step(200);
  EXPECT_FALSE(r.ai->reverse);
  EXPECT_EQ(r.ai->stuckTimer, 0);
}

TEST_F(OpponentControlTest, NitroPadsGiveFiveSecondsAtTheirProbability) {
  Ground();
  Rider r = AddRider();
  Step(1);
  r.ai->nitroProbability = 0.75f;
  Zelvo::Motorbike_Controller& bike = *r.bike.controller;
  // The draw is compared with the probability.
  for (float draw : {0.76f, 1.0f}) {
    r.ai->NitroPad(draw);
    EXPECT_FALSE(bike.usingNitro) << draw;
  }
  // A draw equal to the probability still gives nitro.
  r.ai->NitroPad(0.75f);
  EXPECT_TRUE(bike.usingNitro);
  // 4.9 s and then 0.2 s more put the end of the burn between 4.9 and 5.1 s.
  world.RunSeconds(4.9, 0.02);
  EXPECT_TRUE(bike.usingNitro);
  world.RunSeconds(0.2, 0.02);
  EXPECT_FALSE(bike.usingNitro);

  // Through real pad triggers: about three pads in four give nitro.
  rl::GameObject& pad = Box("Pad", {0, 0.6f, 0}, {4, 3, 4});
  pad.set_tag("NitroTrigger");
  pad.GetComponent<rl::BoxCollider>()->isTrigger = true;
  int given = 0;
  const int pads = 400;
  for (int i = 0; i < pads; ++i) {
    // Switching the pad on around the standing bike makes it enter the trigger anew on each pass.
    pad.SetActive(true);
    Step(2);
    if (bike.usingNitro) ++given;
    pad.SetActive(false);
    // Lets the burn run out before the next pad, so that usingNitro reflects that pad's draw
    // alone.
    world.RunSeconds(5.1, 0.05);
    ASSERT_FALSE(bike.usingNitro);
  }
  // For 400 draws at 0.75 the standard deviation is about 0.022, so 0.07 allows a little over
  // three of them.
  EXPECT_NEAR(double(given) / pads, 0.75, 0.07);
}

TEST_F(OpponentControlTest, BrakeZoneHoldsTheSpeedUntilLeft) {
  Ground();
  Rider r = AddRider();
  Step(1);
  rl::GameObject& zone = Box("Zone", {0, 0.6f, 0}, {6, 3, 6});
  zone.GetComponent<rl::BoxCollider>()->isTrigger = true;
  zone.AddComponent<Zelvo::Brakezone>().targetSpeed = 60;
  Step(3);
  EXPECT_TRUE(r.ai->brakezone);
  EXPECT_EQ(r.ai->topSpeed, 60);
  zone.transform().set_position({0, 0.6f, 100});
  Step(3);
  EXPECT_FALSE(r.ai->brakezone);
  EXPECT_EQ(r.ai->topSpeed, 150);
  // The zone's speed is kept after leaving it, and the knocked-out case below falls back on this
  // 60.
  EXPECT_EQ(r.ai->brakeSpeed, 60);
  // A knocked-out racer keeps racing at the brake speed.
  r.stats->knockedOut = true;
  Step(1);
  EXPECT_EQ(r.ai->topSpeed, 60);
}

TEST_F(OpponentControlTest, DifficultyTuning) {
  Ground();
  Rider r = AddRider();
  r.ai->randomBehaviour = false;
  Step(1);
  OpponentControl& ai = *r.ai;
  // The tuning draws some values at random, so it is repeated to test the limits on many draws.
  for (int i = 0; i < 50; ++i) {
    ai.SetDifficulty(AiDifficulty::Easy);
    EXPECT_EQ(ai.accelerationSensitivity, 0.5f);
    EXPECT_GE(ai.accelerationWander, 0.5f);
    EXPECT_LE(ai.accelerationWander, 0.75f);
    EXPECT_LE(ai.nitroProbability, 0.25f);
    ai.SetDifficulty(AiDifficulty::Meduim);
    EXPECT_EQ(ai.brakeSensitivity, 0.8f);
    EXPECT_GE(ai.nitroProbability, 0.25f);
    EXPECT_LE(ai.nitroProbability, 0.75f);
    ai.SetDifficulty(AiDifficulty::Hard);
    EXPECT_EQ(ai.accelerationWander, 0);
    EXPECT_GE(ai.wanderRate, 0.01f);
    EXPECT_LE(ai.wanderRate, 0.1f);
    EXPECT_GE(ai.nitroProbability, 0.5f);
  }
  // Custom changes nothing, so the values and the difficulty of the last Hard call remain.
  ai.SetDifficulty(AiDifficulty::Custom);
  EXPECT_EQ(ai.difficulty, AiDifficulty::Hard);
  EXPECT_EQ(ai.accelerationWander, 0);
}

}  // namespace
}  // namespace opponents_test
