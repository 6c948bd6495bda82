// TrackMeshes: the heavy geometry of a circuit, built from its definition and centre line —
// asphalt (with edge lines), kerbs, run-off (grass verge and gravel traps), barriers, the terrain
// (heights and four texture layers with alpha maps that follow the road) and the trees.
//
// BuildTrackMeshes() returns fresh meshes owned by the caller through shared pointers (the
// CircuitBuilder hands them to MeshFilters and colliders). Deterministic: the same definition gives
// the same vertices, bit for bit. Metres, world frame (the meshes are placed at the origin; the
// terrain's corner is `terrainOrigin`).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "content/CircuitDefinition.h"
#include "content/TrackLayout.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/Mesh.h"
#include "platform/render/TerrainData.h"

namespace redline::content {

// Terrain layer order in the alpha maps.
enum TerrainLayerIndex { kLayerGrass = 0, kLayerDirt = 1, kLayerSand = 2, kLayerAsphalt = 3 };

struct TrackMeshes {
  std::shared_ptr<rl::Mesh> asphalt, kerbs, verge, gravel, barriers;
  // The trees, one mesh per square tile of ground that has any (tiles in rows of rising x, then z).
  // A tree farther than kTreeDetailReach from the centre line has its stand-in's shape here too;
  // a tile with no tree within that reach has no mesh here (null): only its stand-in is drawn.
  std::vector<std::shared_ptr<rl::Mesh>> trees;
  // Each tile's stand-in for the distance, the same trees with a few faces each (same order).
  std::vector<std::shared_ptr<rl::Mesh>> treesFar;
  std::shared_ptr<rl::TerrainData> terrain;
  rl::Vector3 terrainOrigin{0, 0, 0};
  int treeCount = 0;
};

// The most trees a circuit's scenery holds (the shipped circuits have a few thousand).
inline constexpr size_t kMaxTrees = 40000;
// The side of a tree tile in cells of the 24 m planting grid.
inline constexpr int kTreeTileCells = 8;
// Metres from the camera to a tree tile's box beyond which its stand-in is drawn.
inline constexpr float kTreeFarDistance = 100.0f;
// Metres from the centre line within which a tree is built in full. The race's cameras ride with
// the bike or stand beside the road, within 60 m of the centre line (the intro's fly-by passes
// high above), so a tree farther out is seen from beyond kTreeFarDistance, as its stand-in.
inline constexpr float kTreeDetailReach = kTreeFarDistance + 60.0f;
// Metres from the camera to a terrain tile's box beyond which it is drawn coarser.
inline constexpr float kTerrainFarDistance = 120.0f;
// The side of the squares of ground the road's parts are drawn in, in metres.
inline constexpr float kRoadPieceSide = 192.0f;

// Cuts a mesh into pieces by squares of ground `side` metres wide (in x and z of its own frame):
// each triangle goes to the square under its centre, with the vertices it uses. Squares with no
// triangle give no piece; pieces come in rows of rising x, then z, and carry the mesh's name.
std::vector<std::shared_ptr<rl::Mesh>> SplitByGround(const rl::Mesh& mesh, float side);

// With `treeMeshes` false the trees are placed and counted but no mesh is made for them. With
// `drawn` false (a run that draws nothing) no tree meshes either, the road, kerb, run-off and
// barrier meshes get positions and triangles only (what their colliders need: the very same ones),
// and the terrain's alpha map is one cell of the first layer (its layers all have the same texture,
// the only thing the game reads of them).
// `savedGrid`: the terrain's heights and layer weights as the build saved them (SaveTerrainGrid);
// taken instead of working them out when they were made from this very circuit, else ignored.
TrackMeshes BuildTrackMeshes(const CircuitDefinition& def, const CircuitPath& path,
                             const TrackLayoutPlan& plan, bool treeMeshes = true, bool drawn = true,
                             std::span<const uint8_t> savedGrid = {});

// The terrain's heights and layer weights of a drawn build, as bytes for a file, keyed by all they
// are made from (the centre line, the hills, the seed, the kerb width and the grid). Written by
// trackgen --trees to TerrainGridFile ("collision/GameScene4-terrain.grid").
std::vector<uint8_t> SaveTerrainGrid(const CircuitDefinition& def, const CircuitPath& path,
                                     const TrackMeshes& meshes);
std::string TerrainGridFile(const std::string& circuitName);

// The terrain's collider: the same surface as a triangle mesh in the terrain's local frame, split
// along the same diagonal.
rl::CollisionMesh TerrainCollisionMesh(const rl::TerrainData& terrain);

// Where the build keeps the saved collision tree of one of a circuit's colliders, relative to the
// generated folder: "collision/GameScene4-terrain.tree" for the terrain, "collision/GameScene4-
// Road.tree" for a part named "Road" (written by trackgen --trees).
std::string CollisionTreeFile(const std::string& circuitName, const std::string& part);
inline std::string TerrainTreeFile(const std::string& circuitName) {
  return CollisionTreeFile(circuitName, "terrain");
}
// The road's colliding parts as the CircuitBuilder names its objects, with their meshes and the
// surface each is made of (names as the surface table has them).
struct CollidingPart {
  const char* name;
  const std::shared_ptr<rl::Mesh>* mesh;
  const char* surface;
};
std::vector<CollidingPart> CollidingParts(const TrackMeshes& meshes);

// Height of the terrain the builder would make at a world point (no meshes built); for placing
// things on the ground.
float TerrainHeightAt(const TrackMeshes& meshes, const rl::Vector3& world);

}  // namespace redline::content
