// Font: a TrueType font read with stb_truetype, for measuring and breaking text into lines.
//
// Fonts are shared, loaded once per path and kept for the run (Font::Get). Sizes are pixels of
// the em square. Without the font file, measuring falls back to a fixed advance of 0.55 em per
// character (logged once), so layout still works on a machine without fonts.
// The default font is DejaVu Sans (Debian package fonts-dejavu-core).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

class Font {
 public:
  static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

  // The font at path (empty: the default font), loaded on first use.
  static const Font& Get(const std::string& path = {});

  bool loaded() const noexcept { return loaded_; }
  const std::string& path() const noexcept { return path_; }
  // Width in pixels of the text at the given size (UTF-8, no line breaks).
  float Measure(std::string_view text, float size) const;
  // Distance between baselines and the ascent, in pixels at the given size.
  float LineHeight(float size) const noexcept { return lineHeight_ * size; }
  float Ascent(float size) const noexcept { return ascent_ * size; }
  const std::vector<unsigned char>& data() const noexcept { return data_; }

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

 private:
  explicit Font(std::string path);
  float Advance(uint32_t codepoint) const;  // em units

  std::string path_;
  std::vector<unsigned char> data_;
  struct Info;
  std::unique_ptr<Info> info_;
  float advanceCache_[128];
  float lineHeight_ = 1.17f, ascent_ = 0.93f;
  bool loaded_ = false;
};

// One line of laid-out text: a byte range of the source string and its width in pixels.
struct TextLine {
  uint32_t begin = 0, length = 0;
  float width = 0;
};

// Breaks text into lines: at '\n' always, and between words when wrapWidth > 0 and a line would
// be wider (a single word wider than the line stays whole). `lines` is reused (no allocation once
// it has grown).
void BreakLines(const Font& font, std::string_view text, float size, float wrapWidth,
                std::vector<TextLine>& lines);

}  // namespace rl
