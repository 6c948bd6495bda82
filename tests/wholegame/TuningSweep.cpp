// Race tuning sweep: the built-in rider against the career's opponents, several seeds per level,
// with a chosen stored speed value on the default bike (no other upgrade). Prints one line per race
// and a table per level: how often the rider wins, its mean place, its lap time against the best
// opponent's, the top speed it reached and how often it came off. Not a timed test: every figure is
// game time of a fixed-frame run.
//
// By default (the slice ctest runs, label soak) level 0 with three seeds. Wider sweeps:
//   REDLINE_TUNING_LEVELS=0,4,9,15,24,39   levels to race
//   REDLINE_TUNING_SEEDS=10                 seeds per level
//   REDLINE_TUNING_SPEEDS=70,120,200        stored "Speed0" values to try (default 70, no upgrades)
// e.g. `REDLINE_TUNING_LEVELS=0,9 REDLINE_TUNING_SEEDS=10 wholegame_tuning`.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RaceHarness.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"
#include "race/RaceGlobalData.h"
#include "racing/Statistics.h"
#include "racing/WaypointCircuit.h"
#include "racing/bike/Autopilot.h"
#include "racing/bike/BikeControl.h"
#include "racing/opponents/Motorbike_Controller.h"

using namespace redline::race;

using namespace redline::racing;

namespace wholegame {
namespace {

std::vector<int> IntList(const char* name, std::vector<int> fallback) {
  const char* env = std::getenv(name);
  if (!env || !*env) return fallback;
  std::vector<int> out;
  std::stringstream in(env);
  std::string item;
  while (std::getline(in, item, ','))
    if (!item.empty()) out.push_back(std::atoi(item.c_str()));
  return out.empty() ? fallback : out;
}

struct RaceResult {
  int rank = 0;
  int racers = 0;
  float playerTime = 0;
  float bestOpponentTime = 0;  // 0: no opponent finished before the results
  float playerTop = 0;         // m/s
  float opponentTopKph = 0;    // the fastest opponent's drawn top speed
  int crashes = 0;
};

// Rider settings to try instead of its defaults (REDLINE_TUNING_GRIP in g, _SHARE of the tyres'
// grip, _BRAKE, _BOOST=0).
void TuneRider(Autopilot& a) {
  if (const char* g = std::getenv("REDLINE_TUNING_SHARE")) a.gripShare = float(std::atof(g));
  if (const char* g = std::getenv("REDLINE_TUNING_GRIP")) a.cornerGrip = float(std::atof(g));
  if (const char* b = std::getenv("REDLINE_TUNING_BRAKE")) a.brakeDecel = float(std::atof(b));
  if (const char* b = std::getenv("REDLINE_TUNING_BOOST")) a.useBoost = std::atoi(b) != 0;
  if (const char* t = std::getenv("REDLINE_TUNING_TRUST")) a.trustSpeed = float(std::atof(t));
}

RaceResult RaceOnce(int level, uint64_t seed, int speedValue) {
  rl::LogCapture log(false);
  RaceHarness h({.seed = seed});
  h.SetCareer(level, level, 0);
  // REDLINE_TUNING_BIKE=i races garage bike i (default 0, the Roadster) at that speed value.
  const int bikeIndex =
      std::getenv("REDLINE_TUNING_BIKE") ? std::atoi(std::getenv("REDLINE_TUNING_BIKE")) : 0;
  rl::PrefStore::Instance().SetInt(rl::keys::CurrentBike, bikeIndex);
  rl::PrefStore::Instance().SetInt(rl::keys::Speed(bikeIndex), speedValue);
  // REDLINE_TUNING_HANDLING=n: n handling steps bought for that bike (default none).
  if (const char* steps = std::getenv("REDLINE_TUNING_HANDLING"))
    rl::PrefStore::Instance().SetInt(rl::keys::HandlingLevel(bikeIndex), 1 + std::atoi(steps));
  RaceResult r;
  if (!h.LoadLevel(level) || !h.RunToGreen()) return r;
  rl::Handle<BikeControl> bike;
  rl::Handle<Autopilot> rider;
  const bool verbose = std::getenv("REDLINE_TUNING_VERBOSE") != nullptr;
  double traceFrom = 0, traceTo = 0;  // REDLINE_TUNING_TRACE=from,to (seconds since the scene loaded)
  if (const char* tr = std::getenv("REDLINE_TUNING_TRACE")) std::sscanf(tr, "%lf,%lf", &traceFrom, &traceTo);
  bool wasCrashed = false;
  const bool finished = h.RunUntil(
      [&] {
        if (!bike) {
          if (rl::GameObject* p = h.world().FindWithTag("Player")) {
            bike = p->GetComponent<BikeControl>();
            if (Autopilot* a = p->GetComponent<Autopilot>()) {
              TuneRider(*a);
              rider = a;
            }
          }
        }
        if (const BikeControl* b = bike.get()) {
          r.playerTop = std::max(r.playerTop, b->speed / 2.7f);
          if (traceTo > 0 && h.levelTime() >= traceFrom && h.levelTime() <= traceTo && rider &&
              (h.world().clock().frameCount % 6) == 0) {
            auto* route = h.world().FindObjectOfType<Zelvo::WaypointCircuit>();
            const Zelvo::RoutePoint rp = route->GetRoutePoint(rider->progress());
            const rl::Vector3 d = b->transform().position() - rp.position;
            const rl::Vector3 e = b->transform().eulerAngles();
            const rl::Vector3 fwd = b->transform().forward();
            const float heading = std::atan2(fwd.x * rp.direction.z - fwd.z * rp.direction.x,
                                             fwd.x * rp.direction.x + fwd.z * rp.direction.z) *
                                  57.3f;
            if (std::getenv("REDLINE_TUNING_TRACE_FIELD"))
              for (const Zelvo::Motorbike_Controller* m :
                   h.world().FindObjectsOfType<Zelvo::Motorbike_Controller>())
                if (!m->gameObject().isTemplate())
                  if (const rl::Rigidbody* rb = m->GetComponent<rl::Rigidbody>())
                    std::printf("    opponent %s at (%.0f, %.0f) %.1f m/s\n", m->gameObject().name().c_str(),
                                double(rb->position().x), double(rb->position().z),
                                double(glm::length(rb->velocity())));
            std::printf(
                "  t %.2f s %.0f v %.1f aim %.1f lat %.2f head %.1f steer %.2f roll %.1f pitch %.1f gnd %d\n",
                h.levelTime(), double(rider->progress()), double(b->speed / 2.7f),
                double(rider->targetSpeed()), double(d.x * rp.direction.z - d.z * rp.direction.x),
                double(heading), double(b->steer), double(e.z > 180 ? e.z - 360 : e.z),
                double(e.x > 180 ? e.x - 360 : e.x), int(b->grounded));
          }
          if (b->crash && !wasCrashed) {
            ++r.crashes;
            if (verbose && rider) {
              // Where and how the rider came off: route place, speed against its aim, its line.
              float nearest = 1e9f;
              const rl::Vector3 at = b->transform().position();
              for (const RacerState& s : h.Racers())
                if (!s.player) nearest = std::min(nearest, glm::length(s.position - at));
              float lateral = 0;
              if (auto* route = h.world().FindObjectOfType<Zelvo::WaypointCircuit>()) {
                const Zelvo::RoutePoint rp = route->GetRoutePoint(rider->progress());
                const rl::Vector3 d = at - rp.position;
                lateral = d.x * rp.direction.z - d.z * rp.direction.x;
              }
              std::printf(
                  "  crash at %.0f m, %.1f s: %.1f m/s (aim %.1f), line %.1f m, off the route %.1f m, "
                  "%s, nearest racer %.1f m\n",
                  double(rider->progress()), h.levelTime(), double(b->speed / 2.7f),
                  double(rider->targetSpeed()), double(rider->lineOffset()), double(lateral),
                  b->grounded ? "grounded" : "in the air", double(nearest));
            }
          }
          wasCrashed = b->crash;
        }
        return h.race() && h.race()->raceCompleted;
      },
      600);
  if (h.faults().any())
    std::printf("  level %d seed %d: %s\n", level, int(seed), h.faults().Summary().c_str());
  if (!finished || !h.RunToResults()) return r;
  for (const Zelvo::Motorbike_Controller* m : h.world().FindObjectsOfType<Zelvo::Motorbike_Controller>())
    if (!m->gameObject().isTemplate()) r.opponentTopKph = std::max(r.opponentTopKph, m->topSpeed);
  for (const RacerState& s : h.Racers()) {
    ++r.racers;
    if (s.player) {
      r.rank = s.rank;
      r.playerTime = s.totalTime;
    } else if (s.finished && (r.bestOpponentTime == 0 || s.totalTime < r.bestOpponentTime)) {
      r.bestOpponentTime = s.totalTime;
    }
  }
  return r;
}

TEST(TuningSweep, RiderAgainstTheCareerOpponents) {
  const std::vector<int> levels = IntList("REDLINE_TUNING_LEVELS", {0});
  const std::vector<int> speeds = IntList("REDLINE_TUNING_SPEEDS", {70});
  const int seeds = std::max(1, IntList("REDLINE_TUNING_SEEDS", {3}).front());
  std::printf("%-5s %-10s %-5s %-5s %-7s %-4s %-8s %-8s %-7s %-7s %s\n", "level", "scene", "speed", "seed",
              "racers", "rank", "time", "bestOpp", "top m/s", "oppKph", "crashes");
  std::vector<std::string> table;
  for (int level : levels) {
    for (int speed : speeds) {
      int wins = 0, placeSum = 0, crashes = 0, counted = 0;
      float timeSum = 0, oppSum = 0, topSum = 0, fastest = 1e9f, slowest = 0;
      int oppCount = 0;
      for (int k = 0; k < seeds; ++k) {
        const uint64_t seed = 1000u + 17u * uint64_t(k) + uint64_t(level);
        const RaceResult r = RaceOnce(level, seed, speed);
        std::printf("%-5d %-10s %-5d %-5d %-7d %-4d %-8.1f %-8.1f %-7.1f %-7.0f %d\n", level,
                    RaceGlobalData::SceneForLevel(level), speed, int(seed), r.racers, r.rank, r.playerTime,
                    r.bestOpponentTime, r.playerTop, r.opponentTopKph, r.crashes);
        EXPECT_GT(r.rank, 0) << "level " << level << " seed " << seed
                             << ": the race did not reach its results";
        if (r.rank <= 0) continue;
        ++counted;
        wins += r.rank == 1;
        placeSum += r.rank;
        timeSum += r.playerTime;
        fastest = std::min(fastest, r.playerTime);
        slowest = std::max(slowest, r.playerTime);
        topSum += r.playerTop;
        crashes += r.crashes;
        if (r.bestOpponentTime > 0) {
          oppSum += r.bestOpponentTime;
          ++oppCount;
        }
      }
      if (counted == 0) continue;
      char line[256];
      std::snprintf(line, sizeof line,
                    "%5d  %-10s %5d  %2d/%-2d  %5.2f  %6.1f (%5.1f-%5.1f)  %6.1f  %6.1f  %3d", level,
                    RaceGlobalData::SceneForLevel(level), speed, wins, counted, double(placeSum) / counted,
                    double(timeSum) / counted, double(fastest), double(slowest),
                    oppCount ? double(oppSum) / oppCount : 0.0, double(topSum) / counted, crashes);
      table.push_back(line);
      // The first level is the one a new player meets: the rider on the default bike wins it most
      // of the time.
      if (level == 0 && speed == 70 && counted >= 3) {
        EXPECT_GT(wins * 2, counted) << "level 0 won " << wins << "/" << counted;
      }
    }
  }
  std::printf("\nlevel  scene      speed  wins   place  lap s (min-max)       bestOpp  top m/s  crashes\n");
  for (const std::string& l : table) std::printf("%s\n", l.c_str());
}

}  // namespace
}  // namespace wholegame
