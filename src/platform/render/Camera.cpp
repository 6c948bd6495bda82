/*
 * Registers cameras, picks and orders the live ones, and turns world points into viewport or pixel
 * positions. Awake stamps each camera with a rising number that main and allCameras use to settle
 * order, filtering the registry afresh on each call. The projection functions stack: pixelRect
 * feeds aspect, aspect feeds WorldToViewportPoint, and WorldToScreenPoint lays that result back
 * over pixelRect.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/app/Screen.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace rl {

namespace {
uint64_t g_nextOrder = 1;

bool Live(Camera* c) {
  return &c->world() == World::Current() && c->isActiveAndEnabled() && !c->gameObject().isTemplate();
}
}  // namespace

void Camera::Awake() {
  order_ = g_nextOrder++;
  detail::Registry<Camera>::Add(this);
}

void Camera::OnDestroy() {
  detail::Registry<Camera>::Remove(this);
  detail::ReleaseProxy(proxy_);
}

Camera::~Camera() {
  // Repeats the cleanup of OnDestroy, so both calls must tolerate a camera that has already been
  // let go.
  detail::Registry<Camera>::Remove(this);
  detail::ReleaseProxy(proxy_);
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  allCameras(out);
  return out;
}

void Camera::allCameras(std::vector<Camera*>& out) {
  out.clear();
  for (Camera* c : detail::Registry<Camera>::Items())
    if (Live(c)) out.push_back(c);
  std::sort(out.begin(), out.end(), [](Camera* a, Camera* b) {
    // std::sort is not stable, so equal depths need the creation number to keep the same draw
    // order from call to call.
    return a->depth != b->depth ? a->depth < b->depth : a->order_ < b->order_;
  });
}

Camera* Camera::main() {
  Camera* best = nullptr;
  Camera* first = nullptr;
  for (Camera* c : detail::Registry<Camera>::Items()) {
    if (!Live(c)) continue;
    if (c->CompareTag("MainCamera") && (!best || c->order_ < best->order_)) best = c;
    if (!first || c->order_ < first->order_) first = c;
  }
  return best ? best : first;
}

Rect Camera::pixelRect() const {
  const float w = float(Screen::width()), h = float(Screen::height());
  const float x0 = Mathf::Clamp01(rect.x), y0 = Mathf::Clamp01(rect.y);
  // Clamps the far edges rather than the size, so a rect hanging off the window is cut: x -0.25
  // with width 0.5 gives edges 0 and 0.25, a quarter of the window.
  const float x1 = Mathf::Clamp01(rect.x + rect.width), y1 = Mathf::Clamp01(rect.y + rect.height);
  return {std::round(x0 * w), std::round(y0 * h), std::round((x1 - x0) * w), std::round((y1 - y0) * h)};
}

float Camera::aspect() const {
  const Rect r = pixelRect();
  return r.height > 0 ? r.width / r.height : 1.0f;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  const Vector3 local = transform().InverseTransformDirection(world - transform().position());
  const float t = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
  // A point level with the camera would divide by almost zero below, so it is reported at the
  // viewport centre.
  if (std::abs(local.z) < 1e-6f) return {0.5f, 0.5f, local.z};
  // With a negative z the division mirrors x and y, so callers must check the sign of the returned
  // z before using the position.
  const float x = local.x / (local.z * t * aspect());
  const float y = local.y / (local.z * t);
  return {0.5f + 0.5f * x, 0.5f + 0.5f * y, local.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  const Vector3 v = WorldToViewportPoint(world);
  const Rect r = pixelRect();
  return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

}  // namespace rl
