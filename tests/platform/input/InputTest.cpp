// Input driven through the scripted source: per-frame semantics, axes, pointer, touches, tilt.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/TouchInput.h"

namespace rl {
namespace {

// Drives Input through its Simulate calls and checks what the queries return frame by frame. A
// call is stored until the next Frame(), which turns the stored events into held states, edges,
// smoothed axes, touches and tilt. Many expected numbers follow from the frame length, so the
// tests pass 0.1 s where a rate matters. Input is static and is reset around each test, while the
// world that advances it is new each time. TouchInput is checked as a layer that reads the same
// state.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    InstallInput(world);
  }
  void TearDown() override { Input::Reset(); }
  void Frame(double dt = 0.1) { world.Frame(dt); }

  World world;
};

// ---------------- keys ----------------

struct KeyFrame {
  const char* event;  // "down", "up", "tap" (down and up before the same frame) or "" (nothing)
  bool held, down, up;
};

TEST_F(InputTest, KeyStatesFollowEventsFrameByFrame) {
  // Each row builds on the state left by the one before, so rows cannot be reordered or removed on
  // their own.
  const std::vector<KeyFrame> frames = {
      {"", false, false, false},  {"down", true, true, false}, {"", true, false, false},
      {"", true, false, false},   {"up", false, false, true},  {"", false, false, false},
      {"tap", false, true, true}, {"", false, false, false},   {"down", true, true, false},
  };
  for (size_t i = 0; i < frames.size(); ++i) {
    std::string ev = frames[i].event;
    // A tap sends both events before one frame. The key ends up not held, yet both edges must
    // show, or a quick press would be lost at a low frame rate.
    if (ev == "down" || ev == "tap") Input::SimulateKeyDown(KeyCode::W);
    if (ev == "up" || ev == "tap") Input::SimulateKeyUp(KeyCode::W);
    Frame();
    SCOPED_TRACE("frame " + std::to_string(i) + " after '" + ev + "'");
    EXPECT_EQ(Input::GetKey(KeyCode::W), frames[i].held);
    EXPECT_EQ(Input::GetKeyDown(KeyCode::W), frames[i].down);
    EXPECT_EQ(Input::GetKeyUp(KeyCode::W), frames[i].up);
    EXPECT_FALSE(Input::GetKey(KeyCode::S));
  }
}

TEST_F(InputTest, EventsShowOnlyFromTheNextFrame) {
  Frame();
  Input::SimulateKeyDown(KeyCode::Space);
  // The frame fixes the state, so two reads within one frame agree even when an event arrives
  // between them.
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
  EXPECT_FALSE(Input::GetButtonDown("Jump"));
  Frame();
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  EXPECT_TRUE(Input::anyKeyDown());
}

TEST_F(InputTest, RepeatedDownWhileHeldIsNotANewPress) {
  Input::SimulateKeyDown(KeyCode::A);
  Frame();
  // The down edge needs a change from up to down; a second down on a held key changes nothing.
  Input::SimulateKeyDown(KeyCode::A);
  Frame();
  EXPECT_TRUE(Input::GetKey(KeyCode::A));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::A));
}

TEST_F(InputTest, InvalidKeyCodesReadFalse) {
  // None and Count are enum values without a key behind them. Events for them are dropped, as
  // anyKey() staying false confirms.
  Input::SimulateKeyDown(KeyCode::None);
  Input::SimulateKeyDown(KeyCode::Count);
  Frame();
  EXPECT_FALSE(Input::GetKey(KeyCode::None));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Count));
  EXPECT_FALSE(Input::anyKey());
}

TEST_F(InputTest, JumpIsSpaceOrControllerA) {
  for (KeyCode k : {KeyCode::Space, KeyCode::JoystickButton0}) {
    Input::SimulateKeyDown(k);
    Frame();
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::GetButton("Jump"));
    Frame();
    EXPECT_FALSE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::GetButton("Jump"));
    // Released at the end of the pass so that the second key starts from a clean state and its own
    // press gives the edge.
    Input::SimulateKeyUp(k);
    Frame();
    EXPECT_TRUE(Input::GetButtonUp("Jump"));
    EXPECT_FALSE(Input::GetButton("Jump"));
  }
  Input::SimulateKeyDown(KeyCode::JoystickButton1);
  Frame();
  EXPECT_FALSE(Input::GetButton("Jump"));
}

TEST_F(InputTest, UnknownAxisOrButtonLogsOnceAndReadsZero) {
  LogCapture cap;
  Frame();
  EXPECT_EQ(Input::GetAxis("Throttle"), 0.0f);
  EXPECT_EQ(Input::GetAxisRaw("Throttle"), 0.0f);
  EXPECT_FALSE(Input::GetButton("Fire1"));
  EXPECT_FALSE(Input::GetButtonDown("Fire1"));
  // Two different queries asked for each unknown name, yet one message appears for each, so a
  // script that polls every frame does not flood the log.
  EXPECT_EQ(cap.Count("Input axis Throttle is not set up"), 1);
  EXPECT_EQ(cap.Count("Input button Fire1 is not set up"), 1);
}

// ---------------- axes ----------------

// One row: keys held during the frame (R = right arrow, L = left arrow, D, A, "" none) and the
// expected smoothed and raw "Horizontal" after it, at 0.1 s frames (3 units/s = 0.3 per frame).
struct AxisStep {
  const char* held;
  float axis, raw;
};

// Makes the held keys match the string, releasing those of the four that are not in it. Sending a
// down for a key that is already held is harmless, so steps can repeat a key.
void HoldOnly(const std::string& keys) {
  auto set = [&](KeyCode k, char c) {
    if (keys.find(c) != std::string::npos)
      Input::SimulateKeyDown(k);
    else
      Input::SimulateKeyUp(k);
  };
  set(KeyCode::RightArrow, 'R');
  set(KeyCode::LeftArrow, 'L');
  set(KeyCode::D, 'D');
  set(KeyCode::A, 'A');
}

TEST_F(InputTest, HorizontalAxisSmoothsGravitatesAndSnapsOnReversal) {
  const std::vector<AxisStep> steps = {
      {"R", 0.3f, 1},   {"R", 0.6f, 1},    {"R", 0.9f, 1}, {"R", 1.0f, 1},  // sensitivity 3, capped at 1
      {"", 0.7f, 0},    {"", 0.4f, 0},                                      // gravity 3
      {"L", -0.3f, -1},                                                     // snap: from 0, not from 0.4
      {"A", -0.6f, -1}, {"LA", -0.9f, -1},  // A and the arrow are the same side
      {"D", 0.3f, 1},                       // D reverses: snap again
      {"RL", 0.0f, 0},                      // both sides cancel; gravity
      {"", 0.0f, 0},
  };
  // The axis value carries over from step to step. Four frames of R would give 1.2 but stop at 1.
  // Pressing L at 0.4 drops to 0 first and then moves to -0.3, and D does the same from -0.9 to
  // 0.3. With both sides held the target is 0, so 0.3 falls back to 0 and stays there.
  for (size_t i = 0; i < steps.size(); ++i) {
    HoldOnly(steps[i].held);
    Frame(0.1);
    SCOPED_TRACE("step " + std::to_string(i) + " holding '" + steps[i].held + "'");
    EXPECT_NEAR(Input::GetAxis("Horizontal"), steps[i].axis, 1e-5);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), steps[i].raw);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
  }
}

TEST_F(InputTest, VerticalAxisFromUpDownAndWS) {
  Input::SimulateKeyDown(KeyCode::W);
  Frame(0.1);
  EXPECT_NEAR(Input::GetAxis("Vertical"), 0.3f, 1e-5);
  Input::SimulateKeyUp(KeyCode::W);
  Input::SimulateKeyDown(KeyCode::DownArrow);
  Frame(0.1);
  // The reversal snaps to 0 before moving; without the snap the step from 0.3 would end at 0.
  EXPECT_NEAR(Input::GetAxis("Vertical"), -0.3f, 1e-5);
  EXPECT_EQ(Input::GetAxisRaw("Vertical"), -1.0f);
}

TEST_F(InputTest, AxisSmoothingRunsInUnscaledTime) {
  world.clock().timeScale = 0;  // a paused menu still reads its axes
  Input::SimulateKeyDown(KeyCode::RightArrow);
  Frame(0.1);
  // Game time stands still, but the frame's real 0.1 s still moves the axis by 3 * 0.1.
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3f, 1e-5);
}

struct StickCase {
  float stick, expected;
};

TEST_F(InputTest, StickHasDeadZoneAndIsUsedUnsmoothed) {
  // Beyond the dead zone of 0.19 the rest is stretched to the full range: (0.595 - 0.19) / (1 -
  // 0.19) = 0.5. The output thus starts from 0 at the edge instead of jumping, the sign is kept,
  // and 1.5 is capped at 1.
  const std::vector<StickCase> cases = {
      {0.1f, 0},      {0.19f, 0},     {-0.19f, 0},      {1.0f, 1.0f},
      {-1.0f, -1.0f}, {0.595f, 0.5f}, {-0.595f, -0.5f}, {1.5f, 1.0f},
  };
  for (const auto& c : cases) {
    // The vertical axis gets the negated value, so each row tests both signs and both axes.
    Input::SimulateStick({c.stick, -c.stick});
    Frame(0.1);
    SCOPED_TRACE(c.stick);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), c.expected, 1e-5);
    // Smoothed and raw agree after a single 0.1 s frame. Smoothing would have allowed 0.3 at most.
    EXPECT_NEAR(Input::GetAxisRaw("Horizontal"), c.expected, 1e-5);
    EXPECT_NEAR(Input::GetAxis("Vertical"), -c.expected, 1e-5);
  }
}

TEST_F(InputTest, LargerOfKeyboardAndAnalogueWins) {
  Input::SimulateKeyDown(KeyCode::RightArrow);
  // This value enters as it is: -0.5 stays -0.5, where a stick at that position would be rescaled
  // by the dead zone.
  Input::SimulateAxisRaw("Horizontal", -0.5f);
  Frame(0.1);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.5f, 1e-5);  // keys 0.3 so far
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);        // raw keys already 1
  Frame(0.1);
  // The larger magnitude wins, whatever its sign. The key value kept growing while the analogue
  // one was in front, so it reaches 0.6 and now beats 0.5.
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.6f, 1e-5);
}

// ---------------- pointer ----------------

TEST_F(InputTest, MouseButtonAndPositionBottomLeftOrigin) {
  Input::SimulateMouseDown(0, {100, 50});
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), Vector2(100, 50));
  Input::SimulateMouseMove({130, 60});
  Frame();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition(), Vector2(130, 60));
  // A release carries its own position, so the pointer moves even without a separate move event.
  Input::SimulateMouseUp(0, {140, 60});
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), Vector2(140, 60));
  EXPECT_FALSE(Input::GetMouseButton(1));
  // A button number with nothing pressed behind it, even a high one, just reads false.
  EXPECT_FALSE(Input::GetMouseButton(7));
}

TEST_F(InputTest, RightButtonIsSeparateFromThePointer) {
  Input::SimulateMouseDown(1, {10, 10});
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::touchCount(), 0);  // only the left button acts as a finger
}

TEST_F(InputTest, FirstFingerDrivesThePointerUntilItLifts) {
  // With the mouse emulation off, the touches in this test come from the simulated fingers alone.
  Input::set_mouseActsAsTouch(false);
  Input::SimulateTouchBegin(7, {200, 300});
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition(), Vector2(200, 300));
  Input::SimulateTouchBegin(8, {500, 500});  // a second finger does not take the pointer
  Input::SimulateTouchMove(7, {210, 300});
  Frame();
  EXPECT_EQ(Input::mousePosition(), Vector2(210, 300));
  EXPECT_TRUE(Input::GetMouseButton(0));
  Input::SimulateTouchEnd(7, {215, 300});
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  Input::SimulateTouchMove(8, {520, 500});  // nor after the first lifted, while it stays down
  Frame();
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), Vector2(215, 300));
}

// The pointer is down while the mouse or the finger holds it, and edges come from that combined
// state. The finger joining gives no new press, the mouse leaving gives no release, and the
// release comes when the finger lifts as well.
TEST_F(InputTest, MouseAndFingerTogetherMakeOnePointerPress) {
  Input::set_mouseActsAsTouch(false);
  Input::SimulateMouseDown(0, {1, 1});
  Frame();
  Input::SimulateTouchBegin(1, {2, 2});
  Frame();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  Input::SimulateMouseUp(0, {1, 1});
  Frame();
  EXPECT_TRUE(Input::GetMouseButton(0));  // the finger still holds it
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  Input::SimulateTouchEnd(1, {2, 2});
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(InputTest, ScrollDeltaCoversOneFrame) {
  Input::SimulateScroll({0, 1});
  Input::SimulateScroll({0, 2});
  Frame();
  // Scrolls within a frame add up, 1 + 2 = 3, and the sum starts again from zero in the next
  // frame.
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 3));
  Frame();
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 0));
}

// ---------------- touches ----------------

TEST_F(InputTest, TouchPhasesAndDeltasOverFrames) {
  Input::set_mouseActsAsTouch(false);
  Input::SimulateTouchBegin(42, {10, 20});
  Frame(0.05);
  ASSERT_EQ(Input::touchCount(), 1);
  Touch t = Input::GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Began);
  // The id 42 belongs to the source. Readers get a small number of Input's own, here 0, the lowest
  // free one.
  EXPECT_EQ(t.fingerId, 0);
  EXPECT_EQ(t.position, Vector2(10, 20));
  EXPECT_EQ(t.deltaPosition, Vector2(0, 0));
  EXPECT_FLOAT_EQ(t.deltaTime, 0.05f);

  Input::SimulateTouchMove(42, {15, 20});
  Input::SimulateTouchMove(42, {18, 24});  // two moves in one frame add up
  Frame();
  t = Input::GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Moved);
  // Measured from the position of the last frame, (18,24) - (10,20) = (8,4), and not from the move
  // in between.
  EXPECT_EQ(t.deltaPosition, Vector2(8, 4));
  EXPECT_EQ(t.position, Vector2(18, 24));

  Frame();
  t = Input::GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Stationary);
  EXPECT_EQ(t.deltaPosition, Vector2(0, 0));

  Input::SimulateTouchEnd(42, {20, 24});
  Frame();
  // A lifted finger stays in the list for one more frame so that its Ended phase can be read. Its
  // end position still counts as movement: 20 - 18 = 2.
  ASSERT_EQ(Input::touchCount(), 1);
  t = Input::GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Ended);
  EXPECT_EQ(t.deltaPosition, Vector2(2, 0));

  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);  // out of range: a default touch
}

TEST_F(InputTest, QuickTapWithinOneFrameIsStillSeen) {
  Input::set_mouseActsAsTouch(false);
  Input::SimulateTouchBegin(1, {5, 5});
  Input::SimulateTouchEnd(1, {6, 5});
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  // A begin and an end in the same frame are spread over two: Began now, Ended in the next with
  // the (1,0) movement. Code that waits for Began therefore does not miss a quick tap.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(1, 0));
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, FingerIdsAreTheLowestFreeAndStable) {
  Input::set_mouseActsAsTouch(false);
  Input::SimulateTouchBegin(100, {0, 0});
  Input::SimulateTouchBegin(200, {1, 1});
  Input::SimulateTouchBegin(300, {2, 2});
  Frame();
  ASSERT_EQ(Input::touchCount(), 3);
  // The cancelled finger is listed once more as Canceled and leaves in the next frame. The list
  // then closes up, so index 1 holds finger id 2. Code that follows one finger must compare
  // fingerId, not the index.
  Input::SimulateTouchCancel(200);
  Frame();
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Canceled);
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
  Input::SimulateTouchBegin(400, {3, 3});
  Frame();
  ASSERT_EQ(Input::touchCount(), 3);
  // The new touch is appended at the end of the list but takes the freed id 1, so index and id
  // differ.
  EXPECT_EQ(Input::GetTouch(2).fingerId, 1);
  EXPECT_EQ(Input::GetTouch(2).phase, TouchPhase::Began);
}

TEST_F(InputTest, MoreFingersThanTrackedAreIgnored) {
  Input::set_mouseActsAsTouch(false);
  for (int i = 0; i < Input::kMaxTouches + 3; ++i) Input::SimulateTouchBegin(i, {float(i), 0});
  // This id is among the three begins that found no room, so its move has no touch to act on.
  Input::SimulateTouchMove(Input::kMaxTouches + 1, {99, 99});  // untracked: nothing happens
  Frame();
  EXPECT_EQ(Input::touchCount(), Input::kMaxTouches);
}

TEST_F(InputTest, MouseActsAsOneFinger) {
  // Reset() leaves this on, which is why tests with real fingers switch it off first.
  ASSERT_TRUE(Input::mouseActsAsTouch());
  EXPECT_FALSE(Input::touchSupported());  // only a real touch screen says so
  Input::SimulateMouseDown(0, {50, 60});
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  Input::SimulateMouseMove({53, 64});
  Frame();
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(3, 4));
  EXPECT_EQ(Input::mousePosition(), Vector2(53, 64));
  Input::SimulateMouseUp(0, {53, 64});
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, MouseMovesWithoutAButtonMakeNoTouch) {
  Input::SimulateMouseMove({5, 5});
  Frame();
  // The mouse makes a touch while its left button is down; hovering moves the pointer alone.
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(Input::mousePosition(), Vector2(5, 5));
}

// ---------------- the touch-input layer ----------------

TEST_F(InputTest, TouchLayerReportsFirstTouchMovementAndDirectionAxes) {
  Input::set_mouseActsAsTouch(false);
  Input::SimulateTouchSupported(true);
  Input::SimulateKeyDown(KeyCode::LeftArrow);  // ignored while a finger is down
  Input::SimulateTouchBegin(1, {100, 100});
  Input::SimulateTouchBegin(2, {400, 400});
  Frame();
  EXPECT_TRUE(TouchInput::touchSupported());
  EXPECT_TRUE(TouchInput::hasTouch());
  EXPECT_EQ(TouchInput::firstTouchDelta(), Vector2(0, 0));
  // The left arrow has been held for a full frame, so a zero here shows that the finger overrides
  // the keys even when it does not move.
  EXPECT_EQ(TouchInput::GetAxis("Horizontal"), 0.0f);  // held still

  Input::SimulateTouchMove(1, {103, 104});
  Input::SimulateTouchMove(2, {300, 400});  // the second finger does not count
  Frame();
  EXPECT_EQ(TouchInput::firstTouchDelta(), Vector2(3, 4));
  // The axes give the direction of the movement and not its speed: (3,4) has length 5, so 3/5 =
  // 0.6 and 4/5 = 0.8. The next move of (-10,0) gives exactly -1 and 0.
  EXPECT_NEAR(TouchInput::GetAxis("Horizontal"), 0.6f, 1e-6);
  EXPECT_NEAR(TouchInput::GetAxis("Vertical"), 0.8f, 1e-6);
  EXPECT_EQ(TouchInput::firstTouch().fingerId, 0);

  Input::SimulateTouchMove(1, {93, 104});
  Frame();
  EXPECT_NEAR(TouchInput::GetAxis("Horizontal"), -1.0f, 1e-6);
  EXPECT_NEAR(TouchInput::GetAxis("Vertical"), 0.0f, 1e-6);
}

TEST_F(InputTest, TouchLayerFallsBackToKeysWithoutAFinger) {
  Input::SimulateKeyDown(KeyCode::RightArrow);
  Frame(0.1);
  EXPECT_FALSE(TouchInput::hasTouch());
  EXPECT_EQ(TouchInput::firstTouchDelta(), Vector2(0, 0));
  // Without a finger the layer passes on the smoothed keyboard axis, 3 * 0.1 = 0.3.
  EXPECT_NEAR(TouchInput::GetAxis("Horizontal"), 0.3f, 1e-5);
  EXPECT_EQ(TouchInput::GetAxis("Vertical"), 0.0f);
}

// ---------------- acceleration ----------------

TEST_F(InputTest, DesktopTiltFollowsKeysSmoothly) {
  EXPECT_FALSE(Input::hasAccelerometer());
  Frame(0.1);
  EXPECT_EQ(Input::acceleration(), Vector3(0, 0, -1));  // lying face up
  Input::SimulateKeyDown(KeyCode::D);
  // Each 0.1 s frame adds 0.2, and the third step stops at the limit of 0.5 instead of reaching
  // 0.6.
  const float expected[] = {0.2f, 0.4f, 0.5f, 0.5f};  // 2 g/s towards 0.5
  for (float x : expected) {
    Frame(0.1);
    Vector3 a = Input::acceleration();
    EXPECT_NEAR(a.x, x, 1e-5);
    EXPECT_NEAR(a.y, 0, 1e-6);
    // z is worked out from x so that the vector keeps length 1, as gravity on a resting device
    // would: at x = 0.5, z is about -0.866.
    EXPECT_NEAR(a.z, -std::sqrt(1 - x * x), 1e-5);
  }
  Input::SimulateKeyUp(KeyCode::D);
  Input::SimulateKeyDown(KeyCode::LeftArrow);
  Frame(0.1);
  // The target is now -0.5, and the value walks there from 0.5: 0.5 - 0.2 = 0.3, then 0.25 s at 2
  // per second takes off another 0.5 and gives -0.2.
  EXPECT_NEAR(Input::acceleration().x, 0.3f, 1e-5);  // no snap: a tilt swings through
  Frame(0.25);
  EXPECT_NEAR(Input::acceleration().x, -0.2f, 1e-5);
}

TEST_F(InputTest, DesktopTiltFromStickAndVertical) {
  Input::SimulateAxisRaw("Horizontal", -1.0f);
  Input::SimulateKeyDown(KeyCode::UpArrow);
  // 2 * 1/3 is about 0.67, more than the 0.5 either axis has to travel.
  Frame(1.0 / 3.0);  // long enough to settle
  Vector3 a = Input::acceleration();
  EXPECT_NEAR(a.x, -0.5f, 1e-5);
  EXPECT_NEAR(a.y, 0.5f, 1e-5);
  // Both tilts share the unit length: 1 - 0.25 - 0.25 leaves 0.5 under the root.
  EXPECT_NEAR(a.z, -std::sqrt(0.5f), 1e-5);
}

TEST_F(InputTest, RealAccelerometerReplacesTheEmulation) {
  Input::SimulateAcceleration({0.1f, -0.9f, -0.3f});
  Input::SimulateKeyDown(KeyCode::D);
  Frame(0.1);
  EXPECT_TRUE(Input::hasAccelerometer());
  // The reading passes through unchanged: it is not scaled to length 1, and the held D key adds no
  // tilt.
  EXPECT_EQ(Input::acceleration(), Vector3(0.1f, -0.9f, -0.3f));
}

TEST_F(InputTest, ResetForgetsEverything) {
  Input::SimulateKeyDown(KeyCode::D);
  Input::SimulateTouchBegin(1, {1, 1});
  Input::SimulateAcceleration({1, 0, 0});
  Frame();
  Input::Reset();
  Frame();
  EXPECT_FALSE(Input::GetKey(KeyCode::D));
  // A reset forgets the key and does not release it, so no up edge appears in the following frame.
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::D));
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(Input::hasAccelerometer());
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
}

TEST_F(InputTest, InstallingTwiceStillAdvancesOncePerFrame) {
  // SetUp has already installed input on this world. If a second install advanced the state again,
  // the down edge of Q would be gone by the time it is read and the axis would stand at 0.6.
  InstallInput(world);
  Input::SimulateKeyDown(KeyCode::Q);
  Input::SimulateKeyDown(KeyCode::RightArrow);
  Frame(0.1);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Q));
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3f, 1e-5);
}

}  // namespace
}  // namespace rl
