// TerrainCollider: a height field (terrain) collider. Static only.
//
// `terrainData` is a shared, immutable grid: `width` samples along local +X by `length` samples
// along local +Z, `heights[z * width + x]` in 0…1, and `size` in metres: the grid spans
// 0…size.x along X and 0…size.z along Z from the object's position (its corner), and a height h
// lies at h × size.y above it. The object's rotation applies; its scale does not.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/Collider.h"

namespace rl {

struct HeightFieldData {
  int width = 0;   // samples along X (>= 2)
  int length = 0;  // samples along Z (>= 2)
  std::vector<float> heights;
  Vector3 size{1, 1, 1};

  // Height above the object's position (metres) at local (x, z), bilinear between samples.
  float SampleHeight(float x, float z) const;
};

class TerrainCollider : public Collider {
 public:
  TerrainCollider() : Collider(Kind::Terrain) {}
  std::shared_ptr<const HeightFieldData> terrainData;
};

}  // namespace rl
