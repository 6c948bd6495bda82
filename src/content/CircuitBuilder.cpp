#include "content/CircuitBuilder.h"

#include <map>

#include "content/TrackLayout.h"
#include "content/TrackMeshes.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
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

std::shared_ptr<const rl::CollisionMesh> CollisionOf(const rl::Mesh& m) {
  return std::make_shared<const rl::CollisionMesh>(rl::CollisionMesh{m.vertices, m.triangles});
}

}  // namespace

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
  TrackMeshes meshes = BuildTrackMeshes(def_, path_, plan);

  auto material = rl::Material::Create(rl::MaterialShader::LitVertexColor, rl::Color::White(), "Track");
  material->roughness = 0.9f;
  auto part = [&](const char* name, const std::shared_ptr<rl::Mesh>& mesh, const char* surface, bool collide) {
    rl::GameObject& go = world().CreateObject(name, &transform());
    go.AddComponent<rl::MeshFilter>().sharedMesh = mesh;
    auto& r = go.AddComponent<rl::MeshRenderer>();
    r.sharedMaterial = material;
    if (!collide) {
      r.shadowCastingMode = rl::ShadowCastingMode::Off;
      return;
    }
    r.shadowCastingMode = rl::ShadowCastingMode::Off;
    auto& c = go.AddComponent<rl::MeshCollider>();
    c.sharedMesh = CollisionOf(*mesh);
    c.sharedMaterial = Surface(surface);
  };
  part("Road", meshes.asphalt, "Asphalt", true);
  part("Kerbs", meshes.kerbs, "Kerb", true);
  part("Verge", meshes.verge, "Grass", true);
  part("Gravel", meshes.gravel, "Sand", true);
  part("Barriers", meshes.barriers, "Barrier", true);

  if (buildTerrain && meshes.terrain) {
    rl::GameObject& go = world().CreateObject("Terrain", &transform());
    go.transform().set_position(meshes.terrainOrigin);
    auto& t = go.AddComponent<rl::Terrain>();
    t.terrainData = meshes.terrain;
    t.castShadows = false;
    // The collider is the same surface as a triangle mesh (split along the same diagonal).
    const rl::TerrainData& d = *meshes.terrain;
    const int res = d.heightmapResolution;
    std::vector<rl::Vector3> verts;
    verts.reserve(size_t(res) * size_t(res));
    for (int z = 0; z < res; ++z)
      for (int x = 0; x < res; ++x)
        verts.emplace_back(d.size.x * float(x) / float(res - 1), d.GetHeight(x, z), d.size.z * float(z) / float(res - 1));
    std::vector<uint32_t> idx;
    idx.reserve(size_t(res - 1) * size_t(res - 1) * 6);
    for (int z = 0; z + 1 < res; ++z)
      for (int x = 0; x + 1 < res; ++x) {
        uint32_t a = uint32_t(z * res + x), b = a + 1, c = a + uint32_t(res), e = c + 1;
        idx.insert(idx.end(), {a, e, b, a, c, e});
      }
    auto& col = go.AddComponent<rl::MeshCollider>();
    col.SetMesh(std::move(verts), std::move(idx));
    col.sharedMaterial = Surface("Grass");
  }
  if (buildScenery) part("Trees", meshes.trees, "", false);
  built_ = true;
  rl::Log("CircuitBuilder: " + def_.name + " '" + def_.title + "' " + std::to_string(int(path_.length() + 0.5f)) +
          " m, " + std::to_string(meshes.treeCount) + " trees");
}

}  // namespace redline::content
