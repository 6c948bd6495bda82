/*
 * Plays synthetic taps and finger presses on small layouts and checks which button or event
 * trigger reacts, through click counters and flags the callbacks write. Each test builds its
 * controls with the fixture's helpers, sends PointerDown, PointerMove and PointerUp (or Tap, which
 * aims at an object), then compares the counters. Pointer positions are screen pixels with y going
 * down, while elements are placed in canvas units with y going up from the lower-left corner. On
 * the 800x600 screen a control at y 100 with height 100 therefore covers screen y 400 to 500.
 */
#include "UITestFixture.h"
#include "platform/core/Log.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Text.h"

namespace rl::test {
namespace {

using Pointer = UIFixture;

// Separates three ways of switching a button off. With interactable false the tap still lands, so
// Tap returns true without a click; with the component disabled only the missing click is checked;
// with the object inactive Tap returns false and the log names the object. Each switch is put back
// before the next, so one cause is tested at a time.
TEST_F(Pointer, TapClicksAnInteractableButtonOnly) {
  int clicks = 0;
  Button& b = MakeButton("Pause", {10, 10}, {100, 50}, &clicks);
  EXPECT_TRUE(ui.Tap(b.gameObject()));
  EXPECT_EQ(clicks, 1);
  b.interactable = false;
  EXPECT_TRUE(ui.Tap(b.gameObject()));  // reaches it, but a disabled button does nothing
  EXPECT_EQ(clicks, 1);
  b.interactable = true;
  b.set_enabled(false);
  ui.Tap(b.gameObject());
  EXPECT_EQ(clicks, 1);
  b.set_enabled(true);
  LogCapture log;
  b.gameObject().SetActive(false);
  EXPECT_FALSE(ui.Tap(b.gameObject()));
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(log.Contains("Pause"));
}

TEST_F(Pointer, TappingALabelClicksItsButton) {
  int clicks = 0;
  Button& b = MakeButton("Next", {10, 10}, {200, 60}, &clicks);
  // The label fills the button's 200x60 and takes the hit itself, so the click count rises only if
  // the press passes from the child up to the Button on its parent.
  GameObject& label = Element("Label", {0, 0}, {0, 0}, {200, 60}, &b.gameObject());
  label.AddComponent<Text>().raycastTarget = true;
  EXPECT_TRUE(ui.Tap(label));
  EXPECT_EQ(clicks, 1);
}

TEST_F(Pointer, APanelDrawnOnTopTakesThePress) {
  int clicks = 0;
  Button& b = MakeButton("Under", {10, 10}, {100, 50}, &clicks);
  // Created after the button under the same canvas, the cover is the later sibling and spans the
  // whole screen. Tap reports false while the cover takes the press, and true once it stops being
  // a raycast target.
  GameObject& cover = Element("Cover", {0, 0}, {0, 0}, {800, 600});
  cover.AddComponent<Image>().color = {0, 0, 0, 0};  // invisible, still blocks
  EXPECT_FALSE(ui.Tap(b.gameObject()));
  EXPECT_EQ(clicks, 0);
  cover.GetComponent<Image>()->raycastTarget = false;
  EXPECT_TRUE(ui.Tap(b.gameObject()));
  EXPECT_EQ(clicks, 1);
}

// A finger down on a control kept across scene loads (an ad's close control over a race that is
// loading) and lifted after the load clicks it; a press on a control the load ended clicks nothing.
TEST_F(Pointer, APressOnAControlKeptAcrossALoadSurvivesTheLoad) {
  int kept = 0, ended = 0;
  // The button is made as a child of this canvas, so it outlives UnloadScene together with it.
  world.DontDestroyOnLoad(*canvasObject);
  MakeButton("Close", {100, 100}, {100, 100}, &kept);  // screen rect (100, 400)-(200, 500)
  ui.PointerDown({150, 450});
  world.UnloadScene();
  ui.PointerUp({150, 450});
  EXPECT_EQ(kept, 1);

  // This canvas is not marked to be kept, so the unload between down and up ends its button while
  // the finger is still on it.
  GameObject& sceneCanvas = world.CreateObject("SceneCanvas");
  sceneCanvas.AddComponent<Canvas>().uiScaleMode = Canvas::ScaleMode::ConstantPixelSize;
  sceneCanvas.GetComponent<Canvas>()->sortingOrder = 1;
  MakeButton("Restart", {400, 100}, {100, 100}, &ended, &sceneCanvas);  // (400, 400)-(500, 500)
  ui.PointerDown({450, 450});
  world.UnloadScene();
  ui.PointerUp({450, 450});
  EXPECT_EQ(ended, 0);
  // A fresh press after the one that lost its control shows that no stale press is left behind to
  // block the pointer.
  ui.PointerDown({150, 450});
  ui.PointerUp({150, 450});
  EXPECT_EQ(kept, 2);
}

TEST_F(Pointer, ClickNeedsTheReleaseOverTheSameControl) {
  int clicks = 0;
  MakeButton("B", {100, 100}, {100, 100}, &clicks);  // screen rect (100, 400)-(200, 500)
  ui.PointerDown({150, 450});
  ui.PointerUp({600, 100});
  EXPECT_EQ(clicks, 0);
  ui.PointerDown({150, 450});
  // Sliding off and back does not cancel the press: the release at (160, 460) is again inside the
  // pressed rectangle, though not at the point of the press.
  ui.PointerMove({600, 100});
  ui.PointerMove({160, 460});
  ui.PointerUp({160, 460});
  EXPECT_EQ(clicks, 1);
}

TEST_F(Pointer, HoldControlGetsDownAndUpWhereverTheFingerIsReleased) {
  // Anchored to the lower-right corner: the left edge is at 800 - 150 = 650, and half the width of
  // 130 puts the centre at x 715.
  GameObject& throttle = Element("Throttle", {1, 0}, {-150, 20}, {130, 130});
  throttle.AddComponent<Image>();
  auto& trigger = throttle.AddComponent<EventTrigger>();
  float input = 0;
  int ups = 0;
  trigger.Add(EventTriggerType::PointerDown, [&] { input = 1; });
  trigger.Add(EventTriggerType::PointerUp, [&] {
    input = 0;
    ++ups;
  });
  ui.Layout();
  const Vector2 at = RT(throttle).ScreenCenter();
  EXPECT_NEAR(at.x, 800 - 150 + 65, 1e-3f);

  ui.PointerDown(at, 3);
  EXPECT_EQ(input, 1);
  world.RunFrames(5, 1.0 / 60);  // held across frames
  EXPECT_EQ(input, 1);
  // Unlike a click, PointerUp goes to the trigger that got the press even when the finger is far
  // from it; otherwise the throttle would stay at 1 after a slide.
  ui.PointerMove({10, 10}, 3);
  ui.PointerUp({10, 10}, 3);  // slid off before lifting
  EXPECT_EQ(input, 0);
  EXPECT_EQ(ups, 1);
  ui.PointerUp({10, 10}, 3);  // a second release of the same finger is nothing
  EXPECT_EQ(ups, 1);
}

TEST_F(Pointer, TwoFingersHoldTwoControlsIndependently) {
  GameObject& left = Element("Left", {0, 0}, {20, 20}, {100, 100});
  GameObject& right = Element("Right", {1, 0}, {-120, 20}, {100, 100});
  bool l = false, r = false;
  auto& lt = left.AddComponent<EventTrigger>();
  lt.Add(EventTriggerType::PointerDown, [&] { l = true; });
  lt.Add(EventTriggerType::PointerUp, [&] { l = false; });
  auto& rtg = right.AddComponent<EventTrigger>();
  rtg.Add(EventTriggerType::PointerDown, [&] { r = true; });
  rtg.Add(EventTriggerType::PointerUp, [&] { r = false; });
  ui.Layout();
  ui.PointerDown(RT(left).ScreenCenter(), 0);
  ui.PointerDown(RT(right).ScreenCenter(), 1);
  EXPECT_TRUE(l && r);
  // Presses are kept by finger id, so lifting finger 0 releases the left control and leaves the
  // right one held by finger 1.
  ui.PointerUp(RT(left).ScreenCenter(), 0);
  EXPECT_FALSE(l);
  EXPECT_TRUE(r);
}

// At scale 1 the 10x10 button is enlarged to 48 px around its centre (105, 495), 24 px each way,
// so it reaches x 81 to 129. The neighbour starts at x 120, so the two overlap from 120 to 129,
// and there the control whose real rectangle is hit gets the click.
TEST_F(Pointer, SmallButtonsGetATouchTargetOfAtLeast48DpButExactHitsWin) {
  int small = 0, neighbour = 0;
  MakeButton("Small", {100, 100}, {10, 10}, &small);         // screen centre (105, 495)
  MakeButton("Neighbour", {120, 80}, {60, 60}, &neighbour);  // screen (120, 460)-(180, 520)
  ui.Layout();
  struct Case {
    Vector2 at;
    int small, neighbour;
  };
  const Case cases[] = {
      {{105, 495}, 1, 0},  // on the button
      {{85, 495}, 1, 0},   // 20 px left: inside the 48 px target
      {{105, 475}, 1, 0},  // 20 px up
      {{75, 495}, 0, 0},   // 30 px left: outside
      {{125, 495}, 0, 1},  // inside the enlarged target but on the neighbour itself
  };
  for (const Case& c : cases) {
    // Both counters start from zero for each case, so the expected values are clicks of that press
    // alone.
    small = neighbour = 0;
    ui.PointerDown(c.at);
    ui.PointerUp(c.at);
    EXPECT_EQ(small, c.small) << c.at.x << "," << c.at.y;
    EXPECT_EQ(neighbour, c.neighbour) << c.at.x << "," << c.at.y;
  }
  ui.set_dpScale(2);  // 96 px on a dense screen
  small = 0;
  // This point is 40 px left of the centre: beyond the 24 px reach at scale 1, within the 48 px
  // reach at scale 2.
  ui.PointerDown({65, 495});
  ui.PointerUp({65, 495});
  EXPECT_EQ(small, 1);
}

TEST_F(Pointer, LaterSiblingsAndHigherCanvasesAreOnTop) {
  int first = 0, second = 0, overlay = 0;
  MakeButton("First", {0, 0}, {200, 200}, &first);
  MakeButton("Second", {100, 0}, {200, 200}, &second);
  // The buttons overlap from x 100 to 200, and this point lies in both, so the order of siblings
  // decides.
  ui.PointerDown({150, 500});
  ui.PointerUp({150, 500});
  EXPECT_EQ(second, 1);
  EXPECT_EQ(first, 0);

  GameObject& top = world.CreateObject("Overlay");
  Canvas& c2 = top.AddComponent<Canvas>();
  c2.uiScaleMode = Canvas::ScaleMode::ConstantPixelSize;
  c2.sortingOrder = 10;
  GameObject& ob = world.CreateObject("Close", &top.transform());
  auto& ort = ob.AddComponent<RectTransformData>();
  ort.anchorMin = ort.anchorMax = {0, 0};
  ort.pivot = {0, 0};
  // Covers screen (0, 300)-(300, 600), which includes the point pressed before; the second
  // button's count must then stay at 1.
  ort.sizeDelta = {300, 300};
  ob.AddComponent<Image>();
  ob.AddComponent<Button>().onClick.AddListener([&] { ++overlay; });
  ui.PointerDown({150, 500});
  ui.PointerUp({150, 500});
  EXPECT_EQ(overlay, 1);
  EXPECT_EQ(second, 1);
}

TEST_F(Pointer, APressedButtonShowsItsPressedTint) {
  Button& b = MakeButton("B", {0, 0}, {100, 100}, nullptr);
  b.pressedColor = {0.5f, 0.5f, 0.5f, 1};
  ui.Layout();
  ui.PointerDown({50, 550});
  EXPECT_TRUE(b.isPressed());
  // The draw list is built again after the press so that it carries the new tint; the button's
  // image is the only graphic here, hence command 0.
  ui.Layout();
  ASSERT_FALSE(ui.drawList().cmds.empty());
  EXPECT_FLOAT_EQ(ui.drawList().cmds[0].color.r, 0.5f);
  // Leaving the button with the finger still down already drops the pressed state, before the
  // release.
  ui.PointerMove({500, 100});
  EXPECT_FALSE(b.isPressed());
  ui.PointerUp({500, 100});
  b.interactable = false;
  ui.Layout();
  EXPECT_EQ(ui.drawList().cmds[0].color, b.disabledColor);
}

}  // namespace
}  // namespace rl::test
