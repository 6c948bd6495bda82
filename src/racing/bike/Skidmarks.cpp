/*
 * Draws tyre marks as one mesh built from a fixed ring of sections. In each physics step a
 * WheelSkidmarks turns its wheel's sideways slip into a section through AddSkidMark and keeps the
 * returned number, which links the next section to this one. Adding a section only sets a flag;
 * LateUpdate then rebuilds the whole mesh once, however many wheels added marks.
 */
#include "racing/bike/Skidmarks.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

using namespace rl;

// ---------------------------------------------------------------- Skidmarks

namespace redline::racing {

void Skidmarks::Awake() {
  // A ring needs at least one section: every mark number is taken modulo its size.
  if (maxMarks < 1) maxMarks = 1;
  skidmarks.assign(size_t(maxMarks), markSection{});
  if (MeshFilter* filter = GetComponent<MeshFilter>()) {
    if (!filter->sharedMesh) filter->set_mesh(std::make_shared<Mesh>());
    mesh_ = filter->sharedMesh;
  } else {
    mesh_ = std::make_shared<Mesh>();
  }
  mesh_->name = "Skidmarks";
  // Rebuilt whenever a mark is added: a fixed, generous box instead of refitting it each time.
  mesh_->bounds = Bounds(Vector3(0), Vector3(4000, 400, 4000));
}

void Skidmarks::Start() {
  // Sections keep the positions they are given and go into the mesh unconverted, so an object away
  // from the origin would shift every mark.
  if (transform().position() != Vector3(0)) transform().set_position(Vector3(0));
}

void Skidmarks::LateUpdate() {
  // The wheel components are attached once, to the wheel colliders there are after the first
  // frame (opponents' wheels included).
  if (!skidmake) {
    // Wheel colliders created after this pass get no component from here; those that already have
    // one keep it and its settings.
    for (WheelCollider* wc : world().FindObjectsOfType<WheelCollider>())
      if (!wc->GetComponent<WheelSkidmarks>()) wc->gameObject().AddComponent<WheelSkidmarks>();
    skidmake = true;
  }
  if (updated) {
    updated = false;
    RebuildMesh();
  }
}

// Returns the mark's running number, to be passed back as lastIndex for the next section of the
// same strip; -1 starts a new strip. Negative intensity stores nothing and returns -1, which also
// ends the caller's strip.
int Skidmarks::AddSkidMark(Vector3 pos, Vector3 normal, float intensity, int lastIndex) {
  intensity = std::min(intensity, 1.0f);
  if (intensity < 0) return -1;
  const int count = int(skidmarks.size());
  if (count == 0) return -1;
  // Running numbers keep growing and only the slot wraps: with 100 slots, mark 250 overwrites slot
  // 50, which held mark 150.
  markSection& c = skidmarks[size_t(numMarks % count)];
  c.pos = pos + normal * groundOffset;
  c.normal = normal;
  c.intensity = intensity;
  c.lastIndex = lastIndex;
  if (lastIndex != -1) {
    markSection& l = skidmarks[size_t(lastIndex % count)];
    // Normalized gives zero (a zero-width mark) for two marks at the same place, never NaN.
    const Vector3 x = Vec3::Normalized(Vec3::Cross(c.pos - l.pos, normal));
    const Vector3 half = x * (markWidth * 0.5f);
    c.posl = c.pos + half;
    c.posr = c.pos - half;
    c.tangent = Vector4(x, 1);
    if (l.lastIndex == -1) {
      l.tangent = c.tangent;
      l.posl = c.pos + half;
      l.posr = c.pos - half;
    }
  }
  updated = true;
  return numMarks++;
}

// Works in two passes, first counting the sections to draw so the arrays can be sized, then
// filling them. A section is drawn as a quad back to its predecessor, so the first one of a strip
// has no quad of its own.
void Skidmarks::RebuildMesh() {
  if (!mesh_) return;
  Mesh& m = *mesh_;
  const int count = int(skidmarks.size());
  const int limit = std::min(numMarks, count);
  int drawn = 0;
  for (int j = 0; j < limit; ++j) {
    const markSection& c = skidmarks[size_t(j)];
    // The predecessor must still be in the ring. With 100 slots and 250 marks the slots hold 150
    // to 249, and links to 151 or later are drawn; an older link would lead to a slot reused by
    // another mark. The -1 test is needed on its own, since before the ring fills the right side
    // is negative.
    if (c.lastIndex != -1 && c.lastIndex > numMarks - count) ++drawn;
  }
  // The arrays keep their capacity between rebuilds; only their contents are new.
  m.vertices.resize(size_t(4 * drawn));
  m.normals.resize(size_t(4 * drawn));
  m.tangents.resize(size_t(4 * drawn));
  m.colors.resize(size_t(4 * drawn));
  m.uv.resize(size_t(4 * drawn));
  m.triangles.resize(size_t(6 * drawn));
  size_t k = 0;
  for (int j = 0; j < limit; ++j) {
    const markSection& c = skidmarks[size_t(j)];
    // Must stay the exact opposite of the counting test, or the writes below would overrun the
    // arrays or leave old entries in them.
    if (c.lastIndex == -1 || c.lastIndex <= numMarks - count) continue;
    const markSection& l = skidmarks[size_t(c.lastIndex % count)];
    const size_t v = 4 * k, t = 6 * k;
    m.vertices[v] = l.posl;
    m.vertices[v + 1] = l.posr;
    m.vertices[v + 2] = c.posl;
    m.vertices[v + 3] = c.posr;
    m.normals[v] = m.normals[v + 1] = l.normal;
    m.normals[v + 2] = m.normals[v + 3] = c.normal;
    m.tangents[v] = m.tangents[v + 1] = l.tangent;
    m.tangents[v + 2] = m.tangents[v + 3] = c.tangent;
    // Intensity travels as the alpha of a black vertex colour, so a strip blends from one
    // section's strength to the next.
    m.colors[v] = m.colors[v + 1] = Color(0, 0, 0, l.intensity);
    m.colors[v + 2] = m.colors[v + 3] = Color(0, 0, 0, c.intensity);
    m.uv[v] = {0, 0};
    m.uv[v + 1] = {1, 0};
    m.uv[v + 2] = {0, 1};
    m.uv[v + 3] = {1, 1};
    const uint32_t b = uint32_t(v);
    // Two triangles, wound the same way, share the edge between corners 1 and 2.
    m.triangles[t] = b;
    m.triangles[t + 1] = b + 2;
    m.triangles[t + 2] = b + 1;
    m.triangles[t + 3] = b + 2;
    m.triangles[t + 4] = b + 3;
    m.triangles[t + 5] = b + 1;
    ++k;
  }
  m.MarkChanged();
}

// ---------------------------------------------------------------- WheelSkidmarks

void WheelSkidmarks::Start() {
  skidCaller = &transform().root().gameObject();
  wheel_col = GetComponent<WheelCollider>();
  if (Skidmarks* s = world().FindObjectOfType<Skidmarks>())
    skidmarks = s;
  else
    Log("No skidmarks object found. Skidmarks will not be drawn");
  body_ = skidCaller ? skidCaller->GetComponent<Rigidbody>() : nullptr;
}

void WheelSkidmarks::FixedUpdate() {
  WheelHit hit;
  if (WheelCollider* wc = wheel_col.get()) wc->GetGroundHit(hit);
  const float s = std::fabs(hit.sidewaysSlip);
  if (s > startSlipValue) {
    Skidmarks* marks = skidmarks.get();
    if (!marks) return;  // no mark mesh in the scene: nothing to draw into
    const Vector3 velocity = body_ ? body_->velocity() : Vector3(0);
    // Places the mark two steps of travel ahead of the contact point: at 20 m/s with a 0.02 s
    // step, 0.8 m.
    const Vector3 p = hit.point + 2.0f * velocity * Time::deltaTime();
    // Half the slip is the strength, so slip 0.6 gives 0.3 and AddSkidMark's cap is reached at
    // slip 2.
    lastSkidmark = marks->AddSkidMark(p, hit.normal, s * 0.5f, lastSkidmark);
  } else {
    // Breaks the strip, so the next skid isn't joined to this one across the gap.
    lastSkidmark = -1;
  }
}

}  // namespace redline::racing
