// Many short careers' worth of single races, each from a fresh game with its own seed, level and
// bike, watched for racers under the road and positions that are not numbers. A fault found here
// names the seed, level and bike that reproduce it: `REDLINE_HUNT=first-last wholegame_hunt`.
// ctest runs a two-race slice (label soak).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Garage.h"
#include "RaceHarness.h"
#include "platform/core/Log.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

namespace wholegame {
namespace {

void SeedRange(int& first, int& last) {
  first = 1;
  last = 2;
  if (const char* env = std::getenv("REDLINE_HUNT")) std::sscanf(env, "%d-%d", &first, &last);
  if (last < first) last = first;
}

TEST(FaultHunt, RacesFromManySeedsStayOnTheRoad) {
  int first = 0, last = 0;
  SeedRange(first, last);
  std::vector<BikeSpec> bikes;
  std::string error;
  ASSERT_TRUE(LoadBikeCatalogue(BikeCatalogueFile(), bikes, error)) << error;
  for (int seed = first; seed <= last; ++seed) {
    const int level = seed % 40;
    const int bike = (seed / 40) % int(bikes.size());
    rl::LogCapture log(false);
    RaceHarness h({.seed = uint64_t(seed)});
    h.SetCareer(level, level, 0);
    Garage garage(bikes);
    rl::PrefStore::Instance().SetInt(rl::keys::LockStatus(bike), 1);
    // Speed steps as a career reaches them: later levels on faster bikes.
    const int speed = bikes[size_t(bike)].speed + 2 * ((seed / 7) % 12);
    rl::PrefStore::Instance().SetInt(rl::keys::Speed(bike), std::min(speed, bikes[size_t(bike)].maxSpeed));
    garage.Select(bike);
    ASSERT_TRUE(h.LoadLevel(level)) << "seed " << seed;
    // Three races in one game: the level, the same level restarted from its results, the next one.
    for (int run = 0; run < 3; ++run) {
      h.RunRace(300);
      EXPECT_FALSE(h.faults().any()) << "seed " << seed << " level " << level << " bike " << bike << " run " << run
                                     << ": " << h.faults().Summary();
      std::printf("seed %d level %d bike %d speed %d run %d: %d crash(es), %s\n", seed, level, bike, speed, run,
                  log.Count("CrashDone"), h.faults().any() ? "FAULT" : "ok");
      h.ClearFaults();
      log.Clear();
      if (run == 2 || !h.Leave(run == 0 ? Exit::Restart : Exit::NextLevel)) break;
    }
    std::fflush(stdout);
  }
}

}  // namespace
}  // namespace wholegame
