// Two-bone IK: turns an upper and a lower limb bone so that the end bone (hand or foot) reaches a
// target, bending the middle joint (elbow or knee) towards a hint point.
//
// The bones are Transforms of one chain (upper → lower → end, each a descendant of the previous).
// Positions are world metres. A target out of reach straightens the limb and points it at the
// target; one closer than the two bones' length difference folds the limb as far as it goes.
// Only the upper and lower bones' rotations change (the end bone keeps its local rotation).
#pragma once

#include "platform/core/Math.h"

namespace rl {

class Transform;

void SolveTwoBoneIK(Transform& upper, Transform& lower, Transform& end, const Vector3& target,
                    const Vector3& hint);

}  // namespace rl
