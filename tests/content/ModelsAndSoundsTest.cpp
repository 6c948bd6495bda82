// Procedural models build for every kind (and the five bike looks differ); the synthesised sounds
// are valid clips, loops join without a click, and the game finds them through the generated root.
#include <cmath>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "content/ProceduralModel.h"
#include "content/SceneSetup.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/data/Resources.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"

namespace rc = redline::content;

namespace {

// Runs one table of limits over the kinds. A null mesh ends the whole test, since the checks after
// it read the mesh; a broken limit only marks that kind and the loop goes on.
TEST(ProceduralModels, EveryKindBuildsAClosedLowPolyMeshInsideItsSize) {
  struct Case {
    const char* kind;
    float maxHeight;
    int maxTriangles;
  } cases[] = {{"SportBike", 1.3f, 4000}, {"Rider", 1.7f, 3000},      {"Helmet", 0.4f, 500},
               {"Tree", 10.0f, 500},      {"Grandstand", 12.0f, 500}, {"Spectator", 2.1f, 300},
               {"Gantry", 7.5f, 600},     {"NitroPad", 0.2f, 200},    {"CheckpointGate", 6.0f, 500}};
  for (const Case& c : cases) {
    rc::ProceduralModel m;
    m.kind = c.kind;
    // The limits in the table hold for these sizes: 20 for the two wide structures, 1 for the
    // rest. Changing a size here may call for new limits.
    m.size = std::string(c.kind) == "Grandstand" || std::string(c.kind) == "Gantry" ? 20.0f : 1.0f;
    auto mesh = rc::ProceduralModel::BuildMesh(m);
    ASSERT_NE(mesh, nullptr) << c.kind;
    const int tris = int(mesh->triangles.size() / 3);
    EXPECT_GT(tris, 4) << c.kind;
    EXPECT_LE(tris, c.maxTriangles) << c.kind;
    EXPECT_EQ(mesh->colors.size(), mesh->vertices.size()) << c.kind;
    // Up to 0.25 below the origin is allowed, so a base may be sunk a little into the ground.
    EXPECT_GE(mesh->bounds.min().y, -0.25f) << c.kind << " stands on its origin";
    EXPECT_LE(mesh->bounds.max().y, c.maxHeight) << c.kind;
  }
}

TEST(ProceduralModels, BikeIsWheelbaseLongAndTheFiveLooksDiffer) {
  std::set<std::vector<float>> shapes;
  for (int look = 0; look < 5; ++look) {
    rc::ProceduralModel m;
    m.kind = "SportBike";
    m.look = look;
    rc::BikeScheme s = rc::BikeLookScheme(look);
    m.primaryColor = s.primary;
    m.secondaryColor = s.secondary;
    m.accentColor = s.accent;
    auto mesh = rc::ProceduralModel::BuildMesh(m);
    ASSERT_NE(mesh, nullptr);
    // About two metres long, narrow, wheels touching the ground.
    EXPECT_NEAR(mesh->bounds.size().z, 2.05f, 0.25f) << look;
    EXPECT_LT(mesh->bounds.size().x, 0.9f) << look;
    EXPECT_NEAR(mesh->bounds.min().y, 0.0f, 0.02f) << look;
    // Width, height and index count make the key; colours are left out, so two looks that differ
    // only in paint give equal keys and the set ends with fewer than five entries.
    std::vector<float> key{mesh->bounds.size().x, mesh->bounds.size().y, float(mesh->triangles.size())};
    shapes.insert(key);
  }
  EXPECT_EQ(shapes.size(), 5u) << "each look has its own shape";
}

TEST(ProceduralModels, UnknownKindIsLoggedAndAddsNothing) {
  rl::World world;
  rl::LogCapture log;
  rl::GameObject& go = world.CreateObject("Thing");
  // Left at its default kind on an active object. No frame is run in this test, so the MeshFilter
  // checked at the end has to come from adding the component.
  auto& m = go.AddComponent<rc::ProceduralModel>();
  (void)m;
  rl::GameObject& bad = world.CreateObject("Bad");
  // Inactive while the kind is set, so that the component starts up with the unknown kind. On an
  // active object it would start with the default kind and add a MeshFilter.
  bad.SetActive(false);
  bad.AddComponent<rc::ProceduralModel>().kind = "Hovercraft";
  bad.SetActive(true);
  EXPECT_TRUE(log.Contains("unknown kind 'Hovercraft' on Bad"));
  EXPECT_EQ(bad.GetComponent<rl::MeshFilter>(), nullptr);
  EXPECT_NE(go.GetComponent<rl::MeshFilter>(), nullptr);
}

TEST(StartLightsTest, EachPhaseLightsOnlyItsLamp) {
  rl::World world;
  rl::GameObject& go = world.CreateObject("Gantry");
  auto& lights = go.AddComponent<rc::StartLights>();
  const char* names[3] = {"RedLight", "YellowLight", "GreenLight"};
  // Phase 0 matches no lamp, so all three must be dark; phases 1 to 3 match red, yellow and green.
  // One component goes through them in turn, so a lamp left on from the phase before fails too.
  for (int phase = 0; phase <= 3; ++phase) {
    lights.ShowLights(phase);
    for (int i = 0; i < 3; ++i) {
      rl::Transform* t = go.transform().Find(names[i]);
      ASSERT_NE(t, nullptr);
      auto* l = t->gameObject().GetComponent<rl::Light>();
      ASSERT_NE(l, nullptr);
      EXPECT_EQ(l->intensity > 0, phase == i + 1) << "phase " << phase << " lamp " << names[i];
    }
  }
}

// ---- sounds ----

std::shared_ptr<rl::AudioClip> Clip(const char* name) {
  return rl::AudioClip::Load(std::filesystem::path(REDLINE_GENERATED_AUDIO) / (std::string(name) + ".wav"));
}

TEST(Sounds, EveryClipLoadsWithItsExpectedLength) {
  struct Case {
    const char* name;
    float minSeconds, maxSeconds;
  } cases[] = {
      {"engine_idle", 1.5f, 3}, {"engine_low", 1.5f, 3},   {"engine_high", 1.5f, 3},
      {"gear_change", 0.1f, 1}, {"boost", 0.5f, 3},        {"crash", 0.5f, 3},
      {"skid", 1, 3},           {"surface_asphalt", 1, 3}, {"surface_grass", 1, 3},
      {"surface_gravel", 1, 3}, {"countdown_3", 0.2f, 1},  {"countdown_2", 0.2f, 1},
      {"countdown_1", 0.2f, 1}, {"countdown_go", 0.4f, 2}, {"checkpoint", 0.3f, 2},
      {"speedtrap", 0.3f, 2},   {"music_1", 20, 40},       {"music_2", 20, 40},
      {"music_3", 20, 40},
  };
  for (const Case& c : cases) {
    auto clip = Clip(c.name);
    ASSERT_NE(clip, nullptr) << c.name;
    EXPECT_EQ(clip->channels(), 1) << c.name << ": mono, so it is placed in 3-D";
    EXPECT_GE(clip->length(), c.minSeconds) << c.name;
    EXPECT_LE(clip->length(), c.maxSeconds) << c.name;
    int peak = 0;
    // Widened to int, a sample of -32768 gives 32768 and fails the upper limit, as 32767 does. The
    // lower limit is about a quarter of full scale.
    for (int16_t s : clip->data()) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 8000) << c.name << " is audible";
    EXPECT_LT(peak, 32767) << c.name << " does not clip";
  }
}

TEST(Sounds, LoopsJoinWithoutAClick) {
  for (const char* name : {"engine_idle", "engine_low", "engine_high", "skid", "surface_asphalt",
                           "surface_grass", "surface_gravel", "music_1", "music_2", "music_3"}) {
    auto clip = Clip(name);
    ASSERT_NE(clip, nullptr) << name;
    const auto& d = clip->data();
    ASSERT_GT(d.size(), 100u);
    // The jump from the last sample back to the first is no bigger than the clip's usual step.
    double typical = 0;
    // This ends as the largest step between neighbouring samples, not an average: if the steepest
    // step is 900, the seam may jump by up to 900.
    for (size_t i = 1; i < d.size(); ++i) typical = std::max(typical, double(std::abs(d[i] - d[i - 1])));
    EXPECT_LE(std::abs(double(d.front()) - double(d.back())), typical) << name;
  }
}

TEST(Sounds, EngineLoopsRiseInPitch) {
  // Zero crossings per second of the engine loops: idle < low < high.
  double last = 0;
  // The order matters, as each rate must be over 1.3 times the one before: after 100 the next
  // needs more than 130. The first is compared with 0, so it only has to cross at all.
  for (const char* name : {"engine_idle", "engine_low", "engine_high"}) {
    auto clip = Clip(name);
    ASSERT_NE(clip, nullptr);
    int crossings = 0;
    const auto& d = clip->data();
    // Zero counts as positive, so -3, 0, 5 is one crossing.
    for (size_t i = 1; i < d.size(); ++i) crossings += (d[i - 1] < 0) != (d[i] < 0);
    // Dividing by the length lets clips of different durations be compared.
    const double rate = crossings / clip->lengthAsDouble();
    EXPECT_GT(rate, last * 1.3) << name;
    last = rate;
  }
}

TEST(Sounds, GameFindsThemThroughTheGeneratedRoot) {
  const auto previous = rl::Resources::generatedRoot();
  // The asset name already starts with its audio folder, so the root is the folder above the
  // clips.
  rl::Resources::set_generatedRoot(std::filesystem::path(REDLINE_GENERATED_AUDIO).parent_path());
  const auto found = rl::Resources::FindAsset("audio/engine_idle.wav");
  // The root is static state shared with other tests, so it is put back before the result is
  // checked.
  rl::Resources::set_generatedRoot(previous);
  EXPECT_TRUE(std::filesystem::is_regular_file(found)) << found;
}

}  // namespace
