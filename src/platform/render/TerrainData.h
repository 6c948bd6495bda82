// TerrainData: a terrain's height grid, texture layers and layer weights, as a plain record.
//
// Created by whoever builds the terrain (a track generator, the scene loader, a test) and shared by
// std::shared_ptr between the Terrain component that draws it and the physics height-field collider
// that drives on it; this header needs no renderer, so the physics layer can include it. Call
// MarkChanged() after editing so both rebuild.
//
// Units and frame: metres, in the terrain's local frame (its object's position is the corner with
// the lowest x and z; terrains are not rotated or scaled). The grid has heightmapResolution ×
// heightmapResolution samples covering size.x × size.z; sample (x, z) sits at
// (x · size.x / (resolution - 1), heights[z · resolution + x], z · size.z / (resolution - 1)).
// Heights are metres above the terrain's position; size.y is the height range the terrain was made
// for (informational). Between samples the surface is two triangles per cell, split along the
// diagonal from sample (x, z) to (x + 1, z + 1) — the same split Bullet's height field uses.
//
// Alpha maps: alphamapWidth × alphamapHeight cells over the same area (x along +X, y along +Z),
// each with one weight per layer (weights of a cell add up to 1 when set through SetAlphamaps).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Material.h"

namespace rl {

struct TerrainLayer {
  std::string name;
  Color diffuseColor = Color::White();        // multiplies the texture (or stands alone)
  std::shared_ptr<Texture2D> diffuseTexture;  // null: plain colour
  Vector2 tileSize{15, 15};                   // metres one texture repeat covers
};

struct TerrainData {
  int heightmapResolution = 0;
  Vector3 size{0, 0, 0};
  std::vector<float> heights;  // row-major: heights[z * heightmapResolution + x], metres

  std::vector<TerrainLayer> terrainLayers;
  int alphamapWidth = 0, alphamapHeight = 0;
  std::vector<float> alphamaps;  // [(y * alphamapWidth + x) * layers + layer]

  // A flat grid of `resolution` samples per side over size.x × size.z at height 0.
  void SetHeightmap(int resolution, const Vector3& terrainSize);
  float GetHeight(int x, int z) const;  // clamped to the grid
  void SetHeight(int x, int z, float metres);
  // Height at normalised coordinates (0…1 across x and z), on the two triangles of the cell.
  float GetInterpolatedHeight(float nx, float nz) const;
  // Surface normal at normalised coordinates (unit length, pointing up).
  Vector3 GetInterpolatedNormal(float nx, float nz) const;
  float minHeight() const;
  float maxHeight() const;

  // Sets the layer list and a w × h alpha map with every cell fully the first layer.
  void SetLayers(std::vector<TerrainLayer> layers, int alphaWidth, int alphaHeight);
  int alphamapLayers() const noexcept { return int(terrainLayers.size()); }
  float GetAlphamap(int x, int y, int layer) const;  // clamped to the map; 0 for a bad layer
  // Weights of one cell, normalised so they add up to 1 (all-zero input picks the first layer).
  void SetAlphamap(int x, int y, const std::vector<float>& weights);
  // Weights of a block of cells: [(row * width + column) * layers + layer], rows along +Z.
  std::vector<float> GetAlphamaps(int x, int y, int width, int height) const;

  void MarkChanged() noexcept { ++version_; }
  uint64_t version() const noexcept { return version_; }

 private:
  uint64_t version_ = 1;
};

}  // namespace rl
