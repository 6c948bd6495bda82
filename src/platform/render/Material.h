// Material and Texture2D: how a surface looks, as plain records the game references by shared
// pointer (MeshRenderer::sharedMaterial, TerrainLayer). Several renderers may share one material;
// changing a field of a shared material changes all of them from the next frame drawn. Swapping
// `renderer.sharedMaterial` for another material takes effect the same way.
//
// Units: colours 0…1 in sRGB (alpha 0…1), roughness and metallic 0…1. Texture pixels are RGBA8 in
// sRGB, rows from the top. Which shader draws the material is `shader`:
//   Lit                      lit opaque, colour × texture (white when none)
//   LitVertexColor           lit opaque, colour × texture × vertex colour (terrain, painted meshes)
//   Unlit                    not lit by lights or fog-free sky: colour × texture × vertex colour
//   TransparentVertexColor   lit, alpha-blended, colour × vertex colour (skid marks, shadows)
//   Particle                 unlit, alpha-blended, soft round sprite, colour × vertex colour
// Materials are created by whoever needs them (the scene loader, game code) and freed with their
// last reference; the renderer keeps its GPU copy only while some renderer uses the material.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace rl {

class Texture2D {
 public:
  Texture2D(int width, int height);
  // Reads a PNG/JPEG/TGA file; null with a log line naming the file when it cannot.
  static std::shared_ptr<Texture2D> Load(const std::string& path);

  int width() const noexcept { return width_; }
  int height() const noexcept { return height_; }
  std::vector<uint8_t>& pixels() noexcept { return pixels_; }  // width × height × 4, rows top-down
  const std::vector<uint8_t>& pixels() const noexcept { return pixels_; }
  void SetPixel(int x, int y, const Color& c);  // y counted from the top
  Color GetPixel(int x, int y) const;
  Color AverageColor() const;
  // Call after editing pixels so the renderer uploads them again.
  void Apply() noexcept { ++version_; }
  uint64_t version() const noexcept { return version_; }
  // The asset path a scene file named it by ("" for textures made in code).
  const std::string& assetPath() const noexcept { return assetPath_; }
  void set_assetPath(std::string path) { assetPath_ = std::move(path); }

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
  std::string assetPath_;
};

enum class MaterialShader { Lit, LitVertexColor, Unlit, TransparentVertexColor, Particle };

struct Material {
  std::string name;
  MaterialShader shader = MaterialShader::Lit;
  Color color = Color::White();
  std::shared_ptr<Texture2D> mainTexture;  // null: plain colour
  Vector2 mainTextureScale{1, 1};          // uv tiling
  float roughness = 0.7f;
  float metallic = 0.0f;

  static std::shared_ptr<Material> Create(MaterialShader shader, const Color& color, std::string name = {});
  // The material renderers get when none is set: lit, light grey.
  static const std::shared_ptr<Material>& Default();
};

}  // namespace rl
