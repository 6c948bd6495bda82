/*
 * Lays out the current World's UI, fills a draw list from it and routes pointer and keyboard input
 * to its controls. A layout pass walks each root canvas from parent to child; every placed element
 * stores its rectangle and matrix, joins the hit entries if it can catch pointers, and then emits
 * its graphics, so drawing order and hit order agree. A hit test searches those entries from the
 * back and climbs from the element found to the nearest control. Entries, draw list and layout
 * results describe the latest pass, and each pass rebuilds the entries and draw list from empty.
 */
#include "platform/ui/UISystem.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/WorldText.h"

namespace rl {

namespace {

// Tap uses this id for both its down and its up. It differs from the mouse's id, so a simulated
// tap gets a press entry of its own.
constexpr int kTapPointer = -1000;

// EventTrigger is left out: it can handle pointers, but it gives no tint and gets no enlarged
// touch rectangle.
bool IsSelectableKind(UIKind k) {
  return k == UIKind::Button || k == UIKind::Toggle || k == UIKind::Slider || k == UIKind::InputField;
}

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Callers test the result for null, which is how components that are not part of the UI are
// skipped.
UIComponent* AsUI(Component* c) { return FastCast<UIComponent>(c); }

// Rotation about the view axis (degrees → radians, counter-clockwise positive) of a local rotation.
float RollRadians(const Quaternion& q) {
  // Turns the x axis and reads its new direction: a quarter turn takes (1, 0) to (0, 1), and
  // atan2(1, 0) is 90 degrees.
  const Vector3 r = q * Vec3::right;
  return std::atan2(r.y, r.x);
}

// Input handled between frames (a test's taps) holds a scene load asked for by a handler until
// the event is done, as a frame does.
struct Dispatch {
  std::optional<World::EventScope> scope;
  Dispatch() {
    // Without a current World the scope stays empty and the event still runs. The scope closes
    // when the local Dispatch is destroyed, so early returns in the handlers are covered too.
    if (World* w = World::Current()) scope.emplace(*w);
  }
};

}  // namespace

UISystem::UISystem() { order = -100; }  // lay out before the renderer's pass reads the draw list

UISystem* UISystem::Current() noexcept {
  World* w = World::Current();
  return w ? w->GetSystem<UISystem>() : nullptr;
}

void UISystem::OnFrameBegin() {
  if (input_) input_->Poll(*this);
}

// When nothing is drawn each frame, the pass is put off until something needs a layout result, and
// a frame in which nobody asks costs no layout.
void UISystem::OnRender() {
  if (drawEveryFrame_) {
    LayoutPass(true);
  } else {
    layoutStale_ = true;
    drawn_ = false;
  }
}

// RectTransformData's getters come through here. With no World or no UI system they return
// whatever was stored last.
void detail::SettleUILayout() {
  if (UISystem* ui = UISystem::Current()) ui->EnsureLayout();
}

void UISystem::OnSceneUnloaded() {
  // A press on a control that the load kept (an ad's close control over a loading scene) is still
  // the player's finger: its release after the load completes the click.
  std::erase_if(presses_, [](const Press& p) { return !p.object; });
  focused_ = nullptr;
}

// ---------------- layout ----------------

void UISystem::Layout() { LayoutPass(true); }

// With emit false the pass still computes rectangles, hit entries, text line breaks and world text
// visibility, but adds no draw commands.
void UISystem::LayoutPass(bool emit) {
  // Cleared before the walk because the emitting code calls rect(), which comes back through
  // SettleUILayout; by then this pass must already count as the current one.
  layoutStale_ = false;
  // Place stamps this number on each element it reaches, and Tap compares the stamp to see whether
  // an element was part of the latest pass.
  ++layoutSerial_;
  emit_ = emit;
  drawn_ = emit;
  draw_.Clear();
  entries_.clear();
  canvases_.clear();
  worldTexts_.clear();
  World* world = World::Current();
  if (!world) return;
  // Scanning every component is costly, so the candidate roots are kept until the World or its
  // component version changes. Enabled and active state are not part of that cache; the loop below
  // tests them on each pass.
  if (world != rootsWorld_ || world->componentsVersion() != rootsVersion_) {
    roots_.clear();
    world->ForEachComponent([&](Component& c) {
      UIComponent* u = AsUI(&c);
      if (u && !c.gameObject().isTemplate() &&
          (u->kind() == UIKind::Canvas || u->kind() == UIKind::WorldText))
        roots_.push_back(u);
    });
    rootsWorld_ = world;
    rootsVersion_ = world->componentsVersion();
  }
  for (UIComponent* u : roots_) {
    Component& c = *u;
    if (!u->enabled() || !c.gameObject().activeInHierarchy()) continue;
    if (u->kind() == UIKind::Canvas) {
      // Only root canvases lay out; a canvas inside another is an ordinary element.
      Transform* parent = c.transform().parent();
      // The search starts at the parent so that the canvas does not find itself.
      if (!parent || !parent->gameObject().GetComponentInParent<Canvas>())
        canvases_.push_back(static_cast<Canvas*>(u));
    } else if (u->kind() == UIKind::WorldText) {
      worldTexts_.push_back(u);
    }
  }
  // A higher sortingOrder is laid out later, so it is drawn on top and hit first. The stable sort
  // keeps canvases of equal order in the order they were found.
  std::stable_sort(canvases_.begin(), canvases_.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  // Emitted before the canvases, so labels in the world lie beneath all canvas elements.
  EmitWorldTexts();
  for (Canvas* c : canvases_) LayoutCanvas(*c);
}

void UISystem::LayoutCanvas(Canvas& canvas) {
  const float scale = canvas.ScaleFor(screen_);
  canvas.currentScale_ = scale;
  // Layout works in canvas units: a 1920 × 1080 screen at scale 2 gives a canvas of 960 × 540.
  canvas.size_ = screen_ / scale;
  const Rect root{0, 0, canvas.size_.x, canvas.size_.y};
  const Affine2 identity(1.0f);
  GameObject& go = canvas.gameObject();
  // The canvas object's own rectangle is the whole canvas; its anchors, size, rotation and scale
  // are not applied. Its graphics are emitted before the children, which makes them the
  // background.
  if (RectTransformData* rt = go.GetComponent<RectTransformData>()) {
    bool target = false, selectable = false;
    for (const auto& c : go.components()) {
      UIComponent* u = AsUI(c.get());
      if (!u || !u->enabled()) continue;
      if ((u->kind() == UIKind::Image || u->kind() == UIKind::Text) &&
          static_cast<Graphic*>(u)->raycastTarget)
        target = true;
      if (IsSelectableKind(u->kind())) selectable = true;
    }
    Place(go, *rt, root, identity, scale, target || selectable, selectable);
  }
  for (Transform* child : canvas.transform().children()) LayoutNode(*child, root, identity, scale);
}

void UISystem::LayoutNode(Transform& t, const Rect& parentRect, const Affine2& parentToCanvas, float scale) {
  GameObject& go = t.gameObject();
  // An inactive object drops its whole subtree from the pass. Rectangles below it keep their old
  // values and their old stamp.
  if (!go.activeInHierarchy()) return;
  RectTransformData* rt = nullptr;
  bool target = false, selectable = false;
  for (const auto& c : go.components()) {
    UIComponent* u = AsUI(c.get());
    if (!u) continue;
    const UIKind k = u->kind();
    // Picked up before the enabled test, so disabling the RectTransformData does not take the
    // element out of the layout.
    if (k == UIKind::Rect) {
      rt = static_cast<RectTransformData*>(u);
      continue;
    }
    if (!u->enabled()) continue;
    if ((k == UIKind::Image || k == UIKind::Text) && static_cast<Graphic*>(u)->raycastTarget) target = true;
    if (IsSelectableKind(k)) selectable = true;
    if (k == UIKind::EventTrigger) target = true;
  }
  if (!rt) {
    // A plain object in a UI hierarchy passes its parent's rectangle on to its children.
    for (Transform* child : t.children()) LayoutNode(*child, parentRect, parentToCanvas, scale);
    return;
  }
  // Example on x: a parent from 0 to 400 with anchors 0.25 and 0.75 gives 100 and 300. With
  // sizeDelta 20 the width is 220; with pivot 0.5 and anchoredPosition 10 the pivot lies at 210,
  // so the rectangle runs from 100 to 320.
  const float ax0 = parentRect.x + rt->anchorMin.x * parentRect.width;
  const float ax1 = parentRect.x + rt->anchorMax.x * parentRect.width;
  const float ay0 = parentRect.y + rt->anchorMin.y * parentRect.height;
  const float ay1 = parentRect.y + rt->anchorMax.y * parentRect.height;
  const float w = (ax1 - ax0) + rt->sizeDelta.x;
  const float h = (ay1 - ay0) + rt->sizeDelta.y;
  const float px = ax0 + (ax1 - ax0) * rt->pivot.x + rt->anchoredPosition.x;
  const float py = ay0 + (ay1 - ay0) * rt->pivot.y + rt->anchoredPosition.y;
  const Rect rect{px - w * rt->pivot.x, py - h * rt->pivot.y, w, h};

  Affine2 m = parentToCanvas;
  const Quaternion q = t.localRotation();
  const Vector3 s = t.localScale();
  // For a unit quaternion, w is the cosine of half the angle, so a magnitude near 1 means no
  // visible turn. The absolute value is needed because q and −q are the same rotation. Unturned,
  // unscaled elements share the parent's matrix and skip the trigonometry.
  const bool turned = std::abs(q.w) < 0.9999999f;
  if (turned || s.x != 1 || s.y != 1) {
    // About the pivot: T(p) · R · S · T(−p).
    const float a = turned ? RollRadians(q) : 0.0f;
    const float ca = std::cos(a), sa = std::sin(a);
    Affine2 local(1.0f);
    local[0] = {ca * s.x, sa * s.x, 0};
    local[1] = {-sa * s.y, ca * s.y, 0};
    const glm::vec2 p{px, py};
    // The translation is chosen so that the pivot maps onto itself. For pivot (10, 0) and a 90
    // degree turn, rp is (0, 10) and the translation (10, −10), which brings (0, 10) back to (10,
    // 0).
    const glm::vec2 rp = glm::vec2(local[0]) * p.x + glm::vec2(local[1]) * p.y;
    local[2] = {p.x - rp.x, p.y - rp.y, 1};
    m = parentToCanvas * local;
  }
  // The rectangle stays unrotated; rotation and scale live in the matrix alone. Children are laid
  // out against that plain rectangle and inherit the turn through m. Placing the parent first puts
  // the children on top of it.
  Place(go, *rt, rect, m, scale, target || selectable, selectable);
  for (Transform* child : t.children()) LayoutNode(*child, rect, m, scale);
}

void UISystem::Place(GameObject& go, RectTransformData& rt, const Rect& rect, const Affine2& toCanvas,
                     float scale, bool target, bool selectable) {
  rt.rect_ = rect;
  rt.toCanvas_ = toCanvas;
  rt.canvasScale_ = scale;
  rt.canvasHeightPx_ = screen_.y;
  rt.laidOutFrame_ = layoutSerial_;
  const Vector2 c[4] = {ToScreen(rt, rect.xMin(), rect.yMin()), ToScreen(rt, rect.xMin(), rect.yMax()),
                        ToScreen(rt, rect.xMax(), rect.yMax()), ToScreen(rt, rect.xMax(), rect.yMin())};
  // After a rotation any corner can be the extreme one, so the bounds are taken over all four. A
  // square of side 100 turned by 45 degrees gets bounds about 141 wide.
  Vector2 lo = c[0], hi = c[0];
  for (int i = 0; i < 4; ++i) {
    rt.corners_[i] = c[i];
    lo = glm::min(lo, c[i]);
    hi = glm::max(hi, c[i]);
  }
  rt.screenRect_ = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  // An element that is no target gets no entry, so pointers pass through it to whatever lies
  // beneath.
  if (target) entries_.push_back({&go, &rt, true, selectable});
  EmitNode(go, rt);
}

// Applies the matrix, scales to pixels and flips y. With an identity matrix, scale 2 and a screen
// 1080 high, canvas point (100, 40) becomes (200, 1000).
Vector2 UISystem::ToScreen(const RectTransformData& rt, float x, float y) const {
  const glm::vec3 p = rt.toCanvas_ * glm::vec3(x, y, 1);
  return {p.x * rt.canvasScale_, screen_.y - p.y * rt.canvasScale_};
}

// ---------------- draw list ----------------

int UISystem::TextureIndex(const std::string& path) {
  // An index of −1 tells the drawing side to use the plain colour.
  if (path.empty()) return -1;
  for (size_t i = 0; i < draw_.textures.size(); ++i)
    if (draw_.textures[i] == path) return int(i);
  draw_.textures.push_back(path);
  return int(draw_.textures.size() - 1);
}

// Unlike a texture path, an empty font path gets an entry of its own, since it stands for the
// default font.
int UISystem::FontIndex(const std::string& path) {
  for (size_t i = 0; i < draw_.fonts.size(); ++i)
    if (draw_.fonts[i] == path) return int(i);
  draw_.fonts.push_back(path);
  return int(draw_.fonts.size() - 1);
}

void UISystem::EmitTriangles(const UIVertex* v, size_t nv, const uint32_t* idx, size_t ni, Color color,
                             int texture) {
  // A fully transparent graphic adds nothing to draw, yet Place has already added its hit entry,
  // so it still catches pointers.
  if (color.a <= 0 || ni == 0) return;
  // Callers number their vertices from 0. The offset makes the indices refer to the shared vertex
  // array: with 12 vertices already there, 0, 1, 2 become 12, 13, 14.
  const auto base = uint32_t(draw_.vertices.size());
  UIDrawCmd cmd;
  cmd.type = UIDrawCmd::Type::Triangles;
  cmd.color = color;
  cmd.texture = texture;
  cmd.firstIndex = uint32_t(draw_.indices.size());
  cmd.indexCount = uint32_t(ni);
  draw_.vertices.insert(draw_.vertices.end(), v, v + nv);
  for (size_t i = 0; i < ni; ++i) draw_.indices.push_back(base + idx[i]);
  draw_.cmds.push_back(cmd);
}

// The corners must run around the outline in order, because the two triangles share the diagonal
// from corner 0 to corner 2.
void UISystem::EmitQuad(const Vector2 c[4], const Vector2 uv[4], Color color, int texture) {
  const UIVertex v[4] = {{c[0], uv[0]}, {c[1], uv[1]}, {c[2], uv[2]}, {c[3], uv[3]}};
  static constexpr uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
  EmitTriangles(v, 4, idx, 6, color, texture);
}

void UISystem::EmitRect(const RectTransformData& rt, float x0, float y0, float x1, float y1, Color color,
                        int texture, float u0, float v0, float u1, float v1) {
  // Empty or inverted rectangles are dropped, as happens to a slider's fill at value 0.
  if (x1 <= x0 || y1 <= y0) return;
  // Texture v runs downwards (image rows), canvas y upwards.
  const Vector2 c[4] = {ToScreen(rt, x0, y0), ToScreen(rt, x0, y1), ToScreen(rt, x1, y1),
                        ToScreen(rt, x1, y0)};
  const Vector2 uv[4] = {{u0, 1 - v0}, {u0, 1 - v1}, {u1, 1 - v1}, {u1, 1 - v0}};
  EmitQuad(c, uv, color, texture);
}

// Origin is the top-left of the line in screen pixels. The bytes are copied into the list's own
// buffer, so the command does not depend on the source string staying alive or unchanged.
void UISystem::EmitText(std::string_view s, Vector2 origin, float sizePx, Color color, int font) {
  if (s.empty() || color.a <= 0 || sizePx <= 0) return;
  UIDrawCmd cmd;
  cmd.type = UIDrawCmd::Type::Text;
  cmd.color = color;
  cmd.textBegin = uint32_t(draw_.text.size());
  cmd.textLength = uint32_t(s.size());
  cmd.origin = origin;
  cmd.fontSize = sizePx;
  cmd.font = font;
  draw_.text.insert(draw_.text.end(), s.begin(), s.end());
  draw_.cmds.push_back(cmd);
}

void UISystem::EmitImage(const Image& img, const RectTransformData& rt, Color color) {
  const Rect& r = rt.rect();
  const int tex = TextureIndex(img.sprite);
  const float f = Mathf::Clamp01(img.fillAmount);
  // A full fill takes the plain path whatever the method, so the fill code below handles amounts
  // strictly between 0 and 1.
  if (img.type == Image::Type::Simple || f >= 1) {
    EmitRect(rt, r.xMin(), r.yMin(), r.xMax(), r.yMax(), color, tex);
    return;
  }
  if (f <= 0) return;
  switch (img.fillMethod) {
    case Image::FillMethod::Horizontal:
      // Rectangle and texture range are cropped together, so the picture is uncovered rather than
      // squeezed. Filling a width of 200 to 0.25 from the right draws the last 50 units with u
      // from 0.75 to 1.
      if (img.fillOrigin == 1)
        EmitRect(rt, r.xMax() - r.width * f, r.yMin(), r.xMax(), r.yMax(), color, tex, 1 - f, 0, 1, 1);
      else
        EmitRect(rt, r.xMin(), r.yMin(), r.xMin() + r.width * f, r.yMax(), color, tex, 0, 0, f, 1);
      return;
    case Image::FillMethod::Vertical:
      if (img.fillOrigin == 1)
        EmitRect(rt, r.xMin(), r.yMax() - r.height * f, r.xMax(), r.yMax(), color, tex, 0, 1 - f, 1, 1);
      else
        EmitRect(rt, r.xMin(), r.yMin(), r.xMax(), r.yMin() + r.height * f, color, tex, 0, 0, 1, f);
      return;
    case Image::FillMethod::Radial360: {
      // A fan from the centre to the rectangle's edge, swept from the origin side.
      static constexpr float kStart[4] = {-90, 0, 90, 180};  // Bottom, Right, Top, Left
      // Angles are measured counter-clockwise from the right, in canvas space with y up, hence the
      // negative sweep for clockwise. An origin out of range is clamped, which keeps the table
      // lookup in bounds.
      const float start = kStart[std::clamp(img.fillOrigin, 0, 3)] * Mathf::Deg2Rad;
      const float sweep = f * 2 * Mathf::PI * (img.fillClockwise ? -1.0f : 1.0f);
      const float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f;
      const float hw = r.width * 0.5f, hh = r.height * 0.5f;
      // At most 49 samples and 4 corners, 53 points in all, go into the arrays below. Adding
      // another source of points means enlarging all three.
      constexpr int kSteps = 48;
      // Sample points along the sweep, plus the rectangle's corners so the edge stays square.
      float at[kSteps + 6];
      int n = 0;
      // The number of steps follows the amount, so segments keep about the same angle: a half fill
      // uses 24 steps and 25 samples.
      const int steps = std::max(1, int(std::ceil(kSteps * f)));
      for (int i = 0; i <= steps; ++i) at[n++] = float(i) / float(steps);
      const float sweepAbs = std::abs(sweep);
      for (float cxs : {-1.0f, 1.0f})
        for (float cys : {-1.0f, 1.0f}) {
          // The corner's distance from the start is measured in the direction of the sweep and
          // wrapped into one turn. fmod keeps the sign of its argument, so a turn is added and the
          // result wrapped again. Example for a square, clockwise from the bottom: the upper-right
          // corner at 45 degrees gives −90 − 45 = −135, wrapped to 225, so it joins the outline
          // once the fill passes 0.625.
          const float corner = std::atan2(cys * hh, cxs * hw);
          float d = sweep > 0 ? corner - start : start - corner;
          d = std::fmod(std::fmod(d, 2 * Mathf::PI) + 2 * Mathf::PI, 2 * Mathf::PI);
          // The small margin keeps out a corner that coincides with either end of the sweep, which
          // is already a sample.
          if (d > 1e-5f && d < sweepAbs - 1e-5f) at[n++] = d / sweepAbs;
        }
      // Corners were appended after the samples; the fan joins neighbouring points, so they must
      // be in sweep order.
      std::sort(at, at + n);
      UIVertex v[kSteps + 7];
      uint32_t idx[(kSteps + 6) * 3];
      auto vertex = [&](float x, float y) {
        // Texture coordinates come from the position inside the whole rectangle, so the picture
        // stays still while the fill moves over it.
        return UIVertex{ToScreen(rt, x, y), {(x - r.x) / r.width, 1 - (y - r.y) / r.height}};
      };
      v[0] = vertex(cx, cy);
      for (int i = 0; i < n; ++i) {
        const float a = start + sweep * at[i];
        const float dx = std::cos(a), dy = std::sin(a);
        // Distance along the ray to the nearer pair of edges. The huge value stands for a ray
        // parallel to an edge pair, which it does not meet. With half sizes 100 and 50 at 45
        // degrees the distances are about 141 and 71; the smaller one ends at (50, 50) on the top
        // edge.
        const float t = std::min(std::abs(dx) > 1e-6f ? hw / std::abs(dx) : 1e30f,
                                 std::abs(dy) > 1e-6f ? hh / std::abs(dy) : 1e30f);
        v[i + 1] = vertex(cx + dx * t, cy + dy * t);
      }
      size_t ni = 0;
      // Vertex 0 is the centre and the n rim points follow it, giving n − 1 triangles.
      for (int i = 1; i < n; ++i) {
        idx[ni++] = 0;
        idx[ni++] = uint32_t(i);
        idx[ni++] = uint32_t(i + 1);
      }
      EmitTriangles(v, size_t(n + 1), idx, ni, color, tex);
      return;
    }
  }
}

// Looks at the graphic's own object, then at its direct parent and no further. The parent's
// control counts only if its targetGraphic names this graphic, so a button's label is not tinted
// just for being a child. White leaves the colour unchanged.
Color UISystem::TintFor(GameObject& go, const UIComponent& graphic) const {
  // A control tints its target graphic: by default the first graphic on its own object.
  auto check = [&](GameObject& owner, bool sameObject) -> const Selectable* {
    for (const auto& c : owner.components()) {
      UIComponent* u = AsUI(c.get());
      // Enabled is not tested, so a disabled control still supplies its tint.
      if (!u || !IsSelectableKind(u->kind())) continue;
      auto* sel = static_cast<Selectable*>(u);
      if (sel->targetGraphic) {
        if (sel->targetGraphic.get() == &graphic) return sel;
      } else if (sameObject) {
        for (const auto& g : owner.components()) {
          UIComponent* gu = AsUI(g.get());
          if (gu && (gu->kind() == UIKind::Image || gu->kind() == UIKind::Text)) {
            // Only the first Image or Text is the default target; the break stops later ones on
            // the same object from being tinted as well.
            if (gu == &graphic) return sel;
            break;
          }
        }
      }
    }
    return nullptr;
  };
  if (const Selectable* s = check(go, true)) return s->CurrentTint();
  if (Transform* p = go.transform().parent())
    if (const Selectable* s = check(p->gameObject(), false)) return s->CurrentTint();
  return Color::White();
}

void UISystem::EmitNode(GameObject& go, RectTransformData& rt) {
  const Rect& r = rt.rect();
  const float scale = rt.canvasScale_;
  // Pixel size of one canvas unit along the element (rotation and scale included).
  const float unit = std::sqrt(std::abs(glm::determinant(glm::mat2(rt.toCanvas_)))) * scale;
  // Components are emitted in their order on the object, so a background Image has to come before
  // the InputField whose text it lies behind.
  for (const auto& c : go.components()) {
    UIComponent* u = AsUI(c.get());
    if (!u || !u->enabled()) continue;
    if (!emit_ && u->kind() != UIKind::Text) continue;  // only a text keeps something of its layout
    switch (u->kind()) {
      case UIKind::Image: {
        auto& img = static_cast<Image&>(*u);
        EmitImage(img, rt, Mul(img.color, TintFor(go, img)));
        break;
      }
      case UIKind::Text: {
        auto& txt = static_cast<Text&>(*u);
        const float fontSize = float(std::max(txt.fontSize, 0));
        const bool shrink = txt.horizontalOverflow == Text::Overflow::Shrink;
        const float wrap = txt.horizontalOverflow == Text::Overflow::Wrap ? r.width : 0;
        // The width that the stored lines depend on. It is 0 for Overflow, so resizing such a
        // label does not cause a new line break.
        const float fit = shrink ? r.width : wrap;
        // Measuring text is the expensive part, so the stored lines are reused while text, width,
        // size and overflow mode stay the same.
        if (txt.laidText_ != txt.text || txt.laidWidth_ != fit || txt.laidSize_ != fontSize ||
            txt.laidOverflow_ != int(txt.horizontalOverflow)) {
          BreakLines(Font::Get(txt.font), txt.text, fontSize, wrap, txt.lines_);
          txt.drawnSize_ = fontSize;
          float widest = 0;
          for (const TextLine& line : txt.lines_) widest = std::max(widest, line.width);
          // For size 40, a widest line of 500 and a width of 250, the first try is 20, then 19,
          // then 18.05, until the widest line fits. Sizes of 1 and below are not tried, so text
          // that would need one stays too wide. A rectangle without width leaves the size alone.
          if (shrink && widest > r.width && r.width > 0) {
            // Glyph advances grow with the size but not exactly in proportion: step down until it fits.
            for (float s = fontSize * r.width / widest; s > 1; s *= 0.95f) {
              BreakLines(Font::Get(txt.font), txt.text, s, 0, txt.lines_);
              txt.drawnSize_ = s;
              widest = 0;
              for (const TextLine& line : txt.lines_) widest = std::max(widest, line.width);
              if (widest <= r.width) break;
            }
          }
          txt.laidText_ = txt.text;
          txt.laidWidth_ = fit;
          txt.laidSize_ = fontSize;
          txt.laidOverflow_ = int(txt.horizontalOverflow);
        }
        const float size = txt.drawnSize_;
        const Font& font = Font::Get(txt.font);
        const float lineH = font.LineHeight(size) * txt.lineSpacing;
        txt.blockHeight_ = lineH * float(txt.lines_.size());
        // The stop comes after the line ranges, drawn size and block height are stored, so Text's
        // getters work in a pass that draws nothing.
        if (!emit_) break;
        // Relies on TextAnchor listing its values row by row, three to a row: LowerCenter is 7,
        // which gives column 1 and row 2.
        const int a = int(txt.alignment);
        const int col = a % 3, row = a / 3;
        float top = r.yMax();
        // A block taller than the rectangle makes the difference negative, so it sticks out
        // equally above and below.
        if (row == 1) top = r.yMax() - (r.height - txt.blockHeight_) * 0.5f;
        if (row == 2) top = r.yMin() + txt.blockHeight_;
        const Color color = Mul(txt.color, TintFor(go, txt));
        const int fontIndex = FontIndex(txt.font);
        for (size_t i = 0; i < txt.lines_.size(); ++i) {
          const TextLine& line = txt.lines_[i];
          float x = r.xMin();
          if (col == 1) x = r.xMin() + (r.width - line.width) * 0.5f;
          if (col == 2) x = r.xMax() - line.width;
          const float y = top - lineH * float(i);
          // The byte ranges index the current text, which is valid because a changed text was
          // broken into lines again above.
          const std::string_view run = std::string_view(txt.text).substr(line.begin, line.length);
          const Vector2 at = ToScreen(rt, x, y);
          if (txt.outlineColor.a > 0 && txt.outlineWidth > 0) {
            // The outline's alpha is multiplied by the label's tinted alpha, so both fade
            // together.
            const Color ring{txt.outlineColor.r, txt.outlineColor.g, txt.outlineColor.b,
                             txt.outlineColor.a * color.a};
            const float d = txt.outlineWidth * unit;
            // Eight shifted copies come first and the text itself last, so that it lies on top of
            // its outline.
            for (int dy = -1; dy <= 1; ++dy)
              for (int dx = -1; dx <= 1; ++dx)
                if (dx || dy)
                  EmitText(run, at + Vector2(float(dx) * d, float(dy) * d), size * unit, ring, fontIndex);
          }
          EmitText(run, at, size * unit, color, fontIndex);
        }
        break;
      }
      case UIKind::Slider: {
        auto& s = static_cast<Slider&>(*u);
        if (s.fillRect || s.handleRect) break;
        const Color tint = s.CurrentTint();
        const float t = s.normalizedValue();
        // For a height of 40 the track reaches 6 units either side of the middle and the knob is
        // 20 wide and 40 high. The knob is centred on the value, so at either end half of it
        // extends past the rectangle.
        const float midY = r.y + r.height * 0.5f, band = r.height * 0.15f;
        EmitRect(rt, r.xMin(), midY - band, r.xMax(), midY + band, Mul({0.35f, 0.35f, 0.35f, 1}, tint), -1);
        EmitRect(rt, r.xMin(), midY - band, r.xMin() + r.width * t, midY + band, Mul(s.fillColor, tint), -1);
        const float knob = r.height * 0.5f, kx = r.xMin() + r.width * t;
        EmitRect(rt, kx - knob * 0.5f, midY - knob, kx + knob * 0.5f, midY + knob, Mul(Color::White(), tint),
                 -1);
        break;
      }
      case UIKind::Toggle: {
        auto& tg = static_cast<Toggle&>(*u);
        if (tg.graphic) break;
        const Color tint = tg.CurrentTint();
        // The box is a square of the shorter side in the lower-left corner. A side of 50 leaves a
        // mark of 30, inset by 10 all round.
        const float side = std::min(r.width, r.height);
        EmitRect(rt, r.xMin(), r.yMin(), r.xMin() + side, r.yMin() + side, Mul(Color::White(), tint), -1);
        if (tg.isOn()) {
          const float in = side * 0.2f;
          EmitRect(rt, r.xMin() + in, r.yMin() + in, r.xMin() + side - in, r.yMin() + side - in,
                   Mul({0.1f, 0.6f, 0.2f, 1}, tint), -1);
        }
        break;
      }
      case UIKind::InputField: {
        auto& f = static_cast<InputField&>(*u);
        const float size = float(std::max(f.fontSize, 0));
        const Font& font = Font::Get();
        const float pad = size * 0.3f;
        // Centres a single line vertically: in a height of 60, a line of 28 starts 16 below the
        // upper edge.
        const float top = r.yMax() - (r.height - font.LineHeight(size)) * 0.5f;
        const bool empty = f.text.empty();
        EmitText(empty ? std::string_view(f.placeholder) : std::string_view(f.text),
                 ToScreen(rt, r.xMin() + pad, top), size * unit, empty ? f.placeholderColor : f.textColor,
                 FontIndex({}));
        // The caret blinks in real time so it keeps blinking while the game is paused.
        if (f.isFocused() && std::fmod(Time::unscaledTime(), 1.0f) < 0.5f) {
          // The caret follows the measured text, or sits at the left padding when the field is
          // empty, even if a placeholder is shown there.
          const float x = r.xMin() + pad + (empty ? 0 : font.Measure(f.text, size)) + 1;
          EmitRect(rt, x, top - font.LineHeight(size), x + std::max(1.0f, size * 0.08f), top, f.textColor,
                   -1);
        }
        break;
      }
      default:
        break;
    }
  }
}

bool UISystem::WorldToScreen(const Vector3& world, Vector2& screen) const {
  UICameraView cam;
  // Without a camera source, or when it reports no camera, the result is false and screen is left
  // untouched.
  if (!camera_ || !camera_(cam)) return false;
  const Vector3 local = Quat::Inverse(cam.rotation) * (world - cam.position);
  // Points behind the near plane are rejected before the division by z, which would mirror those
  // behind the camera. Points beside the view are accepted and get coordinates outside the screen.
  if (local.z <= cam.nearClip) return false;
  const float tanHalf = std::tan(cam.fieldOfView * 0.5f * Mathf::Deg2Rad);
  const float aspect = screen_.y > 0 ? screen_.x / screen_.y : 1;
  const float nx = local.x / (local.z * tanHalf * aspect);
  // fieldOfView is the vertical angle. At 90 degrees tanHalf is 1, so a point 10 ahead and 5 up
  // has ny 0.5 and lands a quarter of the way down the screen.
  const float ny = local.y / (local.z * tanHalf);
  screen = {(nx * 0.5f + 0.5f) * screen_.x, (0.5f - ny * 0.5f) * screen_.y};
  return true;
}

void UISystem::EmitWorldTexts() {
  UICameraView cam;
  const bool haveCamera = camera_ && camera_(cam);
  for (UIComponent* u : worldTexts_) {
    auto& wt = static_cast<WorldText&>(*u);
    // Reset first, so each early continue below leaves the label marked as not visible.
    wt.visible_ = false;
    if (!haveCamera || wt.text.empty()) continue;
    const Vector3 p = wt.transform().position() + wt.offset;
    // A maxDistance of 0 or less means no limit.
    if (wt.maxDistance > 0 && Vec3::Distance(p, cam.position) > wt.maxDistance) continue;
    Vector2 s;
    if (!WorldToScreen(p, s)) continue;
    wt.visible_ = true;
    wt.screenPos_ = s;
    // Visibility and screen position are set before this test, so they are also right in a pass
    // that draws nothing.
    if (!emit_) continue;
    // The size depends on the display density and not on the distance, so labels do not shrink as
    // they move away.
    const float size = float(wt.fontSize) * dpScale_;
    const Font& font = Font::Get();
    const float w = font.Measure(wt.text, size);
    EmitText(wt.text, {s.x - w * 0.5f, s.y - font.LineHeight(size) * 0.5f}, size, wt.color, FontIndex({}));
  }
}

// ---------------- pointer ----------------

GameObject* UISystem::Pick(Vector2 pos, bool controlsOnly) {
  EnsureLayout();
  // Exact rectangles first, topmost (last drawn) first.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (controlsOnly && !it->selectable) continue;
    // Testing in the element's own layout space makes a rotated element react to its true shape
    // instead of its screen bounds.
    const Vector2 local = it->rt->ScreenToLocal(pos);
    if (it->rt->rect().Contains(local.x, local.y)) return it->go;
  }
  // Then the enlarged touch rectangles of small controls.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    // Reached when no exact rectangle was hit, so an opaque panel or any other target under the
    // pointer beats an enlarged margin.
    if (!it->selectable) continue;
    const RectTransformData& rt = *it->rt;
    const float unit = std::sqrt(std::abs(glm::determinant(glm::mat2(rt.toCanvas_)))) * rt.canvasScale_;
    // A control scaled to nothing has no usable size in pixels and would cause a division by zero
    // below.
    if (unit <= 0) continue;
    // The minimum is converted to the control's own units. With 48 dp, a density of 2 and 1.5
    // pixels per unit it is 64, so a control 40 wide gains 12 on each side.
    const float minLocal = kMinTouchTargetDp * dpScale_ / unit;
    Rect r = rt.rect();
    if (r.width < minLocal) {
      r.x -= (minLocal - r.width) * 0.5f;
      r.width = minLocal;
    }
    if (r.height < minLocal) {
      r.y -= (minLocal - r.height) * 0.5f;
      r.height = minLocal;
    }
    const Vector2 local = rt.ScreenToLocal(pos);
    if (r.Contains(local.x, local.y)) return it->go;
  }
  return nullptr;
}

// Climbs from the hit element, itself included, to the first object with an enabled control or
// event trigger; a hit on a button's label thus returns the button. A control with interactable
// off still ends the climb, which is how it blocks those behind it. A null hit gives null.
GameObject* UISystem::HandlerFor(GameObject* hit) const {
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
    for (const auto& c : t->gameObject().components()) {
      UIComponent* u = AsUI(c.get());
      if (u && u->enabled() && (IsSelectableKind(u->kind()) || u->kind() == UIKind::EventTrigger))
        return &t->gameObject();
    }
  }
  return nullptr;
}

GameObject* UISystem::HitAt(Vector2 pos) {
  // A full pass for each hit test, so changes made earlier in the frame, by a previous event for
  // instance, already count.
  Layout();
  return Pick(pos, false);
}

GameObject* UISystem::ControlAt(Vector2 pos) { return HandlerFor(HitAt(pos)); }

// The result points into presses_, so it must not be used after an entry is added or erased.
UISystem::Press* UISystem::FindPress(int pointerId) {
  for (Press& p : presses_)
    if (p.pointerId == pointerId) return &p;
  return nullptr;
}

namespace {
// Visits enabled controls, including those with interactable off; testing IsInteractable is left
// to f.
template <class F>
void ForControls(GameObject& go, F&& f) {
  for (const auto& c : go.components()) {
    UIComponent* u = AsUI(c.get());
    if (u && u->enabled() && IsSelectableKind(u->kind())) f(static_cast<Selectable&>(*u));
  }
}
template <class F>
void ForTriggers(GameObject& go, F&& f) {
  for (const auto& c : go.components()) {
    UIComponent* u = AsUI(c.get());
    if (u && u->enabled() && u->kind() == UIKind::EventTrigger) f(static_cast<EventTrigger&>(*u));
  }
}
}  // namespace

void UISystem::PointerDown(Vector2 pos, int pointerId) {
  Dispatch dispatch;
  GameObject* handler = HandlerFor(HitAt(pos));
  // Pressing the focused field itself keeps the edit going; pressing anything else, or nothing,
  // ends it before the new press is recorded.
  if (focused_ && (!handler || handler != &focused_->gameObject())) focused_->EndEdit();
  // A second down with the same id reuses its entry, so each id has at most one press.
  Press* p = FindPress(pointerId);
  if (!p) {
    presses_.push_back({});
    p = &presses_.back();
  }
  p->pointerId = pointerId;
  // Recorded even when nothing was hit. PointerMove then ignores this pointer, so a drag begun on
  // empty space cannot press a control it slides onto.
  p->object = handler;
  p->inside = handler != nullptr;
  if (!handler) return;
  // Listeners may destroy the object, so it is held by a handle and tested again before the
  // triggers run.
  Handle<GameObject> h = handler;
  ForControls(*handler, [&](Selectable& s) {
    if (!s.IsInteractable()) return;
    s.pressed_ = true;
    s.OnPointerDown(pos);
  });
  if (h) ForTriggers(*h, [](EventTrigger& t) { t.Fire(EventTriggerType::PointerDown); });
}

void UISystem::PointerMove(Vector2 pos, int pointerId) {
  Dispatch dispatch;
  Press* p = FindPress(pointerId);
  if (!p || !p->object) return;
  Handle<GameObject> h = p->object;
  // The pointer stays bound to the object it went down on; what lies under it now merely decides
  // whether it counts as inside.
  const bool inside = HandlerFor(HitAt(pos)) == h.get();
  p = FindPress(pointerId);  // the layout may not move presses, but stay safe
  if (!p || !h) return;
  // Enter and exit are sent on a change, and just for a held pointer on the object it pressed.
  if (inside != p->inside) {
    p->inside = inside;
    ForTriggers(*h, [&](EventTrigger& t) {
      t.Fire(inside ? EventTriggerType::PointerEnter : EventTriggerType::PointerExit);
    });
  }
  if (!h) return;
  ForControls(*h, [&](Selectable& s) {
    // The pressed look goes away while the pointer is outside, but OnDrag continues, so a slider
    // keeps following a finger that has slipped off it.
    s.pressed_ = inside && s.IsInteractable();
    if (s.IsInteractable()) s.OnDrag(pos);
  });
}

void UISystem::PointerUp(Vector2 pos, int pointerId) {
  Dispatch dispatch;
  Press* p = FindPress(pointerId);
  if (!p) return;
  Handle<GameObject> h = p->object;
  // The handle is copied first because erasing invalidates p. Removing the press before any hook
  // runs means a hook that sends pointer events does not find this finished one.
  presses_.erase(presses_.begin() + (p - presses_.data()));
  // An object destroyed or deactivated during the press gets neither the release nor the click.
  if (!h || !h->activeInHierarchy()) return;
  ForControls(*h, [&](Selectable& s) {
    s.pressed_ = false;
    if (s.IsInteractable()) s.OnPointerUp(pos);
  });
  if (h) ForTriggers(*h, [](EventTrigger& t) { t.Fire(EventTriggerType::PointerUp); });
  // A click needs the release to be over the same handler. The hit test comes after the release
  // hooks, so if they hide or cover the control there is no click.
  if (!h || HandlerFor(HitAt(pos)) != h.get()) return;
  ForControls(*h, [](Selectable& s) { s.OnPointerClick(); });
  if (h) ForTriggers(*h, [](EventTrigger& t) { t.Fire(EventTriggerType::PointerClick); });
}

bool UISystem::Tap(GameObject& target) {
  Dispatch dispatch;
  Layout();
  RectTransformData* rt = target.GetComponent<RectTransformData>();
  // An old stamp means the latest pass did not reach the element, for example because it is under
  // no enabled canvas.
  if (!target.activeInHierarchy() || !rt || rt->laidOutFrame_ != layoutSerial_) {
    Log("Tap: " + target.name() + " is not on an active canvas");
    return false;
  }
  const Vector2 pos = rt->ScreenCenter();
  GameObject* handler = HandlerFor(Pick(pos, false));
  // Worked out before the events, whose listeners may change the hierarchy. The tap counts as
  // reaching the target if the handler is the target, lies below it or lies above it, as with a
  // label inside a button.
  const bool reached = handler && (handler->transform().IsChildOf(target.transform()) ||
                                   target.transform().IsChildOf(handler->transform()));
  // Sent even when something else covers the target; that element then receives the tap, as it
  // would from a finger.
  PointerDown(pos, kTapPointer);
  PointerUp(pos, kTapPointer);
  return reached;
}

// ---------------- keyboard ----------------

void UISystem::Focus(InputField& field) {
  // The previous field has to finish while it is still the focused one, because Unfocus ignores
  // any other field.
  if (focused_ && focused_.get() != &field) focused_->EndEdit();
  focused_ = &field;
  field.focused_ = true;
  if (input_) input_->SetTextInputActive(true);
}

void UISystem::Unfocus(InputField& field) {
  // A late call from a field that has already lost focus must not switch off text input for the
  // field that has it now.
  if (focused_.get() != &field) return;
  focused_ = nullptr;
  if (input_) input_->SetTextInputActive(false);
}

void UISystem::TextInput(std::string_view utf8) {
  Dispatch dispatch;
  // Text typed while no field has focus is dropped.
  if (focused_) focused_->AppendText(utf8);
}

void UISystem::KeyBackspace() {
  Dispatch dispatch;
  if (focused_) focused_->Backspace();
}

void UISystem::KeySubmit() {
  Dispatch dispatch;
  if (focused_) focused_->EndEdit();
}

}  // namespace rl
