// PlayerSpeedManager: sets the player bike's forward speed limit from the speed value the garage
// stored for the selected bike ("Speed" + "CurrentBike", default 70), once, when the race scene's
// components start. It also carries the bike's references the race manager wires into the race
// at spawn: the bike's own cinematic camera object, the rider component and the speed text.
//
// Sits on the player bike's root beside BikeControl. The limit is in the controller's speed
// figure (m/s × 2.7), the stored integer as it is.
//
// The handling steps bought in the garage ("HandlingLevel" + the bike, 1 for none) give the tyres
// more sideways grip: each step adds kGripPerHandlingStep of the bike's own grip, so a bike never
// upgraded rides exactly as its template sets it up.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/data/Reflection.h"
#include "platform/ui/Text.h"

namespace redline::presentation {
class BikeAnimation;
}  // namespace redline::presentation

namespace redline::racing {

class BikeControl;

class PlayerSpeedManager : public rl::Component {
 public:
  rl::Handle<BikeControl> _bikeControl;
  int BikeIndex = 0;
  rl::Handle<rl::GameObject> CinamaticCamera;
  rl::Handle<redline::presentation::BikeAnimation> PlayerAnm;
  rl::Handle<rl::Text> SpeedText;

  static constexpr float kGripPerHandlingStep = 0.15f;
  // The sideways grip factor of a bike with that stored handling level.
  static float SideGripForLevel(int handlingLevel) noexcept;

  void Start() override;
  bool WantsUpdate() const override { return false; }
};

// Registered with the presentation types (its rider field names BikeAnimation).
void RegisterPlayerSpeedManager(rl::TypeRegistry& registry);

}  // namespace redline::racing
