// Text: a label drawn in the element's rectangle.
//
// fontSize is in canvas units (scaled with the canvas). alignment places the block of lines in the
// rectangle; with horizontalOverflow Wrap, lines break between words at the rectangle's width,
// with Overflow they run past it, with Shrink a line wider than the rectangle is drawn at the
// smaller size that fits it (a name or a coin total of any length stays inside its panel). font is a TTF path
// (empty: DejaVu Sans). With an outline colour that is not transparent, each line is first drawn in that
// colour shifted by outlineWidth (canvas units) in the eight directions, so the text reads over any
// background.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"

namespace rl {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

class Text : public Graphic {
 public:
  enum class Overflow { Wrap, Overflow, Shrink };

  Text() { raycastTarget = false; }
  UIKind kind() const noexcept override { return UIKind::Text; }

  std::string text;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  Overflow horizontalOverflow = Overflow::Wrap;
  float lineSpacing = 1;
  std::string font;
  Color outlineColor{0, 0, 0, 0};
  float outlineWidth = 1.5f;

  // The lines of the last layout (byte ranges of `text`, widths in canvas units).
  const std::vector<TextLine>& lines() const noexcept { return lines_; }
  // Height of the laid-out block in canvas units.
  float preferredHeight() const noexcept { return blockHeight_; }
  // The size the last layout drew at (fontSize, or less for a shrunk line), canvas units.
  float laidFontSize() const noexcept { return drawnSize_; }

 private:
  friend class UISystem;
  std::vector<TextLine> lines_;
  std::string laidText_;
  float laidWidth_ = -1, laidSize_ = -1, blockHeight_ = 0, drawnSize_ = 0;
  int laidOverflow_ = -1;
};

}  // namespace rl
