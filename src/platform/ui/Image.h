// Image: a coloured or textured rectangle, optionally partly filled.
//
// sprite is the path of a texture asset (PNG/JPG under assets/, loaded by the drawing side; empty
// draws a plain colour). With type Filled, fillAmount 0…1 shows part of it: Horizontal/Vertical
// crop from fillOrigin, Radial360 sweeps around the centre from fillOrigin (Bottom, Right, Top,
// Left), clockwise or not — the boost bar and a round gauge. Rotation and scale come from the
// object's Transform (the tachometer needle turns about the pivot).
#pragma once

#include <string>

#include "platform/ui/Graphic.h"

namespace rl {

class Image : public Graphic {
 public:
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // Horizontal: 0 Left, 1 Right. Vertical: 0 Bottom, 1 Top. Radial360: 0 Bottom, 1 Right, 2 Top, 3 Left.
  UIKind kind() const noexcept override { return UIKind::Image; }

  std::string sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  float fillAmount = 1;  // clamped to 0…1 when drawn
  bool fillClockwise = true;
};

}  // namespace rl
