/*
 * Latches `go` on the space key, then rewrites both motor torques each Update, skipping empty
 * wheel handles. Data can also set `go`, which starts without the key.
 */
#include "presentation/carScript.h"

#include "platform/input/Input.h"

namespace redline::presentation {

void carScript::Update() {
  if (rl::Input::GetKeyDown(rl::KeyCode::Space)) go = true;
  if (!go) return;
  for (const auto& wheel : {wheelRR, wheelRL})
    if (rl::WheelCollider* w = wheel.get()) w->motorTorque = float(enginePower);
}

RL_COMPONENT(carScript) {
  f.Field("wheelRR", &carScript::wheelRR);
  f.Field("wheelRL", &carScript::wheelRL);
  f.Field("enginePower", &carScript::enginePower);
  f.Field("go", &carScript::go);
}

}  // namespace redline::presentation
