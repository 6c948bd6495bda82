// Single races from many seeds, levels and bikes, three to a game (the level, the same level
// restarted from its results, the next level), watched for racers under the road, positions that
// are not numbers, racers thrown up off a crashed bike and a bike standing on its tail (the
// harness's Faults). Every race is deterministic, so a fault found here names the seed that
// repeats it:
//
//   REDLINE_HUNT=first-last wholegame_hunt            seeds first…last (ctest runs 1-2, label soak)
//   REDLINE_HUNT_TRACE=run,from,to wholegame_hunt     also prints the player's bike every frame
//                                                     from `from` to `to` s of race `run` (0…2)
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
  const TraceWindow trace = TraceWindowFrom("REDLINE_HUNT_TRACE");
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
    const int speed =
        std::min(bikes[size_t(bike)].speed + 2 * ((seed / 7) % 12), bikes[size_t(bike)].maxSpeed);
    rl::PrefStore::Instance().SetInt(rl::keys::Speed(bike), speed);
    garage.Select(bike);
    ASSERT_TRUE(h.LoadLevel(level)) << "seed " << seed;
    for (int run = 0; run < 3; ++run) {
      h.TraceBetween(run == trace.which, trace.from, trace.to);
      h.RunRace(300);
      EXPECT_FALSE(h.faults().any()) << "seed " << seed << " level " << level << " bike " << bike << " speed "
                                     << speed << " run " << run << ": " << h.faults().Summary();
      const Faults& f = h.faults();
      std::printf(
          "seed %d level %d bike %d speed %d run %d: %d crash(es), %d below the road, %d launch(es) (up to "
          "%.1f m/s), "
          "%d tail stand(s), %s\n",
          seed, level, bike, speed, run, log.Count("CrashDone"), f.belowTrack, f.launches,
          double(f.highestLaunch), f.tailStands, f.any() ? "FAULT" : "ok");
      std::fflush(stdout);
      h.ClearFaults();
      log.Clear();
      if (run == 2 || !h.Leave(run == 0 ? Exit::Restart : Exit::NextLevel)) break;
    }
  }
}

}  // namespace
}  // namespace wholegame
