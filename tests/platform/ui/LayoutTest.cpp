/*
 * Checks how canvas scale, anchors, pivots and rotation turn into screen rectangles, how text is
 * broken, aligned and shrunk, and how world text is projected through a camera. Elements are
 * placed in canvas units with y upwards, while screen rectangles have y running downwards from the
 * top. Most expected numbers can be worked out by hand from a screen of 800 by 600. Results are
 * read after a layout, run directly or by a world frame, since changing a property does not move
 * anything by itself.
 */
#include <cmath>

#include "UITestFixture.h"
#include "platform/ui/Font.h"
#include "platform/ui/Text.h"
#include "platform/ui/WorldText.h"

namespace rl::test {
namespace {

// One canvas scale expectation: match 0 follows the screen's width, 1 its height, and values
// between blend the two.
struct ScaleCase {
  Vector2 screen;
  float match;
  float expected;
};

TEST(CanvasScale, ScalesWithScreenSizeMatchingWidthOrHeight) {
  World world;
  Canvas& c = world.CreateObject("Canvas").AddComponent<Canvas>();
  c.referenceResolution = {1280, 720};
  // The blend is geometric. At 2560x720 the width ratio is 2 and the height ratio 1, so a match of
  // 0.5 gives the square root of 2 and not 1.5.
  const ScaleCase cases[] = {{{1280, 720}, 0, 1},   {{2560, 1440}, 0, 2},
                             {{2560, 1440}, 1, 2},  {{2560, 720}, 0, 2},
                             {{2560, 720}, 1, 1},   {{2560, 720}, 0.5f, std::sqrt(2.0f)},
                             {{640, 720}, 0, 0.5f}, {{640, 1440}, 1, 2}};
  for (const ScaleCase& k : cases) {
    c.matchWidthOrHeight = k.match;
    EXPECT_NEAR(c.ScaleFor(k.screen), k.expected, 1e-4f)
        << k.screen.x << "x" << k.screen.y << " match " << k.match;
  }
  // A constant pixel size ignores the screen and returns scaleFactor.
  c.uiScaleMode = Canvas::ScaleMode::ConstantPixelSize;
  c.scaleFactor = 1.5f;
  EXPECT_FLOAT_EQ(c.ScaleFor({100, 100}), 1.5f);
}

using Layout = UIFixture;

TEST_F(Layout, StretchedPanelFollowsTheWindowWhileFixedButtonKeepsItsSize) {
  GameObject& panel = world.CreateObject("Panel", &canvasObject->transform());
  auto& prt = panel.AddComponent<RectTransformData>();
  prt.anchorMin = {0, 0};
  prt.anchorMax = {1, 1};
  // With stretched anchors sizeDelta is added to the anchored span: on a screen 800 wide the panel
  // gets 800 - 40 = 760, and the default pivot splits the margin evenly.
  prt.sizeDelta = {-40, -20};  // 20 units margin left/right, 10 top/bottom
  GameObject& fixed = Element("Fixed", {0, 0}, {10, 10}, {100, 50});
  GameObject& corner = Element("TopRight", {1, 1}, {-110, -60}, {100, 50});

  for (Vector2 screen : {Vector2{800, 600}, Vector2{1600, 900}}) {
    ui.set_screenSize(screen);
    ui.Layout();
    SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
    ExpectRect(RT(panel).ScreenRect(), 20, 10, screen.x - 40, screen.y - 20);
    // Screen y runs downwards: the fixed button sits 10 px above the bottom edge.
    ExpectRect(RT(fixed).ScreenRect(), 10, screen.y - 60, 100, 50);
    // Offsets from the top right corner are negative. The bottom edge is 60 below the screen's top
    // and the height is 50, which leaves 10 above.
    ExpectRect(RT(corner).ScreenRect(), screen.x - 110, 10, 100, 50);
  }
}

TEST_F(Layout, ScaleWithScreenSizeScalesFixedElementsAndKeepsStretchedOnesFull) {
  canvas->uiScaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
  canvas->referenceResolution = {800, 600};
  canvas->matchWidthOrHeight = 1;
  GameObject& fixed = Element("Fixed", {0.5f, 0.5f}, {-50, -25}, {100, 50});
  GameObject& bar = world.CreateObject("Bar", &canvasObject->transform());
  auto& brt = bar.AddComponent<RectTransformData>();
  brt.anchorMin = {0, 1};
  brt.anchorMax = {1, 1};
  // With the pivot on the top edge, the 40 units of height extend downwards from the top of the
  // screen.
  brt.pivot = {0.5f, 1};
  brt.sizeDelta = {0, 40};

  ui.set_screenSize({1600, 1200});
  ui.Layout();
  // At scale 2 the canvas is 800 by 600 units. The left edge is at 400 - 50 = 350 units, or 700
  // pixels, and the size doubles to 200 by 100.
  ExpectRect(RT(fixed).ScreenRect(), 700, 550, 200, 100);
  ExpectRect(RT(bar).ScreenRect(), 0, 0, 1600, 80);
  EXPECT_FLOAT_EQ(canvas->currentScale(), 2);

  ui.set_screenSize({2400, 1200});  // wider screen, height matched: still scale 2
  ui.Layout();
  // The canvas is now 1200 units wide, so the left edge is at (600 - 50) * 2 = 1100.
  ExpectRect(RT(fixed).ScreenRect(), 1100, 550, 200, 100);
  ExpectRect(RT(bar).ScreenRect(), 0, 0, 2400, 80);
}

TEST_F(Layout, ChildrenAreLaidOutInTheirParentsRectAndPlainObjectsPassItOn) {
  GameObject& panel = Element("Panel", {0, 0}, {100, 100}, {200, 100});
  GameObject& group = world.CreateObject("Group", &panel.transform());  // no rect of its own
  GameObject& child = world.CreateObject("Child", &group.transform());
  auto& crt = child.AddComponent<RectTransformData>();
  // The anchors resolve against the panel, since the group has no rectangle: the right half of x
  // 100 to 300 is 200 to 300.
  crt.anchorMin = {0.5f, 0};
  crt.anchorMax = {1, 1};
  crt.sizeDelta = {0, 0};
  ui.Layout();
  ExpectRect(crt.rect(), 200, 100, 100, 100);
  // The same rectangle seen from the top: its upper edge at 200 units becomes 600 - 200 = 400.
  ExpectRect(crt.ScreenRect(), 200, 400, 100, 100);
}

TEST_F(Layout, InactivePanelsAreNotLaidOutAndRunFramesLaysOut) {
  GameObject& panel = Element("Panel", {0, 0}, {0, 0}, {50, 50});
  world.RunFrames(1, 1.0 / 60);
  EXPECT_TRUE(RT(panel).laidOut());
  ExpectRect(RT(panel).ScreenRect(), 0, 550, 50, 50);
  panel.SetActive(false);
  int clicks = 0;
  MakeButton("B", {0, 0}, {50, 50}, &clicks, &panel);
  world.RunFrames(1, 1.0 / 60);
  // The point lies inside the button's area, x 0 to 50 and y 550 to 600, but its parent is
  // inactive, so no control is found.
  EXPECT_EQ(ui.ControlAt({25, 575}), nullptr);
}

TEST_F(Layout, RotationTurnsAboutThePivot) {
  GameObject& needle = Element("Needle", {0.5f, 0.5f}, {0, 0}, {100, 10});
  auto& rt = RT(needle);
  rt.pivot = {0, 0.5f};  // turns about its left end, like a gauge needle
  needle.transform().set_localEulerAngles({0, 0, 90});
  ui.Layout();
  // Pointing straight up from the screen centre (400, 300): 10 wide, 100 tall.
  ExpectRect(rt.ScreenRect(), 395, 200, 10, 100, 1e-2f);
  // The scale acts along the needle's own length before the rotation, so the height halves to 50
  // while the width stays 10. The pivot end remains at y 300.
  needle.transform().set_localScale({0.5f, 1, 1});
  ui.Layout();
  ExpectRect(rt.ScreenRect(), 395, 250, 10, 50, 1e-2f);
}

TEST(TextLayout, BreaksBetweenWordsAtTheWidthAndAtNewlines) {
  const Font& font = Font::Get();
  std::vector<TextLine> lines;
  const std::string text = "Race Completed\nNext";
  const float one = font.Measure("Race", 20);
  // The limit fits "Race" but not both words, so the line breaks at the space. That space counts
  // neither in the line's length nor in its width.
  BreakLines(font, text, 20, one * 1.5f, lines);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(text.substr(lines[0].begin, lines[0].length), "Race");
  EXPECT_EQ(text.substr(lines[1].begin, lines[1].length), "Completed");  // a long word stays whole
  EXPECT_EQ(text.substr(lines[2].begin, lines[2].length), "Next");
  EXPECT_NEAR(lines[0].width, one, 1e-3f);

  // A width of 0 means no limit. The vector is reused, and its earlier lines are replaced.
  BreakLines(font, "Race Completed", 20, 0, lines);  // no wrapping
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0].width, font.Measure("Race Completed", 20), 1e-3f);
  // Empty text still yields one line.
  BreakLines(font, "", 20, 100, lines);
  EXPECT_EQ(lines.size(), 1u);
}

TEST_F(Layout, TextAlignsInItsRectAndWrapsToItsWidth) {
  GameObject& label = Element("Label", {0, 0}, {100, 100}, {300, 200});
  Text& t = label.AddComponent<Text>();
  t.text = "Speed";
  t.fontSize = 20;
  t.alignment = TextAnchor::MiddleCenter;
  ui.Layout();
  const UIDrawList& dl = ui.drawList();
  ASSERT_EQ(dl.cmds.size(), 1u);
  const UIDrawCmd& c = dl.cmds[0];
  EXPECT_EQ(dl.TextOf(c), "Speed");
  const float w = Font::Get().Measure("Speed", 20), h = Font::Get().LineHeight(20);
  // The origin is the line's top left corner. Half of the space left over in the 300 by 200
  // rectangle goes before it on both axes.
  EXPECT_NEAR(c.origin.x, 100 + (300 - w) / 2, 1e-2f);
  EXPECT_NEAR(c.origin.y, 600 - 100 - 200 + (200 - h) / 2, 1e-2f);
  EXPECT_FLOAT_EQ(c.fontSize, 20);

  t.text = "one two three four five six seven eight nine ten eleven twelve";
  t.alignment = TextAnchor::UpperLeft;
  ui.Layout();
  EXPECT_GT(t.lines().size(), 1u);
  for (const TextLine& l : t.lines()) EXPECT_LE(l.width, 300.0f);
  // Overflow keeps the text on one line and lets it run past the rectangle.
  t.horizontalOverflow = Text::Overflow::Overflow;
  ui.Layout();
  EXPECT_EQ(t.lines().size(), 1u);
  EXPECT_GT(t.lines()[0].width, 300.0f);

  // Shrink: one line, drawn smaller when it would not fit; a short one keeps its size.
  t.horizontalOverflow = Text::Overflow::Shrink;
  ui.Layout();
  ASSERT_EQ(t.lines().size(), 1u);
  EXPECT_LE(t.lines()[0].width, 300.0f);
  EXPECT_GT(t.lines()[0].width, 250.0f) << "shrunk far more than it needed";
  EXPECT_LT(t.laidFontSize(), 20.0f);
  ASSERT_FALSE(ui.drawList().cmds.empty());
  // The draw command has to use the reduced size, or the text would be drawn wider than it was
  // measured.
  EXPECT_FLOAT_EQ(ui.drawList().cmds[0].fontSize, t.laidFontSize());
  // Shrinking leaves fontSize alone, so a text that fits is back at 20 after the next layout.
  t.text = "Speed";
  ui.Layout();
  EXPECT_FLOAT_EQ(t.laidFontSize(), 20.0f);
}

TEST_F(Layout, WorldTextIsProjectedThroughTheCameraAndHiddenBehindIt) {
  GameObject& rider = world.CreateObject("Rider");
  WorldText& tag = rider.AddComponent<WorldText>();
  tag.text = "Player";
  // Without an offset the tag is projected from the object's own position.
  tag.offset = {0, 0, 0};
  ui.Layout();
  EXPECT_FALSE(tag.visible());  // no camera yet

  UICameraView cam;  // at the origin, looking along +Z
  cam.fieldOfView = 90;
  ui.SetCameraProvider([&](UICameraView& v) {
    v = cam;
    return true;
  });
  rider.transform().set_position({0, 0, 10});
  ui.Layout();
  ASSERT_TRUE(tag.visible());
  EXPECT_NEAR(tag.screenPosition().x, 400, 1e-3f);
  EXPECT_NEAR(tag.screenPosition().y, 300, 1e-3f);
  // 45° up at fov 90 is the top edge; to the right is +x on screen.
  rider.transform().set_position({5, 10, 10});
  ui.Layout();
  EXPECT_NEAR(tag.screenPosition().y, 0, 1e-3f);
  // At depth 10 half the view is 10 high and 10 * 800 / 600 = 13.33 wide. An offset of 5 is 0.375
  // of that, which puts the tag 150 pixels right of the centre, at 550.
  EXPECT_NEAR(tag.screenPosition().x, 400 + 0.5f * (5.0f / (10 * 800.0f / 600)) * 800, 1e-2f);
  rider.transform().set_position({0, 0, -10});
  ui.Layout();
  EXPECT_FALSE(tag.visible());
  tag.maxDistance = 5;
  // Back in front of the camera, so only the distance of 10 against a limit of 5 can hide it.
  rider.transform().set_position({0, 0, 10});
  ui.Layout();
  EXPECT_FALSE(tag.visible());
}

}  // namespace
}  // namespace rl::test
