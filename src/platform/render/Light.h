// Light: a sun, a point light or a spot light.
//
// Added with AddComponent<Light>() or by the scene loader; ends with its object. Lights while
// enabled and its object is active. A directional light shines along its object's +Z (world
// frame); a spot light points along +Z from its position; a point light shines all round.
//
// Units: intensity 1 lights a white surface facing a sun fully (and a surface 1 m from a point
// light about as much); range in metres (the light fades to nothing there); spotAngle is the full
// cone angle in degrees; colour in sRGB 0…1. Shadows come from the directional light only. A point
// or spot light that is dark, or whose range reaches no camera's view, is left out of the drawn
// frame (any local light in it makes every lit surface cost more to draw).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/RenderProxy.h"

namespace rl {

enum class LightType { Spot, Directional, Point };
enum class LightShadows { None, Hard, Soft };

class Light : public Component {
 public:
  LightType type = LightType::Point;
  Color color = Color::White();
  float intensity = 1.0f;
  float range = 10.0f;      // metres (point and spot)
  float spotAngle = 30.0f;  // full cone, degrees
  LightShadows shadows = LightShadows::None;

  void Awake() override;
  void OnDestroy() override;
  ~Light() override;
  bool WantsUpdate() const override { return false; }

  detail::RegistryIndex& registryIndex() noexcept { return registryIndex_; }
  detail::ProxySlot<detail::LightProxy>& proxy() noexcept { return proxy_; }

 private:
  detail::RegistryIndex registryIndex_;
  detail::ProxySlot<detail::LightProxy> proxy_;
};

}  // namespace rl
