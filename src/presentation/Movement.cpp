/*
 * Adds velocity times scaled delta time to the world position each Update, so the drift is
 * frame-rate independent.
 */
#include "presentation/Movement.h"

#include "platform/core/Object.h"
#include "platform/core/Time.h"

namespace redline::presentation {

void Movement::Update() {
  transform().set_position(transform().position() + movementVector * rl::Time::deltaTime());
}

RL_COMPONENT(Movement) { f.Field("movementVector", &Movement::movementVector); }

}  // namespace redline::presentation
