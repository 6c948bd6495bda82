/*
 * Sends simulated touches and text through the static Input state and checks that they arrive at
 * UI controls. Simulated input takes effect when the world runs frames, so each step is followed
 * by at least one frame before its result is read.
 */
#include "UITestFixture.h"
#include "platform/input/Input.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/InputBridge.h"
#include "platform/ui/InputField.h"

namespace rl::test {
namespace {

struct Bridge : UIFixture {
  Bridge() {
    // Input is static and outlives the world, so it is reset here and again in the destructor to
    // keep touches from reaching the next test.
    Input::Reset();
    InstallInput(world);
    InstallUIInput(world);
    Input::SimulateScreenSize({800, 600});
  }
  ~Bridge() override { Input::Reset(); }
};

TEST_F(Bridge, AFingerOnTheScreenPressesAndReleasesTheControlUnderIt) {
  int clicks = 0;
  MakeButton("Brake", {10, 10}, {100, 100}, &clicks);  // bottom-left area of the screen
  GameObject& throttle = Element("Throttle", {1, 0}, {-110, 10}, {100, 100});
  bool held = false;
  auto& trigger = throttle.AddComponent<EventTrigger>();
  trigger.Add(EventTriggerType::PointerDown, [&] { held = true; });
  trigger.Add(EventTriggerType::PointerUp, [&] { held = false; });
  world.RunFrames(1, 1.0 / 60);

  // Input positions count from the bottom-left corner.
  Input::SimulateTouchBegin(7, {60, 60});
  // The second finger lands while the first is still down. Each press is tracked by its finger, so
  // lifting 7 clicks the brake and leaves the throttle held.
  Input::SimulateTouchBegin(8, {740, 60});
  world.RunFrames(1, 1.0 / 60);
  EXPECT_TRUE(held);
  Input::SimulateTouchEnd(7, {60, 60});
  world.RunFrames(2, 1.0 / 60);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(held);
  Input::SimulateTouchEnd(8, {740, 60});
  world.RunFrames(2, 1.0 / 60);
  EXPECT_FALSE(held);
}

TEST_F(Bridge, TypedTextReachesOnlyTheFocusedFieldOncePerFrame) {
  GameObject& go = Element("Name", {0, 0}, {10, 10}, {300, 60});
  InputField& f = go.AddComponent<InputField>();
  world.RunFrames(1, 1.0 / 60);
  Input::SimulateText("lost");  // nothing focused
  world.RunFrames(1, 1.0 / 60);
  Input::SimulateTouchBegin(1, {50, 40});  // bottom-left, where the field is
  world.RunFrames(1, 1.0 / 60);
  Input::SimulateTouchEnd(1, {50, 40});
  world.RunFrames(1, 1.0 / 60);
  ASSERT_TRUE(f.isFocused());
  Input::SimulateText("Ri");
  Input::SimulateText("der");
  // Both pieces arrive in order, and the extra frames would expose text delivered twice.
  world.RunFrames(3, 1.0 / 60);
  EXPECT_EQ(f.text, "Rider");
}

}  // namespace
}  // namespace rl::test
