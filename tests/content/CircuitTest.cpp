// The four circuits: lap lengths, clean layouts, markers where racing needs them, and the road a
// bike can actually stand on once the scene is loaded.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include "platform/render/MeshFilter.h"

#include "content/CircuitBuilder.h"
#include "content/CircuitDefinition.h"
#include "content/TrackLayout.h"
#include "content/TrackMeshes.h"
#include "game/GameTypes.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/data/Reflection.h"
#include "platform/data/Resources.h"
#include "platform/data/SceneManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Terrain.h"
#include "racing/WaypointCircuit.h"

namespace rc = redline::content;

namespace {

const char* kScenes[] = {"GameScene1", "GameScene2", "GameScene3", "GameScene4"};

rc::CircuitDefinition Load(const std::string& scene) {
  rc::CircuitDefinition def;
  std::string error;
  EXPECT_TRUE(
      rc::LoadCircuit(std::string(REDLINE_ASSETS_DIR) + "/content/circuits/" + scene + ".json", def, error))
      << error;
  return def;
}

TEST(Circuits, EachIsADistinctClosedLapOfOneAndAHalfToThreeKilometres) {
  std::set<int> lengths;
  for (const char* scene : kScenes) {
    rc::CircuitDefinition def = Load(scene);
    EXPECT_EQ(def.name, scene);
    rc::CircuitPath path(def);
    EXPECT_GE(path.length(), 1500.0f) << scene;
    EXPECT_LE(path.length(), 3000.0f) << scene;
    lengths.insert(int(path.length() / 100));
    // The lap closes: the last sample leads back to the first one spacing away.
    const auto& s = path.samples();
    EXPECT_NEAR(glm::distance(s.back().position, s.front().position), path.spacing(), 0.05f) << scene;
    // No two parts of the road (with run-off) overlap.
    float corridor = 0;
    for (const auto& p : s) corridor = std::max(corridor, path.CorridorHalfWidth(p, def.kerbWidth));
    EXPECT_GT(path.MinimumSelfClearance(), corridor * 1.5f) << scene;
  }
  EXPECT_EQ(lengths.size(), 4u) << "every circuit has its own length";
}

TEST(Circuits, HaveStraightsHairpinsClimbsAndMarkersBeforeTheSlowCorners) {
  for (const char* scene : kScenes) {
    rc::CircuitDefinition def = Load(scene);
    rc::CircuitPath path(def);
    rc::TrackLayoutPlan plan = rc::PlanLayout(def, path);
    float tightest = 1e9f, longestStraight = 0, run = 0, lo = 1e9f, hi = -1e9f;
    for (const auto& p : path.samples()) {
      tightest = std::min(tightest, 1.0f / std::max(1e-5f, std::abs(p.curvature)));
      run = std::abs(p.curvature) < 1.0f / 400 ? run + path.spacing() : 0;
      longestStraight = std::max(longestStraight, run);
      lo = std::min(lo, p.position.y);
      hi = std::max(hi, p.position.y);
    }
    EXPECT_LT(tightest, 40.0f) << scene << ": a hairpin";
    EXPECT_GT(tightest, 8.0f) << scene << ": rideable";
    EXPECT_GT(longestStraight, 200.0f) << scene;
    EXPECT_GT(hi - lo, 5.0f) << scene << ": elevation changes";
    EXPECT_EQ(plan.gridSlots.size(), 6u);
    EXPECT_EQ(plan.checkpoints.size(), 3u);
    EXPECT_FALSE(plan.brakeZones.empty()) << scene;
    EXPECT_FALSE(plan.nitroPads.empty()) << scene;
    for (const auto& z : plan.brakeZones) {
      EXPECT_LT(z.targetSpeed, 150.0f);
      EXPECT_GE(z.targetSpeed, 40.0f);
    }
    // Grid slots sit just past the line (a racer's first crossing ends lap 1), clear of the line's
    // trigger, inside the asphalt, pole first and furthest ahead.
    const float lineHalfDepth = plan.finishLine.size.z * 0.5f;
    for (size_t i = 0; i < plan.gridSlots.size(); ++i) {
      const auto& g = plan.gridSlots[i];
      EXPECT_GT(g.distance, lineHalfDepth + 4) << scene << " slot " << i;
      EXPECT_LT(g.distance, 60.0f) << scene << " slot " << i;
      const rc::PathSample& s = path.At(g.distance);
      EXPECT_LT(std::abs(glm::dot(g.position - s.position, s.right)), s.width * 0.5f - 1)
          << scene << " slot " << i;
      if (i > 0) {
        EXPECT_LT(g.distance, plan.gridSlots[i - 1].distance);
      }
    }
    // The start lights hang ahead of the pole, so the whole field faces them; the start camera and
    // the grandstand beside the grid frame the field where it actually stands.
    const auto& pole = plan.gridSlots.front();
    const auto& last = plan.gridSlots.back();
    EXPECT_GT(plan.gantry.distance, pole.distance) << scene;
    EXPECT_LT(plan.gantry.distance, pole.distance + 20) << scene;
    const rl::Vector3 gridMid = (pole.position + last.position) * 0.5f;
    const rl::Vector3 look = plan.startCamera.rotation * rl::Vec3::forward;
    EXPECT_GT(glm::dot(glm::normalize(gridMid - plan.startCamera.position), look), 0.99f) << scene;
    float nearestStand = 1e9f;
    for (const auto& g : plan.grandstands)
      nearestStand = std::min(nearestStand, glm::distance(g.position, gridMid));
    EXPECT_LT(nearestStand, path.At(0).width * 0.5f + def.kerbWidth + 40) << scene;
    for (const auto& pad : plan.nitroPads)
      EXPECT_GT(pad.distance, plan.gantry.distance) << scene << " pad at " << pad.distance;
  }
}

TEST(Circuits, MalformedDefinitionsAreRefusedWithTheFieldNamed) {
  struct Case {
    const char* json;
    const char* fragment;
  } cases[] = {
      {R"({"points": []})", "name"},
      {R"({"name": "X", "points": [[0,0],[1,1],[2,2]]})", "points"},
      {R"({"name": "X", "points": [[0,0],[1,1],[2,2],[3,"a"]]})", "points[3]"},
      {R"({"name": "X", "points": [[0,0],[1,1],[2,2],[3,3,0,12,"Loop"]]})", "unknown corner kind"},
      {R"({"name": "X", "points": [[0,0],[1,1],[2,2],[3,3,0,2]]})", "width"},
      {R"({"name": "X", "theme": {"grass": [1]}, "points": [[0,0],[1,1],[2,2],[3,3]]})", "theme.grass"},
  };
  for (const Case& c : cases) {
    rc::CircuitDefinition def;
    std::string error;
    EXPECT_FALSE(rc::ParseCircuit(nlohmann::json::parse(c.json), def, error)) << c.json;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.json << " -> " << error;
  }
}

// Definitions made in code skip the parser's limits: the centre line still comes back at once, empty,
// and its queries answer (coincident points once looped for ever, a huge lap ran out of memory).
TEST(Circuits, DegenerateDefinitionGivesAnEmptyPathThatAnswersQueries) {
  struct Case {
    const char* what;
    std::vector<rl::Vector3> points;
    float targetLength;
  };
  const Case cases[] = {
      {"four identical points", {{5, 0, 5}, {5, 0, 5}, {5, 0, 5}, {5, 0, 5}}, 0},
      {"a coordinate of 1e30", {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {1e30f, 0, 100}}, 0},
      {"a lap of a million kilometres", {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}}, 1e12f},
      {"a NaN", {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {std::nanf(""), 0, 100}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rc::CircuitDefinition def;
    def.name = "X";
    def.targetLength = c.targetLength;
    for (const rl::Vector3& p : c.points) def.points.push_back({p, 12, rc::CornerKind::Straight});
    rc::CircuitPath path(def);
    EXPECT_TRUE(path.samples().empty());
    EXPECT_EQ(path.length(), 0.0f);
    EXPECT_EQ(path.MinRadiusAhead(3, 200), 1e5f);
    EXPECT_EQ(path.At(10).distance, 0.0f);
    EXPECT_EQ(path.PositionAt(10), rl::Vector3(0, 0, 0));
  }
}

TEST(Circuits, MeshesAreTheSameEveryBuild) {
  rc::CircuitDefinition def = Load("GameScene1");
  rc::CircuitPath path(def);
  rc::TrackLayoutPlan plan = rc::PlanLayout(def, path);
  rc::TrackMeshes a = rc::BuildTrackMeshes(def, path, plan), b = rc::BuildTrackMeshes(def, path, plan);
  EXPECT_EQ(a.asphalt->vertices, b.asphalt->vertices);
  ASSERT_EQ(a.trees.size(), b.trees.size());
  for (size_t k = 0; k < a.trees.size(); ++k) {
    ASSERT_EQ(a.trees[k] == nullptr, b.trees[k] == nullptr);
    if (a.trees[k]) {
      EXPECT_EQ(a.trees[k]->vertices, b.trees[k]->vertices);
    }
    EXPECT_EQ(a.treesFar[k]->vertices, b.treesFar[k]->vertices);
  }
  EXPECT_EQ(a.terrain->heights, b.terrain->heights);
  EXPECT_EQ(a.terrain->alphamaps, b.terrain->alphamaps);
  EXPECT_GE(a.terrain->alphamapLayers(), 3);
  EXPECT_GT(a.treeCount, 100);
}

TEST(Circuits, AHeadlessBuildCollidesWithTheSameSurfacesAsADrawnOne) {
  rc::CircuitDefinition def = Load("GameScene4");
  rc::CircuitPath path(def);
  rc::TrackLayoutPlan plan = rc::PlanLayout(def, path);
  const rc::TrackMeshes drawn = rc::BuildTrackMeshes(def, path, plan);
  const rc::TrackMeshes headless = rc::BuildTrackMeshes(def, path, plan, true, false);
  const std::pair<const rl::Mesh*, const rl::Mesh*> parts[] = {
      {drawn.asphalt.get(), headless.asphalt.get()},
      {drawn.kerbs.get(), headless.kerbs.get()},
      {drawn.verge.get(), headless.verge.get()},
      {drawn.gravel.get(), headless.gravel.get()},
      {drawn.barriers.get(), headless.barriers.get()}};
  for (const auto& [shown, bare] : parts) {
    SCOPED_TRACE(shown->name);
    ASSERT_FALSE(shown->triangles.empty());
    EXPECT_EQ(shown->vertices, bare->vertices);
    EXPECT_EQ(shown->triangles, bare->triangles);
    EXPECT_EQ(shown->bounds, bare->bounds);
    EXPECT_EQ(shown->colors.size(), shown->vertices.size());
    EXPECT_TRUE(bare->normals.empty() && bare->colors.empty());
  }
  EXPECT_EQ(drawn.terrain->heights, headless.terrain->heights);
  EXPECT_EQ(drawn.terrainOrigin, headless.terrainOrigin);
  EXPECT_EQ(drawn.treeCount, headless.treeCount);
  EXPECT_TRUE(headless.trees.empty());
  // One cell of the first layer: every layer reads alike to the game.
  EXPECT_EQ(headless.terrain->alphamapLayers(), drawn.terrain->alphamapLayers());
  EXPECT_EQ(headless.terrain->alphamapWidth, 1);
  EXPECT_EQ(headless.terrain->GetAlphamap(0, 0, rc::kLayerGrass), 1.0f);
}

// The build saves each terrain's grid; a load takes it only when it was made from this very circuit.
TEST(Circuits, ASavedTerrainGridIsTakenForItsOwnCircuitOnly) {
  rc::CircuitDefinition def = Load("GameScene1");
  rc::CircuitPath path(def);
  rc::TrackLayoutPlan plan = rc::PlanLayout(def, path);
  const rc::TrackMeshes built = rc::BuildTrackMeshes(def, path, plan, false, true);
  std::vector<uint8_t> grid = rc::SaveTerrainGrid(def, path, built);
  ASSERT_FALSE(grid.empty());
  for (bool drawn : {true, false}) {
    SCOPED_TRACE(drawn ? "drawn" : "headless");
    const rc::TrackMeshes saved = rc::BuildTrackMeshes(def, path, plan, false, drawn, grid);
    EXPECT_EQ(saved.terrain->heights, built.terrain->heights);
    if (drawn) {
      EXPECT_EQ(saved.terrain->alphamaps, built.terrain->alphamaps);
    }
    EXPECT_EQ(saved.treeCount, built.treeCount);
  }
  // Taken, not worked out again: a height changed in the file shows.
  std::vector<uint8_t> marked = grid;
  const size_t head = marked.size() - built.terrain->heights.size() * 5 * sizeof(float);
  const float raised = built.terrain->heights[0] + 1;
  std::memcpy(&marked[head], &raised, sizeof(float));
  EXPECT_EQ(rc::BuildTrackMeshes(def, path, plan, false, false, marked).terrain->heights[0], raised);
  // Made from another circuit, from other hills, or cut short: ignored.
  rc::CircuitDefinition hillier = def;
  hillier.theme.hills += 1;
  rc::CircuitPath hillierPath(hillier);
  const std::vector<uint8_t> cut(grid.begin(), grid.end() - 4);
  EXPECT_EQ(rc::BuildTrackMeshes(hillier, hillierPath, plan, false, true, grid).terrain->heights,
            rc::BuildTrackMeshes(hillier, hillierPath, plan, false, true).terrain->heights);
  EXPECT_EQ(rc::BuildTrackMeshes(def, path, plan, false, true, cut).terrain->alphamaps,
            built.terrain->alphamaps);
  rc::CircuitDefinition second = Load("GameScene2");
  rc::CircuitPath secondPath(second);
  rc::TrackLayoutPlan secondPlan = rc::PlanLayout(second, secondPath);
  EXPECT_EQ(rc::BuildTrackMeshes(second, secondPath, secondPlan, false, false, grid).terrain->heights,
            rc::BuildTrackMeshes(second, secondPath, secondPlan, false, false).terrain->heights);
}

// Loads a race scene in a headless world with every game type registered.
class RaceSceneFixture : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    static bool registered = [] {
      redline::RegisterGameTypes(rl::TypeRegistry::Instance());
      return true;
    }();
    (void)registered;
    rl::Resources::set_assetsRoot(REDLINE_ASSETS_DIR);
    rl::Physics::Install(world_);
    rl::SceneManager::Install(world_);
  }
  rl::World world_;
};

TEST_P(RaceSceneFixture, LoadsWithRoadUnderEveryGridSlotAndTheRaceMarkersTagged) {
  rl::LogCapture log;
  rc::CircuitBuilder::sceneryDrawn = false;  // as a headless run starts
  const bool loaded = rl::SceneManager::LoadScene(GetParam());
  rc::CircuitBuilder::sceneryDrawn = true;
  ASSERT_TRUE(loaded);
  world_.RunFrames(2, 0.02f);
  auto* builder = world_.FindObjectOfType<rc::CircuitBuilder>();
  ASSERT_NE(builder, nullptr);
  ASSERT_TRUE(builder->built()) << (log.Lines().empty() ? "" : log.Lines().front());
  // Headless, the trees are counted but never meshed: nothing draws them.
  if (rl::GameObject* trees = world_.Find("Trees")) {
    for (int i = 0; i < trees->transform().childCount(); ++i) {
      auto* filter = trees->transform().GetChild(i)->gameObject().GetComponent<rl::MeshFilter>();
      EXPECT_TRUE(!filter || !filter->sharedMesh || filter->sharedMesh->vertices.empty());
    }
  }
  // The road's parts hand their triangles to their colliders and keep no copy to draw.
  for (const char* part : {"Road", "Kerbs", "Verge", "Gravel", "Barriers"}) {
    SCOPED_TRACE(part);
    rl::GameObject* go = world_.Find(part);
    ASSERT_NE(go, nullptr);
    const auto* collider = go->GetComponent<rl::MeshCollider>();
    ASSERT_TRUE(collider && collider->sharedMesh);
    EXPECT_FALSE(collider->sharedMesh->indices.empty());
    EXPECT_TRUE(go->GetComponent<rl::MeshFilter>()->sharedMesh->vertices.empty());
  }

  // The route ring: its length matches the built centre line (the racers' progress uses it).
  auto* route = world_.FindObjectOfType<Zelvo::WaypointCircuit>();
  ASSERT_NE(route, nullptr);
  route->GetRoutePosition(0);
  EXPECT_NEAR(route->Length, builder->path().length(), builder->path().length() * 0.02f);

  // A bike on each grid slot stands on asphalt (the racers already lined up there are looked
  // through: the first static surface under the slot is the road).
  rl::GameObject* grid = world_.Find("StartingGrid");
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->transform().childCount(), 6);
  for (int i = 0; i < 6; ++i) {
    rl::Vector3 p = grid->transform().GetChild(i)->position();
    const rl::RaycastHit* ground = nullptr;
    const std::vector<rl::RaycastHit> hits =
        rl::Physics::RaycastAll(p + rl::Vector3(0, 3, 0), rl::Vec3::down, 10);
    for (const rl::RaycastHit& h : hits)
      if (!h.rigidbody && !h.collider->isTrigger) {
        ground = &h;
        break;
      }
    ASSERT_NE(ground, nullptr) << "slot " << i;
    EXPECT_EQ(ground->collider->material().name, "Asphalt") << "slot " << i;
    EXPECT_NEAR(ground->point.y, p.y, 0.05f);
  }
  // Along the whole lap the road is on top: the terrain never pokes through the centre line.
  const auto* terrain = rl::Terrain::activeTerrain();
  ASSERT_NE(terrain, nullptr);
  for (const auto& s : builder->path().samples()) {
    const float ground = terrain->SampleHeight(s.position) + terrain->GetPosition().y;
    ASSERT_LT(ground, s.position.y - 0.1f) << "at " << s.distance << " m";
  }

  auto tagged = [&](const char* tag) {
    int n = 0;
    for (const char* parent : {"FinishLine", "Checkpoints", "NitroPads"}) {
      rl::GameObject* go = world_.Find(parent);
      if (!go) continue;
      if (go->CompareTag(tag)) ++n;
      for (rl::Transform* c : go->transform().children())
        if (c->gameObject().CompareTag(tag)) ++n;
    }
    return n;
  };
  EXPECT_EQ(tagged("FinishLine"), 1);
  EXPECT_EQ(tagged("CheckPoint"), 3);
  EXPECT_GE(tagged("NitroTrigger"), 1);
  // Every marker is a trigger volume.
  for (const char* parent :
       {"FinishLine", "Checkpoints/CheckPoint1", "NitroPads/NitroPad1", "BrakeZones/Brakezone1"}) {
    rl::GameObject* go = world_.Find(parent);
    ASSERT_NE(go, nullptr) << parent;
    auto* col = go->GetComponent<rl::Collider>();
    ASSERT_NE(col, nullptr) << parent;
    EXPECT_TRUE(col->isTrigger) << parent;
  }
  // A rider's crash check (a short ray ahead on the "Default" layer) rides straight through every
  // marker: they count racers, they are nothing to run into.
  const int riderMask = rl::LayerMask::GetMask({"Default"});
  for (const char* parent : {"FinishLine", "Checkpoints", "NitroPads", "BrakeZones"}) {
    rl::GameObject* go = world_.Find(parent);
    ASSERT_NE(go, nullptr) << parent;
    std::vector<rl::GameObject*> markers{go};
    for (rl::Transform* c : go->transform().children()) markers.push_back(&c->gameObject());
    for (rl::GameObject* m : markers) {
      if (!m->GetComponent<rl::Collider>()) continue;
      const rl::Vector3 fwd = m->transform().forward();
      rl::Vector3 from = m->transform().position() - fwd * 8.0f;
      rl::RaycastHit ground;
      if (rl::Physics::Raycast(from + rl::Vector3(0, 5, 0), rl::Vec3::down, ground, 20, riderMask,
                               rl::QueryTriggerInteraction::Ignore))
        from.y = ground.point.y + 0.8f;
      for (const rl::RaycastHit& h : rl::Physics::RaycastAll(from, fwd, 16, riderMask))
        EXPECT_NE(h.gameObject.get(), m) << m->name() << " stops a rider's crash ray";
    }
  }
  // The chase camera carries the "MainCamera" tag; the camera manager switches it on at the start.
  bool mainCamera = false;
  for (rl::Camera* cam : world_.FindObjectsOfType<rl::Camera>(true))
    mainCamera |= cam->CompareTag("MainCamera");
  EXPECT_TRUE(mainCamera);
  for (const char* cam :
       {"Cameras/StartCamera", "Cameras/EndCamera", "Cameras/MinimapCamera", "Cameras/IntroCamera"})
    EXPECT_NE(world_.Find(cam), nullptr) << cam;
  EXPECT_NE(world_.Find("Scenery/StartGantry/StartLights/GreenLight"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(AllCircuits, RaceSceneFixture, ::testing::ValuesIn(kScenes));

// Drawn, each of the road's parts is drawn by pieces of ground (children "Piece") that hold every
// triangle of its collider between them, and not by the part itself.
TEST_F(RaceSceneFixture, ADrawnRoadIsDrawnInPiecesOfGround) {
  ASSERT_TRUE(rc::CircuitBuilder::sceneryDrawn);
  ASSERT_TRUE(rl::SceneManager::LoadScene("GameScene1"));
  world_.RunFrames(1, 0.02f);
  for (const char* part : {"Road", "Kerbs", "Verge", "Gravel", "Barriers"}) {
    SCOPED_TRACE(part);
    rl::GameObject* go = world_.Find(part);
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->GetComponent<rl::MeshRenderer>(), nullptr);
    size_t triangles = 0;
    int pieces = 0;
    for (int i = 0; i < go->transform().childCount(); ++i) {
      rl::GameObject& piece = go->transform().GetChild(i)->gameObject();
      if (piece.name() != "Piece") continue;
      ++pieces;
      ASSERT_NE(piece.GetComponent<rl::MeshRenderer>(), nullptr);
      const rl::Mesh& m = *piece.GetComponent<rl::MeshFilter>()->sharedMesh;
      EXPECT_LE(std::max(m.bounds.size().x, m.bounds.size().z), rc::kRoadPieceSide + 60);
      triangles += m.triangles.size();
    }
    EXPECT_GT(pieces, 4);
    EXPECT_EQ(triangles, go->GetComponent<rl::MeshCollider>()->sharedMesh->indices.size());
  }
}

}  // namespace
