#include "content/PathIndex.h"

#include <algorithm>
#include <cmath>

namespace redline::content {

namespace {

// One expression for every distance, so the tree and the scan compare the very same floats.
inline float Distance2(float px, float pz, float x, float z) {
  return (px - x) * (px - x) + (pz - z) * (pz - z);
}

}  // namespace

PathIndex::PathIndex(const CircuitPath& path) : path_(&path) {
  const auto& s = path.samples();
  tree_.reserve(s.size() / 4 + 1);
  boxes_.resize(s.size() / 4 + 1);
  for (size_t i = 0; i < s.size(); i += 4) tree_.push_back({s[i].position.x, s[i].position.z, uint32_t(i)});
  Build(0, tree_.size(), 0);
}

void PathIndex::Build(size_t lo, size_t hi, int axis) {
  if (hi <= lo) return;
  const size_t mid = lo + (hi - lo) / 2;
  Box box{tree_[lo].x, tree_[lo].x, tree_[lo].z, tree_[lo].z};
  for (size_t i = lo + 1; i < hi; ++i) {
    box.x0 = std::min(box.x0, tree_[i].x), box.x1 = std::max(box.x1, tree_[i].x);
    box.z0 = std::min(box.z0, tree_[i].z), box.z1 = std::max(box.z1, tree_[i].z);
  }
  boxes_[mid] = box;
  if (hi - lo < 2) return;
  std::nth_element(tree_.begin() + std::ptrdiff_t(lo), tree_.begin() + std::ptrdiff_t(mid),
                   tree_.begin() + std::ptrdiff_t(hi), [axis](const Point& a, const Point& b) {
                     const float ka = axis == 0 ? a.x : a.z, kb = axis == 0 ? b.x : b.z;
                     return ka < kb || (ka == kb && a.index < b.index);
                   });
  Build(lo, mid, axis ^ 1);
  Build(mid + 1, hi, axis ^ 1);
}

void PathIndex::Search(size_t lo, size_t hi, int axis, float x, float z, Best& best) const {
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    // Nothing in the range is nearer than its bounds. Rounding is monotonic, so no computed
    // distance of a point inside falls below this computed bound either; ties are still visited.
    const Box& b = boxes_[mid];
    const float dx = x < b.x0 ? b.x0 - x : (x > b.x1 ? x - b.x1 : 0.0f);
    const float dz = z < b.z0 ? b.z0 - z : (z > b.z1 ? z - b.z1 : 0.0f);
    if (dx * dx + dz * dz > best.d2) return;
    const Point& p = tree_[mid];
    const float d2 = Distance2(p.x, p.z, x, z);
    // The lowest index wins a tie, as in a scan in route order.
    if (d2 < best.d2 || (d2 == best.d2 && p.index < best.index)) best = {d2, p.index};
    const bool nearIsLow = (axis == 0 ? p.x - x : p.z - z) > 0;
    Search(nearIsLow ? lo : mid + 1, nearIsLow ? mid : hi, axis ^ 1, x, z, best);
    lo = nearIsLow ? mid + 1 : lo;
    hi = nearIsLow ? hi : mid;
    axis ^= 1;
  }
}

NearestSample PathIndex::Refine(const CircuitPath& path, size_t coarse, float d2, float x, float z) {
  const auto& s = path.samples();
  const size_t n = s.size();
  size_t index = coarse;
  for (int o = -6; o <= 6; ++o) {
    size_t i = (coarse + n + size_t(o + 6) - 6) % n;
    float d = Distance2(s[i].position.x, s[i].position.z, x, z);
    if (d < d2) {
      d2 = d;
      index = i;
    }
  }
  return {index, std::sqrt(d2)};
}

NearestSample PathIndex::Find(float x, float z) const {
  if (tree_.empty()) return {0, std::sqrt(rl::Mathf::Infinity)};
  Best best{rl::Mathf::Infinity, 0};
  Search(0, tree_.size(), 0, x, z, best);
  return Refine(*path_, best.index, best.d2, x, z);
}

NearestSample PathIndex::Find(float x, float z, uint32_t& hint) const {
  const auto& s = path_->samples();
  if (tree_.empty()) return {0, std::sqrt(rl::Mathf::Infinity)};
  // The hint is one of the coarse samples, so starting from it cannot change the minimum; it only
  // lets the search skip most of the tree at once.
  if (hint % 4 != 0 || hint >= s.size()) hint = 0;
  const rl::Vector3& p = s[hint].position;
  Best best{Distance2(p.x, p.z, x, z), hint};
  Search(0, tree_.size(), 0, x, z, best);
  hint = best.index;
  return Refine(*path_, best.index, best.d2, x, z);
}

NearestSample PathIndex::FindByScan(const CircuitPath& path, float x, float z) {
  const auto& s = path.samples();
  const size_t n = s.size();
  if (n == 0) return {0, std::sqrt(rl::Mathf::Infinity)};
  size_t index = 0;
  float d2 = rl::Mathf::Infinity;
  for (size_t i = 0; i < n; i += 4) {
    float d = Distance2(s[i].position.x, s[i].position.z, x, z);
    if (d < d2) {
      d2 = d;
      index = i;
    }
  }
  return Refine(path, index, d2, x, z);
}

}  // namespace redline::content
