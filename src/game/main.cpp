// redline: the game's entry point. Parses the command line, builds the world and runs it.
#include <cstdio>

#include "platform/app/App.h"
#include "platform/app/CommandLine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"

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
  rl::Random::InitState(o.seed.value_or(0));
  // Progress lives in the per-user data folder unless a run names its own.
  rl::PrefStore::Open(o.dataDir.empty() ? rl::PrefStore::DefaultDataDir() : o.dataDir);
  rl::World world;
  return rl::RunApp(world, o);
}
