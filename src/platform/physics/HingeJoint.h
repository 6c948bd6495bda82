// HingeJoint: a hinge about `axis` through `anchor` (see Joint.h). With useLimits the rotation
// of this body relative to the connected one stays within limits.min…limits.max degrees of the
// pose the bodies had when linked (positive: a right-hand turn about the axis, as
// Quat::AngleAxis). The stops are firm and do not bounce.
#pragma once

#include "platform/physics/Joint.h"

namespace rl {

struct JointLimits {
  float min = 0;  // degrees
  float max = 0;  // degrees
};

class HingeJoint : public Joint {
 public:
  HingeJoint() = default;
  bool useLimits = false;
  JointLimits limits;
  // Current angle in degrees relative to the linked pose (0 while not linked).
  float angle() const;
};

}  // namespace rl
