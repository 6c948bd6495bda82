// redline: the game's entry point. Parses the command line, builds the world and runs it.
#include <cstdio>
#include <filesystem>

#include "game/GameTypes.h"
#include "platform/ads/AdsLayer.h"
#include "platform/ads/AnalyticsSink.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/app/App.h"
#include "platform/app/CommandLine.h"
#include "platform/app/Services.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/data/Reflection.h"
#include "platform/data/Resources.h"
#include "platform/data/SceneFile.h"
#include "platform/data/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Camera.h"
#include "platform/render/InstallRenderer.h"
#include "platform/ui/InputBridge.h"
#include "platform/ui/UIDraw.h"
#include "racing/bike/Autopilot.h"

namespace {

// The assets folder: beside the working directory when run from the source tree, else the one the
// build was made from.
std::filesystem::path FindAssets() {
  std::error_code ec;
  if (std::filesystem::is_regular_file("assets/scenes/index.json", ec)) return "assets";
  return REDLINE_ASSETS_DIR;
}

}  // namespace

int main(int argc, char** argv) {
  rl::ParsedCommandLine cl = rl::ParseCommandLine(argc, argv);
  if (!cl.error.empty()) {
    std::fprintf(stderr, "redline: %s\n\n%s", cl.error.c_str(), rl::UsageText().c_str());
    return 64;
  }
  const rl::AppOptions& o = cl.options;
  if (o.help) {
    std::fputs(rl::UsageText().c_str(), stdout);
    return 0;
  }

  const std::filesystem::path assets = FindAssets();
  rl::Resources::SetAssetsRoot(assets);
  // Sounds are synthesised by the build into its own folder.
  rl::Resources::SetGeneratedRoot(REDLINE_GENERATED_DIR);
  redline::RegisterGameTypes(rl::TypeRegistry::Instance());
  if (o.checkData) {
    int faults = rl::CheckAllData(assets);
    rl::Log(faults == 0 ? "Data check: every file is valid" : "Data check: " + std::to_string(faults) + " fault(s)");
    return faults == 0 ? 0 : 1;
  }

  rl::Random::InitState(o.seed.value_or(0));
  // Progress lives in the per-user data folder unless a run names its own.
  rl::PrefStore::Open(o.dataDir.empty() ? rl::PrefStore::DefaultDataDir() : o.dataDir);
  if (o.headless) {
    // A headless run never opens a browser.
    rl::Application::SetUrlOpener([](const std::vector<std::string>& argv) {
      rl::Log("Would open " + argv.back());
      return true;
    });
  }

  rl::World world;
  // Every system joins before the first frame.
  rl::InstallInput(world);
  rl::Physics::Install(world);
  rl::InstallAudio(world, o.headless);
  world.AddSystem<rl::AnimationSystem>();
  // Name tags in the world are projected through the main camera.
  rl::InstallUIInput(world).SetCameraProvider([](rl::UICameraView& view) {
    rl::Camera* cam = rl::Camera::main();
    if (!cam) return false;
    view.position = cam->transform().position();
    view.rotation = cam->transform().rotation();
    view.fieldOfView = cam->fieldOfView;
    view.nearClip = cam->nearClipPlane;
    return true;
  });
  world.AddSystem<rl::AdsLayer>();
  world.AddSystem<rl::AnalyticsSink>();
  rl::SceneManager::Install(world);
  // The built-in rider takes every player bike that appears, in every scene.
  if (o.autopilot) InstallAutopilot(world);
  if (!o.headless) {
    rl::InstallRenderer();
    rl::InstallUIDrawing(world, assets.string());
  }

  const bool loaded = o.scene.empty() ? rl::SceneManager::LoadScene(0) : rl::SceneManager::LoadScene(o.scene);
  if (!loaded) {
    rl::Log("redline: cannot start in scene '" + (o.scene.empty() ? std::string("0") : o.scene) + "'");
    return 1;
  }
  return rl::RunApp(world, o);
}
