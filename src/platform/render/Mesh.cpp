/*
 * Does the box arithmetic for culling, derives bounds and normals from a mesh's arrays, and
 * generates the built-in primitives. Primitives go through Builder: Face, Lathe or a plain grid
 * adds vertices with their normals, and Tri then picks the winding from those normals. Vertices
 * must therefore exist, with correct normals, before a triangle uses them. Build finishes each
 * shape with white colours and fitted bounds.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace rl {

void Bounds::SetMinMax(const Vector3& mn, const Vector3& mx) {
  center = (mn + mx) * 0.5f;
  extents = (mx - mn) * 0.5f;
}

// Grows from the current box, so starting with a default one keeps the origin inside the result.
void Bounds::Encapsulate(const Vector3& p) { SetMinMax(glm::min(min(), p), glm::max(max(), p)); }

bool Bounds::Contains(const Vector3& p) const {
  const Vector3 d = glm::abs(p - center);
  return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

float Bounds::SqrDistance(const Vector3& point) const {
  // Per axis, how far the point lies beyond the face, or 0 within it. For a box at the origin with
  // extents 1, the point (3, 0, 2) gives (2, 0, 1) and a result of 5.
  const Vector3 outside = glm::max(glm::abs(point - center) - extents, Vector3(0));
  return glm::dot(outside, outside);
}

Bounds Bounds::Transformed(const Matrix4& m) const {
  // Absolute values make each half size add to the reach on every axis, whichever way the matrix
  // turns it. A 1 m cube turned 45° about Y grows from extents 0.5 to about 0.71 in x and z.
  const glm::mat3 a(glm::abs(Vector3(m[0])), glm::abs(Vector3(m[1])), glm::abs(Vector3(m[2])));
  Bounds b;
  b.center = Vector3(m * Vector4(center, 1));
  b.extents = a * extents;
  return b;
}

void Mesh::ReleaseArrays() {
  // Swapping with an empty temporary gives the memory back, which clear() would not do.
  std::vector<Vector3>().swap(vertices);
  std::vector<Vector3>().swap(normals);
  std::vector<Vector4>().swap(tangents);
  std::vector<Color>().swap(colors);
  std::vector<Vector2>().swap(uv);
  std::vector<uint32_t>().swap(triangles);
  released_ = true;
}

void Mesh::Clear() {
  // clear() keeps the capacity, so a mesh refilled often need not allocate again.
  vertices.clear();
  normals.clear();
  tangents.clear();
  colors.clear();
  uv.clear();
  triangles.clear();
  MarkChanged();
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds = Bounds();
    return;
  }
  Vector3 mn = vertices[0], mx = vertices[0];
  for (const Vector3& v : vertices) {
    mn = glm::min(mn, v);
    mx = glm::max(mx, v);
  }
  bounds.SetMinMax(mn, mx);
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vector3(0));
  const size_t n = vertices.size();
  // The bound t + 2 leaves out an incomplete triple at the end of the array.
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    // A triangle that names a missing vertex is skipped whole, so it adds nothing to its valid
    // corners either.
    if (a >= n || b >= n || c >= n) continue;
    // Clockwise winding seen from the front: cross(b - a, c - a) points to the front.
    const Vector3 face = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    // The cross product is left unnormalised: its length is twice the triangle's area, so larger
    // faces pull the shared normal further.
    normals[a] += face;
    normals[b] += face;
    normals[c] += face;
  }
  for (Vector3& v : normals) {
    const float len = glm::length(v);
    // Vertices used by no triangle, or whose faces cancel out, have no direction to normalise and
    // get up instead.
    v = len > 1e-12f ? v / len : Vec3::up;
  }
}

namespace {

// Builds primitives vertex by vertex; each triangle is turned to face the way its normals point.
struct Builder {
  Mesh& m;
  uint32_t Add(const Vector3& p, const Vector3& n, const Vector2& uv) {
    m.vertices.push_back(p);
    m.normals.push_back(n);
    Vector3 t = glm::cross(Vec3::up, n);
    // The cross product with up vanishes for a normal pointing straight up or down, so a fixed
    // tangent stands in before normalising.
    if (glm::length(t) < 1e-4f) t = Vec3::right;
    m.tangents.emplace_back(glm::normalize(t), 1.0f);
    m.uv.push_back(uv);
    return uint32_t(m.vertices.size() - 1);
  }
  void Tri(uint32_t a, uint32_t b, uint32_t c) {
    const Vector3 face = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
    if (glm::length(face) < 1e-9f) return;  // collapsed at a pole
    const Vector3 n = m.normals[a] + m.normals[b] + m.normals[c];
    // The corner normals decide the facing, so callers may pass corners in either order.
    if (glm::dot(face, n) < 0) std::swap(b, c);
    m.triangles.insert(m.triangles.end(), {a, b, c});
  }
  // One square face: centre, outward normal, half-axes u (right seen from outside) and v (up).
  void Face(const Vector3& c, const Vector3& n, const Vector3& u, const Vector3& v) {
    // Each face adds four corners of its own, so neighbouring faces share no normals and edges
    // stay hard; a cube has 24 vertices.
    const uint32_t bl = Add(c - u - v, n, {0, 0}), tl = Add(c - u + v, n, {0, 1});
    const uint32_t tr = Add(c + u + v, n, {1, 1}), br = Add(c + u - v, n, {1, 0});
    Tri(bl, tl, tr);
    Tri(bl, tr, br);
  }
  // Revolves a profile (radius, height, normal in the radius/height plane) about +Y. Consecutive
  // profile points at the same place make a hard edge (no band between them).
  struct ProfilePoint {
    float r, y, nr, ny;
  };
  void Lathe(const std::vector<ProfilePoint>& profile, int segments) {
    std::vector<uint32_t> prevRing, ring;
    for (size_t k = 0; k < profile.size(); ++k) {
      const ProfilePoint& p = profile[k];
      ring.clear();
      // The ring closes with a second vertex at the starting position, 25 for 24 segments, so that
      // u can run to 1 there instead of jumping back to 0 inside the last segment.
      for (int s = 0; s <= segments; ++s) {
        const float phi = 2.0f * Mathf::PI * float(s) / float(segments);
        const float sx = std::sin(phi), cz = std::cos(phi);
        const Vector3 pos(p.r * sx, p.y, p.r * cz);
        const Vector3 n = glm::normalize(Vector3(p.nr * sx, p.ny, p.nr * cz));
        const float v = profile.size() > 1 ? float(k) / float(profile.size() - 1) : 0.0f;
        ring.push_back(Add(pos, n, {float(s) / float(segments), v}));
      }
      if (k > 0) {
        const ProfilePoint& q = profile[k - 1];
        // Exact comparison suits a profile that repeats the very same values for both points of an
        // edge.
        const bool seam = q.r == p.r && q.y == p.y;
        if (!seam)
          for (int s = 0; s < segments; ++s) {
            Tri(prevRing[s], ring[s], ring[s + 1]);
            Tri(prevRing[s], ring[s + 1], prevRing[s + 1]);
          }
      }
      // This ring becomes the previous one, and the old storage is reused after the clear at the
      // top of the loop.
      std::swap(prevRing, ring);
    }
  }
};

std::vector<Builder::ProfilePoint> SphereProfile(float radius, float stretch, int rings) {
  // From the bottom pole to the top; the two hemispheres move apart by `stretch` (capsules).
  std::vector<Builder::ProfilePoint> out;
  for (int i = 0; i <= rings; ++i) {
    const float lat = -Mathf::PI / 2 + Mathf::PI * float(i) / float(rings);
    const float c = std::cos(lat), s = std::sin(lat);
    // Lower rings move down and upper rings up. With radius 0.5 and stretch 0.5 the poles land at
    // y = -1 and 1, a capsule 2 m tall.
    const float offset = i * 2 < rings ? -stretch : (i * 2 > rings ? stretch : 0.0f);
    // The middle ring is written twice, once per hemisphere, and the band between the copies is
    // the capsule's straight wall. This needs an even ring count: with 16 it is ring 8.
    if (i * 2 == rings && stretch > 0) {
      out.push_back({radius * c, -stretch, c, s});
      out.push_back({radius * c, stretch, c, s});
    } else {
      out.push_back({radius * c, radius * s + offset, c, s});
    }
  }
  return out;
}

std::shared_ptr<Mesh> Build(PrimitiveType type) {
  auto mesh = std::make_shared<Mesh>();
  Builder b{*mesh};
  switch (type) {
    case PrimitiveType::Cube: {
      mesh->name = "Cube";
      const std::array<Vector3, 6> normals{Vec3::right, Vec3::left,    Vec3::up,
                                           Vec3::down,  Vec3::forward, Vec3::back};
      for (const Vector3& n : normals) {
        // The top and bottom faces need another up axis, since crossing up with a vertical normal
        // would give a zero half-axis.
        const Vector3 v = std::abs(n.y) > 0.5f ? Vec3::forward : Vec3::up;
        b.Face(n * 0.5f, n, glm::cross(n, v) * 0.5f, v * 0.5f);
      }
      break;
    }
    case PrimitiveType::Sphere:
      mesh->name = "Sphere";
      b.Lathe(SphereProfile(0.5f, 0.0f, 16), 24);
      break;
    case PrimitiveType::Capsule:
      mesh->name = "Capsule";
      b.Lathe(SphereProfile(0.5f, 0.5f, 16), 24);
      break;
    case PrimitiveType::Cylinder:
      mesh->name = "Cylinder";
      // Each rim appears twice, with the cap's normal and with the wall's, which makes the hard
      // edge. The points at radius 0 close the caps, where one triangle of each quad collapses and
      // Tri drops it.
      b.Lathe({{0, -1, 0, -1},
               {0.5f, -1, 0, -1},
               {0.5f, -1, 1, 0},
               {0.5f, 1, 1, 0},
               {0.5f, 1, 0, 1},
               {0, 1, 0, 1}},
              24);
      break;
    case PrimitiveType::Plane: {
      mesh->name = "Plane";
      const int n = 10;
      for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
          b.Add({-5.0f + float(x), 0, -5.0f + float(z)}, Vec3::up, {float(x) / n, float(z) / n});
      for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
          // Rows hold n + 1 = 11 vertices, so the cell at x = 2, z = 1 starts at 13 and its
          // neighbour in the next row is 24.
          const uint32_t i = uint32_t(z * (n + 1) + x);
          b.Tri(i, i + n + 1, i + n + 2);
          b.Tri(i, i + n + 2, i + 1);
        }
      break;
    }
    case PrimitiveType::Quad:
      mesh->name = "Quad";
      b.Face({0, 0, 0}, Vec3::back, {0.5f, 0, 0}, {0, 0.5f, 0});
      break;
  }
  // White leaves the material colour unchanged in shaders that multiply by vertex colour.
  mesh->colors.assign(mesh->vertices.size(), Color::White());
  mesh->RecalculateBounds();
  return mesh;
}

}  // namespace

const std::shared_ptr<Mesh>& Mesh::Primitive(PrimitiveType type) {
  // The enum value is the index, so this list must keep the order of PrimitiveType. The first call
  // builds all six.
  static const std::array<std::shared_ptr<Mesh>, 6> shared{
      Build(PrimitiveType::Sphere), Build(PrimitiveType::Capsule), Build(PrimitiveType::Cylinder),
      Build(PrimitiveType::Cube),   Build(PrimitiveType::Plane),   Build(PrimitiveType::Quad)};
  return shared[size_t(type)];
}

std::shared_ptr<Mesh> Mesh::CreatePrimitive(PrimitiveType type) { return Build(type); }

}  // namespace rl
