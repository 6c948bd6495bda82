// Progress survives a kill -9 at any moment of the play-through: the first game is started on a
// fresh data folder and killed after a random time (seeded) anywhere from the splash to EXIT:
// during the profile, the claim, races and their rewards, the garage's unlock, upgrades and
// selection, the settings, scene loads and quick play. After each kill the store must open, and
// the coins must match what the store says was done: the welcome reward once claimed, each won
// level's reward, each upgrade step and the quick-play bike paid once; an upgrade's value goes
// with its step. Then the game starts again on that folder, reaches the menu, and leaves the
// store as it found it, with the welcome reward still owed if it was never claimed.
//
// REDLINE_KILLS sets how many kills (a few by default; the long run registers 500).
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "../platform/app/RunGame.h"
#include "Playthrough.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

namespace {

namespace keys = rl::keys;

// What the play-through pays and charges (the menu scene's catalogue and the career's rewards for
// levels 1 and 2 as the play-through meets them, the win bonus included).
constexpr int kWelcome = 500, kLevelReward = 550, kUpgradeStep = 300, kQuickBike = 100;
constexpr int kStreetfighter = 1, kStreetfighterSpeed = 152;

struct Snapshot {
  std::map<std::string, std::string> values;
  std::string problem;  // empty when the coins agree with what was done
};

Snapshot Read(const std::filesystem::path& data) {
  Snapshot s;
  rl::PrefStore store(data / rl::PrefStore::kFileName);
  const auto i = [&](std::string_view key, int def = 0) { return store.GetInt(key, def); };
  for (const std::string& k :
       {std::string(keys::TotalCoins), std::string(keys::UnlockedLevel), std::string(keys::SignUpRewardOwed),
        keys::LockStatus(kStreetfighter), keys::SpeedLevel(kStreetfighter), keys::Speed(kStreetfighter),
        keys::QuickPlayBikeUnlock(kStreetfighter)})
    s.values[k] = store.HasKey(k) ? std::to_string(store.GetInt(k, -1)) : "absent";
  s.values[std::string(keys::PlayerName)] = store.GetString(keys::PlayerName, "absent");
  const bool claimed = store.HasKey(keys::SignUpRewardOwed) && i(keys::SignUpRewardOwed, 1) == 0;
  int steps = 0;
  for (const std::string& k : {keys::SpeedLevel(kStreetfighter), keys::BreakingLevel(kStreetfighter),
                               keys::HandlingLevel(kStreetfighter), keys::TorqueLvel(kStreetfighter)})
    steps += std::max(0, i(k, 1) - 1);
  const int want = (claimed ? kWelcome : 0) + kLevelReward * i(keys::UnlockedLevel) - kUpgradeStep * steps -
                   kQuickBike * i(keys::QuickPlayBikeUnlock(kStreetfighter));
  const int coins = i(keys::TotalCoins);
  if (coins != want)
    s.problem = "the store holds " + std::to_string(coins) +
                " coins where what it records as done comes to " + std::to_string(want) + " (claimed " +
                std::to_string(claimed) + ", levels " + std::to_string(i(keys::UnlockedLevel)) +
                ", upgrade steps " + std::to_string(steps) + ")";
  if (store.HasKey(keys::SpeedLevel(kStreetfighter)) &&
      i(keys::Speed(kStreetfighter)) != kStreetfighterSpeed + 2 * (i(keys::SpeedLevel(kStreetfighter)) - 1))
    s.problem += " speed " + std::to_string(i(keys::Speed(kStreetfighter))) + " at step " +
                 std::to_string(i(keys::SpeedLevel(kStreetfighter)));
  return s;
}

std::string Describe(const Snapshot& s) {
  std::string d;
  for (const auto& [k, v] : s.values) d += k + "=" + v + " ";
  return d;
}

int Kills() {
  const char* n = std::getenv("REDLINE_KILLS");
  return n && std::atoi(n) > 0 ? std::atoi(n) : 6;
}

TEST(KillAnywhere, TheStoreOpensAndWhatWasDoneIsNeitherLostNorPaidTwice) {
  apptest::TempDir dir;
  const std::filesystem::path script = dir.path / "first.txt", reopen = dir.path / "reopen.txt";
  std::ofstream(script) << playthrough::kFirstGame;
  std::ofstream(reopen) << "wait-scene MainMenu\nwait 0.5\n";
  // How long the whole first game takes here, so the kills spread over all of it.
  const auto t0 = std::chrono::steady_clock::now();
  {
    const std::filesystem::path data = dir.path / "whole";
    const apptest::RunResult r = apptest::RunRedline({"--headless", "--autopilot", "--seed", "1", "--script",
                                                      script.string(), "--data-dir", data.string()},
                                                     dir.path);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Snapshot end = Read(data);
    ASSERT_EQ(end.problem, "") << Describe(end);
  }
  const double whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::mt19937 random(2027);
  std::uniform_real_distribution<double> when(0.0, whole);
  std::map<std::string, int> reached;  // how far the kills got: coins at the kill
  const int kills = Kills();
  for (int k = 0; k < kills; ++k) {
    const std::filesystem::path data = dir.path / ("kill" + std::to_string(k));
    const double at = when(random);
    const pid_t pid = apptest::StartRedline({"--headless", "--autopilot", "--seed", "1", "--script",
                                             script.string(), "--data-dir", data.string()},
                                            dir.path);
    ASSERT_NE(pid, 0);
    std::this_thread::sleep_for(std::chrono::duration<double>(at));
    ::kill(pid, SIGKILL);
    apptest::Finish(pid, dir.path);
    const Snapshot killed = Read(data);
    ASSERT_EQ(killed.problem, "") << "kill " << k << " at " << at << " s: " << Describe(killed);
    ++reached[killed.values.at(std::string(keys::TotalCoins))];

    const apptest::RunResult again = apptest::RunRedline(
        {"--headless", "--script", reopen.string(), "--data-dir", data.string()}, dir.path);
    ASSERT_EQ(again.exitCode, 0) << "kill " << k << " at " << at
                                 << " s: the game does not start again: " << again.err;
    Snapshot after = Read(data);
    ASSERT_EQ(after.problem, "") << "kill " << k << ": " << Describe(after);
    // The start writes what a first start writes (owed reward, first-install mark), nothing else.
    if (killed.values.at(std::string(keys::SignUpRewardOwed)) == "absent")
      after.values[std::string(keys::SignUpRewardOwed)] = "absent";
    EXPECT_EQ(Describe(after), Describe(killed)) << "kill " << k << " at " << at << " s";
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
  }
  std::string spread;
  for (const auto& [coins, n] : reached) spread += coins + " x" + std::to_string(n) + "  ";
  RecordProperty("kills", kills);
  RecordProperty("coins_at_kill", spread);
  std::printf("%d kills over %.2f s of play-through; coins at the kill: %s\n", kills, whole, spread.c_str());
}

}  // namespace
