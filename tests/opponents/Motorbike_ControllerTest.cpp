#include <cmath>
#include <vector>

#include "OpponentFixture.h"
#include "audio_settings/RaceSoundManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collision.h"

namespace opponents_test {
namespace {

using Zelvo::Motorbike_Controller;
using Zelvo::SpeedUnit;

class MotorbikeTest : public OpponentWorld {
 protected:
  // A started bike on the ground (one frame run).
  Bike StartedBike() {
    Ground();
    Bike b = AddBike("Opponent", {0, 0, 0});
    Step(1);
    return b;
  }
};

TEST_F(MotorbikeTest, DefaultGearSpeedsComeFromTheTopSpeed) {
  Bike b = StartedBike();
  EXPECT_EQ(b.controller->gearSpeeds, (std::vector<float>{0, 25, 50, 75, 100, 210}));
  EXPECT_EQ(b.controller->currentGear, 1);
  EXPECT_EQ(b.controller->topspeedCache, 150);
  EXPECT_EQ(b.controller->speedLimit, 150);
  EXPECT_EQ(b.controller->nitroTopSpeed, 170);
}

TEST_F(MotorbikeTest, GearClimbsWithSpeedAndStaysInsideTheTable) {
  Bike b = StartedBike();
  Motorbike_Controller& c = *b.controller;
  struct Case {
    float speed;
    int gear;
  };
  // 215 is past the last gear's 210 (a nitro burn above the table): the gear stays at the top.
  for (const Case& k :
       {Case{0, 1}, Case{24, 1}, Case{30, 2}, Case{99, 4}, Case{100, 5}, Case{215, 5}, Case{400, 5}}) {
    c.currentGear = 1;
    c.currentSpeed = k.speed;
    b.rear->set_angularVelocity(50);  // rolling forwards
    for (int i = 0; i < 10; ++i) c.GearChange();
    EXPECT_EQ(c.currentGear, k.gear) << "speed " << k.speed;
    EXPECT_LT(size_t(c.currentGear), c.gearSpeeds.size());
  }
  // Rolling backwards the gear does not climb; slowing down drops it again.
  c.currentGear = 1;
  c.currentSpeed = 100;
  b.rear->set_angularVelocity(-50);
  c.GearChange();
  EXPECT_EQ(c.currentGear, 1);
  c.currentGear = 5;
  c.currentSpeed = 40;
  for (int i = 0; i < 10; ++i) c.GearChange();
  EXPECT_EQ(c.currentGear, 2);
}

TEST_F(MotorbikeTest, TinyGearTablesNeverIndexOutsideThemselves) {
  for (int gears : {0, 1, 2}) {
    Bike b = AddBike("Opponent" + std::to_string(gears), {float(gears) * 5, 0, 0});
    b.controller->numberOfGears = gears;
    Step(1);
    Motorbike_Controller& c = *b.controller;
    c.currentSpeed = 300;
    b.rear->set_angularVelocity(50);
    for (int i = 0; i < 5; ++i) {
      c.GearChange();
      c.EngineSound();
    }
    if (!c.gearSpeeds.empty()) {
      EXPECT_LT(size_t(c.currentGear), c.gearSpeeds.size());
    }
    EXPECT_GE(c.currentGear, 0);
  }
}

// The smallest velocity along +Z whose speed figure is exactly `figure`.
float VelocityForFigure(const Motorbike_Controller& c, float figure) {
  float v = c.ToMetresPerSecond(figure);
  for (int i = 0; i < 64 && c.ToSpeedUnit(rl::Vec3::Magnitude({0, 0, v})) < figure; ++i)
    v = std::nextafter(v, 1e9f);
  for (int i = 0; i < 64 && c.ToSpeedUnit(rl::Vec3::Magnitude({0, 0, v})) > figure; ++i)
    v = std::nextafter(v, 0.0f);
  return v;
}

TEST_F(MotorbikeTest, SpeedFigureRoundsHalvesToEven) {
  Bike b = StartedBike();
  Motorbike_Controller& c = *b.controller;
  for (SpeedUnit unit : {SpeedUnit::MPH, SpeedUnit::KPH}) {
    c._speedUnit = unit;
    struct Case {
      float figure, shown;
    };
    for (const Case& k :
         {Case{150.5f, 150}, Case{151.5f, 152}, Case{2.5f, 2}, Case{0.5f, 0}, Case{3.4f, 3}}) {
      const float v = VelocityForFigure(c, k.figure);
      ASSERT_EQ(c.ToSpeedUnit(rl::Vec3::Magnitude({0, 0, v})), k.figure);
      c.MeasureSpeed({0, 0, v});
      EXPECT_EQ(c.currentSpeed, k.shown) << k.figure;
      c.MeasureSpeed({0, 0, -v});  // backwards counts the same, never negative
      EXPECT_EQ(c.currentSpeed, k.shown);
    }
  }
  b.body->set_velocity({0, 0, 10});
  c._speedUnit = SpeedUnit::KPH;
  Step(1);
  EXPECT_NEAR(c.currentSpeed, 36, 1);  // measured from the body every frame
}

TEST_F(MotorbikeTest, LimiterCutsVelocityBackToTheLimit) {
  Bike b = StartedBike();
  Motorbike_Controller& c = *b.controller;
  const rl::Vector3 dir = rl::Vec3::Normalized({0.2f, 0, 1});
  b.body->set_velocity(dir * (151 / 2.237f));
  b.rear->motorTorque = 800;
  c.currentSpeed = 150;  // at the limit: nothing happens
  c.SpeedLimiter();
  EXPECT_NEAR(rl::Vec3::Magnitude(b.body->velocity()), 151 / 2.237f, 1e-3f);
  EXPECT_EQ(b.rear->motorTorque, 800);
  c.currentSpeed = 151;  // one above
  c.SpeedLimiter();
  EXPECT_NEAR(rl::Vec3::Magnitude(b.body->velocity()), 150 / 2.237f, 1e-3f);
  EXPECT_NEAR(rl::Vec3::Dot(rl::Vec3::Normalized(b.body->velocity()), dir), 1.0f, 1e-5f);
  EXPECT_EQ(b.rear->motorTorque, 0);
}

TEST_F(MotorbikeTest, BrakeAtStandstillReversesUnderTheLimitOfTen) {
  Bike b = StartedBike();
  Motorbike_Controller& c = *b.controller;
  Step(30);  // settle on the suspension
  c.brakeInput = 1;
  Step(2);
  EXPECT_TRUE(c.reversing);
  EXPECT_EQ(c.speedLimit, 10);
  EXPECT_EQ(b.rear->motorTorque, -c.engineTorque);
  EXPECT_EQ(b.rear->brakeTorque, 0);
  float fastest = 0;
  for (int i = 0; i < 300; ++i) {
    Step(1);
    fastest = std::max(fastest, c.currentSpeed);
  }
  EXPECT_LT(c.velocityDir.z, -1.0f);  // going backwards
  EXPECT_LE(fastest, 12);             // held near 10 by the limiter
  EXPECT_GE(fastest, 8);
  // Letting go of the brake ends the reverse state and restores the top speed's limit.
  c.brakeInput = 0;
  Step(1);
  EXPECT_FALSE(c.reversing);
  EXPECT_EQ(c.speedLimit, 150);
}

TEST_F(MotorbikeTest, BrakingWhileMovingForwardBrakesTheRearWheel) {
  Bike b = StartedBike();
  Motorbike_Controller& c = *b.controller;
  c.velocityDir = {0, 0, 10};
  c.brakeInput = 0.5f;
  c.Brake();
  EXPECT_EQ(b.rear->brakeTorque, 0.5f * c.brakeTorque);
  EXPECT_EQ(b.rear->motorTorque, 0);
  c.ReverseState();
  EXPECT_FALSE(c.reversing);
}

TEST_F(MotorbikeTest, SteeringRangeNarrowsWithSpeed) {
  Bike b = StartedBike();
  Motorbike_Controller& c = *b.controller;
  struct Case {
    float speed, input, range, wheel;
  };
  for (const Case& k : {Case{0, 1, 30, 30}, Case{150, 1, 25, 25}, Case{75, -1, 27.5f, -27.5f},
                        Case{0, 3, 30, 30}, Case{0, -3, 30, -30}, Case{450, 1, 15, 15}}) {
    c.currentSpeed = k.speed;
    c.steerInput = k.input;
    c.Steering();
    EXPECT_FLOAT_EQ(c.currentSteerAngle, k.range) << "speed " << k.speed;
    EXPECT_FLOAT_EQ(b.front->steerAngle, k.wheel) << "speed " << k.speed << " input " << k.input;
  }
}

TEST_F(MotorbikeTest, NitroDrainsInFourSecondsAndRefillsInTen) {
  Bike b = StartedBike();
  Motorbike_Controller& c = *b.controller;
  c.enableNitro = true;
  c.usingNitro = true;
  c.motorInput = 1;
  const float dt = 0.02f;
  for (int i = 0; i < 190; ++i) c.Nitro(dt);  // 3.8 s
  EXPECT_GT(c.nitroCapacity, 0);
  EXPECT_EQ(c.topSpeed, 170);
  c.ReverseState();
  EXPECT_EQ(c.speedLimit, 170);              // the limiter follows the raised top speed
  for (int i = 0; i < 11; ++i) c.Nitro(dt);  // 4.02 s
  EXPECT_EQ(c.nitroCapacity, 0);
  c.Nitro(dt);  // empty: the burn stops
  EXPECT_EQ(c.topSpeed, 150);

  c.usingNitro = false;
  for (int i = 0; i < 490; ++i) c.Nitro(dt);  // 9.8 s
  EXPECT_LT(c.nitroCapacity, 1);
  EXPECT_EQ(c.topSpeed, 150);
  for (int i = 0; i < 15; ++i) c.Nitro(dt);  // 10.1 s
  EXPECT_EQ(c.nitroCapacity, 1);
}

TEST_F(MotorbikeTest, NitroNeedsThrottleAndAReserve) {
  Bike b = StartedBike();
  Motorbike_Controller& c = *b.controller;
  c.usingNitro = true;
  c.motorInput = 0;
  c.Nitro(0.02f);
  EXPECT_EQ(c.topSpeed, 150);
  EXPECT_EQ(c.nitroCapacity, 1);  // requested but not burning: no refill either, none drained
  c.motorInput = 1;
  c.nitroCapacity = 0;
  c.Nitro(0.02f);
  EXPECT_EQ(c.topSpeed, 150);
}

TEST_F(MotorbikeTest, CrashSoundOnlyFromFiveMetresPerSecondThroughTheSoundManager) {
  Bike b = StartedBike();
  Motorbike_Controller& c = *b.controller;
  Zelvo::SoundManager::instance = nullptr;
  const std::vector<int16_t> samples(4410, 1000);
  c.crashSounds = {std::make_shared<rl::AudioClip>("crash", samples, 1, 44100)};
  c.currentSpeed = 52.5f;
  std::vector<rl::ContactPoint> contacts(2);
  contacts[0].point = {1, 0, 0};
  contacts[1].point = {2, 0, 0};
  auto oneShots = [&] {
    int n = 0;
    for (rl::AudioSource* s : world.FindObjectsOfType<rl::AudioSource>())
      if (s->gameObject().name() == "One shot audio") {
        ++n;
        EXPECT_FLOAT_EQ(s->volume, 0.5f);
        EXPECT_EQ(s->minDistance, 1);
      }
    return n;
  };
  c.CrashSound(5.0f, contacts);
  EXPECT_EQ(oneShots(), 0) << "no race sound manager in the scene";
  rl::GameObject& manager = world.CreateObject("Sounds");
  manager.AddComponent<rl::AudioSource>();
  manager.AddComponent<Zelvo::SoundManager>();
  c.CrashSound(4.0f, contacts);
  EXPECT_EQ(oneShots(), 0);
  c.CrashSound(5.0f, contacts);
  EXPECT_EQ(oneShots(), 2);  // one per contact point
}

// A loop source keeps the clip it came with unless the controller names one of its own.
TEST_F(MotorbikeTest, SoundSourcesTakeTheControllersClipsOnlyWhenItHasThem) {
  const std::vector<int16_t> samples(441, 500);
  const auto own = std::make_shared<rl::AudioClip>("own", samples, 1, 44100);
  const auto named = std::make_shared<rl::AudioClip>("named", samples, 1, 44100);
  for (const bool controllerNames : {false, true}) {
    SCOPED_TRACE(controllerNames ? "controller names clips" : "controller names none");
    Ground();
    rl::AudioSource* engine = nullptr;
    rl::AudioSource* nitro = nullptr;
    Bike b = AddBike("Opponent", {0, 0, 0}, 0, [&](rl::GameObject& root) {
      engine = &root.AddComponent<rl::AudioSource>();
      nitro = &world.CreateObject("Nitro", &root.transform()).AddComponent<rl::AudioSource>();
      engine->clip = nitro->clip = own;
    });
    b.controller->engineAudioSource = engine;
    b.controller->nitroAudioSource = nitro;
    if (controllerNames) b.controller->engineSound = b.controller->nitroSound = named;
    Step(1);
    EXPECT_EQ(engine->clip, controllerNames ? named : own);
    EXPECT_EQ(nitro->clip, controllerNames ? named : own);
    EXPECT_TRUE(engine->isPlaying() && engine->loop);
    EXPECT_FALSE(nitro->isPlaying());
    world.UnloadScene();
  }
}

TEST_F(MotorbikeTest, RaceManagerHoldsTheBikeUntilTheStart) {
  Ground();
  world.CreateObject("RaceManager").AddComponent<Zelvo::RaceManager>();
  Bike b = AddBike("Opponent", {0, 0, 0});
  b.controller->motorInput = 1;
  Step(50);
  EXPECT_FALSE(b.controller->controllable);
  EXPECT_EQ(b.rear->motorTorque, 0);
  EXPECT_NEAR(b.root->transform().position().z, 0, 0.05f);
  b.controller->controllable = true;
  Step(100);
  EXPECT_GT(b.controller->currentSpeed, 20);
  EXPECT_GT(b.root->transform().position().z, 5);
}

TEST_F(MotorbikeTest, FullThrottleReachesTopSpeedAndStaysUpright) {
  Ground();
  Bike b = AddBike("Opponent", {0, 0, 0});
  b.controller->_speedUnit = SpeedUnit::KPH;
  b.controller->topSpeed = 80;
  b.controller->motorInput = 1;
  Step(600);
  EXPECT_NEAR(b.controller->currentSpeed, 80, 2);
  EXPECT_NEAR(rl::Vec3::Dot(b.root->transform().up(), rl::Vec3::up), 1.0f, 0.02f);
  EXPECT_NEAR(b.root->transform().position().x, 0, 0.5f);
}

// Full throttle from a standstill on flat ground. The only forward pushes are the boost and the
// rear tyre, which passes on at most the engine torque over the wheel radius: so the bike gains
// nearly what the boost alone gives (the body's drag takes a little) and never more than both
// together. The forces act per physics step, so the frame length changes nothing, and the limiter
// holds the top speed whatever it is.
TEST_F(MotorbikeTest, FullThrottlePullsWithinItsForcesAtAnyFrameRate) {
  Ground();
  struct Run {
    double frame;
    float top;       // km/h
    float t100 = 0;  // seconds from standstill to 100 km/h (0: never)
  };
  Run runs[] = {{1.0 / 60, 150}, {1.0 / 30, 150}, {1.0 / 144, 150}, {1.0 / 60, 60}, {1.0 / 60, 285}};
  float x = 0;
  for (Run& run : runs) {
    SCOPED_TRACE(testing::Message() << "frame " << run.frame << " s, top " << run.top << " km/h");
    Bike b = AddBike("Opponent", {x, 0, -450});
    x += 10;
    Motorbike_Controller& bike = *b.controller;
    bike._speedUnit = SpeedUnit::KPH;
    bike.topSpeed = run.top;
    bike.motorInput = 1;
    const float mass = b.body->mass;
    const float most = (bike.boost + bike.engineTorque / b.rear->radius) / mass;  // m/s²
    const float least = 0.9f * bike.boost / mass;
    float fastest = 0;
    for (float t = 0; t < 14; t += float(run.frame)) {
      world.RunFrames(1, run.frame);
      const float v = rl::Vec3::Magnitude(b.body->velocity());
      fastest = std::max(fastest, v);
      if (run.t100 == 0 && v * 3.6f >= 100) run.t100 = t;
    }
    b.root->SetActive(false);
    EXPECT_NEAR(fastest * 3.6f, run.top, 2.5f);
    if (run.top < 100) {
      EXPECT_EQ(run.t100, 0);
      continue;
    }
    ASSERT_GT(run.t100, 0);
    EXPECT_GE(run.t100, 100 / 3.6f / most);
    EXPECT_LE(run.t100, 100 / 3.6f / least);
    EXPECT_NEAR(run.t100, runs[0].t100, 0.1f);
  }
}

}  // namespace
}  // namespace opponents_test
