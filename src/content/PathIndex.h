// PathIndex: answers "which centre-line sample is nearest to this horizontal point" for the
// terrain and scenery builders, which ask it once per terrain vertex and tree.
//
// The answer is defined as the builders have always used it: the nearest of every 4th sample
// (the lowest index wins a tie), then refined over the six samples either side of it. The index
// gives exactly that answer, bit for bit, in logarithmic time instead of a scan over the lap: a
// k-d tree over the coarse samples, searched with exact (not approximate) pruning.
//
// A plain value built once from a path (it keeps a pointer to it: the path must outlive the index).
// Metres, world frame, x and z only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "content/CircuitDefinition.h"

namespace redline::content {

struct NearestSample {
  size_t index = 0;    // into path.samples()
  float distance = 0;  // horizontal, metres
};

class PathIndex {
 public:
  explicit PathIndex(const CircuitPath& path);

  NearestSample Find(float x, float z) const;
  // The same, starting from the coarse sample found for a point close by (much faster when the
  // points are asked for in order, as a grid is walked); `hint` is updated for the next call.
  NearestSample Find(float x, float z, uint32_t& hint) const;

  // The same answer by scanning every coarse sample (the definition the index must match).
  static NearestSample FindByScan(const CircuitPath& path, float x, float z);

 private:
  struct Point {
    float x, z;
    uint32_t index;
  };
  struct Box {
    float x0, x1, z0, z1;
  };
  struct Best {
    float d2;
    uint32_t index;
  };
  void Build(size_t lo, size_t hi, int axis);
  void Search(size_t lo, size_t hi, int axis, float x, float z, Best& best) const;
  static NearestSample Refine(const CircuitPath& path, size_t coarse, float d2, float x, float z);

  const CircuitPath* path_;
  std::vector<Point> tree_;  // implicit k-d tree: the median of [lo, hi) splits it, axes alternate
  std::vector<Box> boxes_;   // at each median: the bounds of its whole range
};

}  // namespace redline::content
