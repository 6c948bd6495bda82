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
// The cells are filled a block of 16 × 16 at a time, the first time a ray reaches the block (the
// block's triangles come from the mesh's own tree): rays only ever go near the road, and filling
// a whole terrain of 300,000 triangles took longer than loading the rest of the race.
// Made on the first short ray that reaches the mesh; owned by the collider's record, dropped
// with its shape. Reads the shape and the mesh's own vertex and index arrays, which outlive it.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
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
    if (blocks_.empty()) return false;
    const float dx = to.x() - from.x(), dz = to.z() - from.z();
    const float span = (std::abs(dx) + std::abs(dz)) * inv_;
    if (!(span <= float(kMaxCellsPerCast))) return false;  // also refuses NaN
    if (!std::isfinite(from.y()) || !std::isfinite(to.y())) return false;
    auto test = [&](uint32_t t) {
      const btScalar got = Triangle(t, from, to, flags, closest, report);
      closest = got;
    };

    // The part of the segment over the grid, as fractions along it.
    float t0 = 0, t1 = 1;
    const float lo[2] = {x0_, z0_}, hi[2] = {x0_ + float(nx_) * cell_, z0_ + float(nz_) * cell_};
    const float o[2] = {from.x(), from.z()}, d[2] = {dx, dz};
    for (int a = 0; a < 2; ++a) {
      if (d[a] == 0) {
        if (o[a] < lo[a] || o[a] >= hi[a]) return true;  // beside the grid: nothing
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
      const Block& block = BlockAt(ix / kBlock, iz / kBlock);
      const size_t cell = size_t(iz % kBlock) * kBlock + size_t(ix % kBlock);
      for (uint32_t k = block.cells[cell]; k < block.cells[cell + 1]; ++k) test(block.refs[k]);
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
    // Triangles over very many cells are listed apart, as the blocks that find them are filled:
    // tested after the walk, which has filled every block holding a point of the segment where
    // one could be met before the nearest hit.
    for (size_t i = 0; i < big_.size(); ++i) test(big_[i]);
    return true;
  }

 private:
  static constexpr int kMaxCellsPerCast = 24;
  static constexpr int kMaxCells = 1 << 22;
  static constexpr int kBigTriangleCells = 64;
  static constexpr int kBlock = 16;  // cells per block side

  struct Block {
    bool filled = false;
    std::vector<uint32_t> cells;  // kBlock² + 1 starts into refs
    std::vector<uint32_t> refs;
  };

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
      const float* p =
          reinterpret_cast<const float*>(part_.vertices + size_t(i) * size_t(part_.vertexStride));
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
    if (!(flags & btTriangleRaycastCallback::kF_KeepUnflippedNormal) && distA <= btScalar(0))
      normal = -normal;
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
    if (vertexType != PHY_FLOAT || (indexType != PHY_INTEGER && indexType != PHY_SHORT) || numFaces <= 0)
      return;
    part_.vertices = vertices;
    part_.indices = indices;
    part_.shortIndices = indexType == PHY_SHORT;
    scale_ = mesh->getScaling();
    shape_ = &shape;

    // The cell size: about one triangle's area (as seen from above), from a sample of them, so a
    // cell holds a few triangles.
    const btVector3 lo = shape.getLocalAabbMin(), hi = shape.getLocalAabbMax();
    const float extent = std::max({std::abs(lo.x()), std::abs(lo.y()), std::abs(lo.z()), std::abs(hi.x()),
                                   std::abs(hi.y()), std::abs(hi.z())});
    if (!std::isfinite(extent) || !(extent < 1e7f)) return;
    double area = 0;
    int flat = 0;
    const int every = std::max(1, numFaces / 2048);
    for (int f = 0; f < numFaces; f += every) {
      btVector3 v[3];
      Corners(uint32_t(f), v);
      const double a2 = std::abs(double(v[1].x() - v[0].x()) * double(v[2].z() - v[0].z()) -
                                 double(v[2].x() - v[0].x()) * double(v[1].z() - v[0].z()));
      if (!std::isfinite(a2)) return;
      if (a2 > 1e-6) {
        area += 0.5 * a2;
        ++flat;
      }
    }
    widen_ = 0.02f + extent * 1e-5f;
    const float w = hi.x() - lo.x() + 2 * widen_, d = hi.z() - lo.z() + 2 * widen_;
    cell_ = std::clamp(flat > 0 ? float(std::sqrt(area / double(flat))) : 4.0f, 0.5f, 64.0f);
    while (double(w / cell_ + 1) * double(d / cell_ + 1) > double(kMaxCells)) cell_ *= 1.5f;
    inv_ = 1.0f / cell_;
    x0_ = lo.x() - widen_;
    z0_ = lo.z() - widen_;
    nx_ = int(w * inv_) + 1;
    nz_ = int(d * inv_) + 1;
    nbx_ = (nx_ + kBlock - 1) / kBlock;
    nbz_ = (nz_ + kBlock - 1) / kBlock;
    blocks_.resize(size_t(nbx_) * size_t(nbz_));
  }

  const Block& BlockAt(int bx, int bz) const {
    Block& b = blocks_[size_t(bz) * size_t(nbx_) + size_t(bx)];
    if (!b.filled) Fill(b, bx, bz);
    return b;
  }

  // The block's triangles, from the mesh's tree, placed in the cells each one (widened) truly
  // overlaps; a triangle over very many cells joins the list every cast tests.
  void Fill(Block& b, int bx, int bz) const {
    b.filled = true;
    struct Gather : btTriangleCallback {
      std::vector<uint32_t>& out;
      explicit Gather(std::vector<uint32_t>& o) : out(o) {}
      void processTriangle(btVector3*, int, int triangle) override { out.push_back(uint32_t(triangle)); }
    };
    scratch_.clear();
    Gather gather(scratch_);
    const float bx0 = x0_ + float(bx * kBlock) * cell_, bz0 = z0_ + float(bz * kBlock) * cell_;
    const float side = float(kBlock) * cell_;
    const btVector3 lo = shape_->getLocalAabbMin(), hi = shape_->getLocalAabbMax();
    shape_->processAllTriangles(&gather, btVector3(bx0 - widen_, lo.y() - 1, bz0 - widen_),
                                btVector3(bx0 + side + widen_, hi.y() + 1, bz0 + side + widen_));
    const int cx0 = bx * kBlock, cz0 = bz * kBlock;
    const int cx1 = std::min(nx_, cx0 + kBlock) - 1, cz1 = std::min(nz_, cz0 + kBlock) - 1;
    // Separating axes of a triangle and a cell widened on every side: the cell's own axes are
    // settled by the bounds; what is left are the three edge normals.
    auto overlaps = [&](const float* q, int x, int z) {
      const float lx = x0_ + float(x) * cell_ - widen_, hx = lx + cell_ + 2 * widen_;
      const float lz = z0_ + float(z) * cell_ - widen_, hz = lz + cell_ + 2 * widen_;
      for (int e = 0; e < 3; ++e) {
        const float* p = q + 2 * e;
        const float* n = q + 2 * ((e + 1) % 3);
        const float* r = q + 2 * ((e + 2) % 3);
        const float ax = n[1] - p[1], az = p[0] - n[0];  // a normal of the edge
        if (ax == 0 && az == 0) continue;
        const float edge = ax * p[0] + az * p[1], third = ax * r[0] + az * r[1];
        const float triLo = std::min(edge, third), triHi = std::max(edge, third);
        const float cellLo = ax * (ax > 0 ? lx : hx) + az * (az > 0 ? lz : hz);
        const float cellHi = ax * (ax > 0 ? hx : lx) + az * (az > 0 ? hz : lz);
        if (cellHi < triLo || cellLo > triHi) return false;
      }
      return true;
    };
    // (cell, triangle) pairs, then sorted into the cells.
    pairs_.clear();
    for (uint32_t t : scratch_) {
      btVector3 v[3];
      Corners(t, v);
      const float q[6] = {v[0].x(), v[0].z(), v[1].x(), v[1].z(), v[2].x(), v[2].z()};
      const int ax = std::max(cx0, int((std::min({q[0], q[2], q[4]}) - widen_ - x0_) * inv_));
      const int bx1 = std::min(cx1, int((std::max({q[0], q[2], q[4]}) + widen_ - x0_) * inv_));
      const int az = std::max(cz0, int((std::min({q[1], q[3], q[5]}) - widen_ - z0_) * inv_));
      const int bz1 = std::min(cz1, int((std::max({q[1], q[3], q[5]}) + widen_ - z0_) * inv_));
      if (ax > bx1 || az > bz1) continue;
      // Big ones: tested by every cast, once (listed by the block holding the first corner of
      // its bounds, whatever block finds it first).
      const int fullX =
          int((std::max({q[0], q[2], q[4]}) - std::min({q[0], q[2], q[4]}) + 2 * widen_) * inv_) + 1;
      const int fullZ =
          int((std::max({q[1], q[3], q[5]}) - std::min({q[1], q[3], q[5]}) + 2 * widen_) * inv_) + 1;
      if (fullX * fullZ > kBigTriangleCells) {
        if (std::find(big_.begin(), big_.end(), t) == big_.end()) big_.push_back(t);
        continue;
      }
      const bool one = ax == bx1 && az == bz1;
      for (int z = az; z <= bz1; ++z)
        for (int x = ax; x <= bx1; ++x)
          if (one || overlaps(q, x, z)) pairs_.push_back({uint32_t((z - cz0) * kBlock + (x - cx0)), t});
    }
    b.cells.assign(size_t(kBlock * kBlock) + 1, 0);
    for (const auto& p : pairs_) ++b.cells[p.first + 1];
    for (size_t i = 1; i < b.cells.size(); ++i) b.cells[i] += b.cells[i - 1];
    b.refs.resize(pairs_.size());
    fill_.assign(b.cells.begin(), b.cells.end() - 1);
    for (const auto& p : pairs_) b.refs[fill_[p.first]++] = p.second;
  }

  Part part_;
  const btBvhTriangleMeshShape* shape_ = nullptr;
  btVector3 scale_{1, 1, 1};
  float x0_ = 0, z0_ = 0, cell_ = 1, inv_ = 1, widen_ = 0.02f;
  int nx_ = 0, nz_ = 0, nbx_ = 0, nbz_ = 0;
  mutable std::vector<Block> blocks_;  // nbx × nbz, filled when first reached; empty: no grid
  mutable std::vector<uint32_t> big_;
  mutable std::vector<uint32_t> scratch_, fill_;
  mutable std::vector<std::pair<uint32_t, uint32_t>> pairs_;
};

}  // namespace rl::detail
