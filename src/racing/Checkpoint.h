// Checkpoint: marks a race-framework checkpoint object (a speed trap or a time checkpoint) under the
// race manager's checkpoint container. Plain data read by the racers' Statistics when they enter the
// object's trigger volume; added by the scene.
#pragma once

#include "platform/core/Component.h"

namespace Zelvo {

enum class CheckpointType { Speedtrap = 0, TimeCheckpoint = 1 };

class Checkpoint : public rl::Component {
 public:
  CheckpointType checkpointType = CheckpointType::Speedtrap;
  float timeToAdd = 0;  // seconds added to a count-down clock (time checkpoints)

  bool WantsUpdate() const override { return false; }
};

}  // namespace Zelvo
