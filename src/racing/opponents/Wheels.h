// Wheels: the race framework's per-wheel surface effects. Every frame it finds what its wheel
// stands on (a terrain texture or the physics material of the collider underneath), looks it up in
// the scene's SurfaceManager and, while the wheel skids, emits that surface's skid particles, plays
// its skid sound and lays skid marks into the scene's Skidmark mesh. The Motorbike_Controller sets
// `shouldEmit` from the wheel's slip; an off-road surface also sets it at speed. Nothing here moves
// the vehicle.
//
// One per WheelCollider, on the wheel's holder object (scene data or code). Particle instances it
// makes are children of that object and live with it. Inert in a scene without a SurfaceManager.
// Units: metres, m/s, seconds of game time; positions are world frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/physics/PhysicMaterial.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Terrain.h"
#include "platform/render/TerrainData.h"

namespace Zelvo {

class SurfaceManager;
class Skidmark;
struct TerrainSurface;
struct PhysicMaterialSurface;

class Wheels : public rl::Component {
 public:
  rl::Handle<SurfaceManager> surfaceManager;
  std::shared_ptr<rl::Texture2D> currentTexture;
  std::shared_ptr<rl::PhysicMaterial> currentPhysicMaterial;
  rl::Handle<rl::WheelCollider> wheelCollider;
  rl::WheelHit wheelHit;
  rl::Handle<Skidmark> skidmarks;
  int lastSkid = 0;
  rl::Handle<rl::Terrain> terrain;
  std::shared_ptr<rl::TerrainData> terrainData;
  std::vector<rl::TerrainLayer> splatPrototypes;
  rl::Handle<rl::AudioSource> skidAudioSource;
  bool shouldEmit = false;
  bool wheelOnPenaltySurface = false;
  rl::Handle<rl::ParticleSystem> particleToEmit;
  bool useSkidmarks = false;
  std::vector<std::string> wheelParticleChildren;

  void Start() override;
  void Update() override;

  // One frame's steps, in the order Update runs them.
  void DetectPhysicMaterial();
  void DetectTerrain();
  void Emission(float dt);
  // The terrain layer with the largest weight under a world position (0 when all are 0).
  int GetTerrainTexture(const rl::Vector3& worldPosition);

 private:
  template <class Surface>
  void ApplySurface(const Surface& surface);
  void CreateParticleInstance(const rl::Handle<rl::GameObject>& skidParticle);
};

}  // namespace Zelvo
