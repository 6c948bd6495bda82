// Private to src/platform/physics: RayGuard, a coarse height map over one triangle-mesh collider
// that proves cheaply that a ray passes above every triangle of the mesh, so the query can leave
// the mesh out instead of walking its BVH. Sensor rays skim a metre over road and terrain meshes
// of hundreds of thousands of triangles and meet none of them; the walk is the cost of the query.
//
// The map lives in the collision object's frame (metres, after the shape's scaling): square cells
// over X and Z, each holding the highest Y of any triangle whose bounds reach the cell or one of
// its eight neighbours. A segment cut into steps of at most one cell stays within the neighbours
// of the cell its step starts in, so it clears the mesh when every step stays above its cell's
// height by a margin. When the proof fails the query walks the mesh as before: the guard never
// changes what a query reports, it only skips meshes that could not have been hit.
//
// Built on the first query that reaches the mesh; owned by the collider's record, dropped with its
// shape.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace rl::detail {

class RayGuard {
 public:
  explicit RayGuard(const btBvhTriangleMeshShape& shape) { Build(shape); }

  // True when the box (collision object frame) certainly lies above every triangle under it by
  // more than `clearance`: a body there touches none of them and a shape swept within it meets
  // none. Boxes wider than a few dozen cells are not worth the look and are refused.
  bool Above(const btVector3& lo, const btVector3& hi, float clearance) const {
    if (top_.empty()) return false;
    const float fx0 = (lo.x() - x0_) * inv_, fx1 = (hi.x() - x0_) * inv_;
    const float fz0 = (lo.z() - z0_) * inv_, fz1 = (hi.z() - z0_) * inv_;
    if (!(fx1 - fx0 < 48.0f) || !(fz1 - fz0 < 48.0f) || !(fx0 <= fx1) || !(fz0 <= fz1))
      return false;  // also NaN
    const int ix0 = std::max(0, int(std::floor(fx0))), ix1 = std::min(nx_ - 1, int(std::floor(fx1)));
    const int iz0 = std::max(0, int(std::floor(fz0))), iz1 = std::min(nz_ - 1, int(std::floor(fz1)));
    const float base = lo.y() - clearance - margin_;
    for (int z = iz0; z <= iz1; ++z)
      for (int x = ix0; x <= ix1; ++x)
        if (!(base > top_[size_t(z) * size_t(nx_) + size_t(x)])) return false;
    return true;  // outside the map lies no triangle
  }

  // One map over several meshes' maps, each mesh placed in the world by a translation alone
  // (world = its frame + offset): a ray proven clear of this map is clear of every one of them.
  // Each cell holds the highest of the parts' cells it overlaps (those already hold their
  // neighbours' triangles), spread once more to its own neighbours.
  struct Placed {
    const RayGuard* guard;
    btVector3 offset;
  };
  explicit RayGuard(std::span<const Placed> parts) { Merge(parts); }

  // True when the segment from → to (collision object frame) certainly meets no triangle.
  bool Clears(const btVector3& from, const btVector3& to) const {
    if (top_.empty()) return false;
    const float dx = to.x() - from.x(), dy = to.y() - from.y(), dz = to.z() - from.z();
    const float span = std::max(std::abs(dx), std::abs(dz)) * inv_;
    if (!(span < float(kMaxSteps))) return false;  // also refuses NaN
    const int steps = int(std::ceil(span)) + 1;
    const float step = 1.0f / float(steps);
    for (int i = 0; i < steps; ++i) {
      const float t0 = float(i) * step, t1 = i + 1 == steps ? 1.0f : float(i + 1) * step;
      const float fx = (from.x() + dx * t0 - x0_) * inv_, fz = (from.z() + dz * t0 - z0_) * inv_;
      // Outside the map (it has a one-cell empty border) nothing lies within a cell.
      if (!(fx >= 0 && fz >= 0 && fx < float(nx_) && fz < float(nz_))) {
        if (std::isnan(fx) || std::isnan(fz)) return false;
        continue;
      }
      const float top = top_[size_t(int(fz)) * size_t(nx_) + size_t(int(fx))];
      const float low = std::min(from.y() + dy * t0, from.y() + dy * t1);
      if (!(low > top + margin_)) return false;
    }
    return true;
  }

 private:
  static constexpr int kMaxCells = 1024;   // per side
  static constexpr float kMinCell = 2.0f;  // metres
  static constexpr int kMaxSteps = 4096;

  // Calls corner(c) with the scaled corner (x, y, z) of every triangle, three a triangle in order,
  // until it returns false; false when the mesh cannot be read or a corner is not finite.
  template <class Corner>
  static bool EachCorner(const btStridingMeshInterface& mesh, const Corner& corner) {
    const btVector3 scale = mesh.getScaling();
    for (int part = 0; part < mesh.getNumSubParts(); ++part) {
      const unsigned char *vertices = nullptr, *indices = nullptr;
      int numVerts = 0, vertexStride = 0, indexStride = 0, numFaces = 0;
      PHY_ScalarType vertexType, indexType;
      mesh.getLockedReadOnlyVertexIndexBase(&vertices, numVerts, vertexType, vertexStride, &indices,
                                            indexStride, numFaces, indexType, part);
      const bool readable = vertexType == PHY_FLOAT && (indexType == PHY_INTEGER || indexType == PHY_SHORT);
      bool fine = readable;
      for (int f = 0; fine && f < numFaces; ++f) {
        const unsigned char* idx = indices + size_t(f) * size_t(indexStride);
        for (int k = 0; fine && k < 3; ++k) {
          const uint32_t v = indexType == PHY_INTEGER ? reinterpret_cast<const uint32_t*>(idx)[k]
                                                      : reinterpret_cast<const uint16_t*>(idx)[k];
          const float* p = reinterpret_cast<const float*>(vertices + size_t(v) * size_t(vertexStride));
          const float c[3] = {p[0] * scale.x(), p[1] * scale.y(), p[2] * scale.z()};
          fine = std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2]) && corner(c);
        }
      }
      mesh.unLockReadOnlyVertexBase(part);
      if (!fine) return false;
    }
    return true;
  }

  // Two passes over the mesh's own arrays (bounds, then heights), so a mesh of hundreds of
  // thousands of triangles is never copied.
  void Build(const btBvhTriangleMeshShape& shape) {
    const btStridingMeshInterface* mesh = shape.getMeshInterface();
    if (!mesh) return;
    float lo[3] = {std::numeric_limits<float>::max(), 0, std::numeric_limits<float>::max()};
    float hi[3] = {std::numeric_limits<float>::lowest(), 0, std::numeric_limits<float>::lowest()};
    float extent = 0;
    size_t corners = 0;
    if (mesh->hasPremadeAabb()) {
      // The bounds of the scaled corners, found once already as the shape was made (the only
      // premade bounds the physics gives a mesh): the same as a pass over the corners finds.
      btVector3 aabbLo, aabbHi;
      mesh->getPremadeAabb(&aabbLo, &aabbHi);
      lo[0] = aabbLo.x();
      lo[2] = aabbLo.z();
      hi[0] = aabbHi.x();
      hi[2] = aabbHi.z();
      for (int a = 0; a < 3; ++a) extent = std::max({extent, std::abs(aabbLo[a]), std::abs(aabbHi[a])});
      corners = 3;
    }
    const bool readable = corners > 0 || EachCorner(*mesh, [&](const float* c) {
                            for (int a = 0; a < 3; ++a) extent = std::max(extent, std::abs(c[a]));
                            lo[0] = std::min(lo[0], c[0]);
                            lo[2] = std::min(lo[2], c[2]);
                            hi[0] = std::max(hi[0], c[0]);
                            hi[2] = std::max(hi[2], c[2]);
                            ++corners;
                            return true;
                          });
    if (!readable || corners == 0) return;  // a mesh with a broken vertex gets no guard

    cell_ = std::max({kMinCell, (hi[0] - lo[0]) / float(kMaxCells), (hi[2] - lo[2]) / float(kMaxCells)});
    inv_ = 1.0f / cell_;
    x0_ = lo[0] - cell_;
    z0_ = lo[2] - cell_;
    nx_ = int((hi[0] - lo[0]) * inv_) + 3;
    nz_ = int((hi[2] - lo[2]) * inv_) + 3;
    // Rounding in the frame change and in Bullet's own triangle test stays far below this.
    margin_ = 0.02f + extent * 1e-5f;
    const float widen = 0.01f + extent * 1e-5f;
    const float none = std::numeric_limits<float>::lowest();
    top_.assign(size_t(nx_) * size_t(nz_), none);
    float tri[9];
    int k = 0;
    EachCorner(*mesh, [&](const float* c) {
      std::copy(c, c + 3, tri + 3 * k);
      if (++k < 3) return true;
      k = 0;
      const float minX = std::min({tri[0], tri[3], tri[6]}) - widen,
                  maxX = std::max({tri[0], tri[3], tri[6]}) + widen;
      const float minZ = std::min({tri[2], tri[5], tri[8]}) - widen,
                  maxZ = std::max({tri[2], tri[5], tri[8]}) + widen;
      const float maxY = std::max({tri[1], tri[4], tri[7]});
      const int ix0 = CellOf(minX, x0_, nx_), ix1 = CellOf(maxX, x0_, nx_);
      const int iz0 = CellOf(minZ, z0_, nz_), iz1 = CellOf(maxZ, z0_, nz_);
      for (int z = iz0; z <= iz1; ++z)
        for (int x = ix0; x <= ix1; ++x) {
          float& h = top_[size_t(z) * size_t(nx_) + size_t(x)];
          h = std::max(h, maxY);
        }
      return true;
    });
    Spread();
  }

  void Merge(std::span<const Placed> parts) {
    float lo[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    float hi[2] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    float cell = kMinCell, margin = 0, extent = 0;
    bool any = false;
    for (const Placed& p : parts) {
      const RayGuard& g = *p.guard;
      if (g.top_.empty()) continue;
      any = true;
      lo[0] = std::min(lo[0], g.x0_ + p.offset.x());
      lo[1] = std::min(lo[1], g.z0_ + p.offset.z());
      hi[0] = std::max(hi[0], g.x0_ + p.offset.x() + float(g.nx_) * g.cell_);
      hi[1] = std::max(hi[1], g.z0_ + p.offset.z() + float(g.nz_) * g.cell_);
      cell = std::max(cell, g.cell_);
      margin = std::max(margin, g.margin_);
      extent = std::max({extent, std::abs(p.offset.x()), std::abs(p.offset.y()), std::abs(p.offset.z())});
    }
    if (!any || !(hi[0] - lo[0] < 1e7f) || !(hi[1] - lo[1] < 1e7f)) return;
    cell_ = std::max({cell, (hi[0] - lo[0]) / float(kMaxCells), (hi[1] - lo[1]) / float(kMaxCells)});
    inv_ = 1.0f / cell_;
    x0_ = lo[0] - cell_;
    z0_ = lo[1] - cell_;
    nx_ = int((hi[0] - lo[0]) * inv_) + 3;
    nz_ = int((hi[1] - lo[1]) * inv_) + 3;
    margin_ = margin + 0.01f + extent * 1e-5f;
    const float none = std::numeric_limits<float>::lowest();
    top_.assign(size_t(nx_) * size_t(nz_), none);
    for (const Placed& p : parts) {
      const RayGuard& g = *p.guard;
      if (g.top_.empty()) continue;
      const float ox = g.x0_ + p.offset.x(), oz = g.z0_ + p.offset.z(), oy = p.offset.y();
      // A part's cell is no wider than ours: it reaches our cell of its left edge and maybe the next.
      std::vector<int> columns(size_t(g.nx_) + 1);
      for (int x = 0; x <= g.nx_; ++x) columns[size_t(x)] = CellOf(ox + float(x) * g.cell_, x0_, nx_);
      for (int z = 0; z < g.nz_; ++z) {
        const int cz0 = CellOf(oz + float(z) * g.cell_, z0_, nz_),
                  cz1 = CellOf(oz + float(z + 1) * g.cell_, z0_, nz_);
        const float* row = &g.top_[size_t(z) * size_t(g.nx_)];
        for (int cz = cz0; cz <= cz1; ++cz) {
          float* out = &top_[size_t(cz) * size_t(nx_)];
          for (int x = 0; x < g.nx_; ++x) {
            const float h = row[x];
            if (h == none) continue;
            for (int cx = columns[size_t(x)]; cx <= columns[size_t(x) + 1]; ++cx)
              out[cx] = std::max(out[cx], h + oy);
          }
        }
      }
    }
    Spread();
  }

  // top_ from each cell's own height to the highest of it and its eight neighbours, in place
  // (along the rows, then down the columns with the row above as it was kept aside).
  void Spread() {
    const float none = std::numeric_limits<float>::lowest();
    const size_t nx = size_t(nx_);
    for (int z = 0; z < nz_; ++z) {
      float* row = &top_[size_t(z) * nx];
      float left = none;
      for (size_t x = 0; x < nx; ++x) {
        const float own = row[x];
        row[x] = std::max({left, own, x + 1 < nx ? row[x + 1] : none});
        left = own;
      }
    }
    std::vector<float> above(nx, none), here(nx);
    for (int z = 0; z < nz_; ++z) {
      float* row = &top_[size_t(z) * nx];
      const float* below = z + 1 < nz_ ? row + nx : nullptr;
      std::copy(row, row + nx, here.begin());
      for (size_t x = 0; x < nx; ++x) row[x] = std::max({above[x], here[x], below ? below[x] : none});
      above.swap(here);
    }
  }

  // The cell along one axis holding `v` (clamped to the map).
  int CellOf(float v, float origin, int n) const { return std::clamp(int((v - origin) * inv_), 0, n - 1); }

  float x0_ = 0, z0_ = 0, cell_ = 1, inv_ = 1, margin_ = 0.02f;
  int nx_ = 0, nz_ = 0;
  std::vector<float> top_;  // empty: no guard (the mesh is always walked)
};

}  // namespace rl::detail
