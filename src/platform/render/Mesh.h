// Mesh: triangle geometry built in code (primitives, skid marks, terrain, generated tracks).
//
// A plain record shared by std::shared_ptr: MeshFilter components point at one, and many renderers
// may share the same mesh (the built-in primitives are shared singletons). Whoever builds a mesh
// owns it through the shared pointer; the renderer uploads it to the GPU on first use and again
// after MarkChanged(), in place when the new data fits the buffers it already has.
//
// Units and frame: positions in metres in the object's local space (left-handed, Y up, +Z forward),
// normals and tangents unit length in the same space, tangent.w = ±1 (bitangent sign), colours
// 0…1 in sRGB, uv 0…1 (repeating). Triangles are index triples that wind clockwise seen from the
// front, the side the normal points to. Empty normals are computed at upload; empty tangents,
// colours or uv default to a tangent across the normal, white and (0, 0).
//
//   auto m = std::make_shared<rl::Mesh>();
//   m->vertices = {...}; m->triangles = {...};
//   m->RecalculateNormals(); m->RecalculateBounds(); m->MarkChanged();
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace rl {

// Axis-aligned box: centre and half size (extents), metres.
struct Bounds {
  Vector3 center{0, 0, 0};
  Vector3 extents{0, 0, 0};

  Bounds() = default;
  Bounds(const Vector3& c, const Vector3& size) : center(c), extents(size * 0.5f) {}
  Vector3 size() const { return extents * 2.0f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  void SetMinMax(const Vector3& mn, const Vector3& mx);
  void Encapsulate(const Vector3& point);
  bool Contains(const Vector3& point) const;
  // The box that holds this one carried through `m` (centre moved, extents |M| · e).
  Bounds Transformed(const Matrix4& m) const;
  // Squared distance from `point` to the box (0 inside it).
  float SqrDistance(const Vector3& point) const;
  bool operator==(const Bounds&) const = default;
};

enum class PrimitiveType { Sphere, Capsule, Cylinder, Cube, Plane, Quad };

class Mesh {
 public:
  std::string name;
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector4> tangents;
  std::vector<Color> colors;
  std::vector<Vector2> uv;
  std::vector<uint32_t> triangles;
  // Local-space box used for culling. RecalculateBounds() fits it to the vertices; a mesh that is
  // rebuilt every frame (skid marks) sets a fixed box once instead.
  Bounds bounds;
  // False for a mesh nothing reads back once it is drawn (a circuit's scenery, a terrain's tiles):
  // the renderer frees its arrays as soon as the GPU has them, keeping the name, bounds and
  // version, and draws it on. Editing it again and calling MarkChanged() uploads the new arrays.
  bool readable = true;

  int vertexCount() const noexcept { return int(vertices.size()); }
  // Empties every array (bounds stay) and marks the mesh changed.
  void Clear();
  void RecalculateBounds();
  // Area-weighted smooth normals from the triangles.
  void RecalculateNormals();
  // Tells the renderer to upload the mesh again before the next frame is drawn.
  void MarkChanged() noexcept {
    ++version_;
    released_ = false;
  }
  // The renderer's, for a mesh that is not readable: frees every array (bounds stay) without
  // marking it changed. released() tells such a mesh from an empty one.
  void ReleaseArrays();
  bool released() const noexcept { return released_; }
  // Something to draw: triangles here, or on the GPU once released.
  bool drawable() const noexcept { return !triangles.empty() || released_; }
  uint64_t version() const noexcept { return version_; }

  // Shared built-in primitives with the usual sizes: cube 1 m, sphere 1 m across, cylinder and
  // capsule 2 m tall and 1 m across (along Y), plane 10 × 10 m facing up, quad 1 × 1 m facing -Z.
  static const std::shared_ptr<Mesh>& Primitive(PrimitiveType type);
  // A fresh copy of a primitive, to edit.
  static std::shared_ptr<Mesh> CreatePrimitive(PrimitiveType type);

 private:
  uint64_t version_ = 1;
  bool released_ = false;
};

}  // namespace rl
