// MeshBuilder: appends flat-shaded, vertex-coloured low-poly shapes (boxes, tapered cylinders,
// ellipsoids, wedges, strips) to one rl::Mesh, for the generated scenery and procedural models.
//
// A plain helper object made on the stack by whoever builds a mesh; it writes into the mesh it was
// given and owns nothing. Every face gets its own vertices (hard edges, the low-poly look) and a
// face normal. Shapes are placed through a transform stack (Push/Pop) in the mesh's local space,
// metres. Closed shapes wind their faces outwards automatically; Tri/Quad take the front side as
// clockwise, as rl::Mesh expects.
#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

namespace redline::content {

class MeshBuilder {
 public:
  // With `shaded` false only positions and triangles are written (a mesh that is never drawn, only
  // collided with): no normals, no colours.
  explicit MeshBuilder(rl::Mesh& mesh, bool shaded = true) : mesh_(mesh), shaded_(shaded) {
    stack_.push_back(rl::Matrix4(1.0f));
  }

  void Push(const rl::Vector3& position, const rl::Quaternion& rotation = rl::Quaternion(1, 0, 0, 0),
            const rl::Vector3& scale = {1, 1, 1});
  void Pop();

  // One triangle / quad, front side clockwise; colours per face.
  void Tri(const rl::Vector3& a, const rl::Vector3& b, const rl::Vector3& c, const rl::Color& col);
  void Quad(const rl::Vector3& a, const rl::Vector3& b, const rl::Vector3& c, const rl::Vector3& d,
            const rl::Color& col);
  // A triangle turned so its front faces away from `inside` (for closed shapes).
  void TriOut(rl::Vector3 a, rl::Vector3 b, rl::Vector3 c, const rl::Vector3& inside, const rl::Color& col);

  // Axis-aligned box (in the current frame) of half size `half` about `center`.
  void Box(const rl::Vector3& center, const rl::Vector3& half, const rl::Color& col);
  // Box whose top is narrowed/shifted: bottom half size (hx, hz), top half size (tx, tz) offset by
  // topShift in z — tanks, seats, fairings.
  void Wedge(const rl::Vector3& center, float halfHeight, float hx, float hz, float tx, float tz,
             float topShift, const rl::Color& col);
  // Tapered cylinder (cone when r1 = 0) from a to b with `sides` faces; caps closed.
  void Cylinder(const rl::Vector3& a, const rl::Vector3& b, float r0, float r1, int sides,
                const rl::Color& col, const rl::Color* capColor = nullptr);
  // A ring (tyre) around axis from a to b: outer and inner radius, `sides` segments.
  void Tube(const rl::Vector3& a, const rl::Vector3& b, float outer, float inner, int sides,
            const rl::Color& col);
  // Low-poly ellipsoid with radii r about `center`.
  void Ellipsoid(const rl::Vector3& center, const rl::Vector3& r, int rings, int segments,
                 const rl::Color& col);

  // Finishes the mesh: bounds, and marks it changed.
  void Finish();

 private:
  rl::Vector3 P(const rl::Vector3& v) const;
  rl::Mesh& mesh_;
  bool shaded_ = true;
  std::vector<rl::Matrix4> stack_;
};

}  // namespace redline::content
