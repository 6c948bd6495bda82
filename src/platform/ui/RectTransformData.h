// RectTransformData: where a UI element sits inside its parent's rectangle.
//
// Added to every UI object (the UI components add one in Awake when it is missing). The object's
// Transform still gives the hierarchy, and its local rotation about Z (degrees, positive turns
// counter-clockwise) and local X/Y scale turn and scale the element about its pivot; its local
// position is not used. All values are canvas units (reference pixels of the Canvas), y up:
//
//   anchorMin / anchorMax  fractions 0…1 of the parent rectangle; equal anchors pin the element to
//                          a point, different anchors stretch it with the parent
//   pivot                  fraction 0…1 of the element's own size: the point that anchoredPosition
//                          places and that rotation and scale turn about
//   anchoredPosition       pivot offset from the anchor reference point
//   sizeDelta              size added to the anchor rectangle (the plain size for equal anchors)
//
// The UI system lays the hierarchy out once per frame (and before each pointer event);
// rect() and ScreenRect() read that result.
#pragma once

#include "platform/core/Math.h"
#include "platform/ui/UIComponent.h"

namespace rl {

// 2-D affine transform (canvas units), column-major glm 3×3.
using Affine2 = glm::mat3;

class RectTransformData : public UIComponent {
 public:
  UIKind kind() const noexcept override { return UIKind::Rect; }

  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{0, 0};
  Vector2 sizeDelta{100, 100};

  // Convenience for code-built layouts.
  void SetAnchors(Vector2 min, Vector2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  void Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
  }

  // ---- layout results (as of the UI system's last layout; read, they bring it up to date) ----
  // The element's rectangle in its own layout space (the parent's rectangle space), canvas units.
  const Rect& rect() const noexcept {
    detail::SettleUILayout();
    return rect_;
  }
  // From the element's layout space to canvas space (includes the parents' and own rotation/scale).
  const Affine2& toCanvas() const noexcept {
    detail::SettleUILayout();
    return toCanvas_;
  }
  // Axis-aligned bounds in screen pixels: x right, y down from the window's top-left corner.
  Rect ScreenRect() const noexcept {
    detail::SettleUILayout();
    return screenRect_;
  }
  Vector2 ScreenCenter() const noexcept {
    detail::SettleUILayout();
    return {screenRect_.x + screenRect_.width * 0.5f, screenRect_.y + screenRect_.height * 0.5f};
  }
  // Corners in screen pixels (lower-left, upper-left, upper-right, lower-right of the element).
  const Vector2* ScreenCorners() const noexcept {
    detail::SettleUILayout();
    return corners_;
  }
  // Canvas units → screen pixels of the canvas this element was laid out in.
  float canvasScale() const noexcept {
    detail::SettleUILayout();
    return canvasScale_;
  }
  bool laidOut() const noexcept {
    detail::SettleUILayout();
    return laidOutFrame_ >= 0;
  }
  // A screen position (pixels) in the element's layout space (the space of rect()).
  Vector2 ScreenToLocal(Vector2 screen) const noexcept;

 private:
  friend class UISystem;
  Rect rect_{};
  Affine2 toCanvas_{1.0f};
  Rect screenRect_{};
  Vector2 corners_[4]{};
  float canvasScale_ = 1;
  float canvasHeightPx_ = 0;
  int64_t laidOutFrame_ = -1;
};

}  // namespace rl
