// CircuitBuilder: builds a race circuit's heavy content when its scene loads — road (asphalt with
// edge lines), kerbs, run-off, barriers, the terrain and the trees — from the circuit definition
// file the scene names, with colliders and physics materials named for the surface table
// ("Asphalt", "Kerb", "Grass", "Sand", "Barrier").
//
// One per race scene, on the scene's "Circuit" object (placed at the origin); created by the scene
// loader. Everything is built in Awake as children of its object (so it exists before any
// component starts) and ends with the object. Metres, world frame. The terrain collider's collision
// tree is read from <generated>/collision/<Scene>-terrain.tree when the build saved one there
// (trackgen --trees); the physics checks it matches and builds its own otherwise.
#pragma once

#include <memory>
#include <string>

#include "content/CircuitDefinition.h"
#include "platform/core/Component.h"
#include "platform/data/Reflection.h"

namespace rl {
struct PhysicMaterial;
}

namespace redline::content {

class CircuitBuilder : public rl::Component {
 public:
  rl::AssetRef circuit;  // content/circuits/<Scene>.json
  bool buildTerrain = true;
  bool buildScenery = true;  // trees

  // False in a run that never draws (headless): the trees are placed and counted but no mesh is
  // built for them, the road's parts are built without normals or colours and hand their
  // triangles to their colliders (their MeshFilters keep only the bounds), and the terrain's alpha
  // map is one cell. Set once at start-up, before the first scene loads.
  static inline bool sceneryDrawn = true;

  void Awake() override;
  bool WantsUpdate() const override { return false; }

  // After Awake: the definition and centre line the content was built from (empty on failure).
  const CircuitDefinition& definition() const noexcept { return def_; }
  const CircuitPath& path() const noexcept { return path_; }
  bool built() const noexcept { return built_; }

  // The surfaces the road is built of, shared by every circuit (names as the surface table has them).
  static std::shared_ptr<rl::PhysicMaterial> Surface(const std::string& name);

 private:
  CircuitDefinition def_;
  CircuitPath path_;
  bool built_ = false;
};

}  // namespace redline::content
