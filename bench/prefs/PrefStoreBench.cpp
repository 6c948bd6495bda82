// PrefStore costs: a read (goal: at most 50 ns, it runs every frame for some keys) and a durable
// write (goal: median at most 1 ms; each one is a committed, synced SQLite transaction).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

namespace {

namespace fs = std::filesystem;

// A store filled like a well-played save: every bike, rider and helmet key written.
void Fill(rl::PrefStore& store) {
  for (int i = 0; i < 20; ++i) {
    for (const auto& key :
         {rl::keys::Speed, rl::keys::Breaking, rl::keys::Handling, rl::keys::Torque, rl::keys::SpeedLevel,
          rl::keys::BreakingLevel, rl::keys::HandlingLevel, rl::keys::TorqueLvel, rl::keys::LockStatus,
          rl::keys::CharacterLock, rl::keys::HelmetLock}) {
      store.SetInt(key(i), i);
    }
  }
  store.SetInt(rl::keys::MusicSetting, 1);
  store.SetString(rl::keys::PlayerName, "Rider");
}

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "redline-prefs-bench-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void BM_ReadInt(benchmark::State& state) {
  rl::PrefStore store;
  Fill(store);
  for (auto _ : state) benchmark::DoNotOptimize(store.GetInt(rl::keys::MusicSetting));
}
BENCHMARK(BM_ReadInt);

void BM_ReadIndexedKeyBuiltEachTime(benchmark::State& state) {
  rl::PrefStore store;
  Fill(store);
  for (auto _ : state) benchmark::DoNotOptimize(store.GetInt(rl::keys::TorqueLvel(12), 1));
}
BENCHMARK(BM_ReadIndexedKeyBuiltEachTime);

void BM_ReadAbsent(benchmark::State& state) {
  rl::PrefStore store;
  Fill(store);
  for (auto _ : state) benchmark::DoNotOptimize(store.GetInt(rl::keys::BestTime, 0));
}
BENCHMARK(BM_ReadAbsent);

void BM_ReadString(benchmark::State& state) {
  rl::PrefStore store;
  Fill(store);
  for (auto _ : state) benchmark::DoNotOptimize(store.GetString(rl::keys::PlayerName, "NoName"));
}
BENCHMARK(BM_ReadString);

// One write that has reached the disk when it returns. Reports the median and the 99th percentile.
void BM_DurableWrite(benchmark::State& state) {
  ScratchDir dir;
  rl::PrefStore store(dir.path() / "prefs.sqlite3");
  Fill(store);
  std::vector<double> micros;
  int coins = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    store.SetInt(rl::keys::TotalCoins, ++coins);
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  }
}
BENCHMARK(BM_DurableWrite)->Unit(benchmark::kMicrosecond);

}  // namespace
