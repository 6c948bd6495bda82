// A small scene that shows every kind of thing the renderer draws: lit primitives casting shadows
// on a terrain, a mesh built in code, a particle system, a brake-light point light and a minimap
// camera in the top-right corner. Shared by the screenshot tests and the frame-time benchmark.
#pragma once

#include <cmath>
#include <memory>

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Terrain.h"

namespace demo {

// The mesh is the one Mesh::Primitive shares among all users of that type, so editing it would
// change every such object; MeshFilter::mesh() gives a private copy instead. `name` labels both
// the object and its material.
inline rl::GameObject& Primitive(rl::World& w, const char* name, rl::PrimitiveType type,
                                 const rl::Vector3& pos, const rl::Color& color,
                                 rl::MaterialShader shader = rl::MaterialShader::Lit) {
  rl::GameObject& go = w.CreateObject(name);
  go.transform().set_position(pos);
  go.AddComponent<rl::MeshFilter>().sharedMesh = rl::Mesh::Primitive(type);
  go.AddComponent<rl::MeshRenderer>().sharedMaterial = rl::Material::Create(shader, color, name);
  return go;
}

// A wedge (a jump ramp) with a colour per corner, built in code.
inline std::shared_ptr<rl::Mesh> Ramp() {
  auto m = std::make_shared<rl::Mesh>();
  m->name = "Ramp";
  // Corners 0 and 1 are the low front edge, 2 and 3 the back edge on the floor, 4 and 5 the top
  // edge above them: 2 wide, 2 long, 1 high. The underside gets no face.
  const rl::Vector3 p[6] = {{-1, 0, 0}, {1, 0, 0}, {-1, 0, 2}, {1, 0, 2}, {-1, 1, 2}, {1, 1, 2}};
  // Slope (clockwise seen from above-behind), back wall and sides; hard edges: own vertices.
  const int faces[][4] = {{0, 4, 5, 1}, {3, 5, 4, 2}};
  const int sides[][3] = {{0, 2, 4}, {1, 5, 3}};
  const rl::Color cols[2] = {{1.0f, 0.55f, 0.1f, 1}, {0.95f, 0.9f, 0.2f, 1}};
  for (const auto& f : faces) {
    // Taken before the pushes, so it is the index of this face's first vertex.
    const uint32_t b = uint32_t(m->vertices.size());
    for (int k = 0; k < 4; ++k) {
      m->vertices.push_back(p[f[k]]);
      m->colors.push_back(cols[k % 2]);
    }
    // Splits the quad along its first-to-third corner: the slope becomes corners 0, 4, 5 and 0, 5,
    // 1. With the sides, the mesh ends up with 14 vertices and 6 triangles.
    m->triangles.insert(m->triangles.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
  }
  for (const auto& s : sides) {
    const uint32_t b = uint32_t(m->vertices.size());
    for (int k = 0; k < 3; ++k) {
      m->vertices.push_back(p[s[k]]);
      m->colors.push_back(cols[0]);
    }
    m->triangles.insert(m->triangles.end(), {b, b + 1, b + 2});
  }
  // Normals and bounds are derived from the finished vertices and triangles, so these calls follow
  // both loops. MarkChanged raises the mesh version and comes after the last edit.
  m->RecalculateNormals();
  m->RecalculateBounds();
  m->MarkChanged();
  return m;
}

inline std::shared_ptr<rl::TerrainData> Hills() {
  auto d = std::make_shared<rl::TerrainData>();
  // 65 samples a side make 64 cells, each 80 / 64 = 1.25 wide.
  d->SetHeightmap(65, {80, 6, 80});
  for (int z = 0; z < 65; ++z)
    for (int x = 0; x < 65; ++x) {
      const float fx = float(x) / 64.0f, fz = float(z) / 64.0f;
      // Flat in the middle where the objects stand, rising towards the far edges.
      const float r = std::hypot(fx - 0.5f, fz - 0.5f);
      // The flat disc has radius 0.2 * 80 = 16. Squaring the distance beyond it starts the slope
      // at zero, so there is no crease at its rim. Halfway along an edge r is 0.5 and the height 6
      // * 0.3 * 0.3 * 4 = 2.16.
      d->SetHeight(x, z, r > 0.2f ? 6.0f * (r - 0.2f) * (r - 0.2f) * 4.0f : 0.0f);
    }
  // The order of layers here is the order of weights in SetAlphamap below, and 32 by 32 is the
  // grid those calls address.
  d->SetLayers({{"Grass", {0.36f, 0.55f, 0.24f, 1}, nullptr, {10, 10}},
                {"Dirt", {0.55f, 0.42f, 0.28f, 1}, nullptr, {10, 10}}},
               32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // A dirt track running along z through the middle.
      const float dirt = std::abs(float(x) - 15.5f) < 3.0f ? 1.0f : 0.0f;
      // Columns 13 to 18 pass the test above: six cells of 2.5, a track 15 wide. The two weights
      // add up to 1.
      d->SetAlphamap(x, y, {1.0f - dirt, dirt});
    }
  d->MarkChanged();
  return d;
}

// Non-owning pointers to things living in the world given to Build; they must not be used after
// that world or the objects are gone.
struct Scene {
  rl::Camera* mainCamera = nullptr;
  rl::Camera* minimap = nullptr;
  rl::GameObject* redCube = nullptr;
  rl::ParticleSystem* dust = nullptr;
  rl::Light* sun = nullptr;
};

inline Scene Build(rl::World& w) {
  Scene s;
  // These settings are static and shared by all worlds, so values from an earlier scene are
  // cleared first; the fog must be set after this.
  rl::RenderSettings::Reset();
  rl::RenderSettings::fog = true;
  rl::RenderSettings::fogDensity = 0.004f;
  rl::RenderSettings::fogColor = {0.72f, 0.8f, 0.9f, 1};

  rl::GameObject& cam = w.CreateObject("Main Camera");
  cam.set_tag("MainCamera");
  cam.transform().set_position({0, 4, -11});
  cam.transform().LookAt(rl::Vector3(0, 0.8f, 2));
  s.mainCamera = &cam.AddComponent<rl::Camera>();
  s.mainCamera->fieldOfView = 55;

  rl::GameObject& mini = w.CreateObject("Minimap Camera");
  mini.transform().set_position({0, 40, 0});
  // A pitch of 90 looks straight down from height 40.
  mini.transform().set_eulerAngles({90, 0, 0});
  s.minimap = &mini.AddComponent<rl::Camera>();
  s.minimap->depth = 1;
  // Fractions of the screen: 0.74 + 0.24 leaves a 2% margin on the right, 0.69 + 0.28 leaves 3% at
  // the top.
  s.minimap->rect = {0.74f, 0.69f, 0.24f, 0.28f};
  s.minimap->fieldOfView = 40;
  s.minimap->clearFlags = rl::CameraClearFlags::SolidColor;
  s.minimap->backgroundColor = {0.1f, 0.1f, 0.12f, 1};
  s.minimap->renderShadows = false;  // a map needs none, and each camera with shadows pays for its own

  rl::GameObject& sun = w.CreateObject("Sun");
  sun.transform().set_eulerAngles({50, 60, 0});  // from the left: shadows fall to the right
  rl::Light& sunLight = sun.AddComponent<rl::Light>();
  s.sun = &sunLight;
  sunLight.type = rl::LightType::Directional;
  sunLight.intensity = 1.0f;
  sunLight.color = {1, 0.96f, 0.88f, 1};
  sunLight.shadows = rl::LightShadows::Soft;

  rl::GameObject& ground = w.CreateObject("Terrain");
  // Half the terrain's width of 80, which puts its flat middle at the world origin, under the
  // objects.
  ground.transform().set_position({-40, 0, -40});
  ground.AddComponent<rl::Terrain>().terrainData = Hills();

  s.redCube = &Primitive(w, "Red Cube", rl::PrimitiveType::Cube, {0, 0.75f, 0}, {0.85f, 0.1f, 0.1f, 1});
  // The unit cube becomes 1.5 high, so its centre at 0.75 rests it on the ground. Changing one
  // means changing the other.
  s.redCube->transform().set_localScale({1.5f, 1.5f, 1.5f});
  s.redCube->transform().set_eulerAngles({0, 30, 0});
  Primitive(w, "Blue Sphere", rl::PrimitiveType::Sphere, {-3, 1, 1}, {0.15f, 0.3f, 0.9f, 1});
  Primitive(w, "Yellow Cylinder", rl::PrimitiveType::Cylinder, {3.2f, 1, 1.5f}, {0.95f, 0.8f, 0.15f, 1});
  Primitive(w, "White Capsule", rl::PrimitiveType::Capsule, {-1.6f, 1, 4.5f}, {0.9f, 0.9f, 0.9f, 1});

  rl::GameObject& ramp = w.CreateObject("Ramp");
  ramp.transform().set_position({1.5f, 0, 4});
  ramp.AddComponent<rl::MeshFilter>().sharedMesh = Ramp();
  ramp.AddComponent<rl::MeshRenderer>().sharedMaterial =
      rl::Material::Create(rl::MaterialShader::LitVertexColor, rl::Color::White(), "Ramp");

  rl::GameObject& brake = w.CreateObject("Brake Light");
  // Just off the side of the cube that faces the main camera, so its glow is in view.
  brake.transform().set_position({0, 0.6f, -1.4f});
  rl::Light& bl = brake.AddComponent<rl::Light>();
  bl.type = rl::LightType::Point;
  bl.color = {1, 0.1f, 0.05f, 1};
  bl.intensity = 1.5f;
  bl.range = 4;

  rl::GameObject& dust = w.CreateObject("Dust");
  dust.transform().set_position({-3.5f, 0.1f, -2.5f});
  // Particles leave along the emitter's +Z; this pitch points it upwards, 20 degrees short of
  // vertical.
  dust.transform().set_eulerAngles({-70, 0, 0});
  s.dust = &dust.AddComponent<rl::ParticleSystem>();
  // A fixed seed repeats the same particles on each run, which image comparison relies on.
  s.dust->randomSeed = 7;
  s.dust->main.startColor = {0.85f, 0.75f, 0.6f, 0.7f};
  s.dust->main.startSize = 0.6f;
  s.dust->main.startSpeed = 1.5f;
  s.dust->main.startLifetime = 2.0f;
  // Negative, so the dust accelerates gently upwards, at about 0.05 * 9.81 = 0.49.
  s.dust->main.gravityModifier = -0.05f;
  // With a lifetime of 2 the count settles near 40 * 2 = 80 particles.
  s.dust->emission.rateOverTime = 40;
  return s;
}

}  // namespace demo
