// A career player's way through the garage's bikes, for the tests that play a whole career: which
// bike comes next and whether the coins buy anything yet. `bikes` are the garage's records as the
// menu shows them (bike index order).
#pragma once

#include <vector>

#include "garage/GarageHandler.h"

namespace wholegame {

// Of the bikes that start above `current`'s top speed, the one that starts slowest (the cheapest
// step up, so none of the way is skipped); -1 at the end of the way.
inline int NextOnTheWay(const std::vector<redline::garage::BikeAttributes>& bikes, int current) {
  int next = -1;
  for (int i = 0; i < int(bikes.size()); ++i) {
    if (bikes[size_t(i)].SpeedValue <= bikes[size_t(current)].MaxSpeed) continue;
    if (next < 0 || bikes[size_t(i)].SpeedValue < bikes[size_t(next)].SpeedValue) next = i;
  }
  return next;
}

// Whether `coins` buy anything: a top-speed step of `bike`, or the next bike once `bike` is at its
// top speed. Before the first visit (no records yet) the player looks anyway.
inline bool WorthAVisit(const std::vector<redline::garage::BikeAttributes>& bikes, int bike, int coins) {
  if (bikes.empty()) return true;
  const redline::garage::BikeAttributes& b = bikes[size_t(bike)];
  if (b.SpeedValue < b.MaxSpeed) return coins >= b.UpgradePrice;
  const int next = NextOnTheWay(bikes, bike);
  return next >= 0 && coins >= bikes[size_t(next)].BikePrice;
}

}  // namespace wholegame
