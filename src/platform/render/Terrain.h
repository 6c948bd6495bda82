// Terrain: draws a TerrainData height grid at its object's position and answers height queries.
//
// Added with AddComponent<Terrain>() or by the scene loader; ends with its object. Its object's
// position is the terrain's corner with the lowest x and z (rotation and scale are not applied to
// terrains). The surface is drawn lit with each vertex coloured by the blend of its layers (a
// layer's colour times its texture's average colour). A large surface is drawn as square tiles of
// at most 48×48 cells, so the renderer leaves out the tiles the camera does not see. With
// `farDistance` set, a tile farther than that from the main camera is drawn from every other
// sample inside its rim (the rim keeps every sample, so it meets its neighbours without a gap,
// whichever way they are drawn); such a tile's whole mesh is built only when the main camera first
// comes within that distance. The meshes are built on the first frame drawn (never in a headless
// run). Queries work headless.
//
// Units: metres, world frame for positions given to the queries.
//
//   auto data = std::make_shared<rl::TerrainData>();
//   data->SetHeightmap(65, {200, 20, 200});
//   go.AddComponent<rl::Terrain>().terrainData = data;
//   float y = rl::Terrain::activeTerrain()->SampleHeight(bikePosition);
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderProxy.h"
#include "platform/render/TerrainData.h"

namespace rl {

namespace detail {
class TerrainTile;
// The tiles a terrain draws besides its own; copies of a terrain start with none.
struct TerrainTiles {
  std::vector<std::unique_ptr<TerrainTile>> items;
  TerrainTiles();
  TerrainTiles(const TerrainTiles&);
  TerrainTiles& operator=(const TerrainTiles&);
  ~TerrainTiles();
};
}  // namespace detail

class Terrain : public Component, public detail::Drawable {
 public:
  std::shared_ptr<TerrainData> terrainData;
  bool castShadows = true;
  // Metres from the main camera to a tile's box beyond which the tile is drawn coarser; 0 never.
  float farDistance = 0;
  // Optional: draw with this material instead of the built-in vertex-colour one.
  std::shared_ptr<Material> materialTemplate;

  // The first enabled terrain on an active object; null if none.
  static Terrain* activeTerrain();
  static std::vector<Terrain*> activeTerrains();

  // Height of the surface under a world point, in metres above the terrain's position
  // (add transform().position().y for a world height). Points outside clamp to the edge.
  float SampleHeight(const Vector3& worldPosition) const;
  Vector3 GetPosition() const;
  // Layer weights of the alpha-map cell under a world point (one per layer, adding up to 1).
  std::vector<float> GetAlphamapWeights(const Vector3& worldPosition) const;
  // The alpha-map cell under a world point (clamped to the map).
  void WorldToAlphamap(const Vector3& worldPosition, int& x, int& y) const;

  void Awake() override;
  void OnDestroy() override;
  ~Terrain() override;
  bool WantsUpdate() const override { return false; }

  // Drawable
  const std::shared_ptr<Mesh>& drawMesh() const override;
  const std::shared_ptr<Material>& drawMaterial() const override;
  const Transform* drawTransform() const override { return &transform(); }
  bool drawVisible() const override { return isActiveAndEnabled() && terrainData != nullptr; }
  bool drawCastShadows() const override { return castShadows; }
  bool drawReceiveShadows() const override { return true; }
  const std::shared_ptr<Mesh>& drawFarMesh() const override;
  float drawFarDistance() const override { return farDistance; }
  const World* drawWorld() const override { return &world(); }

  void drawPrepare(const Vector3&, const Vector3&) override { PrepareTile(0); }

  // The terrain list has its own index (this hides Drawable's, which the draw list keeps).
  detail::RegistryIndex& registryIndex() noexcept { return terrainIndex_; }

  // Builds tile k's whole mesh if the renderer is about to draw it and it is not built yet.
  void PrepareTile(size_t k) const;

 private:
  void RebuildMesh() const;
  Mesh& TileMesh(size_t k) const;

  detail::RegistryIndex terrainIndex_;
  mutable std::shared_ptr<Mesh> mesh_;     // the first tile (the whole surface when it fits one)
  mutable std::shared_ptr<Mesh> farMesh_;  // its coarse stand-in
  mutable detail::TerrainTiles tiles_;     // the others, each drawn and culled on its own
  mutable std::vector<bool> nearPending_;  // per tile: only its box is built so far
  mutable const TerrainData* builtFrom_ = nullptr;
  mutable uint64_t builtVersion_ = 0;
};

}  // namespace rl
