// Peak resident memory of the whole game, headless, as `redline --headless --autopilot` runs the
// last career level (six racers on GameScene4), from the first scene load to the results:
//   PeakResidentLevel39   peak_rss_mb: the process's resident high-water mark (VmHWM; goal ≤ 73);
//                         rss_end_mb: resident at the results; heap_end_mb: what the allocator
//                         holds in use there
// The figure is the process's own, so this benchmark is alone in its executable and runs once.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <fstream>
#include <string>

#include "RaceHarness.h"
#include "game/GameSetup.h"
#include "platform/core/Log.h"

namespace {

// A "VmHWM:" or "VmRSS:" line of /proc/self/status, in MB.
double StatusMegabytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
  return 0;
}

void PeakResidentLevel39(benchmark::State& state) {
  rl::LogCapture quiet(false);
  redline::SetContentForHeadlessRun(true);
  for (auto _ : state) {
    wholegame::RaceHarness h({.seed = 39, .sample = false});
    h.SetCareer(39, 39, 0);
    if (!h.LoadLevel(39) || !h.RunRace()) {
      state.SkipWithError("level 39 did not reach its results");
      return;
    }
    state.counters["peak_rss_mb"] = StatusMegabytes("VmHWM:");
    state.counters["rss_end_mb"] = StatusMegabytes("VmRSS:");
    const struct mallinfo2 heap = mallinfo2();
    state.counters["heap_end_mb"] = double(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
  }
}
BENCHMARK(PeakResidentLevel39)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
