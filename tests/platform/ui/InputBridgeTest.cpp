#include "UITestFixture.h"
#include "platform/input/Input.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/InputBridge.h"

namespace rl::test {
namespace {

struct Bridge : UIFixture {
  Bridge() {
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

}  // namespace
}  // namespace rl::test
