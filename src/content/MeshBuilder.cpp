/*
 * Turns simple solids into triangles appended to the mesh the builder was given. The closed solids
 * hand their faces to TriOut, which settles the winding against a reference point, and all
 * triangles, Quad's included, end in Tri, the one place that applies the transform stack and
 * writes to the mesh. Shapes therefore work in untransformed local coordinates. Finish comes after
 * the last shape, because the bounds depend on the vertices written so far.
 */
#include "content/MeshBuilder.h"

#include <cmath>

namespace redline::content {

void MeshBuilder::Push(const rl::Vector3& position, const rl::Quaternion& rotation,
                       const rl::Vector3& scale) {
  stack_.push_back(stack_.back() * rl::TRS(position, rotation, scale));
}

void MeshBuilder::Pop() {
  // The identity pushed by the constructor stays at the bottom, so P can read back() even after a
  // surplus Pop.
  if (stack_.size() > 1) stack_.pop_back();
}

rl::Vector3 MeshBuilder::P(const rl::Vector3& v) const {
  return rl::Vector3(stack_.back() * rl::Vector4(v, 1.0f));
}

void MeshBuilder::Tri(const rl::Vector3& a, const rl::Vector3& b, const rl::Vector3& c,
                      const rl::Color& col) {
  rl::Vector3 pa = P(a), pb = P(b), pc = P(c);
  rl::Vector3 n = glm::cross(pb - pa, pc - pa);
  float len = glm::length(n);
  // The length is twice the area. A triangle without area has no direction to normalise, and
  // leaving before any write keeps the arrays in step.
  if (len < 1e-12f) return;
  n /= len;
  const uint32_t base = uint32_t(mesh_.vertices.size());
  mesh_.vertices.insert(mesh_.vertices.end(), {pa, pb, pc});
  if (shaded_) {
    mesh_.normals.insert(mesh_.normals.end(), {n, n, n});
    mesh_.colors.insert(mesh_.colors.end(), {col, col, col});
  }
  mesh_.triangles.insert(mesh_.triangles.end(), {base, base + 1, base + 2});
}

void MeshBuilder::Quad(const rl::Vector3& a, const rl::Vector3& b, const rl::Vector3& c, const rl::Vector3& d,
                       const rl::Color& col) {
  Tri(a, b, c, col);
  Tri(a, c, d, col);
}

void MeshBuilder::TriOut(rl::Vector3 a, rl::Vector3 b, rl::Vector3 c, const rl::Vector3& inside,
                         const rl::Color& col) {
  rl::Vector3 n = glm::cross(b - a, c - a);
  // Example: a (0,1,0), b (1,1,0), c (0,1,1) with the inside at the origin give n (0,-1,0) and a
  // dot product of -1, so b and c change places and the face looks up.
  if (glm::dot(n, (a + b + c) / 3.0f - inside) < 0) std::swap(b, c);
  Tri(a, b, c, col);
}

void MeshBuilder::Box(const rl::Vector3& c, const rl::Vector3& h, const rl::Color& col) {
  Wedge(c, h.y, h.x, h.z, h.x, h.z, 0, col);
}

void MeshBuilder::Wedge(const rl::Vector3& c, float hh, float hx, float hz, float tx, float tz, float shift,
                        const rl::Color& col) {
  rl::Vector3 v[8] = {c + rl::Vector3(-hx, -hh, -hz),        c + rl::Vector3(hx, -hh, -hz),
                      c + rl::Vector3(hx, -hh, hz),          c + rl::Vector3(-hx, -hh, hz),
                      c + rl::Vector3(-tx, hh, -tz + shift), c + rl::Vector3(tx, hh, -tz + shift),
                      c + rl::Vector3(tx, hh, tz + shift),   c + rl::Vector3(-tx, hh, tz + shift)};
  const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                           {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  // The top's centre sits shift further along z than the bottom's, so half of it keeps this point
  // in the middle of a leaning solid.
  rl::Vector3 inside = c + rl::Vector3(0, 0, shift * 0.5f);
  for (const auto& f : faces) {
    TriOut(v[f[0]], v[f[1]], v[f[2]], inside, col);
    TriOut(v[f[0]], v[f[2]], v[f[3]], inside, col);
  }
}

namespace {
void Basis(const rl::Vector3& axis, rl::Vector3& u, rl::Vector3& w) {
  // The helper direction must not run nearly parallel to the axis, or the cross product shrinks
  // towards zero; a vertical axis takes X instead of Y.
  rl::Vector3 ref = std::abs(axis.y) < 0.9f ? rl::Vector3(0, 1, 0) : rl::Vector3(1, 0, 0);
  u = glm::normalize(glm::cross(axis, ref));
  w = glm::cross(axis, u);
}
}  // namespace

void MeshBuilder::Cylinder(const rl::Vector3& a, const rl::Vector3& b, float r0, float r1, int sides,
                           const rl::Color& col, const rl::Color* capColor) {
  rl::Vector3 axis = b - a;
  float len = glm::length(axis);
  if (len < 1e-6f || sides < 3) return;
  axis /= len;
  rl::Vector3 u, w;
  Basis(axis, u, w);
  const rl::Vector3 mid = (a + b) * 0.5f;
  const rl::Color cap = capColor ? *capColor : col;
  for (int i = 0; i < sides; ++i) {
    float t0 = 2 * rl::Mathf::PI * float(i) / float(sides),
          t1 = 2 * rl::Mathf::PI * float(i + 1) / float(sides);
    rl::Vector3 d0 = u * std::cos(t0) + w * std::sin(t0), d1 = u * std::cos(t1) + w * std::sin(t1);
    rl::Vector3 a0 = a + d0 * r0, a1 = a + d1 * r0, b0 = b + d0 * r1, b1 = b + d1 * r1;
    TriOut(a0, a1, b1, mid, col);
    // With r1 = 0 both b0 and b1 fall on b, so the triangle above is already the whole side face
    // and the far cap has no area.
    if (r1 > 0) TriOut(a0, b1, b0, mid, col);
    if (r0 > 0) TriOut(a, a1, a0, mid, cap);
    if (r1 > 0) TriOut(b, b0, b1, mid, cap);
  }
}

void MeshBuilder::Tube(const rl::Vector3& a, const rl::Vector3& b, float outer, float inner, int sides,
                       const rl::Color& col) {
  rl::Vector3 axis = b - a;
  float len = glm::length(axis);
  if (len < 1e-6f || sides < 3) return;
  axis /= len;
  rl::Vector3 u, w;
  Basis(axis, u, w);
  const rl::Vector3 mid = (a + b) * 0.5f;
  for (int i = 0; i < sides; ++i) {
    float t0 = 2 * rl::Mathf::PI * float(i) / float(sides),
          t1 = 2 * rl::Mathf::PI * float(i + 1) / float(sides);
    rl::Vector3 d0 = u * std::cos(t0) + w * std::sin(t0), d1 = u * std::cos(t1) + w * std::sin(t1);
    // Outer tread faces outwards, inner face towards the axis, side walls along the axis.
    TriOut(a + d0 * outer, a + d1 * outer, b + d1 * outer, mid, col);
    TriOut(a + d0 * outer, b + d1 * outer, b + d0 * outer, mid, col);
    // This reference lies outside the ring, so turning away from it makes the inner face look
    // towards the axis.
    rl::Vector3 far0 = mid + d0 * (outer * 3), far1 = mid + d1 * (outer * 3);
    (void)far1;
    TriOut(a + d0 * inner, a + d1 * inner, b + d1 * inner, far0, col);
    TriOut(a + d0 * inner, b + d1 * inner, b + d0 * inner, far0, col);
    // Points beyond the opposite end turn the wall at a towards -axis and the wall at b towards
    // +axis.
    rl::Vector3 pastA = a - axis, pastB = b + axis;
    TriOut(a + d0 * inner, a + d0 * outer, a + d1 * outer, pastB, col);
    TriOut(a + d0 * inner, a + d1 * outer, a + d1 * inner, pastB, col);
    TriOut(b + d0 * inner, b + d0 * outer, b + d1 * outer, pastA, col);
    TriOut(b + d0 * inner, b + d1 * outer, b + d1 * inner, pastA, col);
  }
}

void MeshBuilder::Ellipsoid(const rl::Vector3& c, const rl::Vector3& r, int rings, int segments,
                            const rl::Color& col) {
  auto pt = [&](int ring, int seg) {
    float th = rl::Mathf::PI * float(ring) / float(rings);
    float ph = 2 * rl::Mathf::PI * float(seg) / float(segments);
    return c + rl::Vector3(r.x * std::sin(th) * std::cos(ph), r.y * std::cos(th),
                           r.z * std::sin(th) * std::sin(ph));
  };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      rl::Vector3 a = pt(i, j), b = pt(i, j + 1), cc = pt(i + 1, j + 1), d = pt(i + 1, j);
      // At the poles one edge of the quad shrinks to a point, so the first and last ring give one
      // triangle per segment: 4 rings by 8 segments make 48 triangles, not 64.
      if (i > 0) TriOut(a, b, cc, c, col);
      if (i + 1 < rings) TriOut(a, cc, d, c, col);
    }
}

void MeshBuilder::Finish() {
  mesh_.RecalculateBounds();
  mesh_.MarkChanged();
}

}  // namespace redline::content
