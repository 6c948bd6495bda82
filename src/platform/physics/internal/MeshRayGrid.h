// Private to src/platform/physics: MeshRayGrid, a flat grid over one large triangle-mesh collider
// that lets a short ray test only the triangles of the few cells it crosses, instead of walking
// the mesh's BVH. A wheel ray is a metre long and nearly vertical: it crosses one or two cells,
// where the tree walk visits dozens of nodes of a road or terrain of a hundred thousand triangles.
//
// The grid lives in the collision object's frame (metres, after the shape's scaling), over X and
// Z. Each cell lists every triangle whose bounds, widened by a couple of centimetres, reach it;
// a triangle spanning very many cells goes on a short list tested by every cast. A cast walks the
// cells along the segment in order and, for a closest-hit query, stops once the hit found lies
// before the cell it is leaving. Each triangle is tested as Bullet's own triangle ray test does
// (the same arithmetic, so the same fraction and normal), and long rays are left to the tree.
//
// Built on the first short ray that reaches the mesh; owned by the collider's record, dropped
// with its shape. Reads the mesh's own vertex and index arrays, which outlive it.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace rl::detail {

class MeshRayGrid {
 public:
  explicit MeshRayGrid(const btBvhTriangleMeshShape& shape) { Build(shape); }

  // Tests the segment from → to (collision object frame) against the triangles it may meet.
  // `closest` is the caller's nearest fraction so far: only nearer triangles are reported, by
  // report(normal, fraction, part, triangle), which returns the new nearest fraction (a query
  // that gathers every hit returns 1). `flags` are btTriangleRaycastCallback's. False when the
  // grid is not used for this segment (too long, or no grid): the caller walks the tree.
  template <class Report>
  bool Cast(const btVector3& from, const btVector3& to, unsigned flags, btScalar closest, bool nearestOnly,
            Report&& report) const {
    if (cells_.empty()) return false;
    const float dx = to.x() - from.x(), dz = to.z() - from.z();
    const float span = (std::abs(dx) + std::abs(dz)) * inv_;
    if (!(span <= float(kMaxCellsPerCast))) return false;  // also refuses NaN
    if (!std::isfinite(from.y()) || !std::isfinite(to.y())) return false;
    auto test = [&](uint32_t t) {
      const btScalar got = Triangle(t, from, to, flags, closest, report);
      closest = got;
    };
    for (uint32_t t : big_) test(t);

    // The part of the segment over the grid, as fractions along it.
    float t0 = 0, t1 = 1;
    const float lo[2] = {x0_, z0_}, hi[2] = {x0_ + float(nx_) * cell_, z0_ + float(nz_) * cell_};
    const float o[2] = {from.x(), from.z()}, d[2] = {dx, dz};
    for (int a = 0; a < 2; ++a) {
      if (d[a] == 0) {
        if (o[a] < lo[a] || o[a] >= hi[a]) return true;  // beside the grid: only the big ones
        continue;
      }
      float ta = (lo[a] - o[a]) / d[a], tb = (hi[a] - o[a]) / d[a];
      if (ta > tb) std::swap(ta, tb);
      t0 = std::max(t0, ta);
      t1 = std::min(t1, tb);
    }
    if (!(t0 <= t1)) return true;

    // Cell by cell along the segment (a 2-D digital differential analyser).
    const float fx = (o[0] + dx * t0 - x0_) * inv_, fz = (o[1] + dz * t0 - z0_) * inv_;
    int ix = std::clamp(int(fx), 0, nx_ - 1), iz = std::clamp(int(fz), 0, nz_ - 1);
    const int sx = dx > 0 ? 1 : -1, sz = dz > 0 ? 1 : -1;
    const float inf = std::numeric_limits<float>::infinity();
    const float stepX = dx != 0 ? cell_ / std::abs(dx) : inf, stepZ = dz != 0 ? cell_ / std::abs(dz) : inf;
    float nextX = dx != 0 ? (x0_ + float(ix + (dx > 0 ? 1 : 0)) * cell_ - o[0]) / dx : inf;
    float nextZ = dz != 0 ? (z0_ + float(iz + (dz > 0 ? 1 : 0)) * cell_ - o[1]) / dz : inf;
    // A hit this much (as a fraction) before a cell's far edge lies in the cells walked so far.
    const float length = std::sqrt(dx * dx + dz * dz + (to.y() - from.y()) * (to.y() - from.y()));
    const float slack = length > 0 ? 2 * widen_ / length : 0;
    for (int guard = 0; guard <= kMaxCellsPerCast + 2; ++guard) {
      const size_t cell = size_t(iz) * size_t(nx_) + size_t(ix);
      for (uint32_t k = cells_[cell]; k < cells_[cell + 1]; ++k) test(refs_[k]);
      const float leave = std::min(nextX, nextZ);
      if (nearestOnly && float(closest) < leave - slack) break;
      if (leave >= t1) break;
      if (nextX < nextZ) {
        ix += sx;
        nextX += stepX;
        if (ix < 0 || ix >= nx_) break;
      } else {
        iz += sz;
        nextZ += stepZ;
        if (iz < 0 || iz >= nz_) break;
      }
    }
    return true;
  }

 private:
  static constexpr int kMaxCellsPerCast = 24;
  static constexpr int kMaxCells = 1 << 20;
  static constexpr int kBigTriangleCells = 64;

  struct Part {
    const unsigned char* vertices = nullptr;
    int vertexStride = 0;
    const unsigned char* indices = nullptr;
    int indexStride = 0;
    bool shortIndices = false;
  };

  void Corners(uint32_t t, btVector3 (&v)[3]) const {
    const unsigned char* idx = part_.indices + size_t(t) * size_t(part_.indexStride);
    for (int k = 0; k < 3; ++k) {
      const uint32_t i = part_.shortIndices ? reinterpret_cast<const uint16_t*>(idx)[k]
                                            : reinterpret_cast<const uint32_t*>(idx)[k];
      const float* p = reinterpret_cast<const float*>(part_.vertices + size_t(i) * size_t(part_.vertexStride));
      v[k] = btVector3(p[0] * scale_.x(), p[1] * scale_.y(), p[2] * scale_.z());
    }
  }

  // Bullet's triangle ray test (btTriangleRaycastCallback::processTriangle), step for step.
  template <class Report>
  btScalar Triangle(uint32_t t, const btVector3& from, const btVector3& to, unsigned flags, btScalar closest,
                    Report& report) const {
    btVector3 v[3];
    Corners(t, v);
    const btVector3 v10 = v[1] - v[0], v20 = v[2] - v[0];
    btVector3 normal = v10.cross(v20);
    const btScalar dist = v[0].dot(normal);
    const btScalar distA = normal.dot(from) - dist, distB = normal.dot(to) - dist;
    if (distA * distB >= btScalar(0)) return closest;
    if ((flags & btTriangleRaycastCallback::kF_FilterBackfaces) && distA <= btScalar(0)) return closest;
    const btScalar fraction = distA / (distA - distB);
    if (!(fraction < closest)) return closest;
    const btScalar tolerance = normal.length2() * btScalar(-0.0001);
    btVector3 point;
    point.setInterpolate3(from, to, fraction);
    const btVector3 v0p = v[0] - point, v1p = v[1] - point;
    if (v0p.cross(v1p).dot(normal) < tolerance) return closest;
    const btVector3 v2p = v[2] - point;
    if (v1p.cross(v2p).dot(normal) < tolerance) return closest;
    if (v2p.cross(v0p).dot(normal) < tolerance) return closest;
    normal.normalize();
    if (!(flags & btTriangleRaycastCallback::kF_KeepUnflippedNormal) && distA <= btScalar(0)) normal = -normal;
    return report(normal, fraction, 0, int(t));
  }

  void Build(const btBvhTriangleMeshShape& shape) {
    const btStridingMeshInterface* mesh = shape.getMeshInterface();
    if (!mesh || mesh->getNumSubParts() != 1) return;
    const unsigned char *vertices = nullptr, *indices = nullptr;
    int numVerts = 0, numFaces = 0;
    PHY_ScalarType vertexType, indexType;
    mesh->getLockedReadOnlyVertexIndexBase(&vertices, numVerts, vertexType, part_.vertexStride, &indices,
                                           part_.indexStride, numFaces, indexType, 0);
    mesh->unLockReadOnlyVertexBase(0);
    if (vertexType != PHY_FLOAT || (indexType != PHY_INTEGER && indexType != PHY_SHORT) || numFaces <= 0) return;
    part_.vertices = vertices;
    part_.indices = indices;
    part_.shortIndices = indexType == PHY_SHORT;
    scale_ = mesh->getScaling();

    // Each triangle's corners over X and Z, its bounds, and the cell size: about one triangle's
    // area (as seen from above) per cell, so a cell holds a few triangles.
    std::vector<float> flat(size_t(numFaces) * 6);
    float lo[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    float hi[2] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    double area = 0;
    float extent = 0;
    int flatCount = 0;
    for (int f = 0; f < numFaces; ++f) {
      btVector3 v[3];
      Corners(uint32_t(f), v);
      float* q = &flat[size_t(f) * 6];
      for (int k = 0; k < 3; ++k) {
        const btVector3& c = v[k];
        if (!std::isfinite(c.x()) || !std::isfinite(c.y()) || !std::isfinite(c.z())) return;
        q[2 * k] = c.x();
        q[2 * k + 1] = c.z();
        lo[0] = std::min(lo[0], c.x());
        lo[1] = std::min(lo[1], c.z());
        hi[0] = std::max(hi[0], c.x());
        hi[1] = std::max(hi[1], c.z());
        extent = std::max({extent, std::abs(c.x()), std::abs(c.y()), std::abs(c.z())});
      }
      const double a2 = std::abs(double(q[2] - q[0]) * double(q[5] - q[1]) - double(q[4] - q[0]) * double(q[3] - q[1]));
      if (a2 > 1e-6) {
        area += 0.5 * a2;
        ++flatCount;
      }
    }
    widen_ = 0.02f + extent * 1e-5f;
    const float w = hi[0] - lo[0] + 2 * widen_, d = hi[1] - lo[1] + 2 * widen_;
    cell_ = std::clamp(flatCount > 0 ? float(std::sqrt(area / double(flatCount))) : 4.0f, 0.5f, 64.0f);
    while (double(w / cell_ + 1) * double(d / cell_ + 1) > double(kMaxCells)) cell_ *= 1.5f;
    inv_ = 1.0f / cell_;
    x0_ = lo[0] - widen_;
    z0_ = lo[1] - widen_;
    nx_ = int(w * inv_) + 1;
    nz_ = int(d * inv_) + 1;

    // Two passes: count the cells each triangle (widened) truly overlaps, then place it there.
    auto range = [&](const float* q, int& ax, int& bx, int& az, int& bz) {
      ax = std::clamp(int((std::min({q[0], q[2], q[4]}) - widen_ - x0_) * inv_), 0, nx_ - 1);
      bx = std::clamp(int((std::max({q[0], q[2], q[4]}) + widen_ - x0_) * inv_), 0, nx_ - 1);
      az = std::clamp(int((std::min({q[1], q[3], q[5]}) - widen_ - z0_) * inv_), 0, nz_ - 1);
      bz = std::clamp(int((std::max({q[1], q[3], q[5]}) + widen_ - z0_) * inv_), 0, nz_ - 1);
      return (bx - ax + 1) * (bz - az + 1) <= kBigTriangleCells;
    };
    // Separating axes of a triangle and a cell widened on every side: the cell's own axes are
    // settled by the bounds; what is left are the three edge normals.
    auto overlaps = [&](const float* q, int x, int z) {
      const float cx0 = x0_ + float(x) * cell_ - widen_, cx1 = cx0 + cell_ + 2 * widen_;
      const float cz0 = z0_ + float(z) * cell_ - widen_, cz1 = cz0 + cell_ + 2 * widen_;
      for (int e = 0; e < 3; ++e) {
        const float* p = q + 2 * e;
        const float* n = q + 2 * ((e + 1) % 3);
        const float* r = q + 2 * ((e + 2) % 3);
        const float ax = n[1] - p[1], az = p[0] - n[0];  // a normal of the edge
        if (ax == 0 && az == 0) continue;
        const float edge = ax * p[0] + az * p[1], third = ax * r[0] + az * r[1];
        const float triLo = std::min(edge, third), triHi = std::max(edge, third);
        const float cellLo = ax * (ax > 0 ? cx0 : cx1) + az * (az > 0 ? cz0 : cz1);
        const float cellHi = ax * (ax > 0 ? cx1 : cx0) + az * (az > 0 ? cz1 : cz0);
        if (cellHi < triLo || cellLo > triHi) return false;
      }
      return true;
    };
    std::vector<uint32_t> counts(size_t(nx_) * size_t(nz_) + 1, 0);
    for (int f = 0; f < numFaces; ++f) {
      const float* q = &flat[size_t(f) * 6];
      int ax, bx, az, bz;
      if (!range(q, ax, bx, az, bz)) continue;
      const bool one = ax == bx && az == bz;
      for (int z = az; z <= bz; ++z)
        for (int x = ax; x <= bx; ++x)
          if (one || overlaps(q, x, z)) ++counts[size_t(z) * size_t(nx_) + size_t(x) + 1];
    }
    for (size_t i = 1; i < counts.size(); ++i) counts[i] += counts[i - 1];
    refs_.resize(counts.back());
    std::vector<uint32_t> fill(counts.begin(), counts.end() - 1);
    for (int f = 0; f < numFaces; ++f) {
      const float* q = &flat[size_t(f) * 6];
      int ax, bx, az, bz;
      if (!range(q, ax, bx, az, bz)) {
        big_.push_back(uint32_t(f));
        continue;
      }
      const bool one = ax == bx && az == bz;
      for (int z = az; z <= bz; ++z)
        for (int x = ax; x <= bx; ++x)
          if (one || overlaps(q, x, z)) refs_[fill[size_t(z) * size_t(nx_) + size_t(x)]++] = uint32_t(f);
    }
    cells_ = std::move(counts);
  }

  Part part_;
  btVector3 scale_{1, 1, 1};
  float x0_ = 0, z0_ = 0, cell_ = 1, inv_ = 1, widen_ = 0.02f;
  int nx_ = 0, nz_ = 0;
  std::vector<uint32_t> cells_;  // nx × nz + 1 starts into refs_; empty: no grid
  std::vector<uint32_t> refs_;
  std::vector<uint32_t> big_;
};

}  // namespace rl::detail
