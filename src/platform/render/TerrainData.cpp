/*
 * Keeps the height grid and the layer weights in flat row-major arrays and answers queries between
 * the samples. SetHeightmap and SetLayers allocate those arrays and bump the version themselves.
 * SetHeight and SetAlphamap write in place and leave the version alone, so a caller finishes a
 * batch of edits with one MarkChanged(). Reads clamp their indices to the edge, while writes
 * outside the grid or map are dropped.
 */
#include "platform/render/TerrainData.h"

#include <algorithm>
#include <cmath>

namespace rl {

void TerrainData::SetHeightmap(int resolution, const Vector3& terrainSize) {
  // Two samples per side make the smallest grid with a cell in it, and keep resolution - 1 from
  // being zero where it is a divisor.
  heightmapResolution = std::max(2, resolution);
  size = terrainSize;
  heights.assign(size_t(heightmapResolution) * heightmapResolution, 0.0f);
  MarkChanged();
}

float TerrainData::GetHeight(int x, int z) const {
  if (heightmapResolution <= 0 || heights.empty()) return 0;
  x = std::clamp(x, 0, heightmapResolution - 1);
  z = std::clamp(z, 0, heightmapResolution - 1);
  return heights[size_t(z) * heightmapResolution + x];
}

void TerrainData::SetHeight(int x, int z, float metres) {
  if (x < 0 || z < 0 || x >= heightmapResolution || z >= heightmapResolution) return;
  heights[size_t(z) * heightmapResolution + x] = metres;
}

float TerrainData::GetInterpolatedHeight(float nx, float nz) const {
  if (heightmapResolution < 2 || heights.empty()) return 0;
  const float cells = float(heightmapResolution - 1);
  const float fx = Mathf::Clamp01(nx) * cells, fz = Mathf::Clamp01(nz) * cells;
  // At nx = 1 the position falls on the last sample, which has no neighbour beyond it. With 5
  // samples fx is 4, so x is held at 3 and u becomes 1.
  const int x = std::min(int(fx), heightmapResolution - 2), z = std::min(int(fz), heightmapResolution - 2);
  const float u = fx - float(x), v = fz - float(z);
  const float h00 = GetHeight(x, z), h10 = GetHeight(x + 1, z), h01 = GetHeight(x, z + 1),
              h11 = GetHeight(x + 1, z + 1);
  // Diagonal from (0, 0) to (1, 1): the lower-right triangle has u >= v.
  if (u >= v) return h00 + (h10 - h00) * u + (h11 - h10) * v;
  // Both formulas give h00 + (h11 - h00) * u where u equals v, so the surface has no step along
  // the diagonal.
  return h00 + (h11 - h01) * u + (h01 - h00) * v;
}

Vector3 TerrainData::GetInterpolatedNormal(float nx, float nz) const {
  if (heightmapResolution < 2) return Vec3::up;
  const float cells = float(heightmapResolution - 1);
  const float dx = size.x / cells, dz = size.z / cells;
  const float ex = 0.5f / cells, ez = 0.5f / cells;
  // Samples are taken half a cell to either side, so inside the grid hr - hl is the rise over one
  // whole cell, which is why it is divided by dx.
  const float hl = GetInterpolatedHeight(nx - ex, nz), hr = GetInterpolatedHeight(nx + ex, nz);
  const float hd = GetInterpolatedHeight(nx, nz - ez), hu = GetInterpolatedHeight(nx, nz + ez);
  const Vector3 n(-(hr - hl) / dx, 1.0f, -(hu - hd) / dz);
  return glm::normalize(n);
}

float TerrainData::minHeight() const {
  return heights.empty() ? 0 : *std::min_element(heights.begin(), heights.end());
}
float TerrainData::maxHeight() const {
  return heights.empty() ? 0 : *std::max_element(heights.begin(), heights.end());
}

void TerrainData::SetLayers(std::vector<TerrainLayer> layers, int alphaWidth, int alphaHeight) {
  terrainLayers = std::move(layers);
  alphamapWidth = std::max(1, alphaWidth);
  alphamapHeight = std::max(1, alphaHeight);
  const size_t n = terrainLayers.size();
  // A cell's weights are stored side by side, so a step of n lands on the first layer of each
  // cell.
  alphamaps.assign(size_t(alphamapWidth) * alphamapHeight * n, 0.0f);
  if (n > 0)
    for (size_t i = 0; i < alphamaps.size(); i += n) alphamaps[i] = 1.0f;
  MarkChanged();
}

float TerrainData::GetAlphamap(int x, int y, int layer) const {
  const int n = alphamapLayers();
  if (layer < 0 || layer >= n || alphamapWidth <= 0 || alphamapHeight <= 0) return 0;
  x = std::clamp(x, 0, alphamapWidth - 1);
  y = std::clamp(y, 0, alphamapHeight - 1);
  return alphamaps[(size_t(y) * alphamapWidth + x) * n + layer];
}

void TerrainData::SetAlphamap(int x, int y, const std::vector<float>& weights) {
  const int n = alphamapLayers();
  if (n == 0 || x < 0 || y < 0 || x >= alphamapWidth || y >= alphamapHeight) return;
  float sum = 0;
  // Negative weights count as 0, missing ones too, and extra ones are ignored: {2, -1, 6} for
  // three layers sums to 8 and is stored as 0.25, 0, 0.75.
  for (int l = 0; l < n && l < int(weights.size()); ++l) sum += std::max(0.0f, weights[size_t(l)]);
  float* cell = &alphamaps[(size_t(y) * alphamapWidth + x) * n];
  for (int l = 0; l < n; ++l) {
    const float w = l < int(weights.size()) ? std::max(0.0f, weights[size_t(l)]) : 0.0f;
    cell[l] = sum > 0 ? w / sum : (l == 0 ? 1.0f : 0.0f);
  }
}

std::vector<float> TerrainData::GetAlphamaps(int x, int y, int width, int height) const {
  const int n = alphamapLayers();
  // A negative width or height gives an empty result; cells of the block outside the map repeat
  // the nearest edge cell.
  std::vector<float> out(size_t(std::max(0, width)) * std::max(0, height) * n);
  size_t k = 0;
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col)
      for (int l = 0; l < n; ++l) out[k++] = GetAlphamap(x + col, y + row, l);
  return out;
}

}  // namespace rl
