#include "platform/render/Terrain.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"

namespace rl {

namespace detail {

// One tile of a terrain's surface past the first: drawn like its terrain, with a mesh of its own.
class TerrainTile final : public Drawable {
 public:
  TerrainTile(const Terrain& owner, size_t index)
      : owner_(owner), index_(index), mesh_(std::make_shared<Mesh>()), farMesh_(std::make_shared<Mesh>()) {
    JoinRenderer();
  }
  ~TerrainTile() override { LeaveRenderer(); }
  Mesh& mesh() { return *mesh_; }
  Mesh& farMesh() { return *farMesh_; }
  const std::shared_ptr<Mesh>& drawMesh() const override {
    owner_.drawMesh();  // rebuilds every tile when the data changed
    return mesh_;
  }
  const std::shared_ptr<Mesh>& drawFarMesh() const override {
    owner_.drawMesh();
    return farMesh_;
  }
  float drawFarDistance() const override { return owner_.drawFarDistance(); }
  void drawPrepare(const Vector3&, const Vector3&) override { owner_.PrepareTile(index_); }
  const std::shared_ptr<Material>& drawMaterial() const override { return owner_.drawMaterial(); }
  const Transform* drawTransform() const override { return owner_.drawTransform(); }
  bool drawVisible() const override { return owner_.drawVisible(); }
  bool drawCastShadows() const override { return owner_.drawCastShadows(); }
  bool drawReceiveShadows() const override { return owner_.drawReceiveShadows(); }
  const World* drawWorld() const override { return owner_.drawWorld(); }

 private:
  const Terrain& owner_;
  size_t index_;  // of the tile in its terrain (0 is the terrain's own)
  std::shared_ptr<Mesh> mesh_, farMesh_;
};

TerrainTiles::TerrainTiles() = default;
TerrainTiles::TerrainTiles(const TerrainTiles&) {}
TerrainTiles& TerrainTiles::operator=(const TerrainTiles&) { return *this; }
TerrainTiles::~TerrainTiles() = default;

}  // namespace detail

namespace {
// Cells along a tile's side: small enough for the camera to leave most tiles out, large enough to
// keep the draw calls few.
constexpr int kTileCells = 48;

void ClearMesh(Mesh& m) {
  m.name = "Terrain";
  m.readable = false;  // the queries read the terrain's data, never its meshes
  m.vertices.clear();
  m.normals.clear();
  m.tangents.clear();
  m.colors.clear();
  m.uv.clear();
  m.triangles.clear();
  m.vertices.shrink_to_fit();
  m.normals.shrink_to_fit();
  m.tangents.shrink_to_fit();
  m.colors.shrink_to_fit();
  m.uv.shrink_to_fit();
  m.triangles.shrink_to_fit();
}

// The coarse stand-in of a tile drawn as a w × h grid of samples (rows of rising z): the rim keeps
// every sample, and inside it every other sample is used, joined to the rim by strips of three
// triangles per two cells. Left empty when a side has an odd number of cells or fewer than four
// (that tile is always drawn whole).
void BuildFarTile(const Mesh& near, int w, int h, Mesh& far) {
  ClearMesh(far);
  if (w - 1 < 4 || h - 1 < 4 || (w - 1) % 2 != 0 || (h - 1) % 2 != 0) return;
  std::vector<int> used(size_t(w) * size_t(h), -1);
  auto vertex = [&](int x, int z) {
    const size_t i = size_t(z) * size_t(w) + size_t(x);
    if (used[i] < 0) {
      used[i] = int(far.vertices.size());
      far.vertices.push_back(near.vertices[i]);
      far.normals.push_back(near.normals[i]);
      far.colors.push_back(near.colors[i]);
      far.uv.push_back(near.uv[i]);
    }
    return uint32_t(used[i]);
  };
  // Clockwise seen from above, as the whole tile is.
  auto tri = [&](int ax, int az, int bx, int bz, int cx, int cz) {
    const bool counter = (bx - ax) * (cz - az) - (bz - az) * (cx - ax) > 0;
    const uint32_t a = vertex(ax, az), b = vertex(bx, bz), c = vertex(cx, cz);
    far.triangles.insert(far.triangles.end(), {a, counter ? c : b, counter ? b : c});
  };
  auto cell = [&](int x, int z, int step) {
    tri(x, z, x + step, z + step, x + step, z);
    tri(x, z, x, z + step, x + step, z + step);
  };
  for (int z = 1; z + 2 <= h - 2; z += 2)
    for (int x = 1; x + 2 <= w - 2; x += 2) cell(x, z, 2);
  const std::pair<int, int> corners[] = {{0, 0}, {w - 2, 0}, {0, h - 2}, {w - 2, h - 2}};
  for (const auto& [x, z] : corners) cell(x, z, 1);
  // Rim strips: rim samples o0, o1, o2 (one cell apart) against inner samples i0 and i2.
  auto strip = [&](int o0x, int o0z, int o1x, int o1z, int o2x, int o2z, int i0x, int i0z, int i2x, int i2z) {
    tri(o0x, o0z, o1x, o1z, i0x, i0z);
    tri(o1x, o1z, i2x, i2z, i0x, i0z);
    tri(o1x, o1z, o2x, o2z, i2x, i2z);
  };
  for (int i = 1; i + 2 <= w - 2; i += 2) {
    strip(i, 0, i + 1, 0, i + 2, 0, i, 1, i + 2, 1);
    strip(i, h - 1, i + 1, h - 1, i + 2, h - 1, i, h - 2, i + 2, h - 2);
  }
  for (int i = 1; i + 2 <= h - 2; i += 2) {
    strip(0, i, 0, i + 1, 0, i + 2, 1, i, 1, i + 2);
    strip(w - 1, i, w - 1, i + 1, w - 1, i + 2, w - 2, i, w - 2, i + 2);
  }
}

bool Live(const Terrain* t) {
  return &t->world() == World::Current() && t->isActiveAndEnabled() && t->terrainData &&
         !t->gameObject().isTemplate();
}
}  // namespace

void Terrain::Awake() {
  detail::Registry<Terrain>::Add(this);
  JoinRenderer();
}

void Terrain::OnDestroy() {
  detail::Registry<Terrain>::Remove(this);
  LeaveRenderer();
  tiles_.items.clear();
}

Terrain::~Terrain() {
  detail::Registry<Terrain>::Remove(this);
  LeaveRenderer();
  tiles_.items.clear();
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
  if (!terrainData || terrainData->alphamapWidth <= 0 || terrainData->size.x <= 0 || terrainData->size.z <= 0)
    return;
  const Vector3 local = worldPosition - GetPosition();
  const float nx = Mathf::Clamp01(local.x / terrainData->size.x),
              nz = Mathf::Clamp01(local.z / terrainData->size.z);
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
  if (terrainData && (terrainData.get() != builtFrom_ || terrainData->version() != builtVersion_))
    RebuildMesh();
  return mesh_;
}

const std::shared_ptr<Mesh>& Terrain::drawFarMesh() const {
  drawMesh();
  return farMesh_;
}

const std::shared_ptr<Material>& Terrain::drawMaterial() const {
  static const std::shared_ptr<Material> builtIn =
      Material::Create(MaterialShader::LitVertexColor, Color::White(), "Terrain-Material");
  return materialTemplate ? materialTemplate : builtIn;
}

namespace {
// Each layer's colour times its texture's average.
std::vector<Color> LayerColors(const TerrainData& d) {
  std::vector<Color> out;
  for (const TerrainLayer& l : d.terrainLayers) {
    Color c = l.diffuseColor;
    if (l.diffuseTexture) {
      const Color t = l.diffuseTexture->AverageColor();
      c = {c.r * t.r, c.g * t.g, c.b * t.b, 1};
    }
    out.push_back(c);
  }
  return out;
}

// The whole mesh of one tile: samples x0…x1, z0…z1 of the grid, every one of them.
void BuildTile(const TerrainData& d, const std::vector<Color>& layerColor, int x0, int x1, int z0, int z1,
               Mesh& m) {
  const int res = d.heightmapResolution;
  const int layers = int(layerColor.size());
  const Vector2 tile = d.terrainLayers.empty() ? Vector2(15, 15) : d.terrainLayers[0].tileSize;
  const float cells = float(res - 1);
  const int w = x1 - x0 + 1, h = z1 - z0 + 1;
  const size_t count = size_t(w) * size_t(h);
  m.vertices.reserve(count);
  m.normals.reserve(count);
  m.colors.reserve(count);
  m.uv.reserve(count);
  for (int z = z0; z <= z1; ++z)
    for (int x = x0; x <= x1; ++x) {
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
          const float wt =
              (d.GetAlphamap(ax0, ay0, l) * (1 - fx) + d.GetAlphamap(ax0 + 1, ay0, l) * fx) * (1 - fy) +
              (d.GetAlphamap(ax0, ay0 + 1, l) * (1 - fx) + d.GetAlphamap(ax0 + 1, ay0 + 1, l) * fx) * fy;
          r += wt * layerColor[size_t(l)].r;
          g += wt * layerColor[size_t(l)].g;
          b += wt * layerColor[size_t(l)].b;
        }
        c = {r, g, b, 1};
      }
      m.colors.push_back(c);
    }
  m.triangles.reserve(size_t(w - 1) * size_t(h - 1) * 6);
  for (int z = 0; z + 1 < h; ++z)
    for (int x = 0; x + 1 < w; ++x) {
      const uint32_t i00 = uint32_t(z * w + x), i10 = i00 + 1, i01 = i00 + uint32_t(w), i11 = i01 + 1;
      // Split along (x, z)–(x + 1, z + 1); clockwise seen from above.
      m.triangles.insert(m.triangles.end(), {i00, i11, i10, i00, i01, i11});
    }
}

// The samples tile (tx, tz) spans; neighbouring tiles share their edge samples, so the surface has
// no seams.
void TileSpan(int res, int tx, int tz, int& x0, int& x1, int& z0, int& z1) {
  x0 = tx * kTileCells;
  x1 = std::min(res - 1, x0 + kTileCells);
  z0 = tz * kTileCells;
  z1 = std::min(res - 1, z0 + kTileCells);
}
}  // namespace

Mesh& Terrain::TileMesh(size_t k) const { return k == 0 ? *mesh_ : tiles_.items[k - 1]->mesh(); }

void Terrain::PrepareTile(size_t k) const {
  drawMesh();  // rebuilds every tile when the data changed
  if (k >= nearPending_.size() || !nearPending_[k]) return;
  // The renderer draws the whole tile once the main camera is within farDistance of its box.
  Mesh& near = TileMesh(k);
  const Camera* main = Camera::main();
  const Vector3 cam = main ? main->transform().position() : Vector3(0);
  const Bounds box = near.bounds.Transformed(transform().localToWorldMatrix());
  if (farDistance > 0 && box.SqrDistance(cam) > farDistance * farDistance) return;
  const int res = terrainData->heightmapResolution, perSide = (res - 2) / kTileCells + 1;
  int x0, x1, z0, z1;
  TileSpan(res, int(k) % perSide, int(k) / perSide, x0, x1, z0, z1);
  const Bounds bounds = near.bounds;
  BuildTile(*terrainData, LayerColors(*terrainData), x0, x1, z0, z1, near);
  near.bounds = bounds;
  near.MarkChanged();
  nearPending_[k] = false;
}

void Terrain::RebuildMesh() const {
  const TerrainData& d = *terrainData;
  builtFrom_ = terrainData.get();
  builtVersion_ = d.version();
  if (!mesh_) mesh_ = std::make_shared<Mesh>();
  if (!farMesh_) farMesh_ = std::make_shared<Mesh>();
  const int res = d.heightmapResolution;
  const bool empty = res < 2 || int(d.heights.size()) < res * res;
  const int perSide = empty ? 1 : (res - 2) / kTileCells + 1;
  // Tiles are only ever added (a tile may be added while the renderer walks its list); a terrain
  // that shrinks leaves its spare tiles empty.
  while (tiles_.items.size() + 1 < size_t(perSide) * size_t(perSide))
    tiles_.items.push_back(std::make_unique<detail::TerrainTile>(*this, tiles_.items.size() + 1));
  auto farTileMesh = [&](size_t k) -> Mesh& { return k == 0 ? *farMesh_ : tiles_.items[k - 1]->farMesh(); };
  nearPending_.assign(tiles_.items.size() + 1, false);
  for (size_t k = 0; k <= tiles_.items.size(); ++k) {
    ClearMesh(TileMesh(k));
    ClearMesh(farTileMesh(k));
  }
  if (empty) {
    for (size_t k = 0; k <= tiles_.items.size(); ++k) {
      TileMesh(k).MarkChanged();
      farTileMesh(k).MarkChanged();
    }
    return;
  }
  const std::vector<Color> layerColor = LayerColors(d);
  for (int tz = 0; tz < perSide; ++tz)
    for (int tx = 0; tx < perSide; ++tx) {
      const size_t k = size_t(tz) * size_t(perSide) + size_t(tx);
      Mesh &m = TileMesh(k), &far = farTileMesh(k);
      int x0, x1, z0, z1;
      TileSpan(res, tx, tz, x0, x1, z0, z1);
      BuildTile(d, layerColor, x0, x1, z0, z1, m);
      BuildFarTile(m, x1 - x0 + 1, z1 - z0 + 1, far);
      m.RecalculateBounds();
      far.RecalculateBounds();
      // A tile with a stand-in keeps only its box until the camera first comes near enough to
      // draw it whole (most of a large terrain is only ever seen from afar).
      if (farDistance > 0 && !far.triangles.empty()) {
        const Bounds bounds = m.bounds;
        ClearMesh(m);
        m.bounds = bounds;
        nearPending_[k] = true;
      }
    }
  for (size_t k = 0; k <= tiles_.items.size(); ++k) {
    TileMesh(k).MarkChanged();
    farTileMesh(k).MarkChanged();
  }
}

}  // namespace rl
