// Skidmark: the one skid-mark mesh shared by every race-framework wheel of a scene. Wheels add
// sections with AddSkidMark; each section after the first of a trail draws a quad from its
// predecessor to itself. The ring keeps the last MAX_MARKS sections of all wheels together, the
// oldest overwritten first.
//
// One per race scene, on an object at the origin, unrotated and unscaled (sections hold world
// coordinates and the mesh draws them in the object's own frame). Start allocates the mesh and its
// arrays at full size once; each mark rewrites four vertices and six indices, and LateUpdate hands
// the arrays to the mesh at most once per frame. Metres, world frame.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace Zelvo {

struct MarkSection {
  rl::Vector3 Pos{0, 0, 0};
  rl::Vector3 Normal{0, 0, 0};
  rl::Vector4 Tangent{0, 0, 0, 0};
  rl::Vector3 Posl{0, 0, 0};
  rl::Vector3 Posr{0, 0, 0};
  uint8_t Intensity = 0;
  int LastIndex = 0;
};

class Skidmark : public rl::Component {
 public:
  std::shared_ptr<rl::Material> skidmarksMaterial;
  static constexpr int MAX_MARKS = 1024;
  static constexpr float MARK_WIDTH = 0.35f;
  static constexpr float GROUND_OFFSET = 0.02f;
  static constexpr float MIN_DISTANCE = 1.0f;
  static constexpr float MIN_SQR_DISTANCE = MIN_DISTANCE * MIN_DISTANCE;
  int markIndex = 0;
  std::vector<MarkSection> skidmarks;
  std::shared_ptr<rl::Mesh> marksMesh;
  rl::Handle<rl::MeshRenderer> mr;
  rl::Handle<rl::MeshFilter> mf;
  std::vector<rl::Vector3> vertices;
  std::vector<rl::Vector3> normals;
  std::vector<rl::Vector4> tangents;
  std::vector<rl::Color> colors;  // black, alpha = the section's intensity / 255
  std::vector<rl::Vector2> uvs;
  std::vector<uint32_t> triangles;
  bool updated = false;
  bool haveSetBounds = false;

  void Start() override;
  void LateUpdate() override;

  // Adds a section at `pos` continuing the trail whose last section is `lastIndex` (−1: a new
  // trail) and returns its index; returns `lastIndex` when the point is too close to it, and −1
  // for a negative intensity (nothing added). Intensity above 1 counts as 1.
  int AddSkidMark(const rl::Vector3& pos, const rl::Vector3& normal, float intensity, int lastIndex);
  void ClearSkidmarks();

 private:
  void UpdateSkidmarksMesh(int index);
  void AllocateArrays();
};

}  // namespace Zelvo
