// UISystem: lays out, hit-tests and describes for drawing every Canvas of the World.
//
// Added once to the World (world.AddSystem<rl::UISystem>()); UI components work without it but are
// then never laid out or pressed. Each frame it reads pointer and keyboard events from its input
// source (OnFrameBegin) and lays the canvases out (OnRender). The drawing side (UIDraw, which needs
// Filament) asks for the draw list every frame and reads drawList() after that; without it (headless)
// the list is only built when someone reads it.
//
// Works headless: the screen size is whatever set_screenSize last said (1280 × 720 by default) and
// tests press controls directly:
//   ui.Tap(buttonObject);                  // down and up at the control's centre
//   ui.PointerDown({100, 650}); ui.PointerUp({100, 650});
// Pointer positions are screen pixels, x right, y down from the top-left corner. Presses go through
// the same hit test as a finger would: a panel drawn above the control takes the press.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/World.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/RectTransformData.h"
#include "platform/ui/UIComponent.h"

namespace rl {

class Canvas;
class RectTransformData;
class Selectable;
class EventTrigger;
class InputField;
class UISystem;

// Where pointer and keyboard events come from (the input layer or the window host). Poll is called
// at the start of every frame and forwards what happened since the last one to the UI system.
class UIInputSource {
 public:
  virtual ~UIInputSource() = default;
  virtual void Poll(UISystem& ui) = 0;
  // Asked to start or stop text input (an on-screen keyboard, SDL_StartTextInput) while an
  // InputField is focused.
  virtual void SetTextInputActive(bool /*active*/) {}
};

// The camera WorldText is projected through: position (metres, world), rotation, vertical field
// of view in degrees and near clip distance.
struct UICameraView {
  Vector3 position{0, 0, 0};
  Quaternion rotation{1, 0, 0, 0};
  float fieldOfView = 60;
  float nearClip = 0.1f;
};

class UISystem : public System {
 public:
  UISystem();
  static UISystem* Current() noexcept;  // the current World's UI system, or null

  // ---- screen ----
  void set_screenSize(Vector2 pixels) noexcept { screen_ = pixels; }
  Vector2 screenSize() const noexcept { return screen_; }
  // Physical pixels per device-independent pixel (1 on a desktop monitor).
  void set_dpScale(float pixelsPerDp) noexcept { dpScale_ = pixelsPerDp > 0 ? pixelsPerDp : 1; }
  float dpScale() const noexcept { return dpScale_; }
  static constexpr float kMinTouchTargetDp = 48;

  // ---- collaborators (not owned) ----
  void SetInputSource(UIInputSource* source) noexcept { input_ = source; }
  // Returns false when there is no active camera.
  void SetCameraProvider(std::function<bool(UICameraView&)> provider) { camera_ = std::move(provider); }

  // ---- layout and drawing ----
  void Layout();  // lays every canvas out now and rebuilds the draw list
  // Lays out now if a frame has ended since the last layout. With no drawing side reading the
  // list every frame (a headless run) the frame's own pass only marks the layout stale: hit tests
  // and every layout result read bring it up to date first, so they see what a pass at the end
  // of the frame would have given (or newer).
  void EnsureLayout() {
    if (layoutStale_) LayoutPass(false);
  }
  // What to draw, as laid out by the last pass. The frame's own pass (OnRender) builds it only for
  // a drawing side that asked for it every frame; otherwise the list is built here when read.
  const UIDrawList& drawList() {
    if (!drawn_) LayoutPass(true);
    return draw_;
  }
  // The drawing side reads the list every frame: the frame's pass builds it at once.
  void set_drawEveryFrame(bool on) noexcept { drawEveryFrame_ = on; }
  // Projects a world point through the camera; false when behind it or no camera.
  bool WorldToScreen(const Vector3& world, Vector2& screen) const;

  // ---- pointer and keyboard (screen pixels) ----
  void PointerDown(Vector2 screenPos, int pointerId = 0);
  void PointerMove(Vector2 screenPos, int pointerId = 0);
  void PointerUp(Vector2 screenPos, int pointerId = 0);
  // Presses and releases at the centre of the object's rectangle. Returns true when the press
  // reached the object (or a child of it), false when it is inactive, not laid out or covered.
  bool Tap(GameObject& target);
  void TextInput(std::string_view utf8);
  void KeyBackspace();
  void KeySubmit();
  // The object whose control would take a press at the position (null: none, or a plain blocker).
  GameObject* ControlAt(Vector2 screenPos);
  // The topmost raycast target under the position (null: nothing).
  GameObject* HitAt(Vector2 screenPos);
  Handle<InputField> focusedField() const noexcept { return focused_; }
  // Called by InputField when it gains or loses the keyboard.
  void Focus(InputField& field);
  void Unfocus(InputField& field);

  // ---- System ----
  void OnFrameBegin() override;
  void OnRender() override;
  void OnSceneUnloaded() override;

 private:
  struct Entry {
    GameObject* go;
    RectTransformData* rt;
    bool target;      // takes part in hit tests
    bool selectable;  // a control: its hit rectangle is enlarged to the minimum touch size
  };
  struct Press {
    int pointerId = -1;
    Handle<GameObject> object;  // the control or trigger that took the press
    bool inside = false;
  };

  // Lays every canvas out; `emit` also builds the draw list (what only drawing needs: geometry,
  // colours, texts per line). Line breaking and world-text placement are done either way.
  void LayoutPass(bool emit);
  void LayoutCanvas(Canvas& canvas);
  void LayoutNode(Transform& t, const Rect& parentRect, const Affine2& parentToCanvas, float scale);
  void Place(GameObject& go, RectTransformData& rt, const Rect& rect, const Affine2& toCanvas, float scale,
             bool target, bool selectable);
  void EmitWorldTexts();
  void EmitNode(GameObject& go, RectTransformData& rt);
  void EmitRect(const RectTransformData& rt, float x0, float y0, float x1, float y1, Color color, int texture,
                float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);
  void EmitImage(const class Image& img, const RectTransformData& rt, Color color);
  Vector2 ToScreen(const RectTransformData& rt, float x, float y) const;
  void EmitQuad(const Vector2 c[4], const Vector2 uv[4], Color color, int texture);
  void EmitTriangles(const UIVertex* v, size_t nv, const uint32_t* idx, size_t ni, Color color, int texture);
  void EmitText(std::string_view s, Vector2 origin, float sizePx, Color color, int font);
  int TextureIndex(const std::string& path);
  int FontIndex(const std::string& path);
  GameObject* HandlerFor(GameObject* hit) const;
  GameObject* Pick(Vector2 screenPos, bool controlsOnly);
  Press* FindPress(int pointerId);
  Color TintFor(GameObject& go, const UIComponent& graphic) const;

  Vector2 screen_{1280, 720};
  float dpScale_ = 1;
  UIInputSource* input_ = nullptr;
  std::function<bool(UICameraView&)> camera_;
  UIDrawList draw_;
  bool emit_ = true;    // the current pass builds the draw list
  bool drawn_ = false;  // draw_ is the list of the last pass
  bool drawEveryFrame_ = false;
  bool layoutStale_ = false;       // a frame has ended since the last layout
  std::vector<Entry> entries_;     // hit-test order: drawing order
  std::vector<Canvas*> canvases_;  // scratch
  std::vector<Press> presses_;
  std::vector<UIComponent*> worldTexts_;  // scratch
  // Every canvas and world text of the World (templates left out), in creation order; found
  // again only when the World's component list changed.
  std::vector<UIComponent*> roots_;
  const World* rootsWorld_ = nullptr;
  uint64_t rootsVersion_ = 0;
  Handle<InputField> focused_;
  int64_t layoutSerial_ = 0;
};

}  // namespace rl
