#include "content/CircuitBuilder.h"

#include <filesystem>
#include <map>
#include <vector>

#include "content/TrackLayout.h"
#include "content/TrackMeshes.h"
#include "platform/core/FileBytes.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/data/Resources.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicMaterial.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Terrain.h"

namespace redline::content {

namespace {

struct SurfaceSpec {
  const char* name;
  float dynamicFriction, staticFriction, bounciness;
};
// Grip falls from tarmac to kerb to grass to gravel; barriers are slippery so a rider slides along.
constexpr SurfaceSpec kSurfaces[] = {
    {"Asphalt", 1.0f, 1.1f, 0.0f}, {"Kerb", 0.85f, 0.95f, 0.0f}, {"Grass", 0.55f, 0.6f, 0.0f},
    {"Sand", 0.4f, 0.5f, 0.0f},    {"Dirt", 0.5f, 0.55f, 0.0f},  {"Barrier", 0.25f, 0.3f, 0.15f},
};

// A file the build wrote into the generated folder; empty when it is not there.
std::vector<uint8_t> GeneratedFile(const std::string& relativePath) {
  const std::filesystem::path& generated = rl::Resources::generatedRoot();
  if (generated.empty()) return {};
  std::vector<uint8_t> bytes;
  std::string error;
  if (!rl::ReadFileBytes(generated / relativePath, bytes, error)) return {};
  return bytes;
}

void OfferSavedTree(const std::string& relativePath) {
  if (std::vector<uint8_t> bytes = GeneratedFile(relativePath); !bytes.empty())
    rl::OfferMeshTree(std::move(bytes));
}

// The collider takes a part's positions and triangles, and the part's mesh keeps only its bounds
// (what draws it has copies of its own).
std::shared_ptr<const rl::CollisionMesh> CollisionOf(rl::Mesh& m) {
  auto mesh = std::make_shared<const rl::CollisionMesh>(
      rl::CollisionMesh{std::move(m.vertices), std::move(m.triangles)});
  m.Clear();
  return mesh;
}

}  // namespace

// Returns one shared material per name, created on first request and kept until the process ends.
// Changing a returned material therefore changes it for every collider that uses it. A name that
// is not in kSurfaces still gets a material, with the default friction values of PhysicMaterial.
std::shared_ptr<rl::PhysicMaterial> CircuitBuilder::Surface(const std::string& name) {
  static std::map<std::string, std::shared_ptr<rl::PhysicMaterial>> cache;
  auto& slot = cache[name];
  if (!slot) {
    slot = std::make_shared<rl::PhysicMaterial>();
    slot->name = name;
    for (const SurfaceSpec& s : kSurfaces)
      if (name == s.name) {
        slot->dynamicFriction = s.dynamicFriction;
        slot->staticFriction = s.staticFriction;
        slot->bounciness = s.bounciness;
      }
  }
  return slot;
}

void CircuitBuilder::Awake() {
  std::string error;
  if (circuit.empty() || !LoadCircuit(circuit.FullPath(), def_, error)) {
    rl::Log("CircuitBuilder: " + (circuit.empty() ? std::string("no circuit file given") : error));
    return;
  }
  path_ = CircuitPath(def_);
  const TrackLayoutPlan plan = PlanLayout(def_, path_);
  // The terrain's grid as the build saved it (used only if it was made from this very circuit).
  const std::vector<uint8_t> grid =
      buildTerrain ? GeneratedFile(TerrainGridFile(def_.name)) : std::vector<uint8_t>{};
  TrackMeshes meshes = BuildTrackMeshes(def_, path_, plan, buildScenery, sceneryDrawn, grid);

  auto material = rl::Material::Create(rl::MaterialShader::LitVertexColor, rl::Color::White(), "Track");
  material->roughness = 0.9f;
  auto part = [&](const char* name, const std::shared_ptr<rl::Mesh>& mesh, const char* surface,
                  bool collide) {
    rl::GameObject& go = world().CreateObject(name, &transform());
    go.AddComponent<rl::MeshFilter>().sharedMesh = mesh;
    auto draw = [&](rl::GameObject& on) {
      auto& r = on.AddComponent<rl::MeshRenderer>();
      r.sharedMaterial = material;
      r.shadowCastingMode = rl::ShadowCastingMode::Off;
    };
    if (sceneryDrawn) {
      // Drawn in squares of ground, children "Piece", so the camera leaves out the ones it does
      // not see; the part's own mesh keeps its bounds and hands its triangles to the collider.
      for (std::shared_ptr<rl::Mesh>& piece : SplitByGround(*mesh, kRoadPieceSide)) {
        piece->readable = false;  // nothing reads a piece back: the collider has the part's triangles
        rl::GameObject& p = world().CreateObject("Piece", &go.transform());
        p.AddComponent<rl::MeshFilter>().sharedMesh = std::move(piece);
        draw(p);
      }
    } else {
      draw(go);
    }
    if (!collide) return;
    // The tree the build saved for the part's collider (when it still matches) spares the physics
    // building one.
    OfferSavedTree(CollisionTreeFile(def_.name, name));
    auto& c = go.AddComponent<rl::MeshCollider>();
    c.sharedMesh = CollisionOf(*mesh);
    c.sharedMaterial = Surface(surface);
  };
  for (const CollidingPart& p : CollidingParts(meshes)) part(p.name, *p.mesh, p.surface, true);

  if (buildTerrain && meshes.terrain) {
    rl::GameObject& go = world().CreateObject("Terrain", &transform());
    go.transform().set_position(meshes.terrainOrigin);
    auto& t = go.AddComponent<rl::Terrain>();
    t.terrainData = meshes.terrain;
    t.castShadows = false;
    t.farDistance = kTerrainFarDistance;
    // The collider is the same surface as a triangle mesh; the tree the build saved for it (when
    // it is there and still matches) spares the physics building one.
    auto mesh = std::make_shared<const rl::CollisionMesh>(TerrainCollisionMesh(*meshes.terrain));
    OfferSavedTree(TerrainTreeFile(def_.name));
    auto& col = go.AddComponent<rl::MeshCollider>();
    col.sharedMesh = std::move(mesh);
    col.sharedMaterial = Surface("Grass");
  }
  if (buildScenery) {
    // Each tile of trees is drawn on its own, so the ones out of sight cost nothing.
    rl::GameObject& trees = world().CreateObject("Trees", &transform());
    for (size_t k = 0; k < meshes.trees.size(); ++k) {
      // A tile out of the road's reach has only its stand-in, drawn at any distance.
      const std::shared_ptr<rl::Mesh>& near = meshes.trees[k];
      const std::shared_ptr<rl::Mesh>& far = meshes.treesFar[k];
      far->readable = false;
      if (near) near->readable = false;
      rl::GameObject& go = world().CreateObject("TreeTile", &trees.transform());
      go.AddComponent<rl::MeshFilter>().sharedMesh = near ? near : far;
      auto& r = go.AddComponent<rl::MeshRenderer>();
      r.sharedMaterial = material;
      r.shadowCastingMode = rl::ShadowCastingMode::Off;
      if (near) {
        // Far off, a tile's trees are drawn with a fraction of the faces.
        r.farMesh = far;
        r.farDistance = kTreeFarDistance;
      }
    }
  }
  built_ = true;
  rl::Log("CircuitBuilder: " + def_.name + " '" + def_.title + "' " +
          std::to_string(int(path_.length() + 0.5f)) + " m, " + std::to_string(meshes.treeCount) + " trees");
}

}  // namespace redline::content
