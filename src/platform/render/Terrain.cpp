#include "platform/render/Terrain.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace rl {

namespace {
bool Live(const Terrain* t) {
  return &t->world() == World::Current() && t->isActiveAndEnabled() && t->terrainData && !t->gameObject().isTemplate();
}
}  // namespace

void Terrain::Awake() {
  detail::Registry<Terrain>::Add(this);
  JoinRenderer();
}

void Terrain::OnDestroy() {
  detail::Registry<Terrain>::Remove(this);
  LeaveRenderer();
}

Terrain::~Terrain() {
  detail::Registry<Terrain>::Remove(this);
  LeaveRenderer();
}

std::vector<Terrain*> Terrain::activeTerrains() {
  std::vector<Terrain*> out;
  for (Terrain* t : detail::Registry<Terrain>::Items())
    if (Live(t)) out.push_back(t);
  return out;
}

Terrain* Terrain::activeTerrain() {
  // The registry is unordered: pick the oldest by object creation (lowest slot) for stability.
  Terrain* best = nullptr;
  for (Terrain* t : detail::Registry<Terrain>::Items())
    if (Live(t) && (!best || t->gameObject().id().index < best->gameObject().id().index)) best = t;
  return best;
}

Vector3 Terrain::GetPosition() const { return transform().position(); }

float Terrain::SampleHeight(const Vector3& worldPosition) const {
  if (!terrainData || terrainData->size.x <= 0 || terrainData->size.z <= 0) return 0;
  const Vector3 local = worldPosition - GetPosition();
  return terrainData->GetInterpolatedHeight(local.x / terrainData->size.x, local.z / terrainData->size.z);
}

void Terrain::WorldToAlphamap(const Vector3& worldPosition, int& x, int& y) const {
  x = y = 0;
  if (!terrainData || terrainData->alphamapWidth <= 0 || terrainData->size.x <= 0 || terrainData->size.z <= 0) return;
  const Vector3 local = worldPosition - GetPosition();
  const float nx = Mathf::Clamp01(local.x / terrainData->size.x), nz = Mathf::Clamp01(local.z / terrainData->size.z);
  x = std::min(int(nx * float(terrainData->alphamapWidth)), terrainData->alphamapWidth - 1);
  y = std::min(int(nz * float(terrainData->alphamapHeight)), terrainData->alphamapHeight - 1);
}

std::vector<float> Terrain::GetAlphamapWeights(const Vector3& worldPosition) const {
  if (!terrainData) return {};
  int x, y;
  WorldToAlphamap(worldPosition, x, y);
  return terrainData->GetAlphamaps(x, y, 1, 1);
}

const std::shared_ptr<Mesh>& Terrain::drawMesh() const {
  if (terrainData && (terrainData.get() != builtFrom_ || terrainData->version() != builtVersion_)) RebuildMesh();
  return mesh_;
}

const std::shared_ptr<Material>& Terrain::drawMaterial() const {
  static const std::shared_ptr<Material> builtIn =
      Material::Create(MaterialShader::LitVertexColor, Color::White(), "Terrain-Material");
  return materialTemplate ? materialTemplate : builtIn;
}

void Terrain::RebuildMesh() const {
  const TerrainData& d = *terrainData;
  builtFrom_ = terrainData.get();
  builtVersion_ = d.version();
  if (!mesh_) mesh_ = std::make_shared<Mesh>();
  Mesh& m = *mesh_;
  m.name = "Terrain";
  const int res = d.heightmapResolution;
  m.vertices.clear();
  m.normals.clear();
  m.tangents.clear();
  m.colors.clear();
  m.uv.clear();
  m.triangles.clear();
  if (res < 2 || int(d.heights.size()) < res * res) {
    m.MarkChanged();
    return;
  }
  // Layer colours: each layer's colour times its texture's average.
  std::vector<Color> layerColor;
  for (const TerrainLayer& l : d.terrainLayers) {
    Color c = l.diffuseColor;
    if (l.diffuseTexture) {
      const Color t = l.diffuseTexture->AverageColor();
      c = {c.r * t.r, c.g * t.g, c.b * t.b, 1};
    }
    layerColor.push_back(c);
  }
  const int layers = int(layerColor.size());
  const Vector2 tile = d.terrainLayers.empty() ? Vector2(15, 15) : d.terrainLayers[0].tileSize;
  const size_t count = size_t(res) * res;
  m.vertices.reserve(count);
  m.normals.reserve(count);
  m.colors.reserve(count);
  m.uv.reserve(count);
  const float cells = float(res - 1);
  for (int z = 0; z < res; ++z)
    for (int x = 0; x < res; ++x) {
      const float nx = float(x) / cells, nz = float(z) / cells;
      const Vector3 p(nx * d.size.x, d.GetHeight(x, z), nz * d.size.z);
      m.vertices.push_back(p);
      m.normals.push_back(d.GetInterpolatedNormal(nx, nz));
      m.uv.emplace_back(p.x / std::max(0.01f, tile.x), p.z / std::max(0.01f, tile.y));
      Color c = Color::White();
      if (layers > 0 && d.alphamapWidth > 0) {
        // Bilinear blend of the alpha-map cells around this vertex.
        const float ax = nx * float(d.alphamapWidth) - 0.5f, ay = nz * float(d.alphamapHeight) - 0.5f;
        const int ax0 = int(std::floor(ax)), ay0 = int(std::floor(ay));
        const float fx = ax - float(ax0), fy = ay - float(ay0);
        float r = 0, g = 0, b = 0;
        for (int l = 0; l < layers; ++l) {
          const float w = (d.GetAlphamap(ax0, ay0, l) * (1 - fx) + d.GetAlphamap(ax0 + 1, ay0, l) * fx) * (1 - fy) +
                          (d.GetAlphamap(ax0, ay0 + 1, l) * (1 - fx) + d.GetAlphamap(ax0 + 1, ay0 + 1, l) * fx) * fy;
          r += w * layerColor[size_t(l)].r;
          g += w * layerColor[size_t(l)].g;
          b += w * layerColor[size_t(l)].b;
        }
        c = {r, g, b, 1};
      }
      m.colors.push_back(c);
    }
  m.triangles.reserve(size_t(res - 1) * (res - 1) * 6);
  for (int z = 0; z + 1 < res; ++z)
    for (int x = 0; x + 1 < res; ++x) {
      const uint32_t i00 = uint32_t(z * res + x), i10 = i00 + 1, i01 = i00 + uint32_t(res), i11 = i01 + 1;
      // Split along (x, z)–(x + 1, z + 1); clockwise seen from above.
      m.triangles.insert(m.triangles.end(), {i00, i11, i10, i00, i01, i11});
    }
  m.RecalculateBounds();
  m.MarkChanged();
}

}  // namespace rl
