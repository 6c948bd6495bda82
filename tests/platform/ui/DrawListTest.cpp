/*
 * Checks the geometry, text runs and command order that a layout pass puts into the UI draw list.
 * Tests place elements, run a layout or a world frame, then read commands whose index ranges point
 * into shared vertex and index arrays. Positions are in screen pixels with y running downwards, on
 * a screen 800 by 600. The list is rebuilt from the current state, so a changed property shows up
 * only after another layout or frame.
 */
#include <algorithm>

#include "UITestFixture.h"
#include "platform/ui/Text.h"
#include "platform/ui/WorldText.h"

namespace rl::test {
namespace {

using DrawList = UIFixture;

// Area covered by a triangle command, in square pixels.
float Area(const UIDrawList& dl, const UIDrawCmd& c) {
  // Half the cross product of two edges gives a triangle's area. The absolute value makes the
  // winding irrelevant, and triangles that overlapped would be counted twice, so a matching sum
  // also speaks against overlap.
  float a = 0;
  for (uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; i += 3) {
    const Vector2 p0 = dl.vertices[dl.indices[i]].pos, p1 = dl.vertices[dl.indices[i + 1]].pos,
                  p2 = dl.vertices[dl.indices[i + 2]].pos;
    a += std::abs((p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y)) * 0.5f;
  }
  return a;
}

TEST_F(DrawList, FilledImagesCoverTheirFillAmount) {
  GameObject& go = Element("Boost", {0, 0}, {0, 0}, {200, 100});  // screen (0, 500)-(200, 600)
  Image& img = go.AddComponent<Image>();
  img.type = Image::Type::Filled;
  struct Case {
    Image::FillMethod method;
    int origin;
    float amount;
  };
  const Case cases[] = {
      {Image::FillMethod::Horizontal, 0, 0.25f}, {Image::FillMethod::Horizontal, 1, 0.6f},
      {Image::FillMethod::Vertical, 0, 0.5f},    {Image::FillMethod::Radial360, 2, 0.25f},
      {Image::FillMethod::Radial360, 0, 0.75f},  {Image::FillMethod::Radial360, 1, 1.0f},
  };
  // One image is reused for all cases, and the single command expected in each pass shows that the
  // list does not pile up between layouts.
  for (const Case& c : cases) {
    img.fillMethod = c.method;
    img.fillOrigin = c.origin;
    img.fillAmount = c.amount;
    ui.Layout();
    const UIDrawList& dl = ui.drawList();
    ASSERT_EQ(dl.cmds.size(), 1u);
    // The tolerance is one percent of the full rectangle, 200 square pixels: an amount of 0.25 has
    // to cover 5000 give or take 200.
    EXPECT_NEAR(Area(dl, dl.cmds[0]), 200 * 100 * c.amount, 200 * 100 * 0.01f)
        << int(c.method) << " origin " << c.origin << " amount " << c.amount;
  }
  // An empty fill emits no command at all, rather than one without triangles.
  img.fillAmount = 0;
  ui.Layout();
  EXPECT_TRUE(ui.drawList().cmds.empty());
}

TEST_F(DrawList, HorizontalFillFromTheLeftKeepsTheLeftEdgeAndCropsTheTexture) {
  GameObject& go = Element("Boost", {0, 0}, {0, 0}, {200, 100});
  Image& img = go.AddComponent<Image>();
  img.sprite = "ui/boost.png";
  img.type = Image::Type::Filled;
  // Method and origin keep their defaults, which fill horizontally from the left.
  img.fillAmount = 0.5f;
  ui.Layout();
  const UIDrawList& dl = ui.drawList();
  ASSERT_EQ(dl.cmds.size(), 1u);
  // The largest x and u mark the right edge of the fill. Half of 200 pixels ends at x 100 with u
  // 0.5, so the texture is cut off there and not squeezed into the smaller area.
  float maxX = 0, maxU = 0;
  for (const UIVertex& v : dl.vertices) {
    maxX = std::max(maxX, v.pos.x);
    maxU = std::max(maxU, v.uv.x);
  }
  EXPECT_FLOAT_EQ(maxX, 100);
  EXPECT_FLOAT_EQ(maxU, 0.5f);
  // The command's texture is an index into the list's texture names, so it must not be negative
  // before the cast to size_t.
  ASSERT_GE(dl.cmds[0].texture, 0);
  EXPECT_EQ(dl.textures[size_t(dl.cmds[0].texture)], "ui/boost.png");
}

TEST_F(DrawList, RadialFillClockwiseFromTheTopSweepsThroughTheRight) {
  GameObject& go = Element("Gauge", {0, 0}, {0, 0}, {100, 100});  // centre (50, 550)
  Image& img = go.AddComponent<Image>();
  img.type = Image::Type::Filled;
  img.fillMethod = Image::FillMethod::Radial360;
  // Origin 2 starts the sweep at the top. A clockwise quarter then fills x 50 to 100 and y 500 to
  // 550.
  img.fillOrigin = 2;
  img.fillAmount = 0.25f;
  ui.Layout();
  for (const UIVertex& v : ui.drawList().vertices) {
    EXPECT_GE(v.pos.x, 50 - 1e-3f);
    EXPECT_LE(v.pos.y, 550 + 1e-3f);  // upper half of the screen rect
  }
  // The same quarter swept the other way lies left of the centre.
  img.fillClockwise = false;
  ui.Layout();
  for (const UIVertex& v : ui.drawList().vertices) EXPECT_LE(v.pos.x, 50 + 1e-3f);
}

TEST_F(DrawList, ElementsDrawParentsFirstAndSkipInvisibleOnes) {
  GameObject& panel = Element("Panel", {0, 0}, {0, 0}, {300, 300});
  panel.AddComponent<Image>().color = Color::Black();
  GameObject& label = Element("Label", {0, 0}, {0, 0}, {300, 300}, &panel);
  label.AddComponent<Text>().text = "GO!";
  GameObject& hidden = Element("Hidden", {0, 0}, {0, 0}, {10, 10}, &panel);
  // A fully transparent image adds no command, so three elements give two.
  hidden.AddComponent<Image>().color = Color::Clear();
  ui.Layout();
  const UIDrawList& dl = ui.drawList();
  ASSERT_EQ(dl.cmds.size(), 2u);
  // The parent's triangles come before the child's text, which therefore paints on top of the
  // panel.
  EXPECT_EQ(dl.cmds[0].type, UIDrawCmd::Type::Triangles);
  EXPECT_EQ(dl.cmds[1].type, UIDrawCmd::Type::Text);
  EXPECT_EQ(dl.TextOf(dl.cmds[1]), "GO!");
}

TEST_F(DrawList, AnOutlinedTextDrawsItsRingFirstAroundEachLine) {
  GameObject& label = Element("Label", {0, 0}, {0, 0}, {300, 100});
  Text& text = label.AddComponent<Text>();
  text.text = "1 You";
  text.fontSize = 20;
  text.color = {1, 0.8f, 0.1f, 0.5f};
  text.outlineColor = {0, 0, 0, 0.8f};
  text.outlineWidth = 2;
  ui.Layout();
  const UIDrawList& dl = ui.drawList();
  // Eight offset copies form the ring, and the text itself comes last so that it covers them.
  ASSERT_EQ(dl.cmds.size(), 9u);
  const Vector2 at = dl.cmds.back().origin;
  EXPECT_EQ(dl.cmds.back().color, text.color);
  float reach = 0;
  for (size_t i = 0; i < 8; ++i) {
    const UIDrawCmd& ring = dl.cmds[i];
    EXPECT_EQ(dl.TextOf(ring), "1 You");
    // The outline's alpha is multiplied by the text's: 0.8 * 0.5 = 0.4.
    EXPECT_EQ(ring.color, Color(0, 0, 0, 0.4f)) << "the ring fades with the text";
    const Vector2 d = ring.origin - at;
    EXPECT_NE(d, Vector2(0, 0));
    // Tracks the largest offset along either axis, which has to equal the outline width of 2.
    reach = std::max({reach, std::abs(d.x), std::abs(d.y)});
  }
  EXPECT_FLOAT_EQ(reach, 2);
  // Without an outline colour, one run.
  text.outlineColor = Color::Clear();
  ui.Layout();
  EXPECT_EQ(ui.drawList().cmds.size(), 1u);
}

// A frame with no drawing side builds no draw list, yet lays out all a game reads (rectangles,
// text lines and heights, world-text placement); reading the list afterwards gives the very list
// a full layout gives, and a drawing side that asks for it every frame gets it from the frame.
TEST_F(DrawList, FramesWithoutADrawingSideLayOutAndBuildTheListWhenRead) {
  GameObject& panel = Element("Panel", {0, 0}, {10, 20}, {300, 200});
  panel.AddComponent<Image>().color = Color::Black();
  GameObject& label = Element("Label", {0, 0}, {0, 0}, {300, 200}, &panel);
  Text& text = label.AddComponent<Text>();
  text.text = "LAP 2/3\nBEST 1:02.345";
  text.fontSize = 24;
  GameObject& rider = world.CreateObject("Rider");
  rider.transform().set_position({0, 0, 10});
  WorldText& tag = rider.AddComponent<WorldText>();
  tag.text = "Player";
  UICameraView cam;
  ui.SetCameraProvider([&](UICameraView& v) {
    v = cam;
    return true;
  });

  world.RunFrames(1, 1.0 / 60.0);
  // The panel's bottom edge is 20 above the screen's, so its top is at 600 - 20 - 200 = 380.
  ExpectRect(RT(label).ScreenRect(), 10, 380, 300, 200);
  EXPECT_EQ(text.lines().size(), 2u);
  EXPECT_GT(text.preferredHeight(), 0);
  EXPECT_TRUE(tag.visible());
  // Copied by value, because the layout below rebuilds the list and a reference would compare it
  // with itself.
  const UIDrawList read = ui.drawList();  // built now, from the same state
  ui.Layout();
  const UIDrawList& full = ui.drawList();
  ASSERT_EQ(read.cmds.size(), full.cmds.size());
  ASSERT_EQ(read.cmds.size(), 4u);  // panel, the world text, two lines
  EXPECT_EQ(read.text, full.text);
  ASSERT_EQ(read.vertices.size(), full.vertices.size());
  for (size_t i = 0; i < read.vertices.size(); ++i) EXPECT_EQ(read.vertices[i].pos, full.vertices[i].pos);

  // Read each frame by a drawing side: the frame's pass has it ready, with this frame's text.
  ui.set_drawEveryFrame(true);
  text.text = "LAP 3/3";
  world.RunFrames(1, 1.0 / 60.0);
  const UIDrawList& drawn = ui.drawList();
  // The new text has one line, so the panel, the world text and that line make three commands.
  ASSERT_EQ(drawn.cmds.size(), 3u);
  EXPECT_EQ(drawn.TextOf(drawn.cmds.back()), "LAP 3/3");
}

}  // namespace
}  // namespace rl::test
