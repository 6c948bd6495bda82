// The showroom's rotation controls: drag to turn and ease back, the axis-driven turn, the spin.
#include <gtest/gtest.h>

#include <cmath>

#include "garage/Rotate.h"
#include "garage/Scrollcontroller.h"
#include "garage/SmoothgRotation.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

using namespace redline::garage;

namespace {

// At this frame time 60 frames make one second, which gives the frame counts below their meaning.
constexpr double kDt = 1.0 / 60.0;

float Heading(const rl::GameObject& go) { return go.transform().localEulerAngles().y; }

struct ShowroomWorld : ::testing::Test {
  rl::World world;
  ShowroomWorld() {
    // The time scale is static and outlives a world, so it is set back to 1 in case an earlier
    // test changed it.
    rl::Time::set_timeScale(1);
    rl::InstallInput(world);
  }
  ~ShowroomWorld() override {
    // Input is static too. Releasing the button and running one more frame keeps a press from
    // reaching the next test.
    rl::Input::SimulateMouseUp(0, {0, 0});
    world.RunFrames(1, kDt);
  }
  void Frames(int n) { world.RunFrames(n, kDt); }
};

TEST_F(ShowroomWorld, DraggingLeftTurnsTowardsTheRestAnglePlusAFifthPerPixelThenEasesBack) {
  rl::GameObject& model = world.CreateObject("Model");
  auto& drag = model.AddComponent<SmoothgRotation>();
  model.transform().set_rotation(rl::Quat::Euler(0, 99, 0));
  Frames(1);
  rl::Input::SimulateMouseDown(0, {600, 300});
  Frames(1);
  // The target is the rest angle plus a fifth of the distance: 99 + 100 × 0.2 = 119.
  rl::Input::SimulateMouseMove({500, 300});  // 100 px to the left: target 119
  Frames(120);
  EXPECT_TRUE(drag.pressed);
  EXPECT_NEAR(Heading(model), 119, 0.5);
  rl::Input::SimulateMouseUp(0, {500, 300});
  Frames(240);
  EXPECT_FALSE(drag.pressed);
  const float rest = Heading(model);
  EXPECT_GE(rest, 94);
  EXPECT_LE(rest, 104);
  EXPECT_GT(rest, 103);  // easing stops once inside the 5-degree band, it does not settle on 99
}

TEST_F(ShowroomWorld, HoldingStillChangesNothingAndAReleaseInsideTheBandStays) {
  rl::GameObject& model = world.CreateObject("Model");
  model.AddComponent<SmoothgRotation>();
  // 150 is far outside the band of 94 to 104, so only the held button keeps the model from easing
  // back.
  model.transform().set_rotation(rl::Quat::Euler(0, 150, 0));
  rl::Input::SimulateMouseDown(0, {600, 300});
  Frames(60);
  EXPECT_NEAR(Heading(model), 150, 0.01);  // held: no easing back
  rl::Input::SimulateMouseUp(0, {600, 300});
  // No frame runs between the release and this line, so the first frame without the button already
  // finds the model inside the band.
  model.transform().set_rotation(rl::Quat::Euler(0, 102, 0));
  Frames(60);
  EXPECT_NEAR(Heading(model), 102, 0.01);
}

TEST_F(ShowroomWorld, DisablingTheDragResetsTheRotation) {
  rl::GameObject& model = world.CreateObject("Model");
  auto& drag = model.AddComponent<SmoothgRotation>();
  model.transform().set_rotation(rl::Quat::Euler(0, 120, 0));
  Frames(1);
  drag.set_enabled(false);
  const rl::Quaternion q = model.transform().rotation();
  // A quaternion and its negative are the same rotation, so no rotation means w is 1 or -1.
  EXPECT_NEAR(std::abs(q.w), 1, 1e-6);
}

TEST_F(ShowroomWorld, TheAxisTurnIsFortyFiveDegreesASecondWithoutTouch) {
  if (rl::Input::touchSupported()) GTEST_SKIP() << "a touch screen is present";
  rl::GameObject& model = world.CreateObject("Model");
  model.AddComponent<Scrollcontroller>();
  Frames(1);
  rl::Input::SimulateKeyDown(rl::KeyCode::RightArrow);
  Frames(60);  // the key's axis eases up to 1 first
  const float before = Heading(model);
  Frames(30);
  // Read before the key goes up, because the axis would fall again afterwards.
  const float axis = rl::Input::GetAxis("Horizontal");
  rl::Input::SimulateKeyUp(rl::KeyCode::RightArrow);
  Frames(1);
  ASSERT_GT(axis, 0.99f);  // the key's axis has reached 1
  // 30 frames are half a second, so the turn is 22.5 degrees.
  EXPECT_NEAR(Heading(model) - before, 45 * 30 * kDt, 2.0);
}

TEST_F(ShowroomWorld, TheSpinIsAHundredDegreesASecondWhateverTheFrameRate) {
  for (double dt : {1.0 / 60.0, 1.0 / 25.0}) {
    rl::GameObject& model = world.CreateObject("Spin");
    model.transform().set_rotation(rl::Quat::Euler(10, 20, 0));
    model.AddComponent<Rotate>();
    world.RunFrames(1, dt);
    const float start = Heading(model);
    // At 25 frames a second, 12.5 rounds to 13 frames, or 0.52 seconds and 52 degrees. The
    // expected angle is therefore worked out from frames * dt, not from half a second.
    const int frames = int(std::lround(0.5 / dt));
    world.RunFrames(frames, dt);
    EXPECT_NEAR(Heading(model) - start, 100 * frames * dt, 0.05) << "frame time " << dt;
    // The pitch stays at 10 only if the spin is about the upright axis; turning about the model's
    // own tilted axis would change it.
    EXPECT_NEAR(model.transform().eulerAngles().x, 10, 0.01);
    world.Destroy(model);
  }
}

}  // namespace
