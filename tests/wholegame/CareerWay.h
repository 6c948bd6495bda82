// A career player's way through the garage's bikes, for the tests that play a whole career: which
// bike comes next and whether the coins buy anything yet. `bikes` are the garage's records as the
// menu shows them (bike index order).
#pragma once

#include <algorithm>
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

// What trading `current` up for `next` costs a player who does not want to corner worse than
// before: the next bike (unless owned), and as many of its handling steps as `current` has had.
inline int TradeUpCost(const std::vector<redline::garage::BikeAttributes>& bikes, int current, int next) {
  const redline::garage::BikeAttributes& to = bikes[size_t(next)];
  const int steps = std::min(bikes[size_t(current)].handlingLevel - 1, to.MaxHandling - to.HandlingValue);
  return (to.LockedStatus == 0 ? to.BikePrice : 0) + std::max(steps, 0) * to.UpgradePrice;
}

// Whether `coins` buy anything: a top-speed or handling step of `bike`, or the next bike (with the
// handling that keeps its cornering) once `bike` is at its top speed. Before the first visit (no
// records yet) the player looks anyway.
inline bool WorthAVisit(const std::vector<redline::garage::BikeAttributes>& bikes, int bike, int coins) {
  if (bikes.empty()) return true;
  const redline::garage::BikeAttributes& b = bikes[size_t(bike)];
  if ((b.SpeedValue < b.MaxSpeed || b.HandlingValue < b.MaxHandling) && coins >= b.UpgradePrice) return true;
  if (b.SpeedValue < b.MaxSpeed) return false;
  const int next = NextOnTheWay(bikes, bike);
  return next >= 0 && coins >= TradeUpCost(bikes, bike, next);
}

// Which of the two steps a career player buys next on `b`, of those the upgrade panel offers:
// handling while `handlingOwed` (steps to catch up on a bike just traded up for), then the one
// that has come less far from the bike's start towards its maximum (handling on a tie).
enum class Step { Speed, Handling, None };
inline Step NextStep(const redline::garage::BikeAttributes& b, bool speedOffered, bool handlingOffered,
                     int handlingOwed) {
  if (!speedOffered) return handlingOffered ? Step::Handling : Step::None;
  if (!handlingOffered) return Step::Speed;
  if (handlingOwed > 0) return Step::Handling;
  // How far along: the steps bought (levels start at 1) over the steps there are in all.
  auto along = [](int level, int value, int max, int perStep) {
    const int bought = level - 1, left = (max - value + perStep - 1) / perStep;
    return bought + left > 0 ? float(bought) / float(bought + left) : 1.0f;
  };
  return along(b.SpeedLevel, b.SpeedValue, b.MaxSpeed, 2) <
                 along(b.handlingLevel, b.HandlingValue, b.MaxHandling, 1)
             ? Step::Speed
             : Step::Handling;
}

}  // namespace wholegame
