// SurfaceManager: the scene's table of known ground surfaces for the race framework's wheel
// effects (Zelvo::Wheels): terrain textures and physics materials, each with its skid particles,
// skid sound and whether skid marks are laid on it. Without one in the scene the wheel effects
// stay inert.
//
// One per race scene (scene data fills both lists; both start empty). Plain data, no per-frame work.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/physics/PhysicMaterial.h"
#include "platform/render/Material.h"

namespace Zelvo {

enum class SurfaceType { OnRoad = 0, OffRoad = 1 };

// A terrain texture layer the wheels recognise. `texture` is compared by identity with the
// terrain layer's diffuse texture (two absent textures count as the same).
struct TerrainSurface {
  std::string surfaceName;
  SurfaceType surfaceType = SurfaceType::OnRoad;
  std::shared_ptr<rl::Texture2D> texture;
  rl::Handle<rl::GameObject> skidParticle;   // template with a ParticleSystem; may be unset
  std::shared_ptr<rl::AudioClip> skidSound;  // may be unset
  bool allowSkidmark = false;
  bool isPenaltySurface = false;
};

// A physics material the wheels recognise, by name (a copy's " (Instance)" suffix ignored).
struct PhysicMaterialSurface {
  std::string surfaceName;
  SurfaceType surfaceType = SurfaceType::OnRoad;
  std::shared_ptr<rl::PhysicMaterial> physicMaterial;
  rl::Handle<rl::GameObject> skidParticle;
  std::shared_ptr<rl::AudioClip> skidSound;
  bool allowSkidmark = false;
  bool isPenaltySurface = false;
};

class SurfaceManager : public rl::Component {
 public:
  std::vector<TerrainSurface> terrainSurfaceTypes;
  std::vector<PhysicMaterialSurface> physicMaterialSurface;

  bool WantsUpdate() const override { return false; }
};

}  // namespace Zelvo
