// The cost of the frame loop itself: dispatching the per-frame hooks of many components.
#include <benchmark/benchmark.h>

#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace {

struct Spinner : rl::Component {
  float angle = 0;
  void Update() override { angle += 90.0f * rl::Time::deltaTime(); }
};
struct Counter : rl::Component {
  int frames = 0;
  void Update() override { ++frames; }
  void LateUpdate() override { frames += 0; }
};
struct Physicsy : rl::Component {
  float v = 0;
  void FixedUpdate() override { v += 0.1f; }
};

// One 60 Hz frame of 1,000 objects carrying 3 components each.
void BM_FrameDispatch1000x3(benchmark::State& state) {
  rl::World world;
  for (int i = 0; i < 1000; ++i) {
    rl::GameObject& go = world.CreateObject("Object");
    go.AddComponent<Spinner>();
    go.AddComponent<Counter>();
    go.AddComponent<Physicsy>();
  }
  world.Frame(1.0 / 60);
  for (auto _ : state) world.Frame(1.0 / 60);
}
BENCHMARK(BM_FrameDispatch1000x3)->Unit(benchmark::kMicrosecond);

// Moving a transform and reading a child's world position (the cached hierarchy path).
void BM_TransformChain(benchmark::State& state) {
  rl::World world;
  rl::Transform* parent = nullptr;
  rl::Transform* leaf = nullptr;
  rl::Transform* root = nullptr;
  for (int i = 0; i < 6; ++i) {
    rl::GameObject& go = world.CreateObject("Link", parent);
    go.transform().set_localPosition({0, 0, 1});
    if (!root) root = &go.transform();
    parent = leaf = &go.transform();
  }
  float x = 0;
  for (auto _ : state) {
    x += 0.001f;
    root->set_position({x, 0, 0});
    benchmark::DoNotOptimize(leaf->position());
  }
}
BENCHMARK(BM_TransformChain);

}  // namespace
