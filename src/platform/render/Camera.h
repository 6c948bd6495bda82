// Camera: a view into the scene, drawn into a rectangle of the window.
//
// Added with AddComponent<Camera>() or by the scene loader; ends with its object. The camera looks
// along its object's +Z with +Y up (world frame from the Transform; scale is ignored). Every
// enabled camera on an active object is drawn each frame, lowest `depth` first, into `rect`: a
// normalised viewport (0…1, origin at the bottom left) so a minimap camera can sit in a corner over
// the main one. With no window the camera keeps its state and nothing is drawn.
//
// `renderShadows` off leaves the sun's shadows out of this camera's picture and saves the renderer
// fitting and drawing a shadow map for it: meant for small overview cameras such as a minimap.
//
// `renderScale` below 1 draws the scene at that share of the camera's pixels each way into a
// picture of its own and scales it up over the camera's rectangle (the UI drawn over it stays
// sharp): the same picture, softer, for far fewer pixels shaded. While the camera's
// MobilePostProcessing is enabled, the effect's own `renderScale` applies instead.
//
// Units: fieldOfView is the vertical angle in degrees; clip planes in metres from the camera.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/RenderProxy.h"

namespace rl {

// Normalised or pixel rectangle, origin at the bottom left.

enum class CameraClearFlags {
  Skybox,      // the sky of RenderSettings
  SolidColor,  // backgroundColor
};

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;   // vertical, degrees
  float nearClipPlane = 0.3f;  // metres
  float farClipPlane = 1000.0f;
  float depth = 0.0f;     // draw order: lower first
  Rect rect{0, 0, 1, 1};  // normalised viewport
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  bool renderShadows = true;  // false: this camera draws no shadows (and pays for none)
  float renderScale = 1.0f;   // share of the pixels each way the scene is drawn at, 0.5…1

  // The first enabled camera tagged "MainCamera" (else the first enabled camera); null if none.
  static Camera* main();
  // Every enabled camera on an active object, in draw order.
  static std::vector<Camera*> allCameras();
  // The same into `out` (cleared first), reusing its storage: for code that asks every frame.
  static void allCameras(std::vector<Camera*>& out);

  // Pixel rectangle of this camera in a window of the current Screen size.
  Rect pixelRect() const;
  float aspect() const;
  // World point to viewport (x, y 0…1 from the bottom left, z metres in front of the camera).
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  // World point to screen pixels (origin bottom left), z metres in front of the camera.
  Vector3 WorldToScreenPoint(const Vector3& world) const;

  void Awake() override;
  void OnDestroy() override;
  ~Camera() override;
  bool WantsUpdate() const override { return false; }

  detail::RegistryIndex& registryIndex() noexcept { return registryIndex_; }
  detail::ProxySlot<detail::CameraProxy>& proxy() noexcept { return proxy_; }
  uint64_t creationOrder() const noexcept { return order_; }

 private:
  detail::RegistryIndex registryIndex_;
  detail::ProxySlot<detail::CameraProxy> proxy_;
  uint64_t order_ = 0;
};

}  // namespace rl
