/*
 * Keeps textures as RGBA bytes in main memory and makes materials that point at them. Load asks
 * stb_image for four channels whatever the file holds, so every pixel function can step four bytes
 * at a time. Writing pixels leaves the version alone until Apply is called, so a batch of edits
 * counts as one change.
 */
#include "platform/render/Material.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace rl {

namespace {
// Rounds to the nearest step: 0.5 becomes 127.5 and is stored as 128.
uint8_t ToByte(float v) { return uint8_t(std::lround(Mathf::Clamp01(v) * 255.0f)); }
}  // namespace

// Sizes below 1 become 1, and the buffer is sized from the clamped members, which are declared
// before it. The fill of 255 makes a new texture opaque white.
Texture2D::Texture2D(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)), pixels_(size_t(width_) * height_ * 4, 255) {}

std::shared_ptr<Texture2D> Texture2D::Load(const std::string& path) {
  int w = 0, h = 0, channels = 0;
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) {
    Log("Texture not loaded from " + path + ": " +
        (stbi_failure_reason() ? stbi_failure_reason() : "unreadable"));
    return nullptr;
  }
  auto tex = std::make_shared<Texture2D>(w, h);
  std::copy(data, data + size_t(w) * h * 4, tex->pixels_.begin());
  stbi_image_free(data);
  return tex;
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 4];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

Color Texture2D::GetPixel(int x, int y) const {
  // Where SetPixel drops coordinates outside the image, reading takes the nearest edge pixel: x =
  // -3 reads column 0.
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

Color Texture2D::AverageColor() const {
  double sum[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < pixels_.size(); i += 4)
    for (int k = 0; k < 4; ++k) sum[k] += pixels_[i + k];
  // The 255 is folded into the divisor: one black and one white pixel sum to 255, and 255 / (2 ×
  // 255) gives 0.5.
  const double n = double(pixels_.size() / 4) * 255.0;
  return {float(sum[0] / n), float(sum[1] / n), float(sum[2] / n), float(sum[3] / n)};
}

std::shared_ptr<Material> Material::Create(MaterialShader shader, const Color& color, std::string name) {
  auto m = std::make_shared<Material>();
  m->shader = shader;
  m->color = color;
  m->name = std::move(name);
  return m;
}

const std::shared_ptr<Material>& Material::Default() {
  static const std::shared_ptr<Material> m =
      Create(MaterialShader::Lit, {0.8f, 0.8f, 0.8f, 1}, "Default-Material");
  return m;
}

}  // namespace rl
