// Skidmarks and WheelSkidmarks: the player bike's skid marks.
//
// Skidmarks is one scene object (at the world origin) owning a mesh of the last `maxMarks` marks
// of every wheel, kept in a ring of sections; the mesh is rebuilt in LateUpdate of any frame in
// which a mark was added. On the first frame's LateUpdate it adds a WheelSkidmarks to the object of
// every wheel collider in the scene. WheelSkidmarks lays a mark in each physics step in which its
// wheel slides sideways by more than `startSlipValue` (radians of slip angle); the player bike's
// controller enables it while its wheel is on the ground and disables it in the air.
//
// Units: metres, world frame. Mark numbers only grow; mark n lives in section n % maxMarks.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/data/Reflection.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"

namespace redline::racing {

struct markSection {
  rl::Vector3 pos{0, 0, 0};
  rl::Vector3 normal{0, 0, 0};
  rl::Vector4 tangent{0, 0, 0, 0};
  rl::Vector3 posl{0, 0, 0};
  rl::Vector3 posr{0, 0, 0};
  float intensity = 0;
  int lastIndex = -1;
};

class Skidmarks : public rl::Component {
 public:
  int maxMarks = 1024;
  float markWidth = 0.275f;
  float groundOffset = 0.02f;
  float minDistance = 0.1f;
  int indexShift = 0;
  int numMarks = 0;
  std::vector<markSection> skidmarks;
  bool updated = false;
  bool skidmake = false;

  // Adds a mark and returns its number, or -1 for a negative intensity (nothing added).
  int AddSkidMark(rl::Vector3 pos, rl::Vector3 normal, float intensity, int lastIndex);
  // Rebuilds the mesh from the ring now (LateUpdate does this when a mark was added).
  void RebuildMesh();
  // The mark mesh (the mesh filter's, or the component's own when the object has no filter).
  const std::shared_ptr<rl::Mesh>& mesh() const noexcept { return mesh_; }

  void Awake() override;
  void Start() override;
  void LateUpdate() override;

 private:
  std::shared_ptr<rl::Mesh> mesh_;
};

class WheelSkidmarks : public rl::Component {
 public:
  rl::Handle<rl::GameObject> skidCaller;
  float startSlipValue = 0.4f;
  rl::Handle<Skidmarks> skidmarks;
  int lastSkidmark = -1;
  rl::Handle<rl::WheelCollider> wheel_col;

  void Start() override;
  void FixedUpdate() override;
  // Off the ground (the bike's effects disable it there) the trail ends: the next mark starts anew.
  void OnDisable() override { lastSkidmark = -1; }

 private:
  rl::Handle<rl::Rigidbody> body_;
};

void RegisterSkidmarks(rl::TypeRegistry& registry);
void RegisterWheelSkidmarks(rl::TypeRegistry& registry);
void RegistermarkSection(rl::TypeRegistry& registry);

}  // namespace redline::racing
