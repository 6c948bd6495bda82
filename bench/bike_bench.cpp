// The player bike's cost per frame: the development bike (controller, rider, effects, skid marks)
// riding on a flat ground with the gameplay camera following, one physics step per frame.
#include <benchmark/benchmark.h>

#include "platform/anim/AnimationSystem.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshFilter.h"
#include "presentation/DevBike.h"
#include "racing/bike/BikeCamera.h"
#include "racing/bike/BikeControl.h"
#include "racing/bike/Skidmarks.h"

using namespace redline::presentation;

using namespace redline::racing;

static void BM_BikeFrame(benchmark::State& state) {
  rl::LogCapture quiet(false);
  rl::World world;
  rl::Physics::Install(world);
  world.AddSystem<rl::AnimationSystem>();
  rl::GameObject& ground = world.CreateObject("Ground");
  ground.transform().set_position({0, -0.5f, 0});
  ground.AddComponent<rl::BoxCollider>().size = {4000, 1, 4000};
  rl::GameObject& marks = world.CreateObject("Skidmarks");
  marks.AddComponent<rl::MeshFilter>();
  marks.AddComponent<Skidmarks>();
  rl::GameObject& cam = world.CreateObject("PlayerCam");
  cam.AddComponent<rl::Camera>();
  BikeCamera& bc = cam.AddComponent<BikeCamera>();
  BikeControl& bike = *BuildDevBike(world, {0, 0, 0}).GetComponent<BikeControl>();
  world.RunFrames(30, 0.02);
  bike.activeControl = true;
  bc.BikeAccelForward(1);
  int frame = 0;
  for (auto _ : state) {
    // Weave a little so the tyres slide now and then.
    bc.BikeSteer((frame++ / 100) % 2 ? 0.3f : -0.3f);
    world.Frame(0.02);
  }
  benchmark::DoNotOptimize(bike.speed);
}
BENCHMARK(BM_BikeFrame)->Iterations(3000);
