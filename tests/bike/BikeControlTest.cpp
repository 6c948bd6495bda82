// The player bike controller's physics step: inputs, gearbox, drivetrain limits, boost, airborne
// handling and the engine sound mix.
#include <cmath>

#include "BikeTestSupport.h"
#include "platform/prefs/Keys.h"
#include "racing/bike/PlayerSpeedManager.h"

using namespace redline::presentation;

using namespace redline::racing;

namespace bike_test {
namespace {

using rl::Vector3;

class BikeControlTest : public BikeWorld {
 protected:
  void SetUp() override {
    Ground();
    bike = &Bike();
    Step(30);  // settle on the suspension
  }
  rl::WheelCollider& Front() { return *bike->wheels[0].collider; }
  rl::WheelCollider& Rear() { return *bike->wheels[1].collider; }
  rl::Rigidbody& Body() { return *bike->myRigidbody; }
  // Holds the bike at a forward speed (m/s) for the next step, the wheels rolling with it.
  void Roll(float v) {
    Body().set_velocity(Body().transform().forward() * v);
    const float spin = v / Rear().radius;
    Front().set_angularVelocity(spin);
    Rear().set_angularVelocity(spin);
  }
  BikeControl* bike = nullptr;
};

TEST_F(BikeControlTest, WithoutControlTheBikeStandsBrakedWhateverTheInputs) {
  bike->accelFwd = 1;
  bike->steerAmount = 1;
  bike->shift = true;
  Step(20);
  EXPECT_EQ(bike->accel, 0);
  EXPECT_EQ(bike->steer, 0);
  EXPECT_FALSE(bike->shift);
  for (auto* w : {&Front(), &Rear()}) {
    EXPECT_EQ(w->motorTorque, 0);
    EXPECT_EQ(w->brakeTorque, 3000);
  }
  EXPECT_LT(glm::length(Body().velocity()), 0.05f);
}

TEST_F(BikeControlTest, ButtonSteeringReachesFullLockAfterFifteenSteps) {
  Go(*bike);
  bike->steerAmount = 1;
  Step(14);
  EXPECT_NEAR(bike->steer, 0.98f, 1e-4f);
  Step(1);
  EXPECT_FLOAT_EQ(bike->steer, 1);
  // Standing still, full lock is the whole steering angle.
  EXPECT_FLOAT_EQ(Front().steerAngle, bike->bikeSetting.maxSteerAngle);
  EXPECT_FLOAT_EQ(Rear().steerAngle, 0);
}

TEST_F(BikeControlTest, ButtonThrottleWinsOverBrakeAndOtherModesKeepTheInputs) {
  struct Case {
    float fwd, back, accel;
  };
  Go(*bike);
  for (const Case& c : {Case{0, -1, -1}, Case{1, -1, 1}, Case{0.5f, 0, 0.5f}, Case{0, 0, 0}}) {
    bike->accelFwd = c.fwd;
    bike->accelBack = c.back;
    bike->currentGear = 1;  // no reverse inversion
    bike->shiftDelay = 1e9f;
    Step(1);
    EXPECT_FLOAT_EQ(bike->accel, c.accel) << c.fwd << " " << c.back;
  }
  bike->accelFwd = 1;
  bike->steerAmount = 0.5f;
  Step(3);
  const float accel = bike->accel, steer = bike->steer;
  bike->BikeControlMode = 2;
  bike->accelFwd = 0;
  bike->steerAmount = -1;
  Step(5);
  EXPECT_EQ(bike->accel, accel);
  EXPECT_EQ(bike->steer, steer);
}

TEST_F(BikeControlTest, AutomaticGearboxStartsInFirstAndReversesWhenBrakedAtStandstill) {
  Go(*bike);
  ASSERT_EQ(bike->currentGear, 0);
  EXPECT_FALSE(bike->NeutralGear);
  bike->accelFwd = 1;
  Step(1);
  EXPECT_EQ(bike->currentGear, 1);
  bike->accelFwd = 0;
  Step(10);  // stopped again, still in first
  bike->accelBack = -1;
  Seconds(1.2f);  // the up-shift holds further shifts for one second
  EXPECT_EQ(bike->currentGear, 0);
  EXPECT_TRUE(bike->Backward);
  Seconds(2);
  // In reverse the brake input drives the bike backwards.
  EXPECT_LT(rl::Vec3::Dot(Body().velocity(), Body().transform().forward()), -1.0f);
  EXPECT_GT(bike->accel, 0);
}

TEST_F(BikeControlTest, ShiftsAreRefusedInsideTheirDelay) {
  // Manual, so that the automatic gearbox does not shift on its own meanwhile.
  bike->bikeSetting.automaticGear = false;
  bike->NeutralGear = false;
  bike->currentGear = 2;
  bike->ShiftUp();
  EXPECT_EQ(bike->currentGear, 3);
  EXPECT_FLOAT_EQ(bike->shiftTime, 1);
  Seconds(0.9f);
  bike->ShiftUp();
  bike->ShiftDown();
  EXPECT_EQ(bike->currentGear, 3) << "within 1 s of an up-shift";
  Seconds(0.2f);
  bike->ShiftDown();
  EXPECT_EQ(bike->currentGear, 2);
  EXPECT_FLOAT_EQ(bike->shiftTime, 2);
  Step(3);  // 0.06 s
  bike->ShiftDown();
  bike->ShiftUp();
  EXPECT_EQ(bike->currentGear, 2) << "within 0.1 s of a down-shift";
  Step(3);
  bike->ShiftDown();
  EXPECT_EQ(bike->currentGear, 1);
}

TEST_F(BikeControlTest, TopGearAndReverseIgnoreFurtherShiftsWithoutASound) {
  auto& gear = *bike->bikeSounds.switchGear;
  bike->currentGear = int(bike->bikeSetting.gears.size()) - 1;
  bike->ShiftUp();
  EXPECT_EQ(bike->currentGear, 5);
  bike->currentGear = 0;
  bike->ShiftDown();
  EXPECT_EQ(bike->currentGear, 0);
  EXPECT_FALSE(gear.isPlaying());
  bike->ShiftUp();
  EXPECT_TRUE(gear.isPlaying());
}

TEST_F(BikeControlTest, ManualGearboxRunsReverseNeutralFirst) {
  bike->bikeSetting.automaticGear = false;
  bike->currentGear = 0;
  bike->NeutralGear = true;
  struct Move {
    bool up;
    int gear;
    bool neutral;
  };
  const Move moves[] = {{true, 1, false},  {true, 2, false},  {false, 1, false}, {false, 0, true},
                        {false, 0, false}, {false, 0, false}, {true, 0, true},   {true, 1, false}};
  for (const Move& m : moves) {
    bike->shiftDelay = 0;
    m.up ? bike->ShiftUp() : bike->ShiftDown();
    EXPECT_EQ(bike->currentGear, m.gear);
    EXPECT_EQ(bike->NeutralGear, m.neutral);
  }
  // The gearbox keys work only with control and a manual gearbox.
  Go(*bike);
  bike->shiftDelay = 0;
  rl::Input::SimulateKeyDown(BikeControl::kShiftUpKey);
  Step(1);
  rl::Input::SimulateKeyUp(BikeControl::kShiftUpKey);
  EXPECT_EQ(bike->currentGear, 2);
}

TEST_F(BikeControlTest, NoDriveAndAHoldingBrakeAtExactlyTheForwardLimit) {
  Go(*bike);
  bike->accelFwd = 1;
  bike->currentGear = 1;
  bike->shiftDelay = 1e9f;
  struct Case {
    float aboveLimit;
    bool drives;
  };
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{-1, false}}) {
    Roll(0);
    Step(1);
    Roll(10);
    Rear().set_angularVelocity(0);  // not turning faster than wanted
    const float figure = glm::length(Body().velocity()) * 2.7f;
    bike->bikeSetting.LimitForwardSpeed = figure + c.aboveLimit;
    Rear().motorTorque = 0;
    Step(1);
    ASSERT_FLOAT_EQ(bike->speed, figure);
    if (c.drives) {
      EXPECT_GT(Rear().motorTorque, 0);
      EXPECT_EQ(Rear().brakeTorque, 0);
    } else {
      EXPECT_EQ(Rear().motorTorque, 0);
      // The limiter's 2000, or what the tyre holds when that is less (anti-lock above walking
      // pace; the torque is set from the load of the step before).
      EXPECT_LE(Rear().brakeTorque, 2000);
      EXPECT_GT(Rear().brakeTorque, 500);
    }
  }
}

TEST_F(BikeControlTest, EngineRevolutionsAboveTheCeilingFallBackAndTheLastBandIsWeak) {
  Go(*bike);
  bike->accelFwd = 1;
  bike->currentGear = 1;
  bike->shiftDelay = 1e9f;
  struct Case {
    float before, after, efficiency;
  };
  // Wheel standing: the new value is 0.95 of the old one.
  for (const Case& c : {Case{6000, 5200, 0.1f}, Case{5700, 5415, 0.05f}, Case{5550, 5272.5f, 0.05f},
                        Case{4000, 3800, 0.4f}}) {
    Roll(0);
    Front().set_angularVelocity(0);
    Rear().set_angularVelocity(0);
    bike->motorRPM = c.before;
    bike->curTorque = bike->bikeSetting.bikePower;
    Rear().motorTorque = 0;
    bike->powerShift = 100;
    Step(1);
    EXPECT_NEAR(bike->motorRPM, c.after, 0.5f) << c.before;
    EXPECT_NEAR(Rear().motorTorque, bike->bikeSetting.bikePower * bike->bikeSetting.gears[1] * c.efficiency,
                1e-2f)
        << c.before;
  }
}

TEST_F(BikeControlTest, BoostDrainsInFiveSecondsAndUnlocksAgainAboveTwenty) {
  Go(*bike);
  bike->bikeSetting.LimitForwardSpeed = 1000;
  bike->currentGear = 3;
  bike->shiftDelay = 1e9f;
  bike->shift = true;
  bike->accelFwd = 1;
  int steps = 0;
  while (bike->powerShift > 0 && steps < 400) {
    Roll(25);  // speed figure 67.5
    Step(1);
    ++steps;
    EXPECT_TRUE(bike->shifting);
    EXPECT_GT(bike->Wheelie, 0);
  }
  EXPECT_NEAR(steps * 0.02f, 5.0f, 0.05f);
  // Empty: locked until the reserve is back above 20 (about 2 s at 0.2 per step).
  int locked = 0;
  do {
    Roll(25);
    Step(1);
    ++locked;
  } while (!bike->shifting && locked < 400);
  EXPECT_NEAR(locked * 0.02f, 2.0f, 0.1f);
  EXPECT_GT(bike->powerShift, 19.5f);
}

TEST_F(BikeControlTest, NoBoostInFirstGearOrAtASpeedOfFiftyExactly) {
  Go(*bike);
  bike->shift = true;
  bike->accelFwd = 1;
  bike->shiftDelay = 1e9f;
  bike->bikeSetting.LimitForwardSpeed = 1000;
  // The largest body speed whose figure is still 50 at most.
  float v = 50 / 2.7f;
  while (v * 2.7f > 50) v = std::nextafter(v, 0.0f);
  struct Case {
    int gear;
    float speed;
    bool boosts;
  };
  for (const Case& c : {Case{1, 25, false}, Case{2, v, false}, Case{2, 25, true}}) {
    bike->currentGear = c.gear;
    bike->powerShift = 100;
    bike->shifmotor = true;
    Roll(c.speed);
    Step(1);
    EXPECT_EQ(bike->shifting, c.boosts) << c.gear << " " << c.speed;
    EXPECT_EQ(bike->powerShift < 100, c.boosts);
  }
}

TEST_F(BikeControlTest, OnlyAFullyAirborneBikeIsPulledDown) {
  // Lifted clear of the ground: both wheels in the air.
  Body().set_position(Body().position() + Vector3(0, 20, 0));
  Body().set_velocity(Vector3(0));
  Step(1);  // the wheels find no ground in this step; the controller sees it in the next
  const float before = Body().velocity().y;
  Step(1);
  EXPECT_FALSE(bike->grounded);
  EXPECT_FLOAT_EQ(Body().angularDrag, 50);
  EXPECT_EQ(Body().centerOfMass(), Vector3(0, 0.2f, 0));
  // Gravity and the force once per wheel: 2 × 10000 N on 400 kg over 0.02 s.
  const float expected = -(9.81f * 0.02f + 2 * 10000 * 0.02f / kDevBikeMass);
  EXPECT_NEAR(Body().velocity().y - before, expected, 0.01f);
}

TEST_F(BikeControlTest, AWheelieLiftsTheFrontWheelWithoutTheAirborneForce) {
  bike->Wheelie = 20;
  Step(1);
  EXPECT_TRUE(bike->grounded);  // the rear wheel's state
  EXPECT_FLOAT_EQ(Body().angularDrag, 15);
  const WheelComponent& front = bike->wheels[0];
  EXPECT_FLOAT_EQ(front.axle->localPosition().y, front.startPos.y - bike->bikeWheels.setting.Distance);
  EXPECT_GT(Body().velocity().y, -0.1f);
}

TEST_F(BikeControlTest, EngineSoundIdlesInGearZeroAndPullsUnderThrottle) {
  auto& idle = *bike->bikeSounds.IdleEngine;
  auto& low = *bike->bikeSounds.LowEngine;
  auto& high = *bike->bikeSounds.HighEngine;
  idle.volume = low.volume = high.volume = 1;
  idle.pitch = low.pitch = high.pitch = 2;
  Step(60);  // gear 0, no control
  EXPECT_NEAR(idle.volume, 0.5f, 0.01f);
  EXPECT_NEAR(low.volume, 0.3f, 0.01f);
  EXPECT_NEAR(high.volume, 0.0f, 0.01f);
  EXPECT_EQ(low.pitch, 2);
  EXPECT_EQ(high.pitch, 2);

  Go(*bike);
  bike->accelFwd = 1;
  bike->currentGear = 2;
  bike->shiftDelay = 1e9f;
  bike->motorRPM = 2000;
  Step(30);
  EXPECT_NEAR(low.volume, 0.0f, 0.01f);
  EXPECT_NEAR(high.volume, 0.5f, 0.01f);
  EXPECT_FLOAT_EQ(high.pitch, bike->Pitch);
  EXPECT_FLOAT_EQ(low.pitch, bike->Pitch);
  EXPECT_FLOAT_EQ(bike->PitchDelay, bike->Pitch);
  EXPECT_GT(bike->Pitch, 1);
  // The idle loop follows 1.8 − Pitch (the revolutions keep moving, so it lags a little).
  EXPECT_NEAR(idle.volume, 1.8f - bike->Pitch, 0.25f);
  EXPECT_LT(idle.volume, 0.8f);
  // After a shift the low loop takes over while shiftTime runs out (10 steps for an up-shift).
  bike->shiftTime = 1;
  Step(5);
  EXPECT_GT(low.volume, 0.3f);
  // Muted: every loop is silent.
  bool muted = true;
  BikeControl::soundMuted = &muted;
  Step(1);
  EXPECT_EQ(idle.volume, 0);
  EXPECT_EQ(low.volume, 0);
  EXPECT_EQ(high.volume, 0);
}

TEST_F(BikeControlTest, ACollisionLogsAndPlaysTheCrashUnlessMuted) {
  Box("Wall", {0, 1, 4}, {10, 2, 1});
  Go(*bike);
  bike->accelFwd = 1;
  Seconds(3);
  EXPECT_TRUE(log.Contains("Crash Done......................................................."));
  EXPECT_TRUE(bike->bikeSounds.lowCrash->isPlaying());
}

TEST_F(BikeControlTest, SpeedLimitComesFromTheStoredSpeedOfTheCurrentBike) {
  struct Case {
    int bike;  // -1: no keys
    int stored;
    float limit;
  };
  for (const Case& c : {Case{-1, 0, 70}, Case{2, 76, 76}, Case{0, 95, 95}}) {
    rl::PrefStore::Instance() = rl::PrefStore();
    if (c.bike >= 0) {
      rl::PrefStore::Instance().SetInt(rl::keys::CurrentBike, c.bike);
      rl::PrefStore::Instance().SetInt(rl::keys::Speed(c.bike), c.stored);
    }
    BikeControl& other = Bike({10, 0, 0});
    Step(1);
    EXPECT_FLOAT_EQ(other.bikeSetting.LimitForwardSpeed, c.limit);
    EXPECT_EQ(other.GetComponent<PlayerSpeedManager>()->BikeIndex, std::max(c.bike, 0));
    world.DestroyImmediate(other.gameObject());
  }
}

}  // namespace
}  // namespace bike_test
