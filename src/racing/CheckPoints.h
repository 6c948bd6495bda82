// CheckPoints: an ordered ring of gate objects for the player's bike. The gate due next is kept
// active; entering any trigger volume tagged "CheckPoint" counts a pass, hides the due gate and
// makes the following one due (the last wraps to the first). Works beside the race framework
// without talking to it.
//
// On the player's bike (its templates carry it). The gates (`CheckPointsArray`) are data; a bike
// template cannot name a scene's gates, so a ring left empty takes, when it starts, the scene's
// objects tagged "CheckPoint" in scene order.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"

namespace redline::racing {

class CheckPoints : public rl::Component {
 public:
  std::vector<rl::Handle<rl::GameObject>> CheckPointsArray;
  int Index = 0;  // the gate due next
  int Count = 0;  // passes since the scene started

  void Start() override;
  void Update() override;
  void OnTriggerEnter(rl::Collider& other) override;
  // A collider of `other` entered the bike's trigger volume.
  void HandleTrigger(rl::GameObject& other);
};

}  // namespace redline::racing
