// redline: the game's entry point. Parses the command line, builds the world and runs it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/GameSetup.h"
#include "platform/app/App.h"
#include "platform/app/CommandLine.h"
#include "platform/app/Script.h"
#include "platform/app/ScriptPlayer.h"
#include "platform/app/Services.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/data/SceneFile.h"
#include "platform/data/SceneManager.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

int main(int argc, char** argv) {
  redline::KeepOneHeapArena();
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

  // The assets beside the working directory when run from the source tree, else the build's; sounds
  // are synthesised by the build into its own folder.
  const std::filesystem::path assets = redline::FindAssets(REDLINE_ASSETS_DIR);
  redline::PrepareGameData(assets, REDLINE_GENERATED_DIR);
  if (o.checkData) {
    int faults = rl::CheckAllData(assets);
    rl::Log(faults == 0 ? "Data check: every file is valid"
                        : "Data check: " + std::to_string(faults) + " fault(s)");
    return faults == 0 ? 0 : 1;
  }

  if (!o.dataDir.empty()) {
    if (const std::string problem = rl::DataDirProblem(o.dataDir); !problem.empty()) {
      std::fprintf(stderr, "redline: %s\n", problem.c_str());
      return 73;  // cannot create the output (sysexits)
    }
  }

  // A script is read whole before anything starts, so a mistake in it costs no run.
  rl::ParsedScript script;
  if (!o.script.empty()) {
    std::ifstream in(o.script, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "Script %s: cannot be read\n", o.script.string().c_str());
      return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    script = rl::ParseScript(text.str());
    if (!script.error.empty()) {
      std::fprintf(stderr, "Script %s:%d: %s\n", o.script.string().c_str(), script.errorLine,
                   script.error.c_str());
      return 1;
    }
  }

  rl::Random::InitState(o.seed.value_or(0));
  // Progress lives in the per-user data folder unless a run names its own.
  rl::PrefStore::Open(o.dataDir.empty() ? rl::PrefStore::DefaultDataDir() : o.dataDir);
  // Kept like the settings menu's choice: the scenes read the tier when they start.
  if (o.quality) rl::PrefStore::Instance().SetInt(rl::keys::QualityLevel, *o.quality);
  if (o.headless) {
    // A headless run never opens a browser.
    rl::Application::SetUrlOpener([](const std::vector<std::string>& argv) {
      rl::Log("Would open " + argv.back());
      return true;
    });
  }

  rl::World world;
  // Every system joins before the first frame.
  redline::InstallGameSystems(world, o);

  redline::SetContentForHeadlessRun(o.headless);
  const bool loaded = o.scene.empty() ? rl::SceneManager::LoadScene(0) : rl::SceneManager::LoadScene(o.scene);
  if (!loaded) {
    rl::Log("redline: cannot start in scene '" + (o.scene.empty() ? std::string("0") : o.scene) + "'");
    return 1;
  }
  rl::ScriptPlayer* player = nullptr;
  if (!o.script.empty())
    player = &world.AddSystem<rl::ScriptPlayer>(o.script.string(), std::move(script.steps), !o.headless);
  const int code = rl::RunApp(world, o);
  return player ? player->ExitCode(code) : code;
}
