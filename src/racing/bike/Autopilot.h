// Autopilot: a built-in rider for tests and demos (the game's --autopilot option). It sits on the
// player's bike and drives it only through the gameplay camera's five control hooks
// (BikeCamera::BikeAccelForward, BikeAccelBack, BikeSteer, BikeHandBrake, BikeShift), exactly as
// the on-screen controls would, following the track's route (the scene's WaypointCircuit).
//
// Each frame it finds its place on the route, steers towards a point `lookAhead` metres plus half
// a second of travel further on, and keeps below the speed at which the route's bends ahead can be
// taken with `cornerGrip` g of sideways grip (braking in time for them). When the bike stands
// still under throttle for two seconds it backs off for a second and a half, steering the other
// way. Units: metres, m/s, seconds of game time.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/World.h"
#include "platform/data/Reflection.h"
#include "racing/WaypointCircuit.h"

class BikeCamera;
class BikeControl;

class Autopilot : public rl::Component {
 public:
  rl::Handle<Zelvo::WaypointCircuit> circuit;  // empty: the scene's first circuit
  float lookAhead = 6;
  float cornerGrip = 0.8f;

  // Route distance of the bike (metres along the route, growing lap after lap).
  float progress() const noexcept { return progress_; }
  // The speed (m/s) the rider aims for at this moment.
  float targetSpeed() const noexcept { return targetSpeed_; }

  void Update() override;

 private:
  void FindPlace(const rl::Vector3& at);
  float SafeSpeed(Zelvo::WaypointCircuit& route, float v);

  rl::Handle<BikeCamera> camera_;
  rl::Handle<BikeControl> bike_;
  float progress_ = 0;
  bool placed_ = false;
  float targetSpeed_ = 0;
  float stuckTime_ = 0;
  float reverseTime_ = 0;
};

void RegisterAutopilot(rl::TypeRegistry& registry);

// The game's --autopilot: from then on, every player bike (an object tagged "Player" carrying a
// BikeControl) gets an Autopilot as soon as it appears, in this and every later scene. Adds a
// System to the world; call once, before the first frame.
void InstallAutopilot(rl::World& world);
