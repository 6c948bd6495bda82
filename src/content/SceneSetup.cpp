/*
 * Copies the values a scene object carries into live platform components when the object wakes.
 * Trigger boxes, cameras and lights are set once, so a field changed afterwards does not reach the
 * added component. The sky values go into static render settings instead, so the last one to wake
 * wins. The start gantry builds three child lamps and then switches them through ShowLights.
 */
#include "content/SceneSetup.h"

#include "content/MeshBuilder.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"

namespace redline::content {

void TriggerVolume::Awake() {
  auto& box = gameObject().AddComponent<rl::BoxCollider>();
  box.isTrigger = true;
  box.center = center;
  box.size = size;
}

void SceneCamera::Awake() {
  auto& cam = gameObject().AddComponent<rl::Camera>();
  cam.fieldOfView = fieldOfView;
  cam.nearClipPlane = nearClipPlane;
  cam.farClipPlane = farClipPlane;
  cam.depth = depth;
  cam.rect = {viewport.x, viewport.y, viewport.z, viewport.w};
  if (!startEnabled) cam.set_enabled(false);
}

void SceneLight::Awake() {
  auto& l = gameObject().AddComponent<rl::Light>();
  // The match is exact and case-sensitive, so any other text, such as "point", gives a directional
  // light.
  l.type = lightType == "Point"  ? rl::LightType::Point
           : lightType == "Spot" ? rl::LightType::Spot
                                 : rl::LightType::Directional;
  l.color = color;
  l.intensity = intensity;
  l.range = range;
  l.spotAngle = spotAngle;
  l.shadows = shadows ? rl::LightShadows::Soft : rl::LightShadows::None;
}

void SkySettings::Awake() {
  rl::RenderSettings::skyColor = skyColor;
  rl::RenderSettings::horizonColor = horizonColor;
  rl::RenderSettings::ambientLight = ambientLight;
  rl::RenderSettings::ambientIntensity = ambientIntensity;
  rl::RenderSettings::fog = fog;
  rl::RenderSettings::fogColor = fogColor;
  rl::RenderSettings::fogDensity = fogDensity;
}

namespace {
const rl::Color kLampColors[3] = {{1, 0.08f, 0.05f, 1}, {1, 0.78f, 0.05f, 1}, {0.1f, 1, 0.2f, 1}};
}  // namespace

void StartLights::Awake() {
  // Lamps sit side by side on the object's local X, facing the grid (-Z).
  static const char* kNames[3] = {"RedLight", "YellowLight", "GreenLight"};
  // The lamps share one lens mesh, but each gets its own material, because ShowLights writes the
  // colour into it.
  auto lens = std::make_shared<rl::Mesh>();
  {
    MeshBuilder mb(*lens);
    mb.Cylinder({0, 0, 0}, {0, 0, -0.12f}, 0.42f, 0.42f, 10, rl::Color::White());
    mb.Finish();
  }
  for (int i = 0; i < 3; ++i) {
    rl::GameObject& go = world().CreateObject(kNames[i], &transform());
    go.transform().set_localPosition({(float(i) - 1) * 1.1f, 0, 0});
    auto& l = go.AddComponent<rl::Light>();
    l.type = rl::LightType::Point;
    l.color = kLampColors[i];
    l.range = 14;
    l.intensity = 0;
    go.AddComponent<rl::MeshFilter>().sharedMesh = lens;
    auto& r = go.AddComponent<rl::MeshRenderer>();
    r.shadowCastingMode = rl::ShadowCastingMode::Off;
    r.sharedMaterial =
        rl::Material::Create(rl::MaterialShader::Unlit, rl::Color(0.12f, 0.12f, 0.12f), kNames[i]);
    lights_[i] = &l;
    lenses_[i] = &r;
  }
  // Must follow the loop that fills the handles; it shows the phase the scene asked for.
  ShowLights(phase);
}

void StartLights::ShowLights(int p) {
  phase = p;
  for (int i = 0; i < 3; ++i) {
    // Phase 2 lights index 1, yellow; 0 or anything above 3 leaves all three dark.
    const bool on = (p == i + 1);
    // The handles are tested, so a call before Awake only records the phase, which Awake then
    // shows.
    if (rl::Light* l = lights_[i].get()) l->intensity = on ? lampIntensity : 0;
    if (rl::MeshRenderer* r = lenses_[i].get())
      if (r->sharedMaterial) {
        const rl::Color& c = kLampColors[i];
        // An unlit lens keeps a trace of its hue: red goes from (1, 0.08, 0.05) to about (0.2,
        // 0.06, 0.06).
        r->sharedMaterial->color =
            on ? c : rl::Color(c.r * 0.15f + 0.05f, c.g * 0.15f + 0.05f, c.b * 0.15f + 0.05f);
      }
  }
}

}  // namespace redline::content
