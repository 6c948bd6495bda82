// Canvas: the root of a screen-space UI, drawn over the 3-D view.
//
// Added to the top object of a UI hierarchy; every UI element below it is laid out inside the
// canvas rectangle and drawn by the UI system. Canvases are drawn in ascending sortingOrder (then
// in creation order); within a canvas, later siblings draw on top and receive pointer events first.
//
// Scaling (like a canvas scaler set to "scale with screen size"): the canvas is authored for
// referenceResolution (canvas units); on a screen of W × H pixels the scale factor is
//   2 ^ lerp(log2(W / refW), log2(H / refH), matchWidthOrHeight)
// so 0 keeps the width matched, 1 the height. With screenMatchMode Expand the factor is instead
// min(W / refW, H / refH): the canvas is never smaller than the reference in either direction,
// so a layout made for the reference fits any window whole (wider or taller windows add room);
// Shrink takes the max (the canvas never larger). With ConstantPixelSize the factor is
// scaleFactor. The canvas rectangle is (W, H) / factor canvas units.
#pragma once

#include "platform/core/Math.h"
#include "platform/ui/UIComponent.h"

namespace rl {

class Canvas : public UIComponent {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
  enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

  UIKind kind() const noexcept override { return UIKind::Canvas; }
  void Awake() override;

  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{1280, 720};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0;  // 0 width … 1 height (MatchWidthOrHeight only)
  float scaleFactor = 1;         // ConstantPixelSize only
  int sortingOrder = 0;

  // Scale factor for a screen of the given size in pixels.
  float ScaleFor(Vector2 screenPixels) const noexcept;
  // Result of the last layout.
  float currentScale() const noexcept {
    detail::SettleUILayout();
    return currentScale_;
  }
  Vector2 size() const noexcept {  // canvas units
    detail::SettleUILayout();
    return size_;
  }

 private:
  friend class UISystem;
  float currentScale_ = 1;
  Vector2 size_{0, 0};
};

}  // namespace rl
