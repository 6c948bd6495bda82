#include "game/GameSetup.h"

#include <malloc.h>

#include "content/CircuitBuilder.h"
#include "game/GameTypes.h"
#include "platform/ads/AdsLayer.h"
#include "platform/ads/AnalyticsSink.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/app/BackKey.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/data/Reflection.h"
#include "platform/data/Resources.h"
#include "platform/data/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/InstallRenderer.h"
#include "platform/ui/InputBridge.h"
#include "platform/ui/UIDraw.h"
#include "racing/bike/Autopilot.h"

namespace redline {

std::filesystem::path FindAssets(const std::filesystem::path& fallback) {
  std::error_code ec;
  // The error_code overload makes a failed lookup count as false instead of throwing, so the
  // fallback is returned.
  if (std::filesystem::is_regular_file("assets/scenes/index.json", ec)) return "assets";
  return fallback;
}

void KeepOneHeapArena() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 1);
#endif
}

void PrepareGameData(const std::filesystem::path& assets, const std::filesystem::path& generated) {
  rl::Resources::set_assetsRoot(assets);
  rl::Resources::set_generatedRoot(generated);
  // The registry is process-wide; a second world in the same process reuses it.
  static const bool registered = [] {
    RegisterGameTypes(rl::TypeRegistry::Instance());
    return true;
  }();
  (void)registered;
}

void InstallGameSystems(rl::World& world, const rl::AppOptions& options) {
  rl::InstallInput(world);
  // A headless run has no window to report its size: input and UI take the command line's.
  if (options.headless) rl::Input::SimulateScreenSize({options.width, options.height});
  rl::Physics::Install(world);
  rl::InstallAudio(world, options.headless);
  world.AddSystem<rl::AnimationSystem>();
  // Name tags in the world are projected through the main camera.
  rl::UISystem& ui = rl::InstallUIInput(world);
  if (options.headless) ui.set_screenSize({float(options.width), float(options.height)});
  ui.SetCameraProvider([](rl::UICameraView& view) {
    rl::Camera* cam = rl::Camera::main();
    if (!cam) return false;
    view.position = cam->transform().position();
    view.rotation = cam->transform().rotation();
    view.fieldOfView = cam->fieldOfView;
    view.nearClip = cam->nearClipPlane;
    return true;
  });
  // Escape is the phone's back key: the screen's back control, the race's pause and resume.
  rl::InstallBackKey(world, {{"MainMenu12", "OpenPreviousScreenScreen"},
                             {"MainMenu12", "HelmetBackButton"},
                             {"PlayerProfileManager", "OpenProfile", false},
                             {"PlayerProfileManager", "OpenAvatarPnl", false},
                             {"MenuPanel", "Close"},
                             {"RaceUI", "PauseResume"},
                             {"RaceManager", "PauseRace"},
                             {"SoundXYZ", "PlayButtonSound", {}, true}});
  world.AddSystem<rl::AdsLayer>();
  world.AddSystem<rl::AnalyticsSink>();
  rl::SceneManager::Install(world);
  // Headless frames take microseconds: a background load would span hundreds of game seconds
  // of them. Each frame waits for the read instead, so a headless run loads in the same frames
  // on every machine (the splash reaches the menu 2 s and a frame after it starts).
  if (options.headless) rl::SceneManager::set_waitForLoads(true);
  // The built-in rider takes every player bike that appears, in every scene.
  if (options.autopilot) racing::InstallAutopilot(world);
  if (!options.headless) {
    rl::InstallRenderer();
    rl::InstallUIDrawing(world);
  }
}

void SetContentForHeadlessRun(bool headless) {
  // The trees have no collider and nothing draws them.
  content::CircuitBuilder::sceneryDrawn = !headless;
  // No device plays the sounds: their samples stay in their files.
  rl::AudioClip::samplesOnLoad = !headless;
}

}  // namespace redline
