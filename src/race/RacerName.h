// RacerName: the floating name tag of an opponent (race framework, namespace Zelvo): its position,
// name and distance from the player in whole metres ("25M"), shown only while the player is close
// behind it (and, in OnlyRankAhead mode, only for the racer directly ahead) and while racing.
//
// Spawned from a template by the race manager, which sets `target` and calls Initialize; the tag
// then rides as a child of its opponent until the scene is unloaded. Its child objects are the
// labels it shows and hides. Distances in metres, offsets in the opponent's local frame.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace rl {
class WorldText;
}

namespace Zelvo {

class Statistics;

enum class DisplayMode { OnlyRankAhead = 0, AlwaysDisplay = 1 };

class RacerName : public rl::Component {
 public:
  DisplayMode displayMode = DisplayMode::OnlyRankAhead;
  rl::Handle<rl::Transform> target;
  rl::Handle<Statistics> target_stats;
  rl::Handle<rl::WorldText> racerPosition, racerName, racerDistance;
  rl::Vector3 positionOffset{0, 1.5f, 0.5f};
  float visibleDistance = 30;
  rl::Handle<rl::GameObject> player;

  void Initialize();
  void Update() override;

  void Display();
  float GetDistanceFromPlayer() const;
  bool IsPlayerAhead() const;

 private:
  void ShowChildren(bool on);
  std::string scratch_;
};

}  // namespace Zelvo
