// Keyboard steering on the player's bike in a real race scene, through the real input path: key
// events into the input layer, real frames, the desktop keys driving the gameplay camera's hooks.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "RaceHarness.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "racing/bike/BikeControl.h"

using namespace redline::racing;

namespace wholegame {
namespace {

// The player's bike on the first straight of GameScene1 at a speed figure of 65, throttle held.
struct Ride {
  RaceHarness h{{.seed = 3, .autopilot = false}};
  BikeControl* bike = nullptr;
  rl::Rigidbody* body = nullptr;

  bool Start() {
    h.SetCareer(0, 0, 0);
    if (!h.LoadLevel(0) || !h.RunToGreen()) return false;
    rl::GameObject* p = h.world().FindWithTag("Player");
    bike = p ? p->GetComponent<BikeControl>() : nullptr;
    body = p ? p->GetComponent<rl::Rigidbody>() : nullptr;
    if (!bike || !body) return false;
    rl::Input::SimulateKeyDown(rl::KeyCode::W);
    return h.RunUntil([&] { return bike->speed >= 65; }, 20);
  }
  float Heading() const { return bike->transform().eulerAngles().y; }
  // The front wheel's steering as a share of its lock at the present speed.
  float SteerShare() const {
    const BikeSetting& s = bike->bikeSetting;
    const float lock = s.maxSteerAngle / std::clamp(bike->speed / s.maxSteerAngle, 1.0f, s.maxSteerAngle);
    return std::fabs(bike->wheels[0].collider->steerAngle) / lock;
  }
};

TEST(KeyboardSteering, ATapSteersALittleAndTheSteeringComesBackToTheCentre) {
  rl::LogCapture log(false);
  Ride r;
  ASSERT_TRUE(r.Start());
  const float heading = r.Heading();
  // A tenth of a second on Left: the steering follows the "Horizontal" axis, 3 units a second.
  rl::Input::SimulateKeyDown(rl::KeyCode::LeftArrow);
  float peak = 0;
  for (int f = 0; f < 6; ++f) {
    r.h.Frame();
    peak = std::max(peak, r.SteerShare());
  }
  rl::Input::SimulateKeyUp(rl::KeyCode::LeftArrow);
  for (int f = 0; f < 12; ++f) {
    r.h.Frame();
    peak = std::max(peak, r.SteerShare());
  }
  EXPECT_LT(peak, 0.31f) << "a tap steered harder than the axis it is";
  EXPECT_EQ(r.bike->wheels[0].collider->steerAngle, 0) << "back in the centre 0.2 s after the tap";
  r.h.RunFrames(108);  // two seconds in all
  const float turned = std::fabs(rl::Mathf::DeltaAngle(heading, r.Heading()));
  EXPECT_LT(turned, 3.5f) << "the tap turned the bike by " << turned << " degrees";
  EXPECT_LT(std::fabs(r.body->angularVelocity().y), 0.01f) << "still turning";
}

TEST(KeyboardSteering, AHeldKeyReachesFullLockAndReturnsOnRelease) {
  rl::LogCapture log(false);
  Ride r;
  ASSERT_TRUE(r.Start());
  rl::Input::SimulateKeyDown(rl::KeyCode::RightArrow);
  r.h.RunFrames(30);
  EXPECT_GT(r.SteerShare(), 0.99f) << "full lock after half a second";
  EXPECT_GT(r.bike->steer, 0.99f);
  rl::Input::SimulateKeyUp(rl::KeyCode::RightArrow);
  r.h.RunFrames(6);
  EXPECT_GT(r.bike->steer, 0.5f) << "the axis falls back at 3 units a second, not at once";
  r.h.RunFrames(18);
  EXPECT_EQ(r.bike->steer, 0) << "centred 0.4 s after the release";
}

}  // namespace
}  // namespace wholegame
