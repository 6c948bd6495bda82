// Loading a scene file of 5,000 objects: reading and checking the text, then creating the objects
// (target: the whole load within 100 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/World.h"
#include "platform/data/Reflection.h"
#include "platform/data/SceneDescription.h"
#include "platform/data/SceneFile.h"

namespace {

// Builds a JSON scene text in memory and times how long it takes to become live objects. Waypoint
// is the component the text uses, and its registered field names are the keys MakeScene writes.
// Scene registers the type and makes the text once, so neither is inside a timed loop. One
// benchmark times parsing and building together, and the other two time the halves apart. Where
// objects are built, the world is emptied with the timer paused, so iterations start alike.
struct Waypoint : rl::Component {
  int index = 0;
  float width = 0;
  rl::Vector3 offset{0, 0, 0};
  std::vector<float> speeds;
  rl::Handle<rl::Transform> next;
  rl::Handle<Waypoint> previous;
  std::string label;
  bool WantsUpdate() const override { return false; }
};

// These strings have to match the keys under "fields" in MakeScene. A renamed field needs the
// change in both places.
RL_COMPONENT(Waypoint) {
  f.Field("index", &Waypoint::index);
  f.Field("width", &Waypoint::width);
  f.Field("offset", &Waypoint::offset);
  f.Field("speeds", &Waypoint::speeds);
  f.Field("next", &Waypoint::next);
  f.Field("previous", &Waypoint::previous);
  f.Field("label", &Waypoint::label);
}

// 50 groups of 99 waypoints each (5,000 objects), every waypoint pointing at its neighbours.
std::string MakeScene(int groups, int perGroup) {
  std::string s = "{\"objects\": [\n";
  int id = 1;
  for (int g = 0; g < groups; ++g) {
    s += "{\"name\": \"Group" + std::to_string(g) + "\", \"id\": " + std::to_string(id++) +
         ", \"children\": [\n";
    int first = id;
    for (int k = 0; k < perGroup; ++k) {
      // A waypoint takes two ids, one for the object and one for its component, so neighbours are
      // 2 apart. In group 0 the group is id 1, the first node is 2 with component 3, and the last
      // of 99 is 198 with component 199.
      int me = id++;
      int comp = id++;
      // "next" refers to an object id because the field is a Transform handle. The last node wraps
      // round to the first.
      int next = k + 1 < perGroup ? me + 2 : first;
      // "previous" refers to a component id because the field is a Waypoint handle. For the first
      // node of group 0 this gives 2 + 2 * 98 + 1 = 199, the last node's component.
      int prev = k > 0 ? comp - 2 : first + 2 * (perGroup - 1) + 1;
      s += "{\"name\": \"Node" + std::to_string(k) + "\", \"id\": " + std::to_string(me) +
           ", \"tag\": \"Node\", \"transform\": {\"position\": [" + std::to_string(k * 2.5) + ", 0, " +
           std::to_string(g * 10) + "], \"rotation\": [0, " + std::to_string(k % 360) +
           ", 0], \"scale\": [1, 1, 1]}, \"components\": [{\"type\": \"Waypoint\", \"id\": " +
           std::to_string(comp) + ", \"fields\": {\"index\": " + std::to_string(k) +
           ", \"width\": 7.5, \"offset\": [0.5, 0, -0.5], "
           "\"speeds\": [40, 55.5, 61], \"next\": {\"ref\": " +
           std::to_string(next) + "}, \"previous\": {\"ref\": " + std::to_string(prev) +
           "}, \"label\": \"corner\"}}]}";
      // JSON allows no comma after the last element, so the last node gets a bare newline.
      s += k + 1 < perGroup ? ",\n" : "\n";
    }
    s += g + 1 < groups ? "]},\n" : "]}\n";
  }
  return s + "]}\n";
}

const std::string& Scene() {
  // The static is initialised on the first call, so the type is registered before a benchmark can
  // parse the text.
  static const std::string text = [] {
    RegisterWaypoint(rl::TypeRegistry::Instance());
    return MakeScene(50, 99);
  }();
  return text;
}

void BM_LoadScene5000Objects(benchmark::State& state) {
  const std::string& text = Scene();
  rl::World world;
  for (auto _ : state) {
    rl::ParseResult r = rl::SceneFile::Parse(text, "bench.json", rl::SceneFile::Kind::Scene, "assets");
    if (!r.ok()) state.SkipWithError("scene did not load");
    auto roots = rl::SceneFile::Build(*r.description, world);
    benchmark::DoNotOptimize(roots.data());
    state.PauseTiming();
    world.UnloadScene();
    state.ResumeTiming();
  }
  // This is a fixed number, 50 * (1 + 99), and must be changed together with the arguments of
  // MakeScene.
  state.counters["objects"] = 5000;
  state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_LoadScene5000Objects)->Unit(benchmark::kMillisecond);

void BM_ParseAndCheck5000Objects(benchmark::State& state) {
  const std::string& text = Scene();
  for (auto _ : state) {
    rl::ParseResult r = rl::SceneFile::Parse(text, "bench.json", rl::SceneFile::Kind::Scene, "assets");
    benchmark::DoNotOptimize(r.description.get());
  }
}
BENCHMARK(BM_ParseAndCheck5000Objects)->Unit(benchmark::kMillisecond);

void BM_Build5000Objects(benchmark::State& state) {
  const std::string& text = Scene();
  // Parsed once outside the loop. The same description is built again in each iteration.
  rl::ParseResult r = rl::SceneFile::Parse(text, "bench.json", rl::SceneFile::Kind::Scene, "assets");
  rl::World world;
  for (auto _ : state) {
    auto roots = rl::SceneFile::Build(*r.description, world);
    benchmark::DoNotOptimize(roots.data());
    state.PauseTiming();
    world.UnloadScene();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Build5000Objects)->Unit(benchmark::kMillisecond);

}  // namespace
