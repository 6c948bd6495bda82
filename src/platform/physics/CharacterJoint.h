// CharacterJoint: a ball joint with a cone limit, for ragdoll limbs (see Joint.h). `axis` is the
// twist axis (along the bone), `swingAxis` the first swing axis; twist stays within
// lowTwistLimit…highTwistLimit degrees, swing within swing1Limit about swingAxis and swing2Limit
// about the third axis (degrees), relative to the pose the bodies had when linked. Twist is the
// turn of this body relative to the connected one, positive for a right-hand turn about `axis`
// (as Quat::AngleAxis); the range need not contain 0 or be symmetric.
#pragma once

#include "platform/physics/Joint.h"

namespace rl {

struct SoftJointLimit {
  float limit = 0;  // degrees
};

class CharacterJoint : public Joint {
 public:
  CharacterJoint() = default;
  Vector3 swingAxis{0, 1, 0};
  SoftJointLimit lowTwistLimit{-20};
  SoftJointLimit highTwistLimit{70};
  SoftJointLimit swing1Limit{40};
  SoftJointLimit swing2Limit{40};
};

}  // namespace rl
