// Render components without a renderer: the state game logic reads must behave the same headless.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <utility>

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/Terrain.h"

namespace {

using rl::Vector3;

// ---- cameras ----

class CameraState : public ::testing::Test {
 protected:
  // Makes an object carrying one camera. Depth is assigned after the component is added, so the
  // camera list has to follow the depth a camera has when the list is read, not the one it started
  // with. Without a tag argument the object keeps its default tag.
  rl::Camera& Add(const char* name, float depth, const char* tag = nullptr) {
    rl::GameObject& go = world.CreateObject(name);
    if (tag) go.set_tag(tag);
    rl::Camera& c = go.AddComponent<rl::Camera>();
    c.depth = depth;
    return c;
  }
  // Allcameras() and main() are static, so a new world per test keeps the cameras of one test out
  // of the lists of the next.
  rl::World world;
};

// The cameras are made in the order 5, -1, 2 and expected as -1, 2, 5, so creation order cannot
// pass for depth order.
TEST_F(CameraState, EnabledCamerasInDepthOrderAndMainPrefersTheTag) {
  rl::Camera& minimap = Add("Minimap", 5);
  rl::Camera& chase = Add("Chase", -1, "MainCamera");
  rl::Camera& overlay = Add("Overlay", 2);
  EXPECT_EQ(rl::Camera::allCameras(), (std::vector<rl::Camera*>{&chase, &overlay, &minimap}));
  EXPECT_EQ(rl::Camera::main(), &chase);

  // A disabled camera leaves the list and stops being main() at once; no frame has to run. The
  // fallback is then the minimap, although the overlay has the lower depth (2 against 5).
  chase.set_enabled(false);
  EXPECT_EQ(rl::Camera::allCameras(), (std::vector<rl::Camera*>{&overlay, &minimap}));
  EXPECT_EQ(rl::Camera::main(), &minimap);  // no tagged camera left: the first one made
  overlay.gameObject().SetActive(false);
  EXPECT_EQ(rl::Camera::allCameras(), (std::vector<rl::Camera*>{&minimap}));

  // The lists are read only after one more frame has run, which gives the destruction time to take
  // effect.
  world.Destroy(minimap.gameObject());
  world.RunFrames(1, 0.02);
  EXPECT_TRUE(rl::Camera::allCameras().empty());
  EXPECT_EQ(rl::Camera::main(), nullptr);
  // The camera kept its tag while disabled. It is also the only candidate now, since the overlay's
  // object is still inactive.
  chase.set_enabled(true);
  EXPECT_EQ(rl::Camera::main(), &chase);
  EXPECT_EQ(rl::RenderDevice::Current(), nullptr);  // headless: no engine was ever made
}

TEST_F(CameraState, ProjectionFollowsFovAndViewportRect) {
  rl::Camera& cam = Add("Cam", 0);
  cam.transform().set_position({0, 0, -10});
  cam.fieldOfView = 90;
  cam.rect = {0.5f, 0, 0.5f, 1};  // right half of a 1280 × 720 screen: 640 × 720
  EXPECT_FLOAT_EQ(cam.aspect(), 640.0f / 720.0f);
  const rl::Rect px = cam.pixelRect();
  EXPECT_EQ(px, (rl::Rect{640, 0, 640, 720}));

  struct Case {
    Vector3 world, viewport;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0.5f, 0.5f, 10}},                          // straight ahead
      {{0, 10, 0}, {0.5f, 1.0f, 10}},                         // 45° up is the top edge at fov 90
      {{10 * 640.0f / 720.0f, 0, 0}, {1.0f, 0.5f, 10}},       // right edge
      {{0, -5, 10}, {0.5f, 0.5f - 0.5f * 5.0f / 20.0f, 20}},  // farther away, below
  };
  for (const Case& c : cases) {
    const Vector3 v = cam.WorldToViewportPoint(c.world);
    EXPECT_NEAR(v.x, c.viewport.x, 1e-4f);
    EXPECT_NEAR(v.y, c.viewport.y, 1e-4f);
    EXPECT_NEAR(v.z, c.viewport.z, 1e-4f);
  }
  // Screen points land inside the camera's own rectangle.
  const Vector3 s = cam.WorldToScreenPoint({0, 0, 0});
  EXPECT_NEAR(s.x, 640 + 320, 1e-3f);
  EXPECT_NEAR(s.y, 360, 1e-3f);

  // A camera turned to look along +X sees a point on +X straight ahead.
  cam.transform().set_eulerAngles({0, 90, 0});
  const Vector3 side = cam.WorldToViewportPoint({5, 0, -10});
  EXPECT_NEAR(side.x, 0.5f, 1e-4f);
  EXPECT_NEAR(side.z, 5, 1e-4f);
}

TEST_F(CameraState, InstantiatedCameraKeepsItsFieldsAndJoinsTheList) {
  rl::Camera& cam = Add("Cam", 3);
  cam.fieldOfView = 42;
  cam.farClipPlane = 250;
  rl::GameObject& copy = world.Instantiate(cam.gameObject());
  rl::Camera* c = copy.GetComponent<rl::Camera>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->fieldOfView, 42);
  EXPECT_EQ(c->farClipPlane, 250);
  // The original and its copy: instantiating registers the new camera without any further call.
  EXPECT_EQ(rl::Camera::allCameras().size(), 2u);
}

// ---- meshes ----

struct PrimitiveCase {
  rl::PrimitiveType type;
  // Full width, height and depth of the bounds, not the half sizes held in extents.
  Vector3 size;
};

class PrimitiveShape : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveShape, BoundsSizeAndEveryTriangleFacesItsNormals) {
  const PrimitiveCase c = GetParam();
  const rl::Mesh& m = *rl::Mesh::Primitive(c.type);
  EXPECT_NEAR(glm::length(m.bounds.size() - c.size), 0, 1e-4f) << m.name;
  EXPECT_NEAR(glm::length(m.bounds.center), 0, 1e-4f) << m.name;
  ASSERT_EQ(m.triangles.size() % 3, 0u);
  ASSERT_FALSE(m.triangles.empty());
  for (size_t t = 0; t < m.triangles.size(); t += 3) {
    const uint32_t a = m.triangles[t], b = m.triangles[t + 1], d = m.triangles[t + 2];
    ASSERT_LT(std::max({a, b, d}), m.vertices.size());
    // Clockwise seen from the front: the cross product points where the normals do.
    const Vector3 face = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[d] - m.vertices[a]);
    EXPECT_GT(glm::dot(face, m.normals[a] + m.normals[b] + m.normals[d]), 0)
        << m.name << " triangle " << t / 3;
  }
  EXPECT_EQ(m.normals.size(), m.vertices.size());
  EXPECT_EQ(m.uv.size(), m.vertices.size());
  EXPECT_EQ(m.tangents.size(), m.vertices.size());
}

INSTANTIATE_TEST_SUITE_P(All, PrimitiveShape,
                         ::testing::Values(PrimitiveCase{rl::PrimitiveType::Cube, {1, 1, 1}},
                                           PrimitiveCase{rl::PrimitiveType::Sphere, {1, 1, 1}},
                                           PrimitiveCase{rl::PrimitiveType::Cylinder, {1, 2, 1}},
                                           PrimitiveCase{rl::PrimitiveType::Capsule, {1, 2, 1}},
                                           PrimitiveCase{rl::PrimitiveType::Plane, {10, 0, 10}},
                                           PrimitiveCase{rl::PrimitiveType::Quad, {1, 1, 0}}));

TEST(MeshState, QuadFacesBackAndPlaneFacesUp) {
  for (const Vector3& n : rl::Mesh::Primitive(rl::PrimitiveType::Quad)->normals)
    EXPECT_EQ(n, Vector3(0, 0, -1));
  for (const Vector3& n : rl::Mesh::Primitive(rl::PrimitiveType::Plane)->normals)
    EXPECT_EQ(n, Vector3(0, 1, 0));
}

TEST(MeshState, RecalculateNormalsAndBoundsFromTriangles) {
  rl::Mesh m;
  // A floor quad wound clockwise seen from above, 2 m off the origin.
  m.vertices = {{2, 1, 2}, {2, 1, 4}, {4, 1, 4}, {4, 1, 2}};
  // Both triangles share the diagonal from vertex 0 to vertex 2. For the first, the edges (0, 0,
  // 2) and (2, 0, 2) have the cross product (0, 4, 0), which points up.
  m.triangles = {0, 1, 2, 0, 2, 3};
  m.RecalculateNormals();
  m.RecalculateBounds();
  for (const Vector3& n : m.normals) EXPECT_NEAR(glm::length(n - Vector3(0, 1, 0)), 0, 1e-6f);
  // The corners span (2, 1, 2) to (4, 1, 4): the centre is their midpoint and the extents are half
  // the span, zero in y for a flat mesh.
  EXPECT_EQ(m.bounds.center, Vector3(3, 1, 3));
  EXPECT_EQ(m.bounds.extents, Vector3(1, 0, 1));

  // Only growth is required of the version, not a step of exactly one.
  const uint64_t v = m.version();
  m.MarkChanged();
  EXPECT_GT(m.version(), v);
  m.Clear();
  EXPECT_EQ(m.vertexCount(), 0);
  EXPECT_EQ(m.bounds.center, Vector3(3, 1, 3));  // fixed bounds survive a clear (skid marks)
}

TEST(MeshState, FilterMeshCopiesSoTheSharedPrimitiveStaysIntact) {
  rl::World world;
  rl::GameObject& go = world.CreateObject("Box");
  rl::MeshFilter& f = go.AddComponent<rl::MeshFilter>();
  f.sharedMesh = rl::Mesh::Primitive(rl::PrimitiveType::Cube);
  // The first call to mesh() gives the filter its own copy. From then on edits through it reach
  // this object alone.
  const std::shared_ptr<rl::Mesh>& own = f.mesh();
  EXPECT_NE(own.get(), rl::Mesh::Primitive(rl::PrimitiveType::Cube).get());
  own->vertices[0] = {9, 9, 9};
  EXPECT_NE(rl::Mesh::Primitive(rl::PrimitiveType::Cube)->vertices[0], Vector3(9, 9, 9));
  EXPECT_EQ(f.mesh().get(), own.get());  // second call: the same copy
}

TEST(MeshState, RendererBoundsFollowTheTransform) {
  rl::World world;
  rl::GameObject& go = world.CreateObject("Box");
  go.AddComponent<rl::MeshFilter>().sharedMesh = rl::Mesh::Primitive(rl::PrimitiveType::Cube);
  rl::MeshRenderer& r = go.AddComponent<rl::MeshRenderer>();
  go.transform().set_position({10, 0, 5});
  go.transform().set_localScale({2, 4, 1});
  // The unit cube's half size of 0.5 is scaled by (2, 4, 1) to extents of (1, 2, 0.5), centred on
  // the object's position.
  rl::Bounds b = r.bounds();
  EXPECT_NEAR(glm::length(b.center - Vector3(10, 0, 5)), 0, 1e-5f);
  EXPECT_NEAR(glm::length(b.extents - Vector3(1, 2, 0.5f)), 0, 1e-5f);
  go.transform().set_localScale({1, 1, 1});
  go.transform().set_eulerAngles({0, 45, 0});
  // The earlier result is a plain value and does not follow the transform, so the bounds are read
  // again.
  b = r.bounds();
  // Half width after the turn: 0.5 * cos 45° + 0.5 * sin 45° = 0.7071, the square root of 0.5.
  EXPECT_NEAR(b.extents.x, std::sqrt(0.5f), 1e-5f);  // a box turned 45° is wider
  EXPECT_NEAR(b.extents.y, 0.5f, 1e-5f);
  EXPECT_NE(r.drawMaterial(), nullptr);  // no material set: the default one
}

// ---- particles ----

class Particles : public ::testing::Test {
 protected:
  // The fixed seed makes each run repeatable; tests set the remaining fields before running frames
  // or emitting.
  rl::ParticleSystem& Make(uint32_t seed = 1) {
    rl::GameObject& go = world.CreateObject("Dust");
    rl::ParticleSystem& p = go.AddComponent<rl::ParticleSystem>();
    p.randomSeed = seed;
    return p;
  }
  rl::World world;
};

TEST_F(Particles, EmitAddsAtOnceUpToTheMaximum) {
  rl::ParticleSystem& p = Make();
  // With emission stopped, only the Emit calls can change the count.
  p.Stop();
  p.main.maxParticles = 25;
  p.Emit(10);
  EXPECT_EQ(p.particleCount(), 10);
  // A request that goes over the limit is filled as far as it fits: 15 of these 100 are added to
  // the 10 already there.
  p.Emit(100);
  EXPECT_EQ(p.particleCount(), 25);
  EXPECT_FALSE(p.isPlaying());  // Emit does not start emission
}

TEST_F(Particles, RateOverTimeAndLifetimeSetTheAliveCount) {
  struct Case {
    float rate, lifetime, seconds;
    int alive;
  };
  const Case cases[] = {
      {10, 5, 1.0f, 10},     // all still alive
      {20, 0.5f, 3.0f, 10},  // steady state: rate × lifetime
      {0, 5, 1.0f, 0},
  };
  for (const Case& c : cases) {
    rl::ParticleSystem& p = Make();
    p.emission.rateOverTime = c.rate;
    p.main.startLifetime = c.lifetime;
    world.RunFrames(int(std::lround(c.seconds / 0.02)), 0.02);
    EXPECT_NEAR(p.particleCount(), c.alive, 1) << "rate " << c.rate << " lifetime " << c.lifetime;
    world.Destroy(p.gameObject());
    world.RunFrames(1, 0.02);
  }
}

TEST_F(Particles, StopEndsEmissionAndClearRemovesAll) {
  rl::ParticleSystem& p = Make();
  p.emission.rateOverTime = 50;
  p.main.startLifetime = 1;
  // 25 frames are 0.5 s, so about 25 particles are out and none has reached its 1 s lifetime.
  world.RunFrames(25, 0.02);
  ASSERT_TRUE(p.isPlaying());
  ASSERT_GT(p.particleCount(), 10);
  p.Stop();
  EXPECT_FALSE(p.isPlaying());
  EXPECT_GT(p.particleCount(), 10);  // already out: they live on
  // 60 frames are 1.2 s, longer than the lifetime, so even the youngest particle has expired.
  world.RunFrames(60, 0.02);
  EXPECT_EQ(p.particleCount(), 0);

  p.Play();
  world.RunFrames(10, 0.02);
  EXPECT_GT(p.particleCount(), 0);
  // With true, the living particles are removed at once, before any frame runs.
  p.Stop(true);
  EXPECT_EQ(p.particleCount(), 0);

  // Playing alone is not enough: with the emission module off, a system that was told to play
  // produces nothing.
  p.emission.enabled = false;
  p.Play();
  world.RunFrames(10, 0.02);
  EXPECT_EQ(p.particleCount(), 0);
  EXPECT_FALSE(p.isEmitting());
}

TEST_F(Particles, NonLoopingSystemStopsAfterItsDuration) {
  rl::ParticleSystem& p = Make();
  p.main.loop = false;
  p.main.duration = 0.5f;
  p.emission.rateOverTime = 10;
  // The run lasts 1 s, twice the duration, but emission ends at 0.5 s: 10 per second * 0.5 s = 5
  // particles. They still count at the end only because the default lifetime outlasts the run.
  world.RunFrames(50, 0.02);
  EXPECT_FALSE(p.isPlaying());
  EXPECT_NEAR(p.particleCount(), 5, 1);
}

TEST_F(Particles, GravityAndSpeedMoveParticlesInWorldSpace) {
  rl::ParticleSystem& p = Make();
  p.Stop();
  p.transform().set_position({5, 0, 0});
  // Zero angle and zero radius take the randomness out of the start: the particle begins exactly
  // at the emitter and flies straight along its +Z.
  p.shape.angle = 0;
  p.shape.radius = 0;
  p.main.startSpeed = 2;
  p.main.gravityModifier = 1;
  p.Emit(1);
  // The emitter moves away: a world-space particle stays where it was put.
  p.transform().set_position({50, 0, 0});
  // Half a second at speed 2 moves the particle 1 along z, while gravity brings its vertical speed
  // to -4.905.
  p.Simulate(0.5f);
  ASSERT_EQ(p.particleCount(), 1);
  const auto& q = p.particles()[0];
  EXPECT_NEAR(q.velocity.y, -9.81f * 0.5f, 1e-4f);
  EXPECT_NEAR(q.velocity.z, 2, 1e-5f);  // along the emitter's +Z
  EXPECT_NEAR(q.position.x, 5, 1e-5f);
  EXPECT_NEAR(q.position.z, 1, 1e-5f);
}

TEST_F(Particles, SameSeedSameParticlesAndTheGameSequenceIsUntouched) {
  rl::ParticleSystem& a = Make(42);
  rl::ParticleSystem& b = Make(42);
  a.shape.shapeType = b.shape.shapeType = rl::ParticleSystemShapeType::Sphere;
  a.shape.radius = b.shape.radius = 2;
  // All of the first system's particles are drawn before the second starts. If both took numbers
  // from one common sequence, the second would continue where the first ended and the velocities
  // would differ.
  a.Emit(20);
  b.Emit(20);
  // Fatal because the loop uses one index for both particle lists.
  ASSERT_EQ(a.particleCount(), b.particleCount());
  for (int i = 0; i < a.particleCount(); ++i) {
    EXPECT_EQ(a.particles()[i].velocity, b.particles()[i].velocity);
    EXPECT_LE(glm::length(a.particles()[i].position - a.transform().position()), 2.0f + 1e-4f);
  }
}

// ---- terrain ----

class TerrainQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    data = std::make_shared<rl::TerrainData>();
    // Five samples per side enclose four cells: 40 / 4 = 10 m in x and 80 / 4 = 20 m in z.
    data->SetHeightmap(5, {40, 10, 80});  // cells 10 m × 20 m
    go = &world.CreateObject("Terrain");
    // An offset on every axis shows up any query that forgets to convert from world to local
    // coordinates.
    go->transform().set_position({100, 2, 200});
    terrain = &go->AddComponent<rl::Terrain>();
    // The terrain and the fixture share this data, so heights and layers that a test sets later
    // are seen by the terrain.
    terrain->terrainData = data;
  }
  rl::World world;
  std::shared_ptr<rl::TerrainData> data;
  rl::GameObject* go = nullptr;
  rl::Terrain* terrain = nullptr;
};

TEST_F(TerrainQueries, SampleHeightIsExactOnASlopeAndClampsOutside) {
  // h = 0.1 x + 0.05 z (local metres): a plane, which the triangles reproduce exactly.
  for (int z = 0; z < 5; ++z)
    for (int x = 0; x < 5; ++x) data->SetHeight(x, z, 0.1f * (x * 10.0f) + 0.05f * (z * 20.0f));
  struct Case {
    Vector3 world;
    float height;
  };
  const Case cases[] = {
      {{100, 0, 200}, 0},
      {{140, 0, 280}, 4 + 4},
      {{113, 50, 237}, 1.3f + 1.85f},  // inside a cell, height of the query ignored
      {{90, 0, 200}, 0},               // before the edge: clamped
      {{500, 0, 500}, 8},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(terrain->SampleHeight(c.world), c.height, 1e-4f) << c.world.x << "," << c.world.z;
  EXPECT_EQ(rl::Terrain::activeTerrain(), terrain);
}

TEST_F(TerrainQueries, CellsSplitAlongTheRisingDiagonal) {
  // One raised corner at sample (1, 1): the cell (0, 0) is split from (0, 0) to (1, 1), so points
  // on either side of that diagonal see it differently from the other split.
  data->SetHeight(1, 1, 4);
  const Vector3 origin = go->transform().position();
  // Lower-right half (u > v): corners (0,0), (1,0), (1,1) -> h = 4 v.
  EXPECT_NEAR(terrain->SampleHeight(origin + Vector3(7.5f, 0, 5)), 4 * 0.25f, 1e-4f);
  // Upper-left half (v > u): corners (0,0), (0,1), (1,1) -> h = 4 u.
  EXPECT_NEAR(terrain->SampleHeight(origin + Vector3(2.5f, 0, 15)), 4 * 0.25f, 1e-4f);
  EXPECT_NEAR(terrain->SampleHeight(origin + Vector3(5, 0, 10)), 2, 1e-4f);  // on the diagonal
  // The drawn mesh uses the same split and faces up.
  const rl::Mesh& m = *terrain->drawMesh();
  ASSERT_EQ(m.vertexCount(), 25);
  for (size_t t = 0; t < m.triangles.size(); t += 3) {
    const Vector3 a = m.vertices[m.triangles[t]], b = m.vertices[m.triangles[t + 1]],
                  c = m.vertices[m.triangles[t + 2]];
    EXPECT_GT(glm::cross(b - a, c - a).y, 0);
  }
}

TEST_F(TerrainQueries, ALargeSurfaceIsDrawnAsTilesTheCameraCanLeaveOut) {
  // 130 samples a side: 129 cells, so tiles of 48, 48 and 33 cells along each side.
  data->SetHeightmap(130, {1290, 50, 1290});
  for (int z = 0; z < 130; ++z)
    for (int x = 0; x < 130; ++x) data->SetHeight(x, z, float((x * 7 + z * 3) % 11));
  terrain->drawMesh();
  std::vector<const rl::Mesh*> tiles;
  for (rl::detail::Drawable* d : rl::detail::Registry<rl::detail::Drawable>::Items())
    if (d->drawTransform() == &terrain->transform() && d->drawMesh() && !d->drawMesh()->triangles.empty())
      tiles.push_back(d->drawMesh().get());
  ASSERT_EQ(tiles.size(), 9u);
  size_t triangles = 0;
  for (const rl::Mesh* m : tiles) {
    // No tile spans more than 48 cells of 10 m, and each vertex is the height sample it stands on.
    EXPECT_LE(m->bounds.size().x, 480 + 1e-3f);
    EXPECT_LE(m->bounds.size().z, 480 + 1e-3f);
    for (const Vector3& v : m->vertices) {
      const int x = int(std::lround(v.x / 10)), z = int(std::lround(v.z / 10));
      ASSERT_NEAR(v.y, data->GetHeight(x, z), 1e-4f);
    }
    triangles += m->triangles.size() / 3;
  }
  EXPECT_EQ(triangles, size_t(129) * 129 * 2) << "every cell drawn once, by one tile";
  // Back to a small surface: one tile again, the others left empty.
  data->SetHeightmap(5, {40, 10, 80});
  EXPECT_EQ(terrain->drawMesh()->vertexCount(), 25);
  for (rl::detail::Drawable* d : rl::detail::Registry<rl::detail::Drawable>::Items())
    if (d->drawTransform() == &terrain->transform() && d != static_cast<rl::detail::Drawable*>(terrain)) {
      EXPECT_TRUE(d->drawMesh()->triangles.empty());
    }
}

TEST_F(TerrainQueries, AFarTileKeepsEverySampleOfItsRimAndCoversTheSameGround) {
  // 130 samples a side: tiles of 48, 48 and 33 cells along each side.
  data->SetHeightmap(130, {1290, 50, 1290});
  for (int z = 0; z < 130; ++z)
    for (int x = 0; x < 130; ++x) data->SetHeight(x, z, float((x * 7 + z * 3) % 11));
  terrain->farDistance = 300;
  terrain->drawMesh();
  // A main camera over the middle is within 300 m of every tile: each is built whole.
  rl::GameObject& eye = world.CreateObject("Eye");
  eye.transform().set_position(go->transform().position() + Vector3(645, 100, 645));
  eye.AddComponent<rl::Camera>();
  for (rl::detail::Drawable* d : rl::detail::Registry<rl::detail::Drawable>::Items())
    if (d->drawTransform() == &terrain->transform()) d->drawPrepare({1, 0, 0}, {0, 1, 0});
  int coarse = 0, whole = 0;
  for (rl::detail::Drawable* d : rl::detail::Registry<rl::detail::Drawable>::Items()) {
    if (d->drawTransform() != &terrain->transform()) continue;
    const rl::Mesh& near = *d->drawMesh();
    const rl::Mesh& far = *d->drawFarMesh();
    EXPECT_EQ(d->drawFarDistance(), 300);
    if (near.triangles.empty()) continue;
    if (near.bounds.size().x > 400 && near.bounds.size().z > 400) {
      ++coarse;
      ASSERT_FALSE(far.triangles.empty());
    } else {
      ++whole;  // an odd number of cells along a side: always drawn whole
      EXPECT_TRUE(far.triangles.empty());
      continue;
    }
    // Every vertex is a height sample of the tile, and every sample on the tile's rim is there.
    std::set<std::pair<int, int>> samples;
    for (const Vector3& v : far.vertices) {
      const int x = int(std::lround(v.x / 10)), z = int(std::lround(v.z / 10));
      ASSERT_NEAR(v.y, data->GetHeight(x, z), 1e-4f);
      samples.insert({x, z});
    }
    const int x0 = int(std::lround(near.bounds.min().x / 10)),
              x1 = int(std::lround(near.bounds.max().x / 10));
    const int z0 = int(std::lround(near.bounds.min().z / 10)),
              z1 = int(std::lround(near.bounds.max().z / 10));
    for (int x = x0; x <= x1; ++x) {
      EXPECT_TRUE(samples.count({x, z0}) && samples.count({x, z1})) << "rim sample at x " << x;
    }
    for (int z = z0; z <= z1; ++z) {
      EXPECT_TRUE(samples.count({x0, z}) && samples.count({x1, z})) << "rim sample at z " << z;
    }
    // Seen from above the triangles turn the same way as the whole tile's and cover its ground
    // once, with under a third of its triangles.
    double area = 0;
    for (size_t t = 0; t < far.triangles.size(); t += 3) {
      const Vector3 a = far.vertices[far.triangles[t]], b = far.vertices[far.triangles[t + 1]],
                    c = far.vertices[far.triangles[t + 2]];
      const float cross = (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
      ASSERT_LT(cross, 0) << "triangle " << t / 3 << " faces down";
      area += -0.5 * double(cross);
    }
    EXPECT_NEAR(area, double(near.bounds.size().x) * near.bounds.size().z, 1.0);
    EXPECT_LT(far.triangles.size() * 3, near.triangles.size());
  }
  EXPECT_EQ(coarse, 4);
  EXPECT_EQ(whole, 5);
}

// Most of a large terrain is only ever seen from afar: a tile with a stand-in has only its box until
// the main camera first comes within the stand-in distance, and then the very mesh it would have
// had from the start.
TEST_F(TerrainQueries, AFarTileIsBuiltWholeOnlyOnceTheMainCameraComesNear) {
  data->SetHeightmap(130, {1290, 50, 1290});
  for (int z = 0; z < 130; ++z)
    for (int x = 0; x < 130; ++x) data->SetHeight(x, z, float((x * 7 + z * 3) % 11));
  std::vector<rl::detail::Drawable*> tiles;
  auto collect = [&] {
    tiles.clear();
    for (rl::detail::Drawable* d : rl::detail::Registry<rl::detail::Drawable>::Items())
      if (d->drawTransform() == &terrain->transform()) tiles.push_back(d);
  };
  terrain->drawMesh();
  collect();
  std::vector<rl::Mesh> builtAtOnce;
  for (rl::detail::Drawable* d : tiles) builtAtOnce.push_back(*d->drawMesh());

  terrain->farDistance = 300;
  data->MarkChanged();
  terrain->drawMesh();
  collect();
  ASSERT_EQ(tiles.size(), builtAtOnce.size());
  rl::GameObject& eye = world.CreateObject("Eye");
  eye.transform().set_position(go->transform().position() + Vector3(240, 50, 240));
  eye.AddComponent<rl::Camera>();
  int waiting = 0, built = 0;
  for (size_t k = 0; k < tiles.size(); ++k) {
    const rl::Mesh& once = builtAtOnce[k];
    const bool hasStandIn = !tiles[k]->drawFarMesh()->triangles.empty();
    const rl::Mesh& near = *tiles[k]->drawMesh();
    EXPECT_EQ(near.bounds, once.bounds) << "tile " << k;
    EXPECT_EQ(near.triangles.empty(), hasStandIn) << "tile " << k;
    tiles[k]->drawPrepare({1, 0, 0}, {0, 1, 0});
    const rl::Bounds box = once.bounds.Transformed(terrain->transform().localToWorldMatrix());
    const Vector3 outside =
        glm::max(glm::abs(eye.transform().position() - box.center) - box.extents, Vector3(0));
    if (hasStandIn && glm::length(outside) > 300) {
      ++waiting;
      EXPECT_TRUE(near.triangles.empty()) << "tile " << k << " built while the camera is far";
      continue;
    }
    built += hasStandIn;
    EXPECT_EQ(near.vertices, once.vertices) << "tile " << k;
    EXPECT_EQ(near.normals, once.normals) << "tile " << k;
    EXPECT_EQ(near.colors, once.colors) << "tile " << k;
    EXPECT_EQ(near.uv, once.uv) << "tile " << k;
    EXPECT_EQ(near.triangles, once.triangles) << "tile " << k;
  }
  EXPECT_GT(waiting, 0);
  EXPECT_GT(built, 0);
}

TEST_F(TerrainQueries, AlphamapWeightsAtAPointAndNormalisedWhenSet) {
  data->SetLayers({{"Grass"}, {"Dirt"}, {"Snow"}}, 4, 8);
  EXPECT_EQ(data->alphamapLayers(), 3);
  data->SetAlphamap(3, 7, {2, 2, 0});
  data->SetAlphamap(0, 0, {0, 0, 0});  // nothing: all the first layer
  EXPECT_EQ(terrain->GetAlphamapWeights(go->transform().position() + Vector3(39, 0, 79)),
            (std::vector<float>{0.5f, 0.5f, 0}));
  EXPECT_EQ(terrain->GetAlphamapWeights(go->transform().position()), (std::vector<float>{1, 0, 0}));
  int x, y;
  terrain->WorldToAlphamap(go->transform().position() + Vector3(15, 0, 45), x, y);
  EXPECT_EQ(x, 1);  // 40 m over 4 cells
  EXPECT_EQ(y, 4);  // 80 m over 8 cells
  const std::vector<float> block = data->GetAlphamaps(2, 6, 2, 2);
  ASSERT_EQ(block.size(), 2u * 2u * 3u);
  EXPECT_EQ(block[(1 * 2 + 1) * 3 + 0], 0.5f);  // row 1, column 1 is cell (3, 7)
}

TEST_F(TerrainQueries, ActiveTerrainGoesAwayWithItsObject) {
  terrain->set_enabled(false);
  EXPECT_EQ(rl::Terrain::activeTerrain(), nullptr);
  // Enabled again first, so that the last check shows the effect of destroying the object and not
  // of the earlier disabling.
  terrain->set_enabled(true);
  // After the following frame the fixture's object and terrain pointers must not be used any more.
  world.Destroy(*go);
  world.RunFrames(1, 0.02);
  EXPECT_EQ(rl::Terrain::activeTerrain(), nullptr);
}

}  // namespace
