// Racing rules per frame: route lookups, and a six-racer race frame (trackers, statistics, ranking).
#include <cmath>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/core/World.h"
#include "race/RaceManager.h"
#include "racing/ProgressTracker.h"
#include "racing/RankManager.h"
#include "racing/Statistics.h"
#include "racing/WaypointCircuit.h"

namespace {

// A 200-waypoint ring of radius 300 m, and a path container of 50 nodes on it.
Zelvo::WaypointCircuit& BuildTrack(rl::World& world, Zelvo::RaceManager& race) {
  rl::GameObject& route = world.CreateObject("Route");
  // Kept inactive while the waypoints are added, so the circuit is switched on with the whole ring
  // in its list.
  route.SetActive(false);
  auto& circuit = route.AddComponent<Zelvo::WaypointCircuit>();
  rl::GameObject& path = world.CreateObject("Path");
  for (int k = 0; k < 200; ++k) {
    // The angle is measured from +z towards +x: k = 0 is (0, 0, 300) and k = 50 is (300, 0, 0).
    // BM_SixRacerFrame moves its bikes with the same formula, which keeps them on the route.
    const float a = float(k) / 200 * 2 * rl::Mathf::PI;
    rl::GameObject& wp = world.CreateObject("W" + std::to_string(k), &route.transform());
    wp.transform().set_position({300 * std::sin(a), 0, 300 * std::cos(a)});
    circuit.waypointList.items.emplace_back(wp.transform());
    // Every fourth waypoint also gets a path node, 200 / 4 = 50 in total.
    if (k % 4 == 0)
      world.CreateObject("N", &path.transform()).transform().set_position(wp.transform().position());
  }
  route.SetActive(true);
  race.pathContainer = path.transform();
  return circuit;
}

void BM_RoutePosition(benchmark::State& state) {
  rl::World world;
  auto& race = world.CreateObject("Race").AddComponent<Zelvo::RaceManager>();
  Zelvo::WaypointCircuit& circuit = BuildTrack(world, race);
  float d = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(circuit.GetRoutePosition(d));
    // Waypoints are about 9.4 m apart, so a step of 7.3 often moves the lookup into another
    // segment. The distance is not wrapped here: after some 258 calls it passes the lap length of
    // about 1885 m and keeps growing.
    d += 7.3f;
  }
}
BENCHMARK(BM_RoutePosition);

void BM_SixRacerFrame(benchmark::State& state) {
  rl::World world;
  auto& race = world.CreateObject("Race").AddComponent<Zelvo::RaceManager>();
  race.raceStarted = true;
  BuildTrack(world, race);
  auto& ranks = world.CreateObject("Ranking").AddComponent<Zelvo::RankManager>();
  for (int k = 0; k < 6; ++k) {
    rl::GameObject& bike = world.CreateObject("Bike" + std::to_string(k));
    bike.AddComponent<Zelvo::Statistics>();
    bike.AddComponent<Zelvo::ProgressTracker>();
    bike.transform().set_position({float(k), 0, 300});
  }
  world.RunFrames(1, 1.0 / 60);
  // The count is refreshed after the six bikes exist and have been through a frame.
  ranks.RefreshRacerCount();
  int frame = 0;
  for (auto _ : state) {
    // Each racer moves round the ring at about 40 m/s.
    const float a = float(++frame) / 60 * 40 / 300;
    // Bikes are 0.01 rad apart, 3 m on this radius, so Bike5 leads Bike0 by 15 m throughout.
    for (int k = 0; k < 6; ++k) {
      // The lookup by name is inside the timed loop, so its cost is part of the result. The names
      // must match those given at creation.
      rl::GameObject* bike = world.Find("Bike" + std::to_string(k));
      bike->transform().set_position({300 * std::sin(a + k * 0.01f), 0, 300 * std::cos(a + k * 0.01f)});
    }
    world.Frame(1.0 / 60);
  }
}
BENCHMARK(BM_SixRacerFrame);

}  // namespace
