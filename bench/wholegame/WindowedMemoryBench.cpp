// Peak resident memory of a windowed race, as a player's device would hold it: the game itself
// (`redline --bench`) run in a window for 400 frames on each circuit at each quality tier, with the
// autopilot riding. Needs an X display, e.g.
//   ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24"
//     ./wholegame_windowed_memory_bench
//   WindowedRace/<circuit>/<tier>   peak_rss_mb: the game's resident high-water mark (goal ≤ 250
//                                    on every circuit and tier)
// Each run is its own process (the figure is the process's own), so the benchmark runs it once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The "Peak resident memory: N MB" line the game prints at the end of a --bench run; 0 if none.
double RunAndReadPeak(int circuit, int tier, std::string& output) {
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() /
      ("redline-memory-bench-" + std::to_string(circuit) + "-" + std::to_string(tier));
  std::filesystem::remove_all(data);
  const std::string command = std::string("\"") + REDLINE_GAME + "\" --scene GameScene" +
                              std::to_string(circuit) +
                              " --autopilot --seed 1 --frames 400 --bench --quality " + std::to_string(tier) +
                              " --data-dir \"" + data.string() + "\" 2>&1";
  std::FILE* game = popen(command.c_str(), "r");
  if (!game) return 0;
  char line[512];
  double peak = 0;
  while (std::fgets(line, sizeof line, game)) {
    output += line;
    double mb = 0;
    if (std::sscanf(line, "Peak resident memory: %lf MB", &mb) == 1) peak = mb;
  }
  pclose(game);
  std::filesystem::remove_all(data);
  return peak;
}

void WindowedRace(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("no X display: run under xvfb-run");
    return;
  }
  for (auto _ : state) {
    std::string output;
    const double peak = RunAndReadPeak(int(state.range(0)), int(state.range(1)), output);
    if (peak <= 0) {
      state.SkipWithError(("the game printed no peak resident size:\n" + output).c_str());
      return;
    }
    state.counters["peak_rss_mb"] = peak;
  }
}
BENCHMARK(WindowedRace)
    ->ArgNames({"circuit", "tier"})
    ->ArgsProduct({{1, 2, 3, 4}, {1, 2, 3, 4}})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
