// ParticleSystem: sprites (dust, smoke, sparks) emitted from its object and simulated on the CPU.
//
// Added with AddComponent<ParticleSystem>() or by the scene loader; ends with its object. The
// simulation runs in Update in scaled game time, with or without a window, so counts and positions
// are the same headless (and repeat exactly: each system has its own seeded random sequence and
// never draws from the game's). Drawn as camera-facing quads from one dynamic buffer per system.
//
// Emission: while playing and `emission.enabled`, rateOverTime particles per second come out of
// `shape`; Emit(n) adds n at once, playing or not. Play/Stop start and end emission (particles
// already out live on; Stop(true) removes them). Units: seconds, metres, m/s; the gravity modifier
// scales 9.81 m/s² downwards; shapes emit along the object's +Z (cone) or all round (sphere).
//
//   auto& dust = go.AddComponent<rl::ParticleSystem>();
//   dust.main.startColor = {0.6f, 0.5f, 0.4f, 0.6f};
//   dust.emission.rateOverTime = 30;
//   dust.Play();
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderProxy.h"

namespace rl {

enum class ParticleSystemSimulationSpace { Local, World };
enum class ParticleSystemShapeType { Cone, Sphere };

class ParticleSystem : public Component, public detail::Drawable {
 public:
  struct MainModule {
    float duration = 5.0f;  // seconds of one emission loop
    bool loop = true;       // false: emission stops after `duration`
    float startLifetime = 2.0f;
    float startSpeed = 3.0f;
    float startSize = 0.5f;
    Color startColor = Color::White();
    float gravityModifier = 0.0f;
    int maxParticles = 1000;
    bool playOnAwake = true;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::World;
    float endSizeMultiplier = 1.5f;   // size at the end of life, relative to the start size
    float endAlphaMultiplier = 0.0f;  // alpha at the end of life (fades out)
  };
  struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10.0f;  // particles per second
  };
  struct ShapeModule {
    ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
    float angle = 25.0f;  // cone half angle, degrees
    float radius = 0.2f;  // metres: cone base or sphere
  };
  struct Particle {
    Vector3 position;  // world or local, as simulationSpace
    Vector3 velocity;
    Color color;
    float size;
    float age;
    float lifetime;
  };

  MainModule main;
  EmissionModule emission;
  ShapeModule shape;
  uint32_t randomSeed = 0;             // 0: picked from the order systems are created in
  std::shared_ptr<Material> material;  // null: the built-in particle material

  void Play();
  void Stop(bool clear = false);
  void Clear();
  void Emit(int count);
  // Advances the simulation by dt seconds (Update calls it with the frame's deltaTime).
  void Simulate(float dt);
  bool isPlaying() const noexcept { return playing_; }
  bool isEmitting() const noexcept { return playing_ && emission.enabled; }
  int particleCount() const noexcept { return int(particles_.size()); }
  const std::vector<Particle>& particles() const noexcept { return particles_; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  ~ParticleSystem() override;

  // Drawable
  const std::shared_ptr<Mesh>& drawMesh() const override { return mesh_; }
  const std::shared_ptr<Material>& drawMaterial() const override;
  const Transform* drawTransform() const override { return nullptr; }
  bool drawVisible() const override { return isActiveAndEnabled() && !particles_.empty(); }
  bool drawCastShadows() const override { return false; }
  bool drawReceiveShadows() const override { return false; }
  const World* drawWorld() const override { return &world(); }
  void drawPrepare(const Vector3& cameraRight, const Vector3& cameraUp) override {
    BuildQuads(cameraRight, cameraUp);
  }
  // Rebuilds the quads to face a camera with these world axes (the renderer calls it).
  void BuildQuads(const Vector3& cameraRight, const Vector3& cameraUp);

 private:
  float NextFloat();  // 0…1
  void EmitOne();

  std::vector<Particle> particles_;
  std::shared_ptr<Mesh> mesh_ = std::make_shared<Mesh>();
  uint64_t rng_ = 0;
  uint32_t autoSeed_ = 1;
  float emitCarry_ = 0;
  float loopTime_ = 0;
  bool playing_ = false;
};

}  // namespace rl
