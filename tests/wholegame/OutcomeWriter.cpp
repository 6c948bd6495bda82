// Helper for the outcome crash test: races the stored career level once, headless, with the store
// in the data folder given on the command line, and kills itself with SIGKILL just before the
// store sends the row of `key` to the database (or exits 0 when that row never comes).
//   wholegame_outcome_writer DATA_DIR KEY SEED
#include <csignal>
#include <cstdlib>
#include <string>

#include "RaceHarness.h"
#include "platform/core/Log.h"
#include "platform/prefs/Career.h"
#include "platform/prefs/PrefStore.h"
#include "race/RaceGlobalData.h"

using namespace redline::race;

namespace {

std::string killKey;

void KillBeforeRow(std::string_view key) {
  if (key == killKey) std::raise(SIGKILL);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  killKey = argv[2];
  rl::LogCapture quiet(false);
  wholegame::RaceHarness h({.seed = std::strtoull(argv[3], nullptr, 10), .dataDir = argv[1]});
  rl::PrefStore::beforeRowWrite = KillBeforeRow;
  const int level = rl::career::CurrentLevel(rl::PrefStore::Instance());
  if (!h.LoadScene(RaceGlobalData::SceneForLevel(level)) || !h.RunRace()) return 3;
  h.Leave(wholegame::Exit::NextLevel);
  return 0;
}
