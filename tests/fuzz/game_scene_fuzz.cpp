// Fuzz target for scene files as the game reads them: any bytes given as a scene are checked with
// every type the game registers, against the shipped assets; a file the check passes is built in a
// headless world with the game's own systems and runs a few frames, so the components' Awake,
// Start and Update meet whatever values the file gives them. Nothing may crash, hang, leak or read
// out of bounds, and a refusal always says why.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/GameSetup.h"
#include "platform/app/CommandLine.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/data/SceneFile.h"
#include "platform/prefs/PrefStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool prepared = [] {
    redline::PrepareGameData(REDLINE_ASSETS_DIR, REDLINE_GENERATED_DIR);
    return true;
  }();
  (void)prepared;
  rl::LogCapture quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  rl::SceneFile::Parse(text, "fuzz-template.json", rl::SceneFile::Kind::Template, REDLINE_ASSETS_DIR);
  rl::ParseResult r = rl::SceneFile::Parse(text, "fuzz.json", rl::SceneFile::Kind::Scene, REDLINE_ASSETS_DIR);
  if (!r.ok()) {
    if (r.errors.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  rl::PrefStore::Instance() = rl::PrefStore();  // memory only: no input reaches the disk
  {
    rl::World world;
    rl::AppOptions options;
    options.headless = true;
    redline::InstallGameSystems(world, options);
    rl::SceneFile::Build(*r.description, world);
    world.RunFrames(3, 1.0 / 60.0);
  }
  return 0;
}
