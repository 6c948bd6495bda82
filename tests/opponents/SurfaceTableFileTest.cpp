// A scene file's surface table names what identifies each surface and what it sounds like: a
// physics material (by name), a terrain texture and a skid sound (asset paths), read when the
// scene is built and written back when it is saved.
#include <string>

#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/data/Reflection.h"
#include "platform/data/Resources.h"
#include "platform/data/SceneFile.h"
#include "racing/opponents/SurfaceManager.h"

namespace {

// Builds a world from a scene written as JSON text, checks that the surface records came out with
// live textures, sounds and a material, then saves the world and looks for the same names in the
// result. The asset root and the type registration must be in place before LoadText, which needs
// them to resolve the paths and the component type. The generated root is swapped for the test and
// put back at the end.
TEST(SurfaceTableFile, RecordsNameTheirMaterialTextureAndSkidSound) {
  rl::Resources::set_assetsRoot(REDLINE_ASSETS_DIR);
  // The generated root is a process-wide setting, so the old value is kept for restoring after the
  // scene is unloaded.
  const auto previous = rl::Resources::generatedRoot();
  rl::Resources::set_generatedRoot(REDLINE_BINARY_DIR "/generated");
  redline::RegisterGameTypes(rl::TypeRegistry::Instance());
  const std::string text =
      R"({"objects": [{"name": "Surfaces", "components": [{"type": "SurfaceManager", "fields": {
      "terrainSurfaceTypes": [{"surfaceName": "Sand", "surfaceType": "OffRoad", "texture": "ui/arrow_left.png",
                               "skidSound": "audio/surface_gravel.wav"}],
      "physicMaterialSurface": [{"surfaceName": "Road", "physicMaterial": {"name": "Asphalt"},
                                 "skidSound": "audio/skid.wav", "allowSkidmark": true}]}}]}]})";
  rl::World world;
  rl::LogCapture log;
  ASSERT_TRUE(rl::SceneFile::LoadText(text, "surfaces.json", world, rl::Resources::assetsRoot()))
      << (log.Lines().empty() ? "" : log.Lines().front());
  const Zelvo::SurfaceManager* table = world.FindObjectOfType<Zelvo::SurfaceManager>();
  ASSERT_NE(table, nullptr);
  // ASSERT rather than EXPECT: the code below indexes element 0, which must not happen on an empty
  // list.
  ASSERT_EQ(table->terrainSurfaceTypes.size(), 1u);
  ASSERT_EQ(table->physicMaterialSurface.size(), 1u);
  const Zelvo::TerrainSurface& sand = table->terrainSurfaceTypes[0];
  ASSERT_TRUE(sand.texture);
  // A width above zero, like the sound length below, shows that the asset has content and is more
  // than a named handle.
  EXPECT_GT(sand.texture->width(), 0);
  ASSERT_TRUE(sand.skidSound);
  EXPECT_GT(sand.skidSound->length(), 0.0f);
  const Zelvo::PhysicMaterialSurface& road = table->physicMaterialSurface[0];
  ASSERT_TRUE(road.physicMaterial);
  EXPECT_EQ(road.physicMaterial->name, "Asphalt");
  ASSERT_TRUE(road.skidSound);

  const std::string saved = rl::SceneFile::SaveWorld(world);
  // The search covers the whole saved text, not particular fields. Asphalt is looked up with its
  // quotes, so it must appear as a complete JSON string.
  for (const char* path : {"ui/arrow_left.png", "audio/surface_gravel.wav", "audio/skid.wav", "\"Asphalt\""})
    EXPECT_NE(saved.find(path), std::string::npos) << path;
  world.UnloadScene();
  rl::Resources::set_generatedRoot(previous);
}

}  // namespace
