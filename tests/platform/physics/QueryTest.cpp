#include <cmath>
#include <random>

#include "PhysicsTestSupport.h"
#include "platform/core/Object.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/TerrainCollider.h"

namespace rl::test {
namespace {

class QueryTest : public PhysicsFixture {};

// A flat square of `quads` × `quads` cells of 2 m (two triangles each, facing up), centred on the
// origin at height 0, appended to v and idx.
void FlatGrid(int quads, std::vector<Vector3>& v, std::vector<uint32_t>& idx) {
  const uint32_t base = uint32_t(v.size());
  const float half = float(quads);
  for (int z = 0; z <= quads; ++z)
    for (int x = 0; x <= quads; ++x) v.push_back({-half + 2.0f * float(x), 0, -half + 2.0f * float(z)});
  for (int z = 0; z < quads; ++z)
    for (int x = 0; x < quads; ++x) {
      const uint32_t a = base + uint32_t(z * (quads + 1) + x), b = a + 1, c = a + uint32_t(quads) + 1,
                     d = c + 1;
      idx.insert(idx.end(), {a, c, b, b, c, d});
    }
}

// Needs no scene, so it is a plain TEST without the fixture and makes its own log capture.
TEST(LayerMaskTest, NamesMasksAndDefinitions) {
  LogCapture log;
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
  EXPECT_EQ(LayerMask::NameToLayer("Water"), 4);
  EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
  // An unknown name gives -1, which must not be used as a shift count; that is why the player
  // layer is asserted to be at least 0 before it is shifted below.
  EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
  EXPECT_EQ(LayerMask::LayerToName(1), "TransparentFX");
  EXPECT_EQ(LayerMask::LayerToName(40), "");
  const int player = LayerMask::NameToLayer("Player");
  ASSERT_GE(player, 0);
  EXPECT_GE(LayerMask::NameToLayer("IgnoreCollision"), 0);
  // Default is layer 0 and gives bit value 1; the unknown name adds no bit and does not spoil the
  // rest of the mask.
  EXPECT_EQ(LayerMask::GetMask({"Default", "Player", "Nope"}), 1 | (1 << player));
  EXPECT_TRUE(LayerMask::Define(20, "Barrier"));
  EXPECT_EQ(LayerMask::NameToLayer("Barrier"), 20);
  // A name belongs to one layer: asking for it again under another number is refused, and the log
  // names the layer that holds it.
  EXPECT_FALSE(LayerMask::Define(21, "Barrier"));
  // Layers are bits of a 32-bit mask, so 31 is the highest number and 32 is refused.
  EXPECT_FALSE(LayerMask::Define(32, "Beyond"));
  EXPECT_TRUE(log.Contains("already layer 20"));
}

TEST_F(QueryTest, RaycastLayerMasksExcludeWhatTheyShould) {
  const int player = LayerMask::NameToLayer("Player");
  Box("Hidden", {0, 0, 2}, {1, 1, 0.2f}).set_layer(LayerMask::NameToLayer("Ignore Raycast"));
  Box("Rider", {0, 0, 4}, {1, 1, 0.2f}).set_layer(player);
  Box("Wall", {0, 0, 6}, {1, 1, 0.2f});
  struct Case {
    int mask;
    const char* expected;  // nullptr: no hit
  };
  const Case cases[] = {
      {Physics::DefaultRaycastLayers, "Rider"},  {Physics::AllLayers, "Hidden"},
      {LayerMask::GetMask({"Default"}), "Wall"}, {LayerMask::GetMask({"Player"}), "Rider"},
      {LayerMask::GetMask({"Water"}), nullptr},  {0, nullptr},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    bool got = Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, c.mask);
    ASSERT_EQ(got, c.expected != nullptr) << "mask " << c.mask;
    if (got) {
      EXPECT_EQ(hit.gameObject->name(), c.expected) << "mask " << c.mask;
    }
  }
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 1.5f, Physics::AllLayers));  // too short
}

TEST_F(QueryTest, RaycastReportsPointNormalDistanceAndTheChildCollider) {
  GameObject& body = Box("Body", {0, 0, 10}, {1, 1, 1});
  GameObject& fin = world.CreateObject("Fin", &body.transform());
  // The offset is local to Body, which puts the fin at (3, 0, 10) in the world with its near face
  // at z = 9.5.
  fin.transform().set_localPosition({3, 0, 0});
  fin.AddComponent<BoxCollider>().size = {1, 1, 1};
  auto& rb = body.AddComponent<Rigidbody>();
  rb.isKinematic = true;
  RaycastHit hit;
  // The direction has length 2 on purpose: the distance must come back in metres, 9.5, and not in
  // multiples of the direction, 4.75.
  ASSERT_TRUE(Physics::Raycast({3, 0, 0}, {0, 0, 2}, hit));
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  EXPECT_NEAR(glm::distance(hit.point, Vector3(3, 0, 9.5f)), 0.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
  EXPECT_TRUE(hit.collider == Handle<Collider>(fin.GetComponent<BoxCollider>()));
  EXPECT_TRUE(hit.gameObject == fin.handle());
  // The fin has no Rigidbody of its own, so its collider counts as part of the parent's body,
  // while collider and gameObject still name the child.
  EXPECT_TRUE(hit.rigidbody == Handle<Rigidbody>(&rb));
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_TRUE(hit.collider == Handle<Collider>(body.GetComponent<BoxCollider>()));
  EXPECT_TRUE(fin.GetComponent<BoxCollider>()->attachedRigidbody() == &rb);
}

TEST_F(QueryTest, EveryRayQueryMeetsATurnedBodyOfBoxesAtItsFacesAndNamesTheChild) {
  // A bike's frame and seat, turned 45 degrees: its world-aligned bounds reach well past it.
  GameObject& bike = world.CreateObject("Bike");
  bike.transform().SetPositionAndRotation({0, 1, 0}, Quat::Euler(0, 45, 0));
  bike.AddComponent<BoxCollider>().size = {0.4f, 0.5f, 1.8f};
  GameObject& seat = world.CreateObject("Seat", &bike.transform());
  seat.transform().set_localPosition({0, 0.35f, -0.3f});
  seat.AddComponent<BoxCollider>().size = {0.3f, 0.2f, 0.6f};
  bike.AddComponent<Rigidbody>().isKinematic = true;
  world.RunFrames(2, 0.02);
  const Collider* frame = bike.GetComponent<BoxCollider>();
  const Collider* saddle = seat.GetComponent<BoxCollider>();
  const Vector3 along = bike.transform().forward();
  auto above = [&](const Vector3& local) {
    return bike.transform().TransformPoint(local) + Vector3(0, 4, 0);
  };
  struct Case {
    const char* what;
    Vector3 origin, direction;
    const Collider* first;  // null: nothing met
    float distance;
    Vector3 normal;
  };
  const Case cases[] = {
      {"down onto the seat", above({0, 0, -0.3f}), Vec3::down, saddle, 4 - 0.45f, Vec3::up},
      {"down onto the frame's nose", above({0, 0, 0.6f}), Vec3::down, frame, 4 - 0.25f, Vec3::up},
      {"into its tail", Vector3(0, 1, 0) - along * 5.0f, along, frame, 5 - 0.9f, -along},
      {"inside its bounds, beside it", Vector3(0.7f, 5, -0.7f), Vec3::down, nullptr, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RaycastHit one;
    std::vector<BatchRay> batch{{c.origin, c.direction, 10}};
    Physics::RaycastBatch(batch);
    const std::vector<RaycastHit> all = Physics::RaycastAll(c.origin, c.direction, 10);
    const bool hit = Physics::Raycast(c.origin, c.direction, one, 10);
    ASSERT_EQ(hit, c.first != nullptr);
    ASSERT_EQ(batch[0].hit, hit);
    if (!hit) {
      EXPECT_TRUE(all.empty());
      continue;
    }
    EXPECT_EQ(one.collider.get(), c.first);
    EXPECT_NEAR(one.distance, c.distance, 1e-4f);
    EXPECT_NEAR(glm::distance(one.normal, c.normal), 0.0f, 1e-4f);
    EXPECT_EQ(batch[0].result.collider.get(), c.first);
    EXPECT_EQ(batch[0].result.distance, one.distance);
    EXPECT_EQ(batch[0].result.point, one.point);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0].collider.get(), c.first);
    EXPECT_EQ(all[0].distance, one.distance);
  }
  // Down through the seat, on into the frame under it: both, nearest first.
  const std::vector<RaycastHit> through = Physics::RaycastAll(above({0, 0, -0.3f}), Vec3::down, 10);
  ASSERT_EQ(through.size(), 2u);
  EXPECT_EQ(through[1].collider.get(), frame);
  EXPECT_NEAR(through[1].distance, 4 - 0.25f, 1e-4f);
}

TEST_F(QueryTest, TriggersAreHitOnlyWhenAsked) {
  GameObject& zone = Box("Zone", {0, 0, 3}, {2, 2, 2});
  zone.GetComponent<BoxCollider>()->isTrigger = true;
  Box("Wall", {0, 0, 8}, {2, 2, 1});
  RaycastHit hit;
  ASSERT_TRUE(
      Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 50, Physics::AllLayers, QueryTriggerInteraction::Collide));
  EXPECT_EQ(hit.gameObject->name(), "Zone");
  ASSERT_TRUE(
      Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 50, Physics::AllLayers, QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.gameObject->name(), "Wall");
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject->name(), "Zone");
  Physics::set_queriesHitTriggers(false);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject->name(), "Wall");
}

TEST_F(QueryTest, RaycastAllAndSphereCast) {
  Box("A", {0, 0, 3}, {1, 1, 1});
  Box("B", {0, 0, 6}, {1, 1, 1});
  // This box covers x from 0.3 to 1.3, so a thin ray along x = 0 passes it while a sphere of
  // radius 0.5 does not.
  Box("C", {0.8f, 0, 9}, {1, 1, 1});
  auto hits = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].gameObject->name(), "A");
  EXPECT_EQ(hits[1].gameObject->name(), "B");
  EXPECT_NEAR(hits[1].distance, 5.5f, 1e-3f);
  // A and B must go first, or the sphere would stop at A and never reach C.
  world.DestroyImmediate(*world.Find("A"));
  world.DestroyImmediate(*world.Find("B"));
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
  ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 100));  // C's edge is 0.3 m off the line
  EXPECT_EQ(hit.gameObject->name(), "C");
  // The distance is how far the sphere's centre travels. With the edge 0.3 m to the side, a radius
  // of 0.5 touches it √(0.25 - 0.09) = 0.4 m before z = 8.5, at 8.1.
  EXPECT_NEAR(hit.distance, 8.5f - std::sqrt(0.25f - 0.09f), 0.04f);  // Bullet rounds box edges by its margin
}

TEST_F(QueryTest, HeightFieldSitsWhereItsDataSays) {
  auto data = std::make_shared<HeightFieldData>();
  data->width = 5;
  data->length = 3;
  data->size = {40, 10, 20};                       // samples every 10 m along X and Z, heights up to 10 m
  data->heights = {0.2f, 0.3f, 0.4f, 0.5f, 0.6f,   // z = 0
                   0.2f, 0.3f, 0.4f, 0.5f, 0.6f,   // z = 10
                   0.3f, 0.4f, 0.5f, 0.6f, 0.7f};  // z = 20
  GameObject& terrain = world.CreateObject("Terrain");
  terrain.transform().set_position({100, -5, 50});
  terrain.AddComponent<TerrainCollider>().terrainData = data;
  const Vector2 probes[] = {{0.5f, 0.5f}, {10, 5}, {25, 15}, {39.5f, 19.5f}, {20, 10}};
  for (const Vector2& p : probes) {
    RaycastHit hit;
    Vector3 origin(100 + p.x, 50, 50 + p.y);
    ASSERT_TRUE(Physics::Raycast(origin, Vec3::down, hit, 100)) << p.x << "," << p.y;
    EXPECT_NEAR(hit.point.y, -5 + data->SampleHeight(p.x, p.y), 0.02f) << p.x << "," << p.y;
    EXPECT_GT(hit.normal.y, 0.9f);
  }
  EXPECT_FALSE(Physics::Raycast({99, 50, 55}, Vec3::down, 100));  // just off its corner
}

TEST_F(QueryTest, MeshWithAnIndexPastItsVerticesIsRefusedNotRead) {
  LogCapture log;
  GameObject& bad = world.CreateObject("BadRoad");
  // Three vertices allow indices 0 to 2; the 7 makes the whole mesh unusable, so it must leave no
  // collision behind.
  bad.AddComponent<MeshCollider>().SetMesh({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}}, {0, 1, 7});
  GameObject& good = world.CreateObject("Road");
  // Moved 20 m aside so that a ray meant for one mesh cannot meet the other.
  good.transform().set_position({20, 0, 0});
  good.AddComponent<MeshCollider>().SetMesh({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}}, {0, 1, 2});
  world.RunFrames(2, 0.02);
  EXPECT_TRUE(log.Contains("BadRoad"));
  // Both rays fall on the same local point, (-2, 2), inside the triangle. The index is the one
  // difference between the meshes, so it must be what decides hit or miss.
  EXPECT_FALSE(Physics::Raycast({-2, 5, 2}, Vec3::down, 10));
  EXPECT_TRUE(Physics::Raycast({18, 5, 2}, Vec3::down, 10));
}

TEST_F(QueryTest, ALoadedScenesLargeMeshesHaveTheirHeightMapsBeforeItsFirstFrame) {
  std::vector<Vector3> v;
  std::vector<uint32_t> idx;
  FlatGrid(16, v, idx);  // 512 triangles
  world.CreateObject("Road").AddComponent<MeshCollider>().SetMesh(v, idx);
  world.CreateObject("Kerb").AddComponent<MeshCollider>().SetMesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}},
                                                                  {0, 1, 2});
  EXPECT_EQ(physics.heightMapCount(), 0);
  world.SceneLoaded();                     // as the scene manager does once a scene is built
  EXPECT_EQ(physics.heightMapCount(), 1);  // the road's; a small mesh is walked at once
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({3, 5, 3}, Vec3::down, hit, 10));
  EXPECT_NEAR(hit.distance, 5, 1e-4f);
}

// Meshes of the same size loaded one after another, as circuits are race after race: each one's
// rays must meet it where it lies, never skip it by another mesh's height map.
TEST_F(QueryTest, EachLoadedMeshIsMetWhereItLiesAfterAnotherOfItsSize) {
  struct Case {
    const char* name;
    float lift;    // metres the mesh's vertices are raised
    float scaleY;  // its object's scale
  };
  const Case cases[] = {
      {"flat at 0", 0, 1},
      {"the same size raised 3 m", 3, 1},
      {"the same raised mesh scaled up twice", 3, 2},
      {"the first one again", 0, 1},
  };
  for (const Case& c : cases) {
    std::vector<Vector3> v;
    std::vector<uint32_t> idx;
    FlatGrid(16, v, idx);  // 512 triangles: it gets a height map
    for (Vector3& p : v) p.y += c.lift;
    GameObject& road = world.CreateObject("Road");
    road.transform().set_localScale({1, c.scaleY, 1});
    road.AddComponent<MeshCollider>().SetMesh(v, idx);
    world.SceneLoaded();
    EXPECT_EQ(physics.heightMapCount(), 1) << c.name;
    // Straight down from 8 m to a metre below the surface: above every other mesh's.
    const float surface = c.lift * c.scaleY;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({3, 8, 3}, Vec3::down, hit, 9 - surface)) << c.name;
    EXPECT_NEAR(hit.point.y, surface, 1e-3f) << c.name;
    world.DestroyImmediate(road);
  }
}

// Rays skimming a large mesh leave it out when they clear every triangle; a thin fin rising from
// it, a ray sloping down to it and the mesh's own scale and turn must still be met exactly.
TEST_F(QueryTest, RaysOverALargeMeshStillMeetAThinFinAndTheFloor) {
  std::vector<Vector3> v;
  std::vector<uint32_t> idx;
  FlatGrid(20, v, idx);  // 800 triangles of 2 m, -20…20 m on X and Z
  const uint32_t fin = uint32_t(v.size());
  v.insert(v.end(), {{0, 0, 0}, {0.2f, 0, 0}, {0.1f, 1.2f, 0}});
  idx.insert(idx.end(), {fin, fin + 1, fin + 2});
  GameObject& ground = world.CreateObject("Ground");
  ground.transform().SetPositionAndRotation({5, 1, -3}, Quat::Euler({0, 90, 0}));
  ground.transform().set_localScale({1.5f, 1, 1.5f});
  ground.AddComponent<MeshCollider>().SetMesh(v, idx);
  world.RunFrames(2, 0.02);
  const Transform& t = ground.transform();

  struct Case {
    const char* name;
    Vector3 from, to;  // mesh frame
    bool hits;
    Vector3 at;  // mesh frame, where it meets the mesh
  };
  const Case cases[] = {
      {"across the fin at half its height", {0.1f, 0.5f, -9}, {0.1f, 0.5f, 9}, true, {0.1f, 0.5f, 0}},
      {"over the fin's tip", {0.1f, 1.3f, -9}, {0.1f, 1.3f, 9}, false, {}},
      {"beside the fin", {6, 0.5f, -9}, {6, 0.5f, 9}, false, {}},
      {"sloping down to the floor", {-10, 1, -10}, {-6, -1, -10}, true, {-8, 0, -10}},
      {"down across the fin near its tip", {0.1f, 1.3f, -0.3f}, {0.1f, 0.7f, 0.3f}, true, {0.1f, 1.0f, 0}},
      {"off the mesh", {30, 0.2f, -9}, {30, 0.2f, 9}, false, {}},
  };
  for (const Case& c : cases) {
    const Vector3 from = t.TransformPoint(c.from), to = t.TransformPoint(c.to);
    RaycastHit hit;
    const bool hits = Physics::Raycast(from, to - from, hit, Vec3::Distance(from, to));
    ASSERT_EQ(hits, c.hits) << c.name;
    EXPECT_EQ(Physics::RaycastAll(from, to - from, Vec3::Distance(from, to)).size(), c.hits ? 1u : 0u)
        << c.name;
    if (hits) {
      EXPECT_LT(Vec3::Distance(hit.point, t.TransformPoint(c.at)), 0.03f) << c.name;
    }
  }
}

// Short rays onto a large mesh test only the triangles near them; every hit must still be the one
// a test of every triangle gives: over bumps, long slivers lying across many cells, a wall seen
// edge-on from above, a single huge triangle and the mesh's own turn and scale.
TEST_F(QueryTest, ShortRaysOntoALargeMeshMeetTheNearestTriangleAsATestOfEveryTriangleDoes) {
  std::vector<Vector3> v;
  std::vector<uint32_t> idx;
  constexpr int kQuads = 30;  // 1,800 triangles of 2 m over a bumpy patch, -30…30 m
  for (int z = 0; z <= kQuads; ++z)
    for (int x = 0; x <= kQuads; ++x) {
      const float px = -30.0f + 2.0f * float(x), pz = -30.0f + 2.0f * float(z);
      v.push_back({px, 0.6f * std::sin(px * 0.7f) * std::cos(pz * 0.45f), pz});
    }
  for (int z = 0; z < kQuads; ++z)
    for (int x = 0; x < kQuads; ++x) {
      const uint32_t a = uint32_t(z * (kQuads + 1) + x), b = a + 1, c = a + kQuads + 1, d = c + 1;
      idx.insert(idx.end(), {a, c, b, b, c, d});
    }
  auto tri = [&](Vector3 a, Vector3 b, Vector3 c) {
    const uint32_t f = uint32_t(v.size());
    v.insert(v.end(), {a, b, c});
    idx.insert(idx.end(), {f, f + 1, f + 2});
  };
  for (int i = 0; i < 12; ++i) {  // a fan of slivers a metre up, lying diagonally across the patch
    const float a = float(i) * 0.26f;
    tri({-20, 1, -20}, {-20 + 40 * std::cos(a), 1.0f + 0.1f * float(i), -20 + 40 * std::sin(a)},
        {-20 + 40 * std::cos(a + 0.02f), 1.0f + 0.1f * float(i), -20 + 40 * std::sin(a + 0.02f)});
  }
  tri({5, -1, -10}, {15, -1, 10}, {10, 3, 0});                    // a wall, edge-on from above
  tri({-400, -2.5f, -400}, {400, -2.5f, -400}, {0, -2.5f, 500});  // one huge floor
  GameObject& ground = world.CreateObject("Ground");
  ground.transform().SetPositionAndRotation({3, -1, 7}, Quat::Euler({0, 35, 0}));
  ground.transform().set_localScale({1.25f, 1, 0.8f});
  ground.AddComponent<MeshCollider>().SetMesh(v, idx);
  world.RunFrames(2, 0.02);
  const Transform& t = ground.transform();

  // Every triangle, in the world: the nearest crossing of the segment (Bullet's test, with the
  // normal facing the ray's start).
  std::vector<Vector3> w(v.size());
  for (size_t i = 0; i < v.size(); ++i) w[i] = t.TransformPoint(v[i]);
  auto nearest = [&](const Vector3& from, const Vector3& to, float& fraction, Vector3& normal) {
    bool hit = false;
    fraction = 1;
    for (size_t k = 0; k < idx.size(); k += 3) {
      const Vector3 a = w[idx[k]], b = w[idx[k + 1]], c = w[idx[k + 2]];
      Vector3 n = glm::cross(b - a, c - a);
      const float da = glm::dot(n, from - a), db = glm::dot(n, to - a);
      if (da * db >= 0) continue;
      const float f = da / (da - db);
      if (!(f < fraction)) continue;
      const Vector3 p = from + (to - from) * f;
      const float tol = -1e-4f * glm::dot(n, n);
      if (glm::dot(glm::cross(a - p, b - p), n) < tol || glm::dot(glm::cross(b - p, c - p), n) < tol ||
          glm::dot(glm::cross(c - p, a - p), n) < tol)
        continue;
      fraction = f;
      normal = Vec3::Normalized(da > 0 ? n : -n);
      hit = true;
    }
    return hit;
  };

  std::mt19937 rng(5);
  std::uniform_real_distribution<float> across(-45, 45), up(-3, 3), reach(0.2f, 8), lean(-1, 1);
  int hits = 0, slivers = 0;
  for (int i = 0; i < 3000; ++i) {
    const Vector3 from = t.TransformPoint({across(rng), up(rng), across(rng)});
    const Vector3 dir = Vec3::Normalized({lean(rng), i % 3 == 0 ? -1.0f : lean(rng), lean(rng)});
    const float length = reach(rng);
    float fraction = 1;
    Vector3 normal(0);
    const bool expected = nearest(from, from + dir * length, fraction, normal);
    RaycastHit hit;
    const bool got = Physics::Raycast(from, dir, hit, length);
    ASSERT_EQ(got, expected) << "ray " << i;
    std::vector<BatchRay> batch = {{from, dir, length}};
    Physics::RaycastBatch(batch);
    ASSERT_EQ(batch[0].hit, expected) << "ray " << i;
    EXPECT_EQ(Physics::RaycastAll(from, dir, length).size(), expected ? 1u : 0u) << "ray " << i;
    if (!expected) continue;
    ++hits;
    if (t.InverseTransformPoint(hit.point).y > 0.9f) ++slivers;  // the bumps reach 0.6 m
    EXPECT_NEAR(hit.distance, fraction * length, 1e-4f + 1e-5f * length) << "ray " << i;
    EXPECT_GT(glm::dot(hit.normal, normal), 0.9999f) << "ray " << i;
    EXPECT_NEAR(batch[0].result.distance, hit.distance, 1e-5f) << "ray " << i;
  }
  EXPECT_GT(hits, 1000);
  EXPECT_GT(slivers, 10);
}

// A sensor bundle over several large meshes (one turned, the others only moved) proves clearance
// against one map of them all; it must still meet every fin and slope single rays meet, and keep
// up when a mesh is raised, another removed and a new one added.
TEST_F(QueryTest, RaycastBatchOverSeveralLargeMeshesMeetsWhatSingleRaysMeet) {
  auto field = [&](const char* name, const Vector3& at, const Quaternion& turn,
                   const Vector3& fin) -> GameObject& {
    std::vector<Vector3> v;
    std::vector<uint32_t> idx;
    FlatGrid(16, v, idx);  // 512 triangles of 2 m, -16…16 m
    const uint32_t f = uint32_t(v.size());
    v.insert(v.end(), {fin, fin + Vector3(0.3f, 0, 0), fin + Vector3(0.15f, 1.5f, 0)});
    idx.insert(idx.end(), {f, f + 1, f + 2});
    GameObject& o = world.CreateObject(name);
    o.transform().SetPositionAndRotation(at, turn);
    o.AddComponent<MeshCollider>().SetMesh(v, idx);
    return o;
  };
  GameObject* a = &field("A", {0, 0, 0}, Quat::identity, {0, 0, 0});
  GameObject& b = field("B", {34, 0.5f, 0}, Quat::identity, {4, 0, 4});
  field("C", {0, 0, 34}, Quat::Euler({0, 30, 0}), {-3, 0, 2});
  world.RunFrames(2, 0.02);

  std::mt19937 rng(11);
  std::uniform_real_distribution<float> across(-20, 54), height(0.2f, 2.2f), turn(0, 360), dip(-2, 9),
      reach(4, 40);
  std::vector<BatchRay> rays;
  for (int i = 0; i < 400; ++i)
    rays.push_back({{across(rng), height(rng), across(rng)},
                    Quat::Euler({dip(rng), turn(rng), 0}) * Vec3::forward,
                    reach(rng)});
  auto check = [&](const char* when) {
    std::vector<BatchRay> batch = rays;
    Physics::RaycastBatch(batch);
    int hits = 0;
    for (size_t i = 0; i < rays.size(); ++i) {
      RaycastHit one;
      const bool got = Physics::Raycast(rays[i].origin, rays[i].direction, one, rays[i].maxDistance);
      ASSERT_EQ(batch[i].hit, got) << when << ", ray " << i;
      if (!got) continue;
      ++hits;
      EXPECT_EQ(batch[i].result.collider.get(), one.collider.get()) << when << ", ray " << i;
      EXPECT_EQ(batch[i].result.distance, one.distance) << when << ", ray " << i;
    }
    EXPECT_GT(hits, 40) << when;
  };
  check("as built");
  b.transform().set_position({34, 1.7f, 0});
  check("B raised");
  world.DestroyImmediate(*a);
  field("D", {-30, -0.5f, -30}, Quat::identity, {1, 0, -1});
  world.RunFrames(1, 0.02);
  check("A gone, D added");
}

// Bullet's ray cast of a box missed a 2 km slab on about one ray in seven far from its centre;
// every query must meet it, at the point the plane of its top face gives.
TEST_F(QueryTest, RaysOntoALargeSlabFarFromItsCentreAllHitItsTop) {
  struct Slab {
    const char* what;
    Vector3 centre;
    Quaternion rotation;
  };
  const Slab slabs[] = {
      {"level", {0, -0.5f, 0}, Quat::identity},
      {"tilted", {30, 2, -20}, Quat::Euler({4, 30, -3})},
  };
  for (const Slab& slab : slabs) {
    GameObject& ground = Box("Slab", slab.centre, {2000, 1, 2000}, slab.rotation);
    world.RunFrames(1, 0.02);
    const Vector3 up = slab.rotation * Vec3::up, top = slab.centre + up * 0.5f;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> across(-950, 950), height(0.1f, 3), lean(-0.6f, 0.6f);
    std::vector<BatchRay> rays;
    std::vector<Vector3> expected;
    std::vector<float> distances;
    for (int i = 0; i < 400; ++i) {
      const Vector3 origin = top + slab.rotation * Vector3(across(rng), height(rng), across(rng));
      const Vector3 dir = Vec3::Normalized(slab.rotation * Vector3(lean(rng), -1, lean(rng)));
      const float along = Vec3::Dot(top - origin, up) / Vec3::Dot(dir, up);
      rays.push_back({origin, dir, along + 0.5f});
      expected.push_back(origin + dir * along);
      distances.push_back(along);
    }
    Physics::RaycastBatch(rays);
    for (size_t i = 0; i < rays.size(); ++i) {
      const BatchRay& r = rays[i];
      RaycastHit hit;
      ASSERT_TRUE(Physics::Raycast(r.origin, r.direction, hit, r.maxDistance)) << slab.what << ", ray " << i;
      EXPECT_LT(glm::length(hit.point - expected[i]), 2e-3f) << slab.what << ", ray " << i;
      EXPECT_NEAR(hit.distance, distances[i], 2e-3f) << slab.what << ", ray " << i;
      EXPECT_GT(Vec3::Dot(hit.normal, up), 0.9999f) << slab.what << ", ray " << i;
      EXPECT_EQ(hit.collider.get(), ground.GetComponent<BoxCollider>()) << slab.what << ", ray " << i;
      const std::vector<RaycastHit> all = Physics::RaycastAll(r.origin, r.direction, r.maxDistance);
      ASSERT_EQ(all.size(), 1u) << slab.what << ", ray " << i;
      EXPECT_EQ(all[0].point, hit.point) << slab.what << ", ray " << i;
      EXPECT_EQ(all[0].distance, hit.distance) << slab.what << ", ray " << i;
      ASSERT_TRUE(r.hit) << slab.what << ", ray " << i;
      EXPECT_EQ(r.result.point, hit.point) << slab.what << ", ray " << i;
      EXPECT_EQ(r.result.distance, hit.distance) << slab.what << ", ray " << i;
      // Short of the face: nothing.
      EXPECT_FALSE(Physics::Raycast(r.origin, r.direction, distances[i] - 0.01f))
          << slab.what << ", ray " << i;
    }
    // A ray from inside the slab meets no face of it.
    EXPECT_FALSE(Physics::Raycast(top - up * 0.5f + slab.rotation * Vector3(500, 0, 500), up, 2.0f))
        << slab.what;
    world.DestroyImmediate(ground);
  }
}

// A rider's sensor bundle: the batch must give each ray the hit one Raycast per ray gives, look
// past the rider's own colliders the way a sensor does, and see a field changed just before it.
TEST_F(QueryTest, ASensorBundleRiddenFrameByFrameSeesWhatIsThereEachFrame) {
  // A rider's bundle keeps what does not move around it from frame to frame: what comes, goes,
  // moves or changes ahead must still be seen the frame it does.
  GameObject& rider = world.CreateObject("Rider");
  rider.AddComponent<BoxCollider>().size = {0.4f, 0.5f, 1.8f};
  rider.AddComponent<Rigidbody>().isKinematic = true;
  GameObject& other = world.CreateObject("Other");
  other.AddComponent<BoxCollider>().size = {0.4f, 0.5f, 1.8f};
  other.AddComponent<Rigidbody>().isKinematic = true;
  Ground(0);
  GameObject* block = nullptr;
  // The batch passes over whatever hangs under this root. The rays start inside the rider's own
  // box, so the comparison below has to skip it as well.
  const Transform& root = rider.transform();
  for (int frame = 0; frame < 120; ++frame) {
    SCOPED_TRACE(::testing::Message() << "frame " << frame);
    // 0.25 m a frame is 12.5 m/s, so surroundings kept from an earlier frame soon have to be
    // renewed.
    const Vector3 at(0, 1, 0.25f * float(frame));
    rider.transform().set_position(at);
    // At frame 60 the neighbour jumps 3 m from one side to the other, which a remembered position
    // would miss.
    other.transform().set_position(at + Vector3(frame < 60 ? 1.5f : -1.5f, 0, 6));  // another rider alongside
    // Appears 10 m ahead, within the 18 m reach of the forward ray, so it must be met in this same
    // frame.
    if (frame == 20) block = &Box("Block", at + Vector3(0, 0, 10), {2, 2, 1});
    // Moved to the right and ahead, out of the forward ray's way and into that of the 30° ray.
    if (frame == 40) block->transform().set_position(at + Vector3(3, 0, 6));
    if (frame == 70) block->GetComponent<BoxCollider>()->size = {8, 2, 1};
    if (frame == 90) world.DestroyImmediate(*block);
    world.RunFrames(1, 0.02);
    std::vector<BatchRay> rays;
    for (float a : {-90.0f, -30.0f, 0.0f, 30.0f, 90.0f})
      rays.push_back({at, Quat::Euler(0, a, 0) * Vec3::forward, 18});
    Physics::RaycastBatch(rays, &root);
    for (const BatchRay& r : rays) {
      const RaycastHit* expected = nullptr;
      // Kept in a named variable because expected points into it.
      const std::vector<RaycastHit> all = Physics::RaycastAll(r.origin, r.direction, r.maxDistance);
      for (const RaycastHit& h : all)
        if (!(h.transform && &h.transform->root() == &root)) {
          // The hits come nearest first, so the first one outside the rider's hierarchy is the one
          // a sensor should report.
          expected = &h;
          break;
        }
      ASSERT_EQ(r.hit, expected != nullptr);
      if (!expected) continue;
      EXPECT_EQ(r.result.collider.get(), expected->collider.get());
      EXPECT_NEAR(r.result.distance, expected->distance, 1e-4f);
    }
  }
}

TEST_F(QueryTest, RaycastBatchGivesTheHitsOfOneRaycastPerRay) {
  GameObject& rider = world.CreateObject("Rider");
  rider.transform().set_position({0, 1, 0});
  rider.AddComponent<Rigidbody>().isKinematic = true;
  GameObject& body = world.CreateObject("Body");
  body.transform().SetParent(&rider.transform(), false);
  body.AddComponent<BoxCollider>().size = {0.6f, 1.2f, 2};
  GameObject& fairing = world.CreateObject("Fairing");
  fairing.transform().SetParent(&rider.transform(), false);
  fairing.transform().set_localPosition({0, 0, 1.3f});
  fairing.AddComponent<BoxCollider>().size = {0.8f, 0.8f, 0.4f};
  Ground(0);
  Box("Other", {3, 1, 8}, {0.6f, 1.2f, 2});
  GameObject& wall = Box("Wall", {-6, 1, 0}, {0.5f, 3, 40});
  Box("Gate", {0, 1, 20}, {12, 3, 0.2f}).GetComponent<BoxCollider>()->isTrigger = true;
  Box("Hidden", {6, 1, -4}, {1, 3, 1}).set_layer(LayerMask::NameToLayer("Ignore Raycast"));
  world.RunFrames(2, 0.02);
  const Transform& root = rider.transform();

  // What a sensor sees: the nearest collider not of its own hierarchy.
  auto sensor = [&](const Vector3& origin, const Vector3& direction, float reach, RaycastHit& hit) {
    for (const RaycastHit& h : Physics::RaycastAll(origin, direction, reach)) {
      const Transform* t = h.transform.get();
      if (t && &t->root() == &root) continue;
      hit = h;
      return true;
    }
    return false;
  };
  auto check = [&](const char* when) {
    std::vector<BatchRay> rays;
    for (int i = 0; i < 24; ++i)
      for (float y : {0.2f, 1.0f, 1.9f}) {
        const float a = float(i) * 15.0f;
        rays.push_back(
            {{0, y, 0}, Quat::Euler({float(i % 3) * 4 - 4, a, 0}) * Vec3::forward, 5.0f + float(i % 4) * 8});
      }
    rays.push_back({{0, 1, 0}, {0, 0, 0}, 10});     // no direction
    rays.push_back({{0, 1, 0}, {0, 0, 1}, 0});      // no reach
    rays.push_back({{0, 1, 0}, {0, 0, 1}, 1e9f});   // beyond any length
    rays.push_back({{0, 0.5f, 0}, {0, -1, 0}, 3});  // through the body to the ground
    std::vector<BatchRay> single = rays, passing = rays;
    Physics::RaycastBatch(single);
    Physics::RaycastBatch(passing, &root);
    int hits = 0;
    for (size_t i = 0; i < rays.size(); ++i) {
      RaycastHit one;
      const bool got = Physics::Raycast(rays[i].origin, rays[i].direction, one, rays[i].maxDistance);
      ASSERT_EQ(single[i].hit, got) << when << ", ray " << i;
      if (got) {
        EXPECT_EQ(single[i].result.collider.get(), one.collider.get()) << when << ", ray " << i;
        EXPECT_EQ(single[i].result.distance, one.distance) << when << ", ray " << i;
        EXPECT_EQ(single[i].result.point, one.point) << when << ", ray " << i;
      }
      const bool past = sensor(rays[i].origin, rays[i].direction, rays[i].maxDistance, one);
      ASSERT_EQ(passing[i].hit, past) << when << ", ray " << i;
      if (past) {
        ++hits;
        EXPECT_EQ(passing[i].result.collider.get(), one.collider.get()) << when << ", ray " << i;
        EXPECT_NEAR(passing[i].result.distance, one.distance, 1e-4f) << when << ", ray " << i;
        EXPECT_NE(&passing[i].result.transform->root(), &root) << when << ", ray " << i;
      }
    }
    EXPECT_GT(hits, 10) << when;
  };
  check("as built");
  // Changed after the last step, right before the batch: the batch sees the new shapes.
  wall.GetComponent<BoxCollider>()->size = {0.5f, 3, 4};
  Physics::set_queriesHitTriggers(false);
  check("wall shortened, triggers ignored");
  std::vector<BatchRay> toWall = {{{0, 1, 10}, {-1, 0, 0}, 20}};
  Physics::RaycastBatch(toWall, &root);
  EXPECT_FALSE(toWall[0].hit);  // the wall now ends 2 m from the centre
  wall.GetComponent<BoxCollider>()->isTrigger = true;
  Physics::set_queriesHitTriggers(true);
  toWall = {{{0, 1, 1}, {-1, 0, 0}, 20}};
  Physics::RaycastBatch(toWall, &root);
  ASSERT_TRUE(toWall[0].hit);
  EXPECT_EQ(toWall[0].result.gameObject->name(), "Wall");
}

}  // namespace
}  // namespace rl::test
