/*
 * Exercises the skidmark ring and the wheel effects mostly by calling their methods directly and
 * reading their public fields, with frames run where start-up or the late mesh update matters. The
 * skidmark tests feed AddSkidMark the index it returned last, which is how sections join into a
 * trail; -1 starts a new one. The wheel tests set up a SurfaceManager table before the first
 * frame, then check which particles, marks, terrain layer and sound volume a wheel produces.
 * Bikes, tables and marks share the fixture's world.
 */
#include <cmath>
#include <memory>

#include "OpponentFixture.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Terrain.h"
#include "racing/opponents/Skidmark.h"
#include "racing/opponents/SurfaceManager.h"

namespace opponents_test {
namespace {

using Zelvo::MarkSection;
using Zelvo::Skidmark;

class SkidmarkTest : public OpponentWorld {
 protected:
  // Runs one frame after adding the component, so that it has been started before a test lays
  // marks. The world keeps ownership.
  Skidmark& Marks() {
    auto& m = world.CreateObject("Skidmarks").AddComponent<Skidmark>();
    Step(1);
    return m;
  }
};

TEST_F(SkidmarkTest, PointsCloserThanOneMetreAreSkipped) {
  Skidmark& marks = Marks();
  marks.AddSkidMark({100, 0, 100}, rl::Vec3::up, 0.5f, -1);  // section 0: a trail index of 0 skips the test
  struct Case {
    float spacing;
    int laidOfTen;
  };
  // At 0.9 m the second point is too close to the first and is skipped, while the third, at 1.8 m,
  // is laid. Every other point goes through, giving 5 of 10. At exactly 1 m all 10 are laid, so
  // the limit itself counts as far enough.
  for (const Case& k : {Case{0.9f, 5}, Case{1.0f, 10}, Case{2.0f, 10}}) {
    const int before = marks.markIndex;
    int last = -1;
    // Each spacing gets its own row, at z = 45, 50 and 100, and starts with last = -1, so no trail
    // continues the row before it.
    for (int i = 0; i < 10; ++i)
      last = marks.AddSkidMark({float(i) * k.spacing, 0, k.spacing * 50}, rl::Vec3::up, 0.5f, last);
    EXPECT_EQ(marks.markIndex - before, k.laidOfTen) << "spacing " << k.spacing;
  }
}

TEST_F(SkidmarkTest, RingWrapsAfter1024Sections) {
  Skidmark& marks = Marks();
  // Passing -1 makes each mark the start of its own trail, so the returned index simply counts up
  // until the ring is full.
  for (int i = 0; i < Skidmark::MAX_MARKS; ++i)
    ASSERT_EQ(marks.AddSkidMark({float(i) * 3, 0, 0}, rl::Vec3::up, 1, -1), i);
  EXPECT_EQ(marks.markIndex, 0);
  EXPECT_EQ(marks.AddSkidMark({0, 0, 50}, rl::Vec3::up, 1, -1), 0);  // the 1025th overwrites the first
  EXPECT_FLOAT_EQ(marks.skidmarks[0].Pos.z, 50);
  EXPECT_EQ(marks.markIndex, 1);
}

TEST_F(SkidmarkTest, SectionsDrawQuadsFromTheirPredecessor) {
  Skidmark& marks = Marks();
  EXPECT_EQ(marks.AddSkidMark({0, 0, 0}, rl::Vec3::up, -0.1f, -1), -1);  // negative: nothing added
  EXPECT_EQ(marks.markIndex, 0);
  const int a = marks.AddSkidMark({0, 0, 5}, rl::Vec3::up, 2.0f, -1);  // clamped to full intensity
  const int b = marks.AddSkidMark({0, 0, 7}, rl::Vec3::up, 0.5f, a);
  ASSERT_EQ(a, 0);
  ASSERT_EQ(b, 1);
  const MarkSection& first = marks.skidmarks[0];
  const MarkSection& second = marks.skidmarks[1];
  EXPECT_EQ(first.Intensity, 255);
  // 0.5 * 255 = 127.5 is cut to 127, not rounded up.
  EXPECT_EQ(second.Intensity, 127);
  EXPECT_FLOAT_EQ(second.Pos.y, Skidmark::GROUND_OFFSET);
  // Heading +Z on flat ground: the edges lie 0.175 m either side along X; the trail's start takes
  // the same edges and tangent.
  EXPECT_NEAR(std::fabs(second.Posl.x - second.Posr.x), Skidmark::MARK_WIDTH, 1e-5f);
  EXPECT_EQ(first.Tangent, second.Tangent);
  EXPECT_EQ(first.Posl, second.Posl);
  // Section 0 starts the trail and draws nothing; section 1 draws the quad 4..7.
  EXPECT_EQ(marks.triangles[0], 0u);
  EXPECT_EQ(marks.triangles[5], 0u);
  // Each section owns four vertices and six indices, so section 1 uses vertices 4 to 7 and indices
  // 6 to 11. The lower pair of vertices holds the predecessor's edges and the upper pair its own,
  // as the checks on vertices 4 and 7 show.
  const uint32_t expected[6] = {4, 6, 5, 6, 7, 5};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(marks.triangles[size_t(6 + i)], expected[i]);
  EXPECT_EQ(marks.vertices[4], first.Posl);
  EXPECT_EQ(marks.vertices[7], second.Posr);
  // Alpha comes from the section each edge belongs to, 255 / 255 at the old end and 127 / 255 at
  // the new one, so the quad blends between the two intensities.
  EXPECT_FLOAT_EQ(marks.colors[4].a, 1.0f);
  EXPECT_FLOAT_EQ(marks.colors[6].a, 127 / 255.0f);
  // The mesh gets the arrays once, late in the frame, with its fixed bounds.
  EXPECT_TRUE(marks.updated);
  Step(1);
  EXPECT_FALSE(marks.updated);
  // The arrays are sized for the full ring, not for the two marks laid: 1024 * 4 = 4096 vertices
  // and 1024 * 6 = 6144 indices.
  EXPECT_EQ(marks.marksMesh->vertices.size(), 4096u);
  EXPECT_EQ(marks.marksMesh->triangles.size(), 6144u);
  EXPECT_EQ(marks.marksMesh->bounds.size(), rl::Vector3(10000, 10000, 10000));
  EXPECT_TRUE(marks.haveSetBounds);
  // Clearing keeps the ring: later marks continue the old trails.
  marks.ClearSkidmarks();
  // The index stays at 2 although the vertices are zeroed, so the next mark goes into section 2.
  EXPECT_EQ(marks.markIndex, 2);
  EXPECT_EQ(marks.vertices[4], rl::Vector3(0));
}

class WheelsTest : public OpponentWorld {
 protected:
  // Each call makes a separate object, so a collider's material and a table record can agree by
  // name but never by pointer.
  std::shared_ptr<rl::PhysicMaterial> Material(const std::string& name) {
    auto m = std::make_shared<rl::PhysicMaterial>();
    m->name = name;
    return m;
  }
  rl::GameObject& ParticleTemplate(const std::string& name) {
    rl::GameObject& t = world.CreateTemplate(name);
    t.AddComponent<rl::ParticleSystem>();
    return t;
  }
};

TEST_F(WheelsTest, OffRoadEmitsAboveFiveMetresPerSecondWithoutSlip) {
  rl::GameObject& ground = Ground();
  // The collider's material carries the "(Instance)" suffix and the table's does not; the wheel
  // must still pair them for the dust to appear.
  ground.GetComponent<rl::BoxCollider>()->sharedMaterial = Material("Dirt (Instance)");
  auto& table = world.CreateObject("Surfaces").AddComponent<Zelvo::SurfaceManager>();
  rl::GameObject& dust = ParticleTemplate("Dust");
  Zelvo::PhysicMaterialSurface dirt;
  dirt.surfaceType = Zelvo::SurfaceType::OffRoad;
  dirt.physicMaterial = Material("Dirt");
  dirt.skidParticle = dust;
  dirt.allowSkidmark = true;
  // push_back stores a copy, so the record has to be complete by this point.
  table.physicMaterialSurface.push_back(dirt);
  Skidmark& marks = world.CreateObject("Skidmarks").AddComponent<Skidmark>();
  Bike b = AddBike("Opponent", {0, 0, 0});
  Zelvo::Wheels& w = *b.rearEffects;
  w.gameObject().AddComponent<rl::AudioSource>();
  b.controller->controllable = false;
  Step(40);  // settled on the ground
  ASSERT_TRUE(b.rear->isGrounded());
  ASSERT_TRUE(w.particleToEmit);
  struct Case {
    float speed;
    bool emits;
  };
  // Exactly 5 m/s emits nothing, so the speed has to exceed the limit.
  for (const Case& k : {Case{5.0f, false}, Case{5.5f, true}}) {
    // Both fields carry over from one call to the next. Resetting them keeps the cases
    // independent, and lastSkid = -1 starts a new trail, so the one metre spacing rule cannot
    // swallow the mark.
    w.shouldEmit = false;
    w.lastSkid = -1;
    const int marksBefore = marks.markIndex;
    const int particlesBefore = w.particleToEmit->particleCount();
    b.body->set_velocity({0, 0, k.speed});
    // The steps are called by hand, with no frame between, so the speed just set is still the
    // body's speed. The ground contact and surface are refreshed before Emission runs.
    b.rear->GetGroundHit(w.wheelHit);
    w.DetectPhysicMaterial();
    w.Emission(0.02f);
    EXPECT_EQ(w.shouldEmit, k.emits) << "speed " << k.speed;
    EXPECT_EQ(w.particleToEmit->particleCount() - particlesBefore, k.emits ? 1 : 0) << "speed " << k.speed;
    EXPECT_EQ(marks.markIndex - marksBefore, k.emits ? 1 : 0) << "speed " << k.speed;
    EXPECT_EQ(w.useSkidmarks, true);
  }
  EXPECT_EQ(w.currentPhysicMaterial->name, "Dirt (Instance)");
}

TEST_F(WheelsTest, SharedParticleTemplateIsInstancedOncePerWheel) {
  Ground();
  auto& table = world.CreateObject("Surfaces").AddComponent<Zelvo::SurfaceManager>();
  rl::GameObject& smoke = ParticleTemplate("Smoke");
  rl::GameObject& dust = ParticleTemplate("Dust");
  // Together with the two terrain records this makes four records but only two distinct templates,
  // as Smoke is used three times. Each wheel should therefore hold two clones, not four.
  for (const char* name : {"Asphalt", "Concrete"}) {
    Zelvo::PhysicMaterialSurface s;
    s.physicMaterial = Material(name);
    s.skidParticle = smoke;
    table.physicMaterialSurface.push_back(s);
  }
  Zelvo::TerrainSurface grass;
  grass.skidParticle = dust;
  table.terrainSurfaceTypes.push_back(grass);
  Zelvo::TerrainSurface mud;
  mud.skidParticle = smoke;
  table.terrainSurfaceTypes.push_back(mud);
  Bike b = AddBike("Opponent", {0, 0, 0});
  Step(1);
  for (Zelvo::Wheels* w : {b.frontEffects, b.rearEffects}) {
    EXPECT_EQ(w->wheelParticleChildren, (std::vector<std::string>{"Dust(Clone)", "Smoke(Clone)"}));
    int clones = 0;
    for (rl::Transform* child : w->transform().children()) {
      ++clones;
      // The clones do not emit by themselves. The lookup also relies on every child of the wheel
      // being a particle clone.
      EXPECT_FALSE(child->gameObject().GetComponent<rl::ParticleSystem>()->emission.enabled);
    }
    EXPECT_EQ(clones, 2);
  }
}

TEST_F(WheelsTest, WithoutASurfaceTableTheWheelStaysInert) {
  Ground();
  Bike b = AddBike("Opponent", {0, 0, 0});
  Step(5);
  // Asks for emission explicitly, so that an unchanged lastSkid shows the wheel did no work,
  // rather than that it had nothing to emit.
  b.rearEffects->shouldEmit = true;
  Step(1);
  EXPECT_FALSE(b.rearEffects->surfaceManager);
  EXPECT_EQ(b.rearEffects->lastSkid, 0);  // never touched
}

TEST_F(WheelsTest, DominantTerrainLayerWins) {
  auto data = std::make_shared<rl::TerrainData>();
  data->SetHeightmap(17, {100, 10, 100});
  data->SetLayers({rl::TerrainLayer{"Grass"}, rl::TerrainLayer{"Sand"}}, 4, 4);
  rl::GameObject& go = world.CreateObject("Terrain");
  go.AddComponent<rl::Terrain>().terrainData = data;
  world.CreateObject("Surfaces").AddComponent<Zelvo::SurfaceManager>();
  rl::GameObject& holder = world.CreateObject("Wheel");
  auto& w = holder.AddComponent<Zelvo::Wheels>();
  Step(1);
  auto setCell = [&](int x, int y, float a, float b2) {
    // The weights of the two layers lie side by side for each cell, row by row. With a width of 4,
    // cell (1, 2) starts at (2 * 4 + 1) * 2 = 18, so layer 0 is at 18 and layer 1 at 19.
    const size_t i = size_t((y * data->alphamapWidth + x) * 2);
    data->alphamaps[i] = a;
    data->alphamaps[i + 1] = b2;
  };
  struct Case {
    float a, b;
    int layer;
  };
  // Equal weights, including two zeros, give layer 0: a later layer wins only with a larger
  // weight.
  for (const Case& k : {Case{0.5f, 0.5f, 0}, Case{0.2f, 0.8f, 1}, Case{0.9f, 0.1f, 0}, Case{0, 0, 0}}) {
    setCell(1, 2, k.a, k.b);
    // Cell (1, 2) covers x 25…50 and z 50…75.
    EXPECT_EQ(w.GetTerrainTexture({30, 0, 60}), k.layer) << k.a << ", " << k.b;
  }
  EXPECT_EQ(w.GetTerrainTexture({-500, 0, 9000}), 0);  // off the terrain: clamped to its edge
}

TEST_F(WheelsTest, SkidSoundFadesInOneSecond) {
  Ground();
  world.CreateObject("Surfaces").AddComponent<Zelvo::SurfaceManager>();
  Bike b = AddBike("Opponent", {0, 0, 0});
  // Added before the first frame, so the wheel finds the source when it starts and sets it to loop
  // as a fully spatial sound.
  auto& source = b.rearEffects->gameObject().AddComponent<rl::AudioSource>();
  Step(1);
  EXPECT_EQ(source.spatialBlend, 1);
  EXPECT_TRUE(source.loop);
  source.volume = 1;
  b.rearEffects->shouldEmit = false;
  // 25 calls of 0.02 s make 0.5 s, which takes the volume from 1 to 0.5; the next 25 bring it
  // close to 0.
  for (int i = 0; i < 25; ++i) b.rearEffects->Emission(0.02f);
  EXPECT_NEAR(source.volume, 0.5f, 1e-4f);
  for (int i = 0; i < 25; ++i) b.rearEffects->Emission(0.02f);
  EXPECT_NEAR(source.volume, 0.0f, 1e-4f);
  // One more call removes any rounding remainder, so the volume must now be exactly 0 and not
  // below it.
  b.rearEffects->Emission(0.02f);
  EXPECT_EQ(source.volume, 0.0f);
}

}  // namespace
}  // namespace opponents_test
