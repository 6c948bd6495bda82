// Renderer costs on this machine's software GPU (Mesa llvmpipe): needs an X display, e.g.
//   xvfb-run -a -s "-screen 0 1280x720x24" ./render_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "DemoScene.h"
#include "platform/app/App.h"
#include "platform/render/InstallRenderer.h"
#include "platform/render/MobilePostProcessing.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/RenderSystem.h"

namespace {

void CloseWindowAtExit();

// One window for the whole run (benchmark functions are entered several times).
struct Window {
  std::unique_ptr<rl::WindowHost> host;
  void Close() {
    if (host) host->Close();
    host.reset();
  }
  bool Open(benchmark::State& state) {
    if (host) return true;
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) {
      state.SkipWithError("no X display: run under xvfb-run");
      return false;
    }
    rl::AppOptions o;
    host = rl::CreateFilamentWindowHost();
    std::string error;
    if (!host->Open(o, error)) {
      state.SkipWithError(error.c_str());
      return false;
    }
    // Closed before the statics go (the renderer's shutdown still reads some of them).
    std::atexit(CloseWindowAtExit);
    return true;
  }
};
Window g_window;
void CloseWindowAtExit() { g_window.Close(); }

// How the demo scene's minimap camera takes part in a frame.
enum class Minimap { NoShadows, WithShadows, Off };

// Seconds of CPU that Filament's job threads ("JobSystem::loop") have used so far, from the
// scheduler's nanosecond count of each thread of the process.
double JobThreadsCpuSeconds() {
  double total = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("JobSystem", 0) != 0) continue;
    std::ifstream sched(task.path() / "schedstat");
    double ns = 0;
    if (sched >> ns) total += ns * 1e-9;
  }
  return total;
}

// CPU time to hand one frame of 2,000 moving renderables to Filament on the calling thread (sync
// of every transform, culling and command generation for the main view and the minimap, the
// frame's begin, render and end): the CPU column. Moving the objects is the game's work and the
// GPU's work is waited for, both outside the timed part. Filament spreads culling and command
// generation over its job threads too: their CPU per frame is the `jobThreadsCpu` counter (in
// seconds). `draw` 0 times our sync alone.
void Submit2000(benchmark::State& state, bool draw, Minimap minimap) {
  rl::World world;
  if (!g_window.Open(state)) return;
  demo::Scene s = demo::Build(world);
  s.dust->gameObject().SetActive(false);
  s.minimap->renderShadows = minimap == Minimap::WithShadows;
  s.minimap->set_enabled(minimap != Minimap::Off);
  std::vector<rl::Transform*> moving;
  const rl::Color colors[4] = {
      {0.8f, 0.2f, 0.2f, 1}, {0.2f, 0.7f, 0.3f, 1}, {0.2f, 0.3f, 0.8f, 1}, {0.9f, 0.8f, 0.2f, 1}};
  std::shared_ptr<rl::Material> mats[4];
  for (int i = 0; i < 4; ++i) mats[i] = rl::Material::Create(rl::MaterialShader::Lit, colors[i]);
  for (int i = 0; i < 2000; ++i) {
    rl::GameObject& go = world.CreateObject("Crate");
    go.transform().set_position({float(i % 50) - 25.0f, 0.25f, float(i / 50) * 1.0f});
    go.transform().set_localScale({0.4f, 0.4f, 0.4f});
    go.AddComponent<rl::MeshFilter>().sharedMesh =
        rl::Mesh::Primitive(i % 3 ? rl::PrimitiveType::Cube : rl::PrimitiveType::Sphere);
    go.AddComponent<rl::MeshRenderer>().sharedMaterial = mats[i % 4];
    moving.push_back(&go.transform());
  }
  rl::RenderDevice& dev = *rl::RenderDevice::Current();
  dev.DrawFrame(world);
  dev.Finish();
  auto move = [&] {
    for (rl::Transform* tr : moving) tr->Translate({0, 0, 0.001f}, false);
  };
  move();
  const double jobsBefore = JobThreadsCpuSeconds();
  for (auto _ : state) {
    if (draw)
      dev.DrawFrame(world);
    else
      dev.Sync(world);
    state.PauseTiming();
    if (draw) dev.Finish();
    move();
    state.ResumeTiming();
  }
  state.counters["renderables"] = double(dev.stats().renderables);
  state.counters["jobThreadsCpu"] =
      benchmark::Counter(JobThreadsCpuSeconds() - jobsBefore, benchmark::Counter::kAvgIterations);
}

// The demo scene as the game sets it up: the minimap draws no shadows.
void BM_Submit2000Renderables(benchmark::State& state) {
  Submit2000(state, state.range(0) != 0, Minimap::NoShadows);
}
BENCHMARK(BM_Submit2000Renderables)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(1);
// The same frame's sync alone (our side: transforms, meshes, materials to Filament).
BENCHMARK(BM_Submit2000Renderables)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(0);
// The minimap with shadows of its own, as every camera had before `renderShadows`.
void BM_Submit2000RenderablesMinimapShadows(benchmark::State& state) {
  Submit2000(state, true, Minimap::WithShadows);
}
BENCHMARK(BM_Submit2000RenderablesMinimapShadows)->Unit(benchmark::kMillisecond)->UseRealTime();
// The main view alone (minimap camera disabled).
void BM_Submit2000RenderablesOneView(benchmark::State& state) { Submit2000(state, true, Minimap::Off); }
BENCHMARK(BM_Submit2000RenderablesOneView)->Unit(benchmark::kMillisecond)->UseRealTime();

// Times whole frames of `world` after three to warm up, each waited for to the end.
void TimeFrames(benchmark::State& state, rl::World& world) {
  rl::RenderDevice& dev = *rl::RenderDevice::Current();
  for (int i = 0; i < 3; ++i) {
    world.Frame(1.0 / 60.0);
    dev.DrawFrame(world);
  }
  dev.Finish();
  for (auto _ : state) {
    world.Frame(1.0 / 60.0);
    dev.DrawFrame(world);
    dev.Finish();
  }
}

// Whole frames of the screenshot scene at 1280 × 720, GPU included (llvmpipe).
void BM_DemoSceneFrame(benchmark::State& state) {
  rl::World world;
  if (!g_window.Open(state)) return;
  demo::Build(world);
  TimeFrames(state, world);
}
BENCHMARK(BM_DemoSceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Whole frames of the screenshot scene with the race camera's screen effects, by setting. The CPU
// column counts every thread of the process, so it holds the software GPU's work too (steadier
// than the wall clock on a busy machine).
enum class Post { None, Race, NoBloom, SmallBloom, ThreeQuarterPixels, Cheapest };
void DemoSceneFramePost(benchmark::State& state, Post post) {
  rl::World world;
  if (!g_window.Open(state)) return;
  demo::Scene s = demo::Build(world);
  if (post != Post::None) {
    auto& pp = s.mainCamera->gameObject().AddComponent<rl::MobilePostProcessing>();
    pp.bloom = post != Post::NoBloom;
    if (post == Post::SmallBloom || post == Post::Cheapest) {
      pp.bloomResolution = 120;
      pp.bloomLevels = 4;
    }
    if (post == Post::ThreeQuarterPixels || post == Post::Cheapest) pp.renderScale = 0.75f;
  }
  TimeFrames(state, world);
}
void BM_DemoSceneFramePost(benchmark::State& state) { DemoSceneFramePost(state, Post(state.range(0))); }
BENCHMARK(BM_DemoSceneFramePost)
    ->ArgName("post")
    ->DenseRange(0, int(Post::Cheapest))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace
