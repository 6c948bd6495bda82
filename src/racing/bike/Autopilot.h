// Autopilot: a built-in rider for tests and demos (the game's --autopilot option). It sits on the
// player's bike and drives it only through the gameplay camera's five control hooks
// (BikeCamera::BikeAccelForward, BikeAccelBack, BikeSteer, BikeHandBrake, BikeShift), exactly as
// the on-screen controls would, following the track's route (the scene's WaypointCircuit).
//
// Each frame it finds its place on the route, steers towards a point `lookAhead` metres plus half
// a second of travel further on, and keeps below the speed at which the route's bends ahead can be
// taken with the sideways grip its tyres have (`gripShare` of their peak, so a handling upgrade
// lets it corner faster; `cornerGrip`, when set, counts on that many g instead), braking at
// `brakeDecel` in time for them (it looks as far ahead as it needs to stop from its speed). It rides a line
// beside the route's centre: it moves over to pass a slower racer ahead (and sits behind one when both sides
// are taken), and comes back to the centre once clear. On a straight with room to speed up it holds the
// boost, as a player would. Above its aim it coasts on a touch of throttle and brakes only when well above
// it. `trustSpeed`, when set, caps its speed (none by default: it rides as fast as the bike goes). When the
// bike stands still under throttle for two seconds it backs off for a second and a half, steering the other
// way; so it does when it has made no headway along the route for four seconds (wedged against a barrier
// while the wheels still turn). Units: metres, m/s, m/s², seconds of game time.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/World.h"
#include "platform/data/Reflection.h"
#include "platform/physics/Rigidbody.h"
#include "racing/WaypointCircuit.h"

namespace redline::racing {

class BikeCamera;
class BikeControl;

class Autopilot : public rl::Component {
 public:
  rl::Handle<Zelvo::WaypointCircuit> circuit;  // empty: the scene's first circuit
  float lookAhead = 6;
  float gripShare = 0.5f;   // share of the tyres' peak sideways grip counted on in a bend
  float cornerGrip = 0;     // g of sideways grip counted on in a bend (0: from the tyres)
  float brakeDecel = 5.0f;  // m/s² counted on when braking for a bend
  float passOffset = 2.6f;  // metres beside a racer when passing it
  float maxOffset = 4.0f;   // metres from the route's centre at most
  bool useBoost = true;
  float trustSpeed = 0;  // m/s the rider rides at most (0: no limit)

  // Route distance of the bike (metres along the route, growing lap after lap).
  float progress() const noexcept { return progress_; }
  // The speed (m/s) the rider aims for at this moment.
  float targetSpeed() const noexcept { return targetSpeed_; }
  // Metres right (+) or left (-) of the route's centre the rider aims for.
  float lineOffset() const noexcept { return offset_; }
  bool boosting() const noexcept { return boosting_; }
  // The g of sideways grip the rider counts on in a bend at this moment.
  float bendGrip() const noexcept { return bendGrip_; }

  void Update() override;

 private:
  void FindPlace(const rl::Vector3& at);
  void BuildBends(Zelvo::WaypointCircuit& route);
  float BendSpeed(float distance) const;
  float SafeSpeed(float v) const;
  // Picks the line for passing the racers ahead; may lower `limit` to sit behind one.
  void Traffic(Zelvo::WaypointCircuit& route, const rl::Vector3& at, float v, float dt, float& limit);

  rl::Handle<BikeCamera> camera_;
  rl::Handle<BikeControl> bike_;
  float progress_ = 0;
  bool placed_ = false;
  float targetSpeed_ = 0;
  float bendGrip_ = 1;
  float stuckTime_ = 0;
  float reverseTime_ = 0;
  float stallTime_ = 0;  // seconds without a metre of progress along the route
  float stallProgress_ = 0;
  float offset_ = 0;
  float trim_ = 0;  // metres the aim point sits right of the line, against a steady error
  float wantedOffset_ = 0;
  bool boosting_ = false;
  // Curvature (1/m) of the route every kBendStep metres, measured once per route.
  std::vector<float> curvature_;
  float routeLength_ = 0;
  // The other racers' bodies, looked up again now and then (a restart spawns a new field).
  std::vector<rl::Handle<rl::Rigidbody>> rivals_;
  float rivalsAge_ = 1e9f;
};

void RegisterAutopilot(rl::TypeRegistry& registry);

// The game's --autopilot: from then on, every player bike (an object tagged "Player" carrying a
// BikeControl) gets an Autopilot as soon as it appears, in this and every later scene. Adds a
// System to the world; call once, before the first frame.
void InstallAutopilot(rl::World& world);

}  // namespace redline::racing
