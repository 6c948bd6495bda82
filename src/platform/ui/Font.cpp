/*
 * Reads a TrueType file with stb_truetype and uses its metrics to measure UTF-8 text and break it
 * into lines. Font::Get keeps one Font per path for the rest of the run. Metrics are held in em
 * units and multiplied by the pixel size when measuring. Measure adds up single-character advances
 * without kerning, so BreakLines can build a line's width piece by piece. A font that fails to
 * load still measures, with a fixed advance.
 */
#include "platform/ui/Font.h"

#include <cstdio>
#include <map>
#include <mutex>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "platform/core/Log.h"

namespace rl {

struct Font::Info {
  // Points into the font's data_ bytes, so those must stay in place as long as this is used.
  stbtt_fontinfo info;
  float emScale = 0;  // font units → em
};

namespace {

// Decodes one UTF-8 sequence at s[i], advancing i; bad bytes read as U+FFFD.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
  auto c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  // The mask keeps the lead byte's payload bits: for E2 82 AC, extra is 2, the mask is 0x0F, and
  // the result is 0x20AC.
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so the next call reads it as a new start.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

}  // namespace

Font::Font(std::string path) : path_(std::move(path)) {
  // A negative advance marks a character not measured yet.
  for (float& a : advanceCache_) a = -1;
  if (FILE* f = std::fopen(path_.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    long n = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    if (n > 0) {
      data_.resize(size_t(n));
      // A short read drops the data, which leads to the fixed-advance fallback below.
      if (std::fread(data_.data(), 1, data_.size(), f) != data_.size()) data_.clear();
    }
    std::fclose(f);
  }
  info_ = std::make_unique<Info>();
  if (!data_.empty() &&
      stbtt_InitFont(&info_->info, data_.data(), stbtt_GetFontOffsetForIndex(data_.data(), 0))) {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info_->info, &ascent, &descent, &gap);
    info_->emScale = stbtt_ScaleForMappingEmToPixels(&info_->info, 1.0f);
    ascent_ = float(ascent) * info_->emScale;
    // The descent is normally negative, so subtracting it adds to the height: 800, -200 and a gap
    // of 100 make 1100 font units.
    lineHeight_ = float(ascent - descent + gap) * info_->emScale;
    loaded_ = true;
  } else {
    Log("Font " + path_ + " could not be read; text is measured with a fixed advance");
  }
}

// Defaulted here because Info must be a complete type when its unique_ptr deletes it.
Font::~Font() = default;

const Font& Font::Get(const std::string& path) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<Font>> fonts;
  // Held while the file loads, so two threads asking for one path do not load it twice.
  std::lock_guard<std::mutex> lock(mutex);
  const std::string& key = path.empty() ? std::string(kDefaultPath) : path;
  auto it = fonts.find(key);
  if (it == fonts.end()) it = fonts.emplace(key, std::unique_ptr<Font>(new Font(key))).first;
  // Stays valid as the map grows, since the map owns the Font through a pointer and never erases
  // it.
  return *it->second;
}

float Font::Advance(uint32_t cp) const {
  if (cp < 128 && advanceCache_[cp] >= 0) return advanceCache_[cp];
  float a = 0.55f;
  if (loaded_) {
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&info_->info, int(cp), &adv, &lsb);
    a = float(adv) * info_->emScale;
  }
  if (cp < 128) const_cast<Font*>(this)->advanceCache_[cp] = a;
  return a;
}

float Font::Measure(std::string_view text, float size) const {
  float w = 0;
  for (size_t i = 0; i < text.size();) w += Advance(NextCodepoint(text, i));
  return w * size;
}

// Breaks greedily at blanks. A word with no blank before it on its line runs past wrapWidth, a
// wrapWidth of 0 or less turns wrapping off, and empty text gives one empty line.
void BreakLines(const Font& font, std::string_view text, float size, float wrapWidth,
                std::vector<TextLine>& lines) {
  lines.clear();
  size_t lineStart = 0;
  float lineWidth = 0;
  size_t lastBreak = std::string_view::npos;  // index of the last space on this line
  float widthAtBreak = 0;
  const float space = font.Measure(" ", size);
  auto push = [&](size_t end, float width) {
    // Trailing blanks do not count towards the line's width.
    size_t e = end;
    float w = width;
    while (e > lineStart && text[e - 1] == ' ') {
      --e;
      w -= space;
    }
    lines.push_back({uint32_t(lineStart), uint32_t(e - lineStart), w < 0 ? 0 : w});
  };
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\n') {
      push(i, lineWidth);
      lineStart = ++i;
      lineWidth = 0;
      lastBreak = std::string_view::npos;
      continue;
    }
    size_t at = i;
    NextCodepoint(text, i);
    const float adv = font.Measure(text.substr(at, i - at), size);
    if (text[at] == ' ') {
      lastBreak = at;
      widthAtBreak = lineWidth;
    } else if (wrapWidth > 0 && lineWidth + adv > wrapWidth && lastBreak != std::string_view::npos) {
      // Break at the last blank; the word in progress starts the next line.
      push(lastBreak, widthAtBreak);
      lineStart = lastBreak + 1;
      // Measures the part of the word already passed; the current character is added below. With
      // 10-wide characters and a wrap of 50, "aaa bbb" breaks at the second b: the first line is
      // 30 wide and the new one starts at 10.
      lineWidth = font.Measure(text.substr(lineStart, at - lineStart), size);
      lastBreak = std::string_view::npos;
    }
    lineWidth += adv;
  }
  push(text.size(), lineWidth);
}

}  // namespace rl
