// The whole game, headless, with every system and component of a race and no window:
//   FullRaceLevel39   the last career level (six racers) from the load to the results; reports
//                     simulated seconds per wall-clock second (goal ≥ 300) and the median and 99th
//                     percentile of one 60 Hz frame's logic + physics time while racing (goal ≤ 0.5 ms)
//   FullRaceLevel39_Step
//                     the same race with frames of 0.02 s, one physics step per frame, as a headless
//                     simulation runs it; its frame figures are of one such frame
//   WholeRaceLevel39  the same race timed from the scene load to the results, as `redline --headless`
//                     runs it (start-up included): simulated seconds per wall-clock second (goal
//                     ≥ 480: three times the 155-163 TORCS gives for a headless race on this machine)
//   LoadRaceScene     loading the level's race scene and running its first frame (goal ≤ 300 ms),
//                     again and again in one World: the object templates are already built, and
//                     the previous race is unloaded as part of each load
//   LoadRaceSceneCold the same in a fresh World each time, as a player's first race of the session:
//                     the templates (bikes, riders, props) are read and built as part of the load
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "RaceHarness.h"
#include "game/GameSetup.h"
#include "platform/core/Log.h"

namespace {

using Clock = std::chrono::steady_clock;

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

void RunFullRace(benchmark::State& state, double frameTime) {
  rl::LogCapture quiet(false);
  double simulated = 0, wall = 0;
  std::vector<double> frames;
  frames.reserve(20000);
  for (auto _ : state) {
    state.PauseTiming();
    wholegame::RaceHarness h({.seed = 39, .frameTime = frameTime, .sample = false});
    h.SetCareer(39, 39, 0);
    if (!h.LoadLevel(39)) {
      state.SkipWithError("level 39 did not load");
      return;
    }
    state.ResumeTiming();
    const auto start = Clock::now();
    const double t0 = h.world().clock().time;
    bool ok = h.RunToGreen();
    while (ok && !h.race()->raceCompleted && h.levelTime() < 600) {
      const auto a = Clock::now();
      h.Frame();
      frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
    }
    ok = ok && h.race()->raceCompleted && h.RunToResults();
    wall += std::chrono::duration<double>(Clock::now() - start).count();
    simulated += h.world().clock().time - t0;
    if (!ok) {
      state.SkipWithError("the race did not reach its results");
      return;
    }
  }
  state.counters["sim_s_per_s"] = simulated / wall;
  state.counters["frame_ms_median"] = Percentile(frames, 0.5);
  state.counters["frame_ms_p99"] = Percentile(frames, 0.99);
  state.counters["frames"] = double(frames.size());
}

void FullRaceLevel39(benchmark::State& state) { RunFullRace(state, 1.0 / 60.0); }
BENCHMARK(FullRaceLevel39)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

void FullRaceLevel39_Step(benchmark::State& state) { RunFullRace(state, 0.02); }
BENCHMARK(FullRaceLevel39_Step)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

void WholeRaceLevel39(benchmark::State& state) {
  rl::LogCapture quiet(false);
  redline::SetContentForHeadlessRun(true);
  double simulated = 0, wall = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto h = std::make_unique<wholegame::RaceHarness>(wholegame::HarnessOptions{.seed = 39, .sample = false});
    h->SetCareer(39, 39, 0);
    state.ResumeTiming();
    const auto start = Clock::now();
    const bool ok = h->LoadLevel(39) && h->RunRace();
    wall += std::chrono::duration<double>(Clock::now() - start).count();
    simulated += h->levelTime();
    state.PauseTiming();
    h.reset();
    state.ResumeTiming();
    if (!ok) {
      state.SkipWithError("level 39 did not reach its results");
      return;
    }
  }
  state.counters["sim_s_per_s"] = simulated / wall;
  redline::SetContentForHeadlessRun(false);
}
BENCHMARK(WholeRaceLevel39)->Unit(benchmark::kSecond)->Iterations(4)->UseRealTime();

void LoadRaceScene(benchmark::State& state) {
  rl::LogCapture quiet(false);
  wholegame::RaceHarness h({.seed = 39, .sample = false});
  h.SetCareer(39, 39, 0);
  for (auto _ : state) {
    if (!h.LoadLevel(39)) {
      state.SkipWithError("level 39 did not load");
      return;
    }
    h.Frame();  // the race manager spawns the field in the first frame
  }
}
BENCHMARK(LoadRaceScene)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void LoadRaceSceneCold(benchmark::State& state) {
  rl::LogCapture quiet(false);
  for (auto _ : state) {
    state.PauseTiming();
    auto h = std::make_unique<wholegame::RaceHarness>(wholegame::HarnessOptions{.seed = 39, .sample = false});
    h->SetCareer(39, 39, 0);
    state.ResumeTiming();
    if (!h->LoadLevel(39)) {
      state.SkipWithError("level 39 did not load");
      return;
    }
    h->Frame();
    state.PauseTiming();
    h.reset();  // the World and its templates go with the harness
    state.ResumeTiming();
  }
}
BENCHMARK(LoadRaceSceneCold)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace
