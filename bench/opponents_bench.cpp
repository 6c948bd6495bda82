// Six AI opponents riding a closed route: the cost of one 0.02 s frame of the whole race (AI,
// motorbike physics, wheel effects, progress tracking and the physics step).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "race/RaceManager.h"
#include "racing/ProgressTracker.h"
#include "racing/Statistics.h"
#include "racing/WaypointCircuit.h"
#include "racing/opponents/Motorbike_Controller.h"
#include "racing/opponents/OpponentControl.h"
#include "racing/opponents/Skidmark.h"
#include "racing/opponents/SurfaceManager.h"
#include "racing/opponents/Wheels.h"

namespace {

// Sets up a complete small race by hand and times one world frame of it. Ground, race manager,
// surfaces and skid marks come first, then a circular route of 48 waypoints, then six bikes with
// two wheels each. The bikes get one frame before the race is started and control is handed over,
// and 100 more before timing begins. The race runs on from one iteration to the next, so the timed
// frames are successive moments of the same ride.
void SixOpponentsFrame(benchmark::State& state) {
  rl::LogCapture quiet;
  rl::Random::InitState(7);
  // The pointer is static and outlives this function's world, so it is cleared here and again at
  // the end. The benchmark function may be entered several times, each time with a new world.
  Zelvo::RaceManager::instance = nullptr;
  rl::World world;
  rl::Physics::Install(world);
  rl::GameObject& ground = world.CreateObject("Ground");
  // The box is 1 high and centred at -0.5, which puts its top face at y = 0.
  ground.transform().set_position({0, -0.5f, 0});
  ground.AddComponent<rl::BoxCollider>().size = {1000, 1, 1000};
  auto& race = world.CreateObject("RaceManager").AddComponent<Zelvo::RaceManager>();
  world.CreateObject("Surfaces").AddComponent<Zelvo::SurfaceManager>();
  world.CreateObject("Skidmarks").AddComponent<Zelvo::Skidmark>();
  rl::GameObject& route = world.CreateObject("Route");
  // The route stays inactive until its waypoint list is full, so the circuit is not switched on
  // with a partial route.
  route.SetActive(false);
  auto& circuit = route.AddComponent<Zelvo::WaypointCircuit>();
  for (int k = 0; k < 48; ++k) {
    // Waypoints run from +x towards +z: k = 12 gives a quarter turn, at (0, 0.5, 60). Neighbours
    // are about 7.9 m apart along the circle.
    const float a = float(k) / 48 * 2 * rl::Mathf::PI;
    rl::GameObject& wp = world.CreateObject("Waypoint" + std::to_string(k), &route.transform());
    wp.transform().set_position({60 * std::cos(a), 0.5f, 60 * std::sin(a)});
    circuit.waypointList.items.emplace_back(wp.transform());
  }
  route.SetActive(true);
  race.pathContainer = &route.transform();
  std::vector<Zelvo::Motorbike_Controller*> bikes;
  for (int i = 0; i < 6; ++i) {
    // Negative angles put later bikes further back along the route, 0.1 * 60 = 6 m apiece. The x
    // radius alternates between 58.5 and 61.5, so they do not stand in single file.
    const float a = -0.1f * float(i);
    rl::GameObject& root = world.CreateObject("Opponent" + std::to_string(i));
    root.transform().SetPositionAndRotation(
        {(60 + (i % 2 ? 1.5f : -1.5f)) * std::cos(a), 0.6f, 60 * std::sin(a)}, rl::Quat::identity);
    auto& box = root.AddComponent<rl::BoxCollider>();
    box.size = {0.4f, 0.5f, 1.8f};
    box.center = {0, 0.25f, 0};
    root.AddComponent<rl::Rigidbody>().mass = 250;
    rl::WheelCollider* wheels[2];
    for (int w = 0; w < 2; ++w) {
      rl::GameObject& holder = world.CreateObject("Wheel", &root.transform());
      // Index 0 is the front wheel at +z and index 1 the rear. The collider assignments below rely
      // on this order.
      holder.transform().set_localPosition({0, 0, w == 0 ? 0.75f : -0.75f});
      wheels[w] = &holder.AddComponent<rl::WheelCollider>();
      wheels[w]->radius = 0.35f;
      wheels[w]->forceAppPointDistance = 0.5f;
      holder.AddComponent<Zelvo::Wheels>();
    }
    auto& bike = root.AddComponent<Zelvo::Motorbike_Controller>();
    bike._speedUnit = Zelvo::SpeedUnit::KPH;
    // Top speeds run from 60 to 80, so the field spreads out as it rides.
    bike.topSpeed = 60 + 4 * float(i);
    bike.frontWheelCollider = wheels[0];
    bike.rearWheelCollider = wheels[1];
    bike.centerOfMass = {0, -0.1f, 0};
    root.AddComponent<Zelvo::Statistics>();
    root.AddComponent<Zelvo::ProgressTracker>();
    root.AddComponent<Zelvo::OpponentControl>().difficulty = Zelvo::AiDifficulty::Hard;
    bikes.push_back(&bike);
  }
  world.RunFrames(1, 0.02);
  race.raceStarted = true;
  for (auto* b : bikes) b->controllable = true;
  // Two simulated seconds pass untimed, so the measurement does not begin with the standing start.
  world.RunFrames(100, 0.02);
  for (auto _ : state) world.Frame(0.02);
  Zelvo::RaceManager::instance = nullptr;
}
BENCHMARK(SixOpponentsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
