#include "race/RacerPointer.h"

namespace Zelvo {

void RacerPointer::Start() {
  if (target) wantedHeight = target->position().y + height;
}

void RacerPointer::Update() {
  const rl::Transform* t = target.get();
  if (!t) return;
  const rl::Vector3 p = t->position();
  const rl::Quaternion q = t->rotation();
  // Only the heading's parts of the quaternion are kept (not renormalised), as the minimap expects.
  transform().SetPositionAndRotation({p.x, wantedHeight, p.z}, rl::Quaternion(q.w, 0, q.y, 0));
}

}  // namespace Zelvo
