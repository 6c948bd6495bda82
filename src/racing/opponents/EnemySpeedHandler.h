// EnemySpeedHandler: gives an opponent's motorbike its top speed for the current career level, a
// draw from the level's range, so opponents get faster as the career advances.
//
// One per opponent bike, on the same object as its Zelvo::Motorbike_Controller (scene data). It acts
// once, at start-up: the draw lands in the controller's `topSpeed` before the controller derives
// its gear table, cached top speed and nitro top speed from it, whichever component starts first
// (the controller asks for the draw when it starts before this component). Nothing per frame.
//
// The level comes from the scene's director (RaceGlobalData); without one, from the stored
// "CurrentLevel" the director itself reads. Speeds are in the controller's speed unit.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace Zelvo {
class Motorbike_Controller;
}

namespace redline::racing {

// One level's top-speed range. An integer draw excludes `upper`; a real draw includes it.
struct EnemySpeedRange {
  bool draws = false;  // false: the level keeps the scene's top speed
  float lower = 0, upper = 0;
  bool integerDraw = true;
};

class EnemySpeedHandler : public rl::Component {
 public:
  rl::Handle<Zelvo::Motorbike_Controller> _motorbike_Controller;

  void Start() override;
  bool WantsUpdate() const override { return false; }

  // Draws the top speed for the director's current level and writes it into the controller.
  void SpeedSeup();
  // The draw of Start, made at most once (the controller calls it when it starts first).
  void ApplyOnce();

  // The range of a career level (0…39); levels without one, 19 and out-of-range values, draw nothing.
  static EnemySpeedRange RangeForLevel(int level) noexcept;
  // A top speed for `level`, or `current` when the level has no range. Level 0 logs the value.
  static float DrawTopSpeed(int level, float current);
  // The level the race is for.
  static int CurrentLevel();

 private:
  bool applied_ = false;
};

}  // namespace redline::racing
