// A terrain-sized mesh collider (hundreds of thousands of triangles, whose collision tree is kept
// for the next collider of the very same mesh) is hit by a ray exactly where the same triangles
// are hit as small colliders, loaded again or changed, and holds bodies up.
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace {

// A rolling grid of `cells` × `cells` squares, 4 m apart, split along the terrain's diagonal.
std::shared_ptr<const rl::CollisionMesh> Hills(int cells) {
  auto mesh = std::make_shared<rl::CollisionMesh>();
  const int res = cells + 1;
  for (int z = 0; z < res; ++z)
    for (int x = 0; x < res; ++x) {
      const float h =
          6 * std::sin(float(x) * 0.07f) * std::cos(float(z) * 0.05f) + 0.3f * float((x * 7 + z * 13) % 5);
      mesh->vertices.emplace_back(4.0f * float(x), h, 4.0f * float(z));
    }
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x) {
      uint32_t a = uint32_t(z * res + x), b = a + 1, c = a + uint32_t(res), e = c + 1;
      mesh->indices.insert(mesh->indices.end(), {a, e, b, a, c, e});
    }
  return mesh;
}

struct Shot {
  rl::Vector3 from, direction;
};

struct Seen {
  bool hit = false;
  rl::Vector3 point{0, 0, 0}, normal{0, 0, 0};
  float distance = 0;
};

// Rays straight down, steep and grazing, over the whole grid and past its edges, and straight down
// close around one point.
std::vector<Shot> Shots(float extent, const rl::Vector3& focus) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> across(-20.0f, extent + 20.0f), unit(-1.0f, 1.0f);
  std::vector<Shot> shots;
  for (int i = 0; i < 1500; ++i) {
    const rl::Vector3 from(across(rng), 30, across(rng));
    shots.push_back({from, {0, -1, 0}});
    shots.push_back({from, rl::Vec3::Normalized(rl::Vector3(unit(rng), -1.0f, unit(rng)))});
    shots.push_back(
        {rl::Vector3(from.x, 4, from.z), rl::Vec3::Normalized(rl::Vector3(unit(rng), -0.08f, unit(rng)))});
  }
  for (int i = 0; i < 50; ++i)
    shots.push_back({focus + rl::Vector3(4 * unit(rng), 40, 4 * unit(rng)), {0, -1, 0}});
  return shots;
}

// One world: the mesh as a single collider, or cut into colliders of at most `chunk` triangles.
std::vector<Seen> Cast(const std::shared_ptr<const rl::CollisionMesh>& mesh, size_t chunk,
                       const rl::Vector3& scale, const std::vector<Shot>& shots) {
  rl::World world;
  rl::Physics::Install(world);
  const size_t triangles = mesh->indices.size() / 3;
  for (size_t first = 0; first < triangles; first += chunk) {
    rl::GameObject& go = world.CreateObject("Ground");
    go.transform().set_localScale(scale);
    auto& c = go.AddComponent<rl::MeshCollider>();
    if (chunk >= triangles) {
      c.sharedMesh = mesh;
    } else {
      const size_t last = std::min(triangles, first + chunk);
      c.SetMesh(mesh->vertices, std::vector<uint32_t>(mesh->indices.begin() + std::ptrdiff_t(first * 3),
                                                      mesh->indices.begin() + std::ptrdiff_t(last * 3)));
    }
  }
  std::vector<Seen> seen;
  for (const Shot& s : shots) {
    rl::RaycastHit hit;
    Seen out;
    out.hit = rl::Physics::Raycast(s.from, s.direction, hit, 400);
    if (out.hit) out = {true, hit.point, hit.normal, hit.distance};
    seen.push_back(out);
  }
  return seen;
}

// Bit for bit: the same point at the same distance. `normals` too where the same tree meets the
// triangles in the same order; elsewhere a ray through an edge may name either triangle.
void ExpectSameHits(const std::vector<Seen>& got, const std::vector<Seen>& want, const char* what,
                    bool normals = false) {
  ASSERT_EQ(got.size(), want.size());
  int hits = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i].hit, want[i].hit) << what << ", shot " << i;
    if (!got[i].hit) continue;
    ++hits;
    ASSERT_EQ(got[i].point, want[i].point) << what << ", shot " << i;
    ASSERT_EQ(got[i].distance, want[i].distance) << what << ", shot " << i;
    if (normals) {
      ASSERT_EQ(got[i].normal, want[i].normal) << what << ", shot " << i;
    }
  }
  EXPECT_GT(hits, int(got.size()) / 2) << what << ": most shots land on the hills";
}

class LargeMeshCollider : public ::testing::TestWithParam<rl::Vector3> {};

TEST_P(LargeMeshCollider, RaysHitWhatTheSameTrianglesAsSmallCollidersHitLoadAfterLoad) {
  rl::LogCapture log(false);
  const auto mesh = Hills(300);  // 180,000 triangles
  const rl::Vector3 scale = GetParam();
  // One vertex in the middle raised 8 m in the changed copy: its triangles reach above the old ones.
  const size_t raised = 150 * 301 + 150;
  auto changed = std::make_shared<rl::CollisionMesh>(*mesh);
  changed->vertices[raised].y += 8;
  const auto shots = Shots(1200 * std::max(scale.x, scale.z), mesh->vertices[raised] * scale);
  const size_t all = mesh->indices.size();

  const std::vector<Seen> first = Cast(mesh, all, scale, shots);
  ExpectSameHits(first, Cast(mesh, 25000, scale, shots), "first load");
  // The same circuit loaded again: a new mesh record with the same contents.
  ExpectSameHits(Cast(std::make_shared<rl::CollisionMesh>(*mesh), all, scale, shots), first, "loaded again",
                 true);
  // A mesh that differs in one vertex is not given the tree of the one before.
  ExpectSameHits(Cast(changed, all, scale, shots), Cast(changed, 25000, scale, shots), "one vertex moved");
  // Nor is the same mesh at another scale.
  const rl::Vector3 other = scale * 1.25f;
  ExpectSameHits(Cast(mesh, all, other, shots), Cast(mesh, 25000, other, shots), "rescaled");
}

INSTANTIATE_TEST_SUITE_P(Scales, LargeMeshCollider,
                         ::testing::Values(rl::Vector3(1, 1, 1), rl::Vector3(1.5f, 0.5f, 2.0f)));

TEST(LargeMeshColliderSavedTree, AnOfferedTreeServesItsOwnMeshOnlyAndStrangeBytesAreRefused) {
  rl::LogCapture log(false);
  const auto mesh = Hills(260);
  auto moved = std::make_shared<rl::CollisionMesh>(*mesh);
  const size_t middle = 130 * 261 + 130;
  moved->vertices[middle].y += 8;  // same counts, one vertex raised
  const auto other = Hills(250);
  const rl::Vector3 one(1, 1, 1);
  const auto shots = Shots(1040, mesh->vertices[middle]);

  std::vector<uint8_t> saved;
  ASSERT_TRUE(rl::SaveMeshTree(*mesh, one, saved));
  const std::vector<Seen> built = Cast(mesh, mesh->indices.size(), one, shots);
  Cast(other, other->indices.size(), one, shots);  // the kept tree is now another mesh's

  // The saved tree gives what a build gives, bit for bit.
  ASSERT_TRUE(rl::OfferMeshTree(saved));
  ExpectSameHits(Cast(std::make_shared<rl::CollisionMesh>(*mesh), mesh->indices.size(), one, shots), built,
                 "saved tree", true);
  // Offered for a mesh it was not made for (or at another scale), it is left alone.
  ASSERT_TRUE(rl::OfferMeshTree(saved));
  ExpectSameHits(Cast(moved, moved->indices.size(), one, shots), Cast(moved, 25000, one, shots),
                 "moved vertex");
  ASSERT_TRUE(rl::OfferMeshTree(saved));
  const rl::Vector3 big(2, 1, 2);
  ExpectSameHits(Cast(mesh, mesh->indices.size(), big, shots), Cast(mesh, 25000, big, shots), "other scale");

  // Bytes that are not a saved tree of this build are refused; a small mesh has none to save.
  std::vector<uint8_t> cut(saved.begin(), saved.begin() + std::ptrdiff_t(saved.size() / 2));
  EXPECT_FALSE(rl::OfferMeshTree(cut));
  std::vector<uint8_t> bent = saved;
  bent[1] ^= 0x20;
  EXPECT_FALSE(rl::OfferMeshTree(bent));
  EXPECT_FALSE(rl::OfferMeshTree({}));
  std::vector<uint8_t> none;
  EXPECT_FALSE(rl::SaveMeshTree(*Hills(20), one, none));
  EXPECT_TRUE(none.empty());
}

// A circuit offers a tree for each of its meshes, the road's smaller ones too: each waits for its
// own mesh, and gives what that mesh's own build gives.
TEST(LargeMeshColliderSavedTree, TreesOfSeveralMeshesWaitTogetherAndEachServesItsOwn) {
  rl::LogCapture log(false);
  const auto road = Hills(60);  // 7,200 triangles: a shape that builds its own tree
  const auto terrain = Hills(260);
  const rl::Vector3 one(1, 1, 1);
  const auto roadShots = Shots(240, road->vertices[30 * 61 + 30]);
  const auto terrainShots = Shots(1040, terrain->vertices[130 * 261 + 130]);
  std::vector<uint8_t> roadTree, terrainTree, none;
  ASSERT_TRUE(rl::SaveMeshTree(*road, one, roadTree));
  ASSERT_TRUE(rl::SaveMeshTree(*terrain, one, terrainTree));
  EXPECT_FALSE(rl::SaveMeshTree(*road, {2, 1, 2}, none));  // a scaled small shape builds its own
  const std::vector<Seen> roadBuilt = Cast(road, road->indices.size(), one, roadShots);
  const std::vector<Seen> terrainBuilt = Cast(terrain, terrain->indices.size(), one, terrainShots);
  Cast(Hills(250), 250 * 250 * 2, one, terrainShots);  // the kept tree is now another mesh's

  ASSERT_TRUE(rl::OfferMeshTree(terrainTree));
  ASSERT_TRUE(rl::OfferMeshTree(roadTree));
  ExpectSameHits(
      Cast(std::make_shared<rl::CollisionMesh>(*terrain), terrain->indices.size(), one, terrainShots),
      terrainBuilt, "terrain", true);
  ExpectSameHits(Cast(std::make_shared<rl::CollisionMesh>(*road), road->indices.size(), one, roadShots),
                 roadBuilt, "road", true);
}

TEST(LargeMeshColliderBody, BoxesDroppedAcrossItComeToRestOnTheSurface) {
  rl::LogCapture log(false);
  rl::World world;
  rl::Physics::Install(world);
  const auto mesh = Hills(300);
  world.CreateObject("Ground").AddComponent<rl::MeshCollider>().sharedMesh = mesh;
  // A row of boxes across the whole grid.
  for (float x = 20; x < 1180; x += 10) {
    rl::GameObject& box = world.CreateObject("Box");
    box.transform().set_position({x, 12, 600});
    box.AddComponent<rl::BoxCollider>().size = {1, 1, 1};
    box.AddComponent<rl::Rigidbody>().mass = 10;
  }
  world.RunFrames(300, 0.02f);
  const auto bodies = world.FindObjectsOfType<rl::Rigidbody>();
  ASSERT_EQ(bodies.size(), 116u);
  for (rl::Rigidbody* body : bodies) {
    const rl::Vector3 p = body->transform().position();
    float ground = -1e9f;
    for (const rl::RaycastHit& h : rl::Physics::RaycastAll(p + rl::Vector3(0, 20, 0), rl::Vec3::down, 60))
      if (!h.rigidbody) ground = std::max(ground, h.point.y);
    ASSERT_GT(ground, -1e8f) << "ground under " << p.x << ", " << p.z;
    EXPECT_GT(p.y - ground, 0.3f) << "sunk into the ground at " << p.x << ", " << p.z;
    EXPECT_LT(p.y - ground, 0.9f) << "floating at " << p.x << ", " << p.z;
    EXPECT_LT(glm::length(body->velocity()), 0.05f) << "still moving at " << p.x << ", " << p.z;
  }
}

}  // namespace
