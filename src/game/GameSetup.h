// GameSetup: what every run of the game needs before its first scene, shared by `redline`'s main()
// and the whole-game tests and benchmarks, so they build exactly the world the player gets.
//
// PrepareGameData points the resource roots at the assets and the build's generated folder and
// registers the game's types (once per process). InstallGameSystems adds the frame's systems to a
// fresh World in the order the game runs them: input, physics, audio, animation, UI input (name
// tags projected through the main camera), advertising, analytics, scenes, the built-in rider when
// `options.autopilot` is set, and the renderer with the UI drawing unless `options.headless`.
// A headless world takes its screen size from the options and waits in each frame for a
// background scene read under way (SceneManager::set_waitForLoads), as the whole-game harness does.
//
//   rl::World world;
//   redline::PrepareGameData(assets, generated);
//   redline::InstallGameSystems(world, options);
//   rl::SceneManager::LoadScene("GameScene1");
#pragma once

#include <filesystem>

#include "platform/app/CommandLine.h"
#include "platform/core/World.h"

namespace redline {

// The assets folder: `assets` under the working directory when run from the source tree, else
// `fallback` (the one the build was made from).
std::filesystem::path FindAssets(const std::filesystem::path& fallback);

// Keeps the whole game's heap in one allocator arena. Each loading thread otherwise gets an arena
// of its own, and what a level's load leaves free in them stays resident, scattered between live
// blocks: a career grew by 8 % in resident memory over 40 levels while what it held stayed flat.
// Call at start-up, before other threads run.
void KeepOneHeapArena();

// Sets the assets root and the generated-assets root, and registers every game type once.
void PrepareGameData(const std::filesystem::path& assets, const std::filesystem::path& generated);

// Adds every system of the game's frame to `world`. Call once, before the first frame.
void InstallGameSystems(rl::World& world, const rl::AppOptions& options);

// What a run that draws nothing and plays nothing (headless) leaves out of the content it loads:
// the circuits build no tree meshes and the sound clips leave their samples in their files. Set once at
// start-up, before the first scene loads; `redline
// --headless` and the memory benchmark set it, the tests keep the drawn run's content.
void SetContentForHeadlessRun(bool headless);

}  // namespace redline
