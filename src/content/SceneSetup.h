// Scene set-up components for the race scenes: small components a scene file places on an object
// to give it a trigger box, a camera, a light or the scene's sky, and the start gantry's lights.
// They add the platform components (BoxCollider, Camera, Light) when they wake, with the values
// the scene gave them, so generated scene files stay short and readable.
//
// Created by the scene loader (or AddComponent); each lives with its object. Units: metres,
// degrees, sRGB 0…1 colours; sizes in the object's local axes.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace rl {
class Light;
class Camera;
class MeshRenderer;
class BoxCollider;
}  // namespace rl

namespace redline::content {

// Adds a trigger BoxCollider of `size` about `center` (finish line, gates, nitro pads, zones).
class TriggerVolume : public rl::Component {
 public:
  rl::Vector3 center{0, 0, 0};
  rl::Vector3 size{1, 1, 1};
  void Awake() override;
  bool WantsUpdate() const override { return false; }
};

// Adds a Camera. `startEnabled` false leaves it switched off until game code turns it on.
class SceneCamera : public rl::Component {
 public:
  float fieldOfView = 60;
  float nearClipPlane = 0.3f;
  float farClipPlane = 2500;
  float depth = 0;
  rl::Vector4 viewport{0, 0, 1, 1};  // x, y, width, height, 0…1 from the bottom left
  bool startEnabled = true;
  void Awake() override;
  bool WantsUpdate() const override { return false; }
};

// Adds a Light: "Directional", "Point" or "Spot".
class SceneLight : public rl::Component {
 public:
  std::string lightType = "Directional";
  rl::Color color{1, 0.97f, 0.9f, 1};
  float intensity = 1;
  float range = 10;
  float spotAngle = 30;
  bool shadows = true;
  void Awake() override;
  bool WantsUpdate() const override { return false; }
};

// The scene's sky, ambient light and fog (RenderSettings), applied when the scene wakes.
class SkySettings : public rl::Component {
 public:
  rl::Color skyColor{0.25f, 0.50f, 0.88f, 1};
  rl::Color horizonColor{0.72f, 0.84f, 0.96f, 1};
  rl::Color ambientLight{0.55f, 0.58f, 0.64f, 1};
  float ambientIntensity = 1;
  bool fog = true;
  rl::Color fogColor{0.74f, 0.83f, 0.93f, 1};
  float fogDensity = 0.0012f;
  void Awake() override;
  bool WantsUpdate() const override { return false; }
};

// The start gantry's three lamps: red, yellow and green, each a Light and a glowing lens.
// ShowLights(0) all dark, 1 red, 2 yellow, 3 green (the countdown's "3", "2", "1", "GO").
class StartLights : public rl::Component {
 public:
  float lampIntensity = 6;
  int phase = 0;
  void Awake() override;
  void ShowLights(int phase);
  bool WantsUpdate() const override { return false; }

 private:
  rl::Handle<rl::Light> lights_[3];
  rl::Handle<rl::MeshRenderer> lenses_[3];
};

}  // namespace redline::content
