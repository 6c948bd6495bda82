// ChoiceMarks: the marks of a one-of-several choice on a menu screen (the quick-play environment,
// level and steering tiles). Each time its screen is shown it marks the choice stored under
// `prefKey` (stored value − `firstValue` is the mark's index; nothing stored marks `defaultMark`);
// a tile's click calls Mark(index), so the mark follows what the player picked before it is stored.
//
// Created by the scene on the screen's canvas; `marks` holds one object per tile, in tile order.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/data/Reflection.h"

namespace redline::menus {

class ChoiceMarks : public rl::Component {
 public:
  std::vector<rl::Handle<rl::GameObject>> marks;
  std::string prefKey;
  int firstValue = 0;   // the stored value of the first tile
  int defaultMark = 0;  // the tile marked while nothing is stored

  void OnEnable() override;
  bool WantsUpdate() const override { return false; }

  void Mark(int index);
};

RL_DECLARE_REGISTRATION(ChoiceMarks);

}  // namespace redline::menus
