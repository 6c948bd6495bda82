// spritegen: draws the race screen's pictures as RGBA PNG files. Deterministic: pure geometry and
// the system's DejaVu font, so the same build makes the same pixels.
//
//   spritegen <output dir> [font file]     (the build runs it into <build>/generated/ui)
//
// tach_dial.png   the tachometer face behind the needle: 0 to 5 (× 1000 rpm) on a 265° arc that
//                 follows the needle (0 rpm almost straight down, 5300 rpm pointing right; the
//                 needle turns clockwise by rpm / 20 − 175 degrees from straight up), a red zone
//                 from 4500 rpm, minor ticks every 250 rpm.
// arrow_left.png, arrow_right.png
//                 white chevrons for the steering buttons.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSuper = 4;  // samples per pixel side for smooth edges

struct Rgba {
  double r, g, b, a;
};

// A picture in straight (non-premultiplied) colour; shapes are painted over it with coverage.
struct Canvas {
  int w, h;
  std::vector<Rgba> px;
  Canvas(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height), Rgba{0, 0, 0, 0}) {}

  void Blend(int x, int y, Rgba c, double coverage) {
    if (x < 0 || y < 0 || x >= w || y >= h || coverage <= 0) return;
    Rgba& d = px[size_t(y) * size_t(w) + size_t(x)];
    const double a = c.a * std::min(1.0, coverage);
    const double out = a + d.a * (1 - a);
    if (out <= 0) return;
    d.r = (c.r * a + d.r * d.a * (1 - a)) / out;
    d.g = (c.g * a + d.g * d.a * (1 - a)) / out;
    d.b = (c.b * a + d.b * d.a * (1 - a)) / out;
    d.a = out;
  }

  // Paints every pixel whose samples satisfy inside(x, y) (pixel coordinates, y down).
  template <class Inside>
  void Fill(Rgba c, Inside inside) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int hits = 0;
        for (int sy = 0; sy < kSuper; ++sy)
          for (int sx = 0; sx < kSuper; ++sx)
            if (inside(x + (sx + 0.5) / kSuper, y + (sy + 0.5) / kSuper)) ++hits;
        if (hits) Blend(x, y, c, double(hits) / (kSuper * kSuper));
      }
  }

  bool Save(const std::filesystem::path& file) const {
    std::vector<uint8_t> bytes(px.size() * 4);
    for (size_t i = 0; i < px.size(); ++i) {
      auto q = [](double v) { return uint8_t(std::clamp(std::lround(v * 255.0), 0L, 255L)); };
      bytes[i * 4 + 0] = q(px[i].r);
      bytes[i * 4 + 1] = q(px[i].g);
      bytes[i * 4 + 2] = q(px[i].b);
      bytes[i * 4 + 3] = q(px[i].a);
    }
    return stbi_write_png(file.string().c_str(), w, h, 4, bytes.data(), w * 4) != 0;
  }
};

// Distance from p to the segment a–b.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  const double t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0.0;
  const double ex = px - (ax + t * dx), ey = py - (ay + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

// The needle's direction for a revolution count, as a clockwise angle from straight up (radians).
double DialAngle(double rpm) { return (std::min(rpm, 5300.0) / 20.0 - 175.0) * kPi / 180.0; }

// Text centred on (cx, cy), drawn from the font's glyph coverage.
struct TextPainter {
  stbtt_fontinfo font{};
  std::vector<unsigned char> data;
  bool ok = false;

  explicit TextPainter(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ok = !data.empty() && stbtt_InitFont(&font, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0));
  }

  void Draw(Canvas& canvas, const std::string& text, double cx, double cy, double pixelHeight,
            Rgba color) const {
    if (!ok) return;
    const float scale = stbtt_ScaleForPixelHeight(&font, float(pixelHeight));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
    double width = 0;
    for (char ch : text) {
      int advance = 0, bearing = 0;
      stbtt_GetCodepointHMetrics(&font, ch, &advance, &bearing);
      width += advance * scale;
    }
    double x = cx - width / 2;
    const double baseline = cy + (ascent + descent) * scale / 2;
    for (char ch : text) {
      int gw = 0, gh = 0, ox = 0, oy = 0;
      unsigned char* bitmap = stbtt_GetCodepointBitmap(&font, 0, scale, ch, &gw, &gh, &ox, &oy);
      const int left = int(std::lround(x)) + ox, top = int(std::lround(baseline)) + oy;
      for (int y = 0; y < gh; ++y)
        for (int gx = 0; gx < gw; ++gx) canvas.Blend(left + gx, top + y, color, bitmap[y * gw + gx] / 255.0);
      stbtt_FreeBitmap(bitmap, nullptr);
      int advance = 0, bearing = 0;
      stbtt_GetCodepointHMetrics(&font, ch, &advance, &bearing);
      x += advance * scale;
    }
  }
};

Canvas TachDial(const TextPainter& text) {
  constexpr int kSize = 256;
  constexpr double c = kSize / 2.0;
  Canvas img(kSize, kSize);
  auto radius = [&](double x, double y) { return std::hypot(x - c, y - c); };
  // The face: a dark disc with a lighter rim.
  img.Fill({0.10, 0.11, 0.15, 0.88}, [&](double x, double y) { return radius(x, y) <= 126; });
  img.Fill({0.55, 0.58, 0.66, 1.0}, [&](double x, double y) {
    const double r = radius(x, y);
    return r <= 126 && r >= 121;
  });
  // The red zone along the inside of the rim.
  const double redFrom = DialAngle(4500), redTo = DialAngle(5300);
  img.Fill({0.90, 0.12, 0.10, 0.95}, [&](double x, double y) {
    const double r = radius(x, y);
    if (r < 104 || r > 117) return false;
    const double a = std::atan2(x - c, -(y - c));  // clockwise from straight up
    return a >= redFrom && a <= redTo;
  });
  // Ticks: minor every 250 rpm, major every 1000 rpm.
  for (int rpm = 0; rpm <= 5250; rpm += 250) {
    const bool major = rpm % 1000 == 0;
    const double a = DialAngle(rpm);
    const double outer = 116, inner = major ? 94 : 105, half = major ? 2.6 : 1.3;
    const double ax = c + std::sin(a) * inner, ay = c - std::cos(a) * inner;
    const double bx = c + std::sin(a) * outer, by = c - std::cos(a) * outer;
    const Rgba color = rpm >= 4500 ? Rgba{1, 0.85, 0.8, 1} : Rgba{0.95, 0.96, 1.0, 1};
    img.Fill(color, [&](double x, double y) { return SegmentDistance(x, y, ax, ay, bx, by) <= half; });
  }
  for (int k = 0; k <= 5; ++k) {
    const double a = DialAngle(k * 1000.0);
    text.Draw(img, std::to_string(k), c + std::sin(a) * 76, c - std::cos(a) * 76, 30,
              k == 5 ? Rgba{1, 0.45, 0.4, 1} : Rgba{0.95, 0.96, 1.0, 1});
  }
  text.Draw(img, "x1000 rpm", c + 34, c + 58, 17, {0.65, 0.7, 0.78, 1});
  // The hub the needle turns on.
  img.Fill({0.30, 0.32, 0.38, 1}, [&](double x, double y) { return radius(x, y) <= 13; });
  img.Fill({0.85, 0.87, 0.92, 1}, [&](double x, double y) { return radius(x, y) <= 6; });
  return img;
}

// A chevron pointing left (or, mirrored, right): two thick strokes meeting at the tip.
Canvas Arrow(bool right) {
  constexpr int kSize = 128;
  Canvas img(kSize, kSize);
  const double tipX = right ? 86 : 42, backX = right ? 48 : 80;
  img.Fill({1, 1, 1, 0.95}, [&](double x, double y) {
    return SegmentDistance(x, y, backX, 30, tipX, 64) <= 9 || SegmentDistance(x, y, tipX, 64, backX, 98) <= 9;
  });
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: spritegen <output dir> [font file]\n");
    return 64;
  }
  const std::filesystem::path out = argv[1];
  const std::string fontPath = argc > 2 ? argv[2] : "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  TextPainter text(fontPath);
  if (!text.ok) {
    std::fprintf(stderr, "spritegen: cannot read the font %s\n", fontPath.c_str());
    return 1;
  }
  const std::pair<const char*, Canvas> sprites[] = {
      {"tach_dial.png", TachDial(text)}, {"arrow_left.png", Arrow(false)}, {"arrow_right.png", Arrow(true)}};
  for (const auto& [name, canvas] : sprites) {
    if (!canvas.Save(out / name)) {
      std::fprintf(stderr, "spritegen: cannot write %s\n", (out / name).string().c_str());
      return 1;
    }
  }
  return 0;
}
