// Drawing tests: need an X display (the CI runs them under xvfb-run); skipped without one.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DemoScene.h"
#include "platform/app/App.h"
#include "platform/app/Screen.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/InstallRenderer.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MobilePostProcessing.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/RenderSystem.h"

namespace {

bool HaveX() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  // (x, y) with y from the top, as stored in the file.
  rl::Vector3 At(int x, int y) const {
    const uint8_t* p = &px[(size_t(y) * w + x) * 4];
    return {float(p[0]), float(p[1]), float(p[2])};
  }
  // Mean colour of a block around (x, y).
  rl::Vector3 Mean(int x, int y, int r = 2) const {
    rl::Vector3 s(0);
    int n = 0;
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        s += At(std::clamp(x + dx, 0, w - 1), std::clamp(y + dy, 0, h - 1));
        ++n;
      }
    return s / float(n);
  }
};

Image Load(const std::string& path) {
  Image img;
  int c = 0;
  stbi_uc* data = stbi_load(path.c_str(), &img.w, &img.h, &c, 4);
  if (data) {
    img.px.assign(data, data + size_t(img.w) * img.h * 4);
    stbi_image_free(data);
  }
  return img;
}

std::string OutPath(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(REDLINE_BINARY_DIR) / "render-screenshots";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveX()) GTEST_SKIP() << "no X display (run under xvfb-run -a -s \"-screen 0 1280x720x24\")";
    rl::AppOptions o;
    o.width = 640;
    o.height = 360;
    host_ = rl::CreateFilamentWindowHost();
    std::string error;
    ASSERT_TRUE(host_->Open(o, error)) << error;
  }
  void TearDown() override {
    if (host_) host_->Close();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(host_->PumpEvents(world_));
      world_.Frame(1.0 / 60.0);
      host_->Present(world_);
    }
  }
  Image Shot(const std::string& name) {
    const std::string path = OutPath(name);
    EXPECT_TRUE(host_->SaveScreenshot(path));
    return Load(path);
  }
  // Pixel of a world point in the saved image (rows from the top).
  static void Project(const rl::Camera& cam, const rl::Vector3& p, int h, int& x, int& y) {
    const rl::Vector3 s = cam.WorldToScreenPoint(p);
    x = int(s.x);
    y = h - 1 - int(s.y);
  }

  rl::World world_;
  std::unique_ptr<rl::WindowHost> host_;
};

TEST_F(DrawTest, DemoSceneShowsSkyObjectsAndMinimap) {
  demo::Scene s = demo::Build(world_);
  Frames(3);
  const Image img = Shot("demo.png");
  ASSERT_EQ(img.w, 640);
  ASSERT_EQ(img.h, 360);

  // Sky at the top: the blue of the dome, not the black of an empty frame.
  const rl::Vector3 sky = img.Mean(200, 4);
  EXPECT_GT(sky.z, 180) << sky.x << "," << sky.y << "," << sky.z;
  EXPECT_GT(sky.z, sky.x + 25);

  // The red cube where the camera projects its centre.
  int x, y;
  Project(*s.mainCamera, s.redCube->transform().position(), img.h, x, y);
  const rl::Vector3 cube = img.Mean(x, y);
  EXPECT_GT(cube.x, cube.y + 60) << "cube at " << x << "," << y << ": " << cube.x << "," << cube.y << ","
                                 << cube.z;
  EXPECT_GT(cube.x, cube.z + 60);

  // Without the minimap camera the corner shows the main view instead.
  s.minimap->set_enabled(false);
  Frames(1);
  const Image plain = Shot("demo-no-minimap.png");
  const rl::Rect r = s.minimap->pixelRect();
  double inside = 0, outside = 0;
  int nIn = 0, nOut = 0;
  for (int py = 0; py < img.h; py += 4)
    for (int px = 0; px < img.w; px += 4) {
      const float d = glm::length(img.At(px, py) - plain.At(px, py));
      const bool in = r.Contains({float(px), float(img.h - 1 - py)});
      (in ? inside : outside) += d;
      (in ? nIn : nOut) += 1;
    }
  ASSERT_GT(nIn, 0);
  EXPECT_GT(inside / nIn, 30.0);   // the minimap draws something else there
  EXPECT_LT(outside / nOut, 8.0);  // and nothing elsewhere changes much (particles move a little)
}

TEST_F(DrawTest, MaterialSwapAndDisabledRendererShowInTheImage) {
  demo::Scene s = demo::Build(world_);
  Frames(2);
  int x, y;
  Project(*s.mainCamera, s.redCube->transform().position(), 360, x, y);
  s.redCube->GetComponent<rl::MeshRenderer>()->sharedMaterial =
      rl::Material::Create(rl::MaterialShader::Unlit, {0.1f, 0.9f, 0.1f, 1}, "Green");
  Frames(1);
  const rl::Vector3 green = Shot("swap.png").Mean(x, y);
  EXPECT_GT(green.y, green.x + 80) << green.x << "," << green.y << "," << green.z;

  s.redCube->GetComponent<rl::MeshRenderer>()->set_enabled(false);
  Frames(1);
  const rl::Vector3 behind = Shot("hidden.png").Mean(x, y);
  EXPECT_LT(behind.y, green.y - 40);
}

// Guards the sun's shadow settings: a shadow-map fit that contains nothing (as Filament 1.9 gives
// for any shadowFar with a perspective camera) leaves the ground as bright with shadows as without.
TEST_F(DrawTest, SunCastsTheCubeShadowOnlyWhileShadowsAreOn) {
  demo::Scene s = demo::Build(world_);
  s.dust->gameObject().SetActive(false);
  Frames(2);
  // The sun comes from the left at 50° down: the top of the 1.5 m cube throws its shadow about
  // 1.1 m to the right; the ground there is lit without shadows.
  int x, y;
  Project(*s.mainCamera, {1.3f, 0.0f, 0.3f}, 360, x, y);
  const rl::Vector3 shaded = Shot("shadow-on.png").Mean(x, y, 1);
  s.sun->shadows = rl::LightShadows::None;
  Frames(1);
  const rl::Vector3 lit = Shot("shadow-off.png").Mean(x, y, 1);
  EXPECT_LT(shaded.x + shaded.y + shaded.z, 0.8f * (lit.x + lit.y + lit.z))
      << "at " << x << "," << y << ": " << shaded.x << " vs " << lit.x;
}

float Brightness(const rl::Vector3& c) { return c.x + c.y + c.z; }

// Shadows are fitted and drawn per camera: turning them off on the minimap lightens the shadowed
// ground inside its corner and leaves the main view exactly as it was.
TEST_F(DrawTest, MinimapWithoutShadowsKeepsTheMainViewsShadows) {
  demo::Scene s = demo::Build(world_);
  s.dust->gameObject().SetActive(false);
  s.minimap->renderShadows = true;
  Frames(2);
  const Image with = Shot("minimap-shadows-on.png");
  s.minimap->renderShadows = false;
  Frames(1);
  const Image without = Shot("minimap-shadows-off.png");

  const rl::Rect r = s.minimap->pixelRect();
  double outside = 0;
  int nOut = 0, lighter = 0, darker = 0;
  for (int py = 0; py < with.h; ++py)
    for (int px = 0; px < with.w; ++px) {
      const rl::Vector3 a = with.At(px, py), b = without.At(px, py);
      if (r.Contains({float(px), float(with.h - 1 - py)})) {
        const float d = Brightness(b) - Brightness(a);
        lighter += d > 60.0f;
        darker += d < -60.0f;
      } else {
        outside += glm::length(b - a);
        ++nOut;
      }
    }
  EXPECT_LT(outside / nOut, 0.5);  // the main view keeps its shadows
  EXPECT_GT(lighter, 20);          // the cube's and the others' shadows are gone from the map
  EXPECT_LT(darker, 3);
}

// Largest difference of any channel from the block's mean: a flat patch stays near 0, tile noise
// from a broken colour buffer reaches well over 50.
float Spread(const Image& img, int x0, int y0, int w, int h) {
  const rl::Vector3 mean = img.Mean(x0 + w / 2, y0 + h / 2, std::min(w, h) / 2);
  float worst = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const rl::Vector3 d = glm::abs(img.At(x, y) - mean);
      worst = std::max({worst, d.x, d.y, d.z});
    }
  return worst;
}

// Mean colour distance between two images of the same size, over every fourth pixel each way.
double MeanDifference(const Image& a, const Image& b) {
  double diff = 0;
  int n = 0;
  for (int py = 0; py < a.h; py += 4)
    for (int px = 0; px < a.w; px += 4, ++n) diff += glm::length(a.At(px, py) - b.At(px, py));
  return diff / n;
}

TEST_F(DrawTest, PostProcessingGivesAClearImageWithVignetteAndGoesAwayWhenDisabled) {
  demo::Scene s = demo::Build(world_);
  s.dust->gameObject().SetActive(false);
  Frames(2);
  const Image plain = Shot("post-off.png");

  auto& pp = s.mainCamera->gameObject().AddComponent<rl::MobilePostProcessing>();
  pp.bloom = false;  // the costly one on a software GPU; FXAA, vignette and colour grading stay on
  pp.vignetteIntensity = 0.5f;
  Frames(2);
  const Image post = Shot("post-on.png");

  // Flat patches stay flat: sky above the hills and the dirt track in front of the camera (the
  // minimap corner is left out).
  struct Patch {
    const char* what;
    int x, y, w, h;
  };
  const Patch patches[] = {{"sky", 290, 45, 40, 8}, {"track", 300, 300, 40, 8}};
  for (const Patch& p : patches) {
    EXPECT_LT(Spread(plain, p.x, p.y, p.w, p.h), 12.0f) << p.what << " without post-processing";
    EXPECT_LT(Spread(post, p.x, p.y, p.w, p.h), 12.0f) << p.what << " with post-processing";
  }

  // The same scene: the cube is still clearly red and the sky blue.
  int x, y;
  Project(*s.mainCamera, s.redCube->transform().position(), post.h, x, y);
  const rl::Vector3 cube = post.Mean(x, y);
  EXPECT_GT(cube.x, cube.y + 60) << cube.x << "," << cube.y << "," << cube.z;
  const rl::Vector3 sky = post.Mean(310, 49);
  EXPECT_GT(sky.z, sky.x + 20) << sky.x << "," << sky.y << "," << sky.z;

  // The vignette darkens the lower corners and leaves the centre about as bright.
  for (const int cx : {8, post.w - 9}) {
    const float off = Brightness(plain.Mean(cx, post.h - 9, 4)),
                on = Brightness(post.Mean(cx, post.h - 9, 4));
    EXPECT_LT(on, 0.8f * off) << "corner at x " << cx << ": " << on << " vs " << off;
  }

  // Disabled: the next frame is the plain one again.
  pp.set_enabled(false);
  Frames(1);
  const Image again = Shot("post-disabled.png");
  EXPECT_LT(MeanDifference(again, plain), 2.0);
}

// The lower tiers' cheaper effects (fewer pixels drawn and scaled up, a smaller bloom) draw the
// same picture, a little softer.
TEST_F(DrawTest, CheaperEffectsKeepThePicture) {
  demo::Scene s = demo::Build(world_);
  s.dust->gameObject().SetActive(false);
  auto& pp = s.mainCamera->gameObject().AddComponent<rl::MobilePostProcessing>();
  Frames(2);
  const Image full = Shot("effects-full.png");
  pp.renderScale = 0.75f;
  pp.bloomResolution = 120;
  pp.bloomLevels = 4;
  Frames(2);
  const Image cheap = Shot("effects-cheap.png");
  EXPECT_LT(MeanDifference(cheap, full), 8.0);
  int x, y;
  Project(*s.mainCamera, s.redCube->transform().position(), cheap.h, x, y);
  const rl::Vector3 cube = cheap.Mean(x, y);
  EXPECT_GT(cube.x, cube.y + 60) << cube.x << "," << cube.y << "," << cube.z;
  EXPECT_LT(Spread(cheap, 290, 45, 40, 8), 12.0f) << "the sky stays flat";
}

// A camera with no effects drawn at 3/4 of its pixels each way (the lowest tier) and scaled up:
// the same picture, softer, with no tile noise and the colours as authored.
TEST_F(DrawTest, ACameraDrawnAtFewerPixelsKeepsThePicture) {
  demo::Scene s = demo::Build(world_);
  s.dust->gameObject().SetActive(false);
  Frames(2);
  const Image full = Shot("scale-full.png");
  s.mainCamera->renderScale = 0.75f;
  Frames(2);
  const Image scaled = Shot("scale-three-quarters.png");
  EXPECT_LT(MeanDifference(scaled, full), 6.0);
  EXPECT_GT(MeanDifference(scaled, full), 0.05) << "drawn at full size";
  for (const auto& [x, y] : {std::pair{290, 45}, std::pair{300, 300}})
    EXPECT_LT(Spread(scaled, x, y, 40, 8), 12.0f) << "a flat patch at " << x << "," << y;
  int x, y;
  Project(*s.mainCamera, s.redCube->transform().position(), scaled.h, x, y);
  const rl::Vector3 a = full.Mean(x, y), b = scaled.Mean(x, y);
  EXPECT_LT(glm::length(a - b), 6.0f) << "the cube's colour: " << a.x << " vs " << b.x;
  s.mainCamera->renderScale = 1;
  Frames(1);
  EXPECT_LT(MeanDifference(Shot("scale-full-again.png"), full), 1.0);
}

TEST_F(DrawTest, RuntimeMeshUpdatesInPlaceWhileItFits) {
  demo::Scene s = demo::Build(world_);
  s.dust->gameObject().SetActive(false);  // particles upload every frame
  auto mesh = demo::Ramp();
  rl::GameObject& go = world_.CreateObject("Skid");
  go.AddComponent<rl::MeshFilter>().sharedMesh = mesh;
  go.AddComponent<rl::MeshRenderer>().sharedMaterial =
      rl::Material::Create(rl::MaterialShader::TransparentVertexColor, {0.1f, 0.1f, 0.1f, 0.8f});
  Frames(1);
  rl::RenderDevice& dev = *rl::RenderDevice::Current();
  const auto before = dev.stats();

  // Same size, then smaller: uploads without new buffers.
  for (auto& v : mesh->vertices) v.y += 0.01f;
  mesh->MarkChanged();
  Frames(1);
  mesh->triangles.resize(6);
  mesh->MarkChanged();
  Frames(1);
  EXPECT_EQ(dev.stats().meshUploads, before.meshUploads + 2);
  EXPECT_EQ(dev.stats().bufferAllocations, before.bufferAllocations);

  // Growing past the buffers replaces them once (with headroom for the next growth).
  const auto copy = *mesh;
  for (int k = 0; k < 3; ++k) {
    const uint32_t base = uint32_t(mesh->vertices.size());
    mesh->vertices.insert(mesh->vertices.end(), copy.vertices.begin(), copy.vertices.end());
    mesh->colors.insert(mesh->colors.end(), copy.colors.begin(), copy.colors.end());
    mesh->normals.insert(mesh->normals.end(), copy.normals.begin(), copy.normals.end());
    for (uint32_t t : copy.triangles) mesh->triangles.push_back(base + t);
  }
  mesh->MarkChanged();
  Frames(1);
  EXPECT_EQ(dev.stats().bufferAllocations, before.bufferAllocations + 2);

  // An unchanged mesh is not sent again.
  const auto settled = dev.stats().meshUploads;
  Frames(3);
  EXPECT_EQ(dev.stats().meshUploads, settled);
}

// A mesh that outgrows its buffers frame after frame (a particle burst, a growing skid mark) is
// drawn whole each frame by every renderer on it, one of them hidden while it grew.
TEST_F(DrawTest, AMeshOutgrowingItsBuffersEveryFrameIsDrawnWholeByEachRenderer) {
  demo::Scene s = demo::Build(world_);
  s.dust->gameObject().SetActive(false);
  auto mesh = rl::Mesh::CreatePrimitive(rl::PrimitiveType::Cube);
  const rl::Mesh one = *mesh;
  auto green = rl::Material::Create(rl::MaterialShader::Unlit, {0.1f, 0.9f, 0.1f, 1});
  rl::GameObject& a = world_.CreateObject("Grower");
  a.transform().set_position({-3.5f, 3.2f, -2});
  a.AddComponent<rl::MeshFilter>().sharedMesh = mesh;
  a.AddComponent<rl::MeshRenderer>().sharedMaterial = green;
  rl::GameObject& b = world_.CreateObject("Grower Twin");
  b.transform().set_position({-3.5f, 5.0f, -2});
  b.AddComponent<rl::MeshFilter>().sharedMesh = mesh;
  b.AddComponent<rl::MeshRenderer>().sharedMaterial = green;
  Frames(1);
  b.SetActive(false);
  rl::RenderDevice& dev = *rl::RenderDevice::Current();
  const auto before = dev.stats();
  int copies = 1;
  for (int frame = 0; frame < 6; ++frame) {
    // Three times the cubes each frame: past the headroom every time.
    const int add = 2 * copies;
    for (int k = 0; k < add; ++k, ++copies) {
      const uint32_t base = uint32_t(mesh->vertices.size());
      for (const rl::Vector3& v : one.vertices)
        mesh->vertices.push_back(v + rl::Vector3(1.1f * copies, 0, 0));
      mesh->normals.insert(mesh->normals.end(), one.normals.begin(), one.normals.end());
      for (uint32_t t : one.triangles) mesh->triangles.push_back(base + t);
    }
    mesh->RecalculateBounds();
    mesh->MarkChanged();
    Frames(1);
  }
  EXPECT_GE(dev.stats().bufferAllocations, before.bufferAllocations + 12) << "the buffers were replaced";
  b.SetActive(true);
  Frames(2);
  const Image img = Shot("outgrown.png");
  // Cubes 0, 6 and 12 of each row: the first, one from the middle and the last that still fits
  // on the screen are green in both rows.
  for (rl::GameObject* row : {&a, &b})
    for (int cube : {0, 6, 12}) {
      int x, y;
      Project(*s.mainCamera, row->transform().position() + rl::Vector3(1.1f * cube, 0, 0), img.h, x, y);
      const rl::Vector3 c = img.Mean(x, y);
      EXPECT_GT(c.y, c.x + 60) << row->name() << " cube " << cube << " at " << x << "," << y << ": " << c.x
                               << "," << c.y << "," << c.z;
    }
}

// A mesh nothing reads back gives up its arrays once the GPU has them and is drawn on; edited
// again, it is sent again.
TEST_F(DrawTest, MeshNotReadableIsFreedOnceUploadedAndStaysDrawn) {
  demo::Scene s = demo::Build(world_);
  s.dust->gameObject().SetActive(false);  // particles upload every frame
  auto mesh = rl::Mesh::CreatePrimitive(rl::PrimitiveType::Cube);
  mesh->readable = false;
  s.redCube->GetComponent<rl::MeshFilter>()->sharedMesh = mesh;
  Frames(1);
  EXPECT_TRUE(mesh->released());
  EXPECT_TRUE(mesh->vertices.empty() && mesh->triangles.empty() && mesh->colors.empty());
  Frames(2);
  int x, y;
  Project(*s.mainCamera, s.redCube->transform().position(), 360, x, y);
  const rl::Vector3 cube = Shot("released.png").Mean(x, y);
  EXPECT_GT(cube.x, cube.y + 60) << cube.x << "," << cube.y << "," << cube.z;

  // Shrunk to a speck: the new arrays are uploaded and the cube is gone from the picture.
  rl::RenderDevice& dev = *rl::RenderDevice::Current();
  const auto uploads = dev.stats().meshUploads;
  const auto fresh = rl::Mesh::CreatePrimitive(rl::PrimitiveType::Cube);
  mesh->vertices = fresh->vertices;
  for (rl::Vector3& v : mesh->vertices) v *= 0.001f;
  mesh->triangles = fresh->triangles;
  mesh->MarkChanged();
  Frames(1);
  EXPECT_EQ(dev.stats().meshUploads, uploads + 1);
  EXPECT_TRUE(mesh->released());
  const rl::Vector3 gone = Shot("released-shrunk.png").Mean(x, y);
  EXPECT_LT(gone.x, cube.x - 40) << gone.x << "," << gone.y << "," << gone.z;
}

// Small meshes take 16-bit indices and large ones 32-bit; a mesh that grows from one to the other
// is drawn right both before and after.
TEST_F(DrawTest, CubeStaysDrawnAsItsMeshGrowsPastSixteenBitIndices) {
  demo::Scene s = demo::Build(world_);
  s.dust->gameObject().SetActive(false);
  auto mesh = rl::Mesh::CreatePrimitive(rl::PrimitiveType::Cube);
  const auto cube = rl::Mesh::CreatePrimitive(rl::PrimitiveType::Cube);
  s.redCube->GetComponent<rl::MeshFilter>()->sharedMesh = mesh;
  int x, y;
  Project(*s.mainCamera, s.redCube->transform().position(), 360, x, y);
  Frames(2);
  const rl::Vector3 small = Shot("indices-small.png").Mean(x, y);
  EXPECT_GT(small.x, small.y + 60) << small.x << "," << small.y << "," << small.z;

  // 70,000 unused vertices in front of the cube's: its triangles now point past 65,535.
  constexpr uint32_t kPadding = 70000;
  mesh->vertices.assign(kPadding, rl::Vector3(0, -50, 0));
  mesh->vertices.insert(mesh->vertices.end(), cube->vertices.begin(), cube->vertices.end());
  mesh->normals.assign(kPadding, rl::Vector3(0, 1, 0));
  mesh->normals.insert(mesh->normals.end(), cube->normals.begin(), cube->normals.end());
  mesh->uv.clear();
  mesh->triangles.clear();
  for (const uint32_t t : cube->triangles) mesh->triangles.push_back(kPadding + t);
  mesh->MarkChanged();
  Frames(2);
  const rl::Vector3 large = Shot("indices-large.png").Mean(x, y);
  EXPECT_GT(large.x, large.y + 60) << large.x << "," << large.y << "," << large.z;
}

TEST_F(DrawTest, BadTriangleIndexIsSkippedWithOneLogLine) {
  rl::LogCapture log;
  demo::Build(world_);
  auto mesh = std::make_shared<rl::Mesh>(*demo::Ramp());
  mesh->triangles.insert(mesh->triangles.end(), {0, 1, 999});
  mesh->MarkChanged();
  rl::GameObject& go = world_.CreateObject("Broken");
  go.AddComponent<rl::MeshFilter>().sharedMesh = mesh;
  go.AddComponent<rl::MeshRenderer>();
  Frames(2);
  mesh->MarkChanged();
  Frames(1);
  EXPECT_EQ(log.Count("points past the vertex list"), 1);
}

// The renderer's override (for measuring) wins over the component both ways: a disabled effect is
// drawn when forced on, an enabled one left out when forced off.
TEST_F(DrawTest, PostProcessingOverrideWinsOverTheComponent) {
  demo::Scene s = demo::Build(world_);
  s.dust->gameObject().SetActive(false);
  auto& pp = s.mainCamera->gameObject().AddComponent<rl::MobilePostProcessing>();
  pp.bloom = false;
  pp.vignetteIntensity = 0.5f;
  pp.set_enabled(false);
  rl::RenderDevice& dev = *rl::RenderDevice::Current();
  Frames(2);
  const Image plain = Shot("override-none.png");
  dev.set_postProcessingOverride(true);
  Frames(2);
  const Image forcedOn = Shot("override-on.png");
  pp.set_enabled(true);
  dev.set_postProcessingOverride(false);
  Frames(2);
  const Image forcedOff = Shot("override-off.png");
  dev.set_postProcessingOverride(std::nullopt);

  const int cx = 8, cy = plain.h - 9;  // a lower corner, darkened by the vignette
  EXPECT_LT(Brightness(forcedOn.Mean(cx, cy, 4)), 0.8f * Brightness(plain.Mean(cx, cy, 4)));
  EXPECT_NEAR(Brightness(forcedOff.Mean(cx, cy, 4)), Brightness(plain.Mean(cx, cy, 4)), 6.0f);
}

// A renderer with a stand-in draws it only while the main camera is farther from the mesh's box
// than its distance, and its own mesh again when the camera comes back or the distance is 0.
TEST_F(DrawTest, AStandInIsDrawnOnlyBeyondItsDistance) {
  rl::GameObject& cam = world_.CreateObject("Main Camera");
  cam.set_tag("MainCamera");
  cam.AddComponent<rl::Camera>();
  rl::GameObject& go = world_.CreateObject("Tree");
  const auto near = rl::Mesh::Primitive(rl::PrimitiveType::Sphere);
  const auto far = rl::Mesh::Primitive(rl::PrimitiveType::Cube);
  go.AddComponent<rl::MeshFilter>().sharedMesh = near;
  auto& r = go.AddComponent<rl::MeshRenderer>();
  r.farMesh = far;
  r.farDistance = 30;
  rl::RenderDevice& dev = *rl::RenderDevice::Current();
  dev.set_countMainView(true);
  go.SetActive(false);
  Frames(1);
  const int64_t rest = dev.stats().triangles;  // the sky
  go.SetActive(true);
  const int64_t nearTriangles = int64_t(near->triangles.size() / 3),
                farTriangles = int64_t(far->triangles.size() / 3);
  struct Case {
    float z, farDistance;
    int64_t triangles;
  };
  // The box reaches half a metre towards the camera: at z 30 it is 29.5 m away.
  const Case cases[] = {{10, 30, nearTriangles}, {30, 30, nearTriangles}, {31, 30, farTriangles},
                        {80, 30, farTriangles},  {80, 0, nearTriangles},  {10, 30, nearTriangles}};
  for (const Case& c : cases) {
    go.transform().set_position({0, 0, c.z});
    r.farDistance = c.farDistance;
    Frames(1);
    EXPECT_EQ(dev.stats().triangles - rest, c.triangles) << "at " << c.z << " m, distance " << c.farDistance;
  }
}

// A point light is in the renderer's scene only while it is lit and its reach touches a view
// (any one in the scene sends every lit surface down the slower many-lights path); one just behind
// the camera still lights the ground in front of it.
TEST_F(DrawTest, APointLightJoinsTheSceneOnlyWhileItCanLightWhatIsSeen) {
  rl::GameObject& cam = world_.CreateObject("Main Camera");
  cam.set_tag("MainCamera");
  cam.transform().set_position({0, 1.5f, 0});
  cam.transform().set_rotation(rl::Quat::Euler(30, 0, 0));
  cam.AddComponent<rl::Camera>().farClipPlane = 100;
  rl::GameObject& ground = world_.CreateObject("Ground");
  ground.transform().set_localScale({4, 1, 4});
  ground.AddComponent<rl::MeshFilter>().sharedMesh = rl::Mesh::Primitive(rl::PrimitiveType::Plane);
  ground.AddComponent<rl::MeshRenderer>().sharedMaterial =
      rl::Material::Create(rl::MaterialShader::Lit, rl::Color(0.5f, 0.5f, 0.5f));
  rl::GameObject& lamp = world_.CreateObject("Lamp");
  auto& light = lamp.AddComponent<rl::Light>();
  light.type = rl::LightType::Point;
  light.color = {1, 0.1f, 0.05f, 1};
  light.range = 6;
  rl::RenderDevice& dev = *rl::RenderDevice::Current();

  struct Case {
    const char* what;
    rl::Vector3 at;
    float intensity;
    bool enabled;
    int64_t lights;
  };
  const Case cases[] = {
      {"in view", {0, 0.5f, 4}, 4, true, 1},
      {"behind the camera, reaching the view", {0, 1.0f, -2}, 4, true, 1},
      {"behind the camera, out of reach", {0, 1.0f, -30}, 4, true, 0},
      {"ahead, past the far clip", {0, 0.5f, 300}, 4, true, 0},
      {"in view but dark", {0, 0.5f, 4}, 0, true, 0},
      {"in view, faded to nearly nothing", {0, 0.5f, 4}, 0.001f, true, 0},
      {"in view but disabled", {0, 0.5f, 4}, 4, false, 0},
      {"in view again", {0, 0.5f, 4}, 4, true, 1},
  };
  for (const Case& c : cases) {
    lamp.transform().set_position(c.at);
    light.intensity = c.intensity;
    light.set_enabled(c.enabled);
    Frames(1);
    EXPECT_EQ(dev.stats().lights, c.lights) << c.what;
  }

  lamp.transform().set_position({0, 0.6f, -0.5f});
  light.intensity = 8;
  Frames(1);
  const rl::Vector3 lit = Shot("lamp-behind-camera.png").Mean(320, 340, 4);
  light.intensity = 0;
  Frames(1);
  const rl::Vector3 dark = Shot("lamp-off.png").Mean(320, 340, 4);
  EXPECT_GT(lit.x, dark.x + 20) << lit.x << " vs " << dark.x;
}

// Renderables made and ended while others move: each move lands on its own renderable (the
// renderer's transforms are reshuffled when one goes away).
TEST_F(DrawTest, MovesReachTheirOwnRenderableAfterOthersAreDestroyed) {
  rl::GameObject& cam = world_.CreateObject("Main Camera");
  cam.set_tag("MainCamera");
  cam.AddComponent<rl::Camera>();
  rl::RenderDevice& dev = *rl::RenderDevice::Current();
  dev.set_countMainView(true);
  Frames(1);
  const int64_t rest = dev.stats().triangles;  // the sky
  std::vector<rl::GameObject*> crates;
  for (int i = 0; i < 6; ++i) {
    rl::GameObject& go = world_.CreateObject("Crate");
    go.transform().set_position({float(i) - 2.5f, 0, 10});
    go.AddComponent<rl::MeshFilter>().sharedMesh = rl::Mesh::Primitive(rl::PrimitiveType::Cube);
    go.AddComponent<rl::MeshRenderer>();
    crates.push_back(&go);
  }
  Frames(1);
  ASSERT_EQ(dev.stats().triangles - rest, 6 * 12);
  // End the first two, then move the rest out of sight one at a time (behind the camera).
  world_.Destroy(*crates[0]);
  world_.Destroy(*crates[1]);
  Frames(1);
  for (int i = 2; i < 6; ++i) {
    crates[size_t(i)]->transform().set_position({0, 0, -50});
    Frames(1);
    EXPECT_EQ(dev.stats().triangles - rest, (5 - i) * 12) << "after moving crate " << i;
  }
}

// A measured run must draw every frame it times: back-to-back frames wait for the GPU instead
// of being dropped when it falls behind.
TEST_F(DrawTest, WithSkippingOffEveryFrameIsDrawn) {
  demo::Build(world_);
  rl::RenderDevice& dev = *rl::RenderDevice::Current();
  dev.set_skipFramesWhenBehind(false);
  const int64_t skipped = dev.stats().framesSkipped;
  for (int i = 0; i < 12; ++i) {
    world_.Frame(1.0 / 60.0);
    EXPECT_TRUE(dev.DrawFrame(world_)) << "frame " << i;
  }
  EXPECT_EQ(dev.stats().framesSkipped, skipped);
}

TEST(WindowHost, WithoutAnX11DisplayOpenFailsWithAMessage) {
  // The dummy video driver has no X11 window: the host must refuse before Filament starts.
  const char* old = std::getenv("SDL_VIDEODRIVER");
  const std::string saved = old ? old : "";
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  auto host = rl::CreateFilamentWindowHost();
  std::string error;
  rl::AppOptions o;
  EXPECT_FALSE(host->Open(o, error));
  EXPECT_NE(error.find("X11"), std::string::npos) << error;
  host->Close();
  EXPECT_EQ(rl::RenderDevice::Current(), nullptr);
  if (old)
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_VIDEODRIVER");
}

// A small windowed run of the demo scene for `frames` frames.
rl::AppOptions DemoRun(rl::World& world, int frames) {
  rl::InstallRenderer();
  demo::Build(world);
  rl::AppOptions o;
  o.width = 320;
  o.height = 180;
  o.frames = frames;
  return o;
}

TEST(WindowHost, RunAppSavesTheLastFrameAsPng) {
  if (!HaveX()) GTEST_SKIP() << "no X display";
  rl::World world;
  rl::AppOptions o = DemoRun(world, 3);
  o.screenshot = OutPath("runapp.png");
  std::filesystem::remove(o.screenshot);
  rl::Application::ResetQuit();
  EXPECT_EQ(rl::RunApp(world, o), 0);
  const Image img = Load(o.screenshot.string());
  EXPECT_EQ(img.w, 320);
  EXPECT_EQ(img.h, 180);
  rl::SetWindowHostFactory({});
}

// A device that is always full takes the open and the buffered write; only the flush fails.
TEST(WindowHost, ScreenshotOnAFullDeviceIsReportedAsNotSaved) {
  if (!HaveX()) GTEST_SKIP() << "no X display";
  rl::World world;
  rl::AppOptions o = DemoRun(world, 3);
  o.screenshot = "/dev/full";
  rl::Application::ResetQuit();
  rl::LogCapture log;
  EXPECT_EQ(rl::RunApp(world, o), 1);
  EXPECT_TRUE(log.Contains("Screenshot not saved to /dev/full: the file could not be written"))
      << log.Lines().size();
  EXPECT_FALSE(log.Contains("Screenshot saved"));
  rl::SetWindowHostFactory({});
}

TEST(WindowHost, BenchRunPrintsFrameTimesAfterTheWarmUp) {
  if (!HaveX()) GTEST_SKIP() << "no X display";
  rl::World world;
  rl::AppOptions o = DemoRun(world, 70);
  o.bench = true;
  rl::Application::ResetQuit();
  rl::LogCapture log;
  EXPECT_EQ(rl::RunApp(world, o), 0);
  EXPECT_TRUE(log.Contains("Frame time over 10 frames (first 60 left out): median ")) << log.Lines().size();
  EXPECT_TRUE(log.Contains("Frames skipped with the GPU behind: 0"));
  EXPECT_TRUE(log.Contains("Peak resident memory: "));
  rl::SetWindowHostFactory({});
}

}  // namespace
