/*
 * Turns wheel contact points into ribbons of quads in one mesh. AddSkidMark stores a section in
 * the ring and works out its edge points, UpdateSkidmarksMesh writes the quad joining it to its
 * predecessor into the CPU arrays, and LateUpdate copies those arrays to the mesh if a quad was
 * written. Start has to run first, because it sizes the ring and the arrays.
 */
#include "racing/opponents/Skidmark.h"

#include <cmath>

#include "platform/core/Object.h"

namespace Zelvo {

// For 1024 marks this gives 4096 vertices and 6144 indices. Indices that are all 0 form zero-area
// triangles, so unused slots draw nothing.
void Skidmark::AllocateArrays() {
  const size_t v = size_t(MAX_MARKS) * 4;
  vertices.assign(v, rl::Vector3(0));
  normals.assign(v, rl::Vector3(0));
  tangents.assign(v, rl::Vector4(0));
  colors.assign(v, rl::Color::Clear());
  uvs.assign(v, rl::Vector2(0));
  triangles.assign(size_t(MAX_MARKS) * 6, 0);
}

void Skidmark::Start() {
  skidmarks.assign(size_t(MAX_MARKS), MarkSection{});
  mf = GetComponent<rl::MeshFilter>();
  if (!mf) mf = &gameObject().AddComponent<rl::MeshFilter>();
  mr = GetComponent<rl::MeshRenderer>();
  if (!mr) mr = &gameObject().AddComponent<rl::MeshRenderer>();
  marksMesh = std::make_shared<rl::Mesh>();
  marksMesh->name = "Skidmarks";
  mf->set_mesh(marksMesh);
  AllocateArrays();
  mr->shadowCastingMode = rl::ShadowCastingMode::Off;
  mr->receiveShadows = false;
  mr->sharedMaterial = skidmarksMaterial;
}

int Skidmark::AddSkidMark(const rl::Vector3& pos, const rl::Vector3& normal, float intensity, int lastIndex) {
  if (skidmarks.size() != size_t(MAX_MARKS)) return -1;  // not started yet
  if (intensity > 1) intensity = 1;
  if (intensity < 0) return -1;
  // A trail index from outside the ring starts a new trail instead of reading past it.
  if (lastIndex >= MAX_MARKS || lastIndex < -1) lastIndex = -1;

  if (lastIndex > 0) {
    const rl::Vector3 d = pos - skidmarks[size_t(lastIndex)].Pos;
    // Squared length against squared limit, which saves a root: 0.6 m along x and 0.6 m along z
    // give 0.72, below 1, so no section is added.
    if (rl::Vec3::Dot(d, d) < MIN_SQR_DISTANCE) return lastIndex;
  }

  MarkSection& c = skidmarks[size_t(markIndex)];
  c.Pos = pos + normal * GROUND_OFFSET;
  c.Normal = normal;
  // Truncates: 0.5 becomes 127, an alpha of about 0.498 in the mesh.
  c.Intensity = uint8_t(intensity * 255.0f);
  c.LastIndex = lastIndex;

  if (lastIndex != -1) {
    MarkSection& last = skidmarks[size_t(lastIndex)];
    // Travel direction crossed with the ground normal points across the trail, so the edges lie
    // 0.175 m to either side of the centre.
    const rl::Vector3 x = rl::Vec3::Normalized(rl::Vec3::Cross(c.Pos - last.Pos, normal));
    const rl::Vector3 half = x * (MARK_WIDTH * 0.5f);
    c.Posl = c.Pos + half;
    c.Posr = c.Pos - half;
    c.Tangent = rl::Vector4(x, 1);
    if (last.LastIndex == -1) {
      last.Tangent = c.Tangent;
      last.Posl = c.Pos + half;
      last.Posr = c.Pos - half;
    }
  }

  // Has to come before markIndex advances, as the quad belongs to the slot just filled. After slot
  // 1023 the next is 0.
  UpdateSkidmarksMesh(markIndex);
  const int index = markIndex;
  markIndex = (markIndex + 1) % MAX_MARKS;
  return index;
}

void Skidmark::UpdateSkidmarksMesh(int index) {
  const MarkSection& c = skidmarks[size_t(index)];
  if (c.LastIndex == -1) return;
  const MarkSection& l = skidmarks[size_t(c.LastIndex)];
  const size_t v = size_t(index) * 4;
  vertices[v + 0] = l.Posl;
  vertices[v + 1] = l.Posr;
  vertices[v + 2] = c.Posl;
  vertices[v + 3] = c.Posr;
  normals[v + 0] = normals[v + 1] = l.Normal;
  normals[v + 2] = normals[v + 3] = c.Normal;
  tangents[v + 0] = tangents[v + 1] = l.Tangent;
  tangents[v + 2] = tangents[v + 3] = c.Tangent;
  colors[v + 0] = colors[v + 1] = rl::Color(0, 0, 0, float(l.Intensity) / 255.0f);
  colors[v + 2] = colors[v + 3] = rl::Color(0, 0, 0, float(c.Intensity) / 255.0f);
  uvs[v + 0] = {0, 0};
  uvs[v + 1] = {1, 0};
  uvs[v + 2] = {0, 1};
  uvs[v + 3] = {1, 1};
  // Slot 5 owns vertices 20 to 23 and indices 30 to 35, giving triangles 20, 22, 21 and 22, 23,
  // 21.
  const size_t t = size_t(index) * 6;
  const uint32_t b = uint32_t(v);
  triangles[t + 0] = b;
  triangles[t + 1] = b + 2;
  triangles[t + 2] = b + 1;
  triangles[t + 3] = b + 2;
  triangles[t + 4] = b + 3;
  triangles[t + 5] = b + 1;
  updated = true;
}

void Skidmark::LateUpdate() {
  if (!updated || !marksMesh) return;
  updated = false;
  rl::Mesh& mesh = *marksMesh;
  // Copy into the mesh's own arrays: same sizes every time, so no allocation after the first.
  mesh.vertices = vertices;
  mesh.normals = normals;
  mesh.tangents = tangents;
  mesh.triangles = triangles;
  mesh.colors = colors;
  mesh.uv = uvs;
  if (!haveSetBounds) {
    mesh.bounds = rl::Bounds(rl::Vector3(0), rl::Vector3(10000, 10000, 10000));
    haveSetBounds = true;
  }
  mesh.MarkChanged();
  if (mf) mf->set_mesh(marksMesh);
}

// The ring and markIndex are kept, so a trail index that a wheel still holds stays in range. The
// emptied arrays reach the mesh with the next quad.
void Skidmark::ClearSkidmarks() {
  if (marksMesh) marksMesh->Clear();
  AllocateArrays();
}

}  // namespace Zelvo
