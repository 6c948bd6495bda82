// TimeCounter: a race scene's count-down clock in whole seconds ("mm:ss"), the race's lap total
// ("/3") and the best time stored under the bare "BestTime" key. Once the clock reads exactly 0 it
// logs "GAME OVER" every frame; it does not stop or end the race. Works beside the race framework
// without talking to it.
//
// Added by the scene with its widgets; `timeLeft` (seconds of game time) and `Total_Lap` are scene
// data. The count-down is one decrement per second of game time, so it holds while paused.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Handle.h"
#include "platform/ui/Text.h"

namespace redline::racing {

class TimeCounter : public rl::Component {
 public:
  float timeLeft = 0;
  rl::Handle<rl::Text> BesttimeText;
  rl::Handle<rl::Text> TotalLapText;
  int Total_Lap = 0;
  rl::Handle<rl::Text> text;
  bool clock = false;  // a one-second step is running

  void Start() override;
  void Update() override;

  // "mm:ss": whole minutes and whole seconds, at least two digits each.
  static std::string ClockText(float seconds);

 private:
  rl::Coroutine CountDownStep();
};

}  // namespace redline::racing
