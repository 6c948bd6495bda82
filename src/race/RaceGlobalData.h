// RaceGlobalData: the race scene's director (the game's own component, not the race framework's).
//
// NOTE: only the finish celebration object that the racer statistics switch on is here so far; the
// intro, lights, controls, slow motion, results and level flow are still to come.
//
// One per race scene, added by the scene (or a test). The first live one publishes itself in
// `_racesStartUp` when created; one left over from an unloaded scene reads as absent.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"

class RaceGlobalData : public rl::Component {
 public:
  static rl::Handle<RaceGlobalData> _racesStartUp;

  rl::Handle<rl::GameObject> Particals;  // finish celebration effect

  void Awake() override;
  bool WantsUpdate() const override { return false; }
};
