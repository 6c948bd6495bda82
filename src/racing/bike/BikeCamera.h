// BikeCamera: the gameplay camera of a race (the director's PlayerCam). It finds the player's bike
// (the object tagged "Player"), carries the five control hooks the race scene's on-screen controls
// call (the only writers of the bike's button inputs), the reset / reload / police-light / view
// keys, draws the bike gauges, and places its camera: a smoothed chase view pulled in when the
// line of sight is blocked, alternative views from points the bike carries, and a look at the
// rider while the bike has crashed.
//
// On a desktop the arrow keys or WASD (throttle, brake, steering), Space (hand brake) and Shift
// (boost) call the same hooks in the button and tilt modes, so nobody has to hold on-screen
// buttons with the mouse; they act only when a key goes down or up, except steering, which sends
// the input layer's "Horizontal" axis (smoothed towards the held side and back to 0) while it
// moves.
//
// Units: metres, degrees, seconds of game time; the field of view is vertical.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/data/Reflection.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace redline::racing {

class BikeControl;

struct BikeUIClass {
  rl::Handle<rl::Image> tachometerNeedle;
  rl::Handle<rl::Image> barShiftGUI;
  rl::Handle<rl::Text> speedText;
  rl::Handle<rl::Text> GearText;
};

class BikeCamera : public rl::Component {
 public:
  rl::Handle<rl::Transform> target;
  rl::Handle<rl::Transform> BikerMan;
  float smooth = 0.3f;
  float distance = 5;
  float height = 1;
  float Angle = 20;
  std::vector<rl::Handle<rl::Transform>> cameraSwitchView;
  rl::LayerMask lineOfSightMask{0};
  float yVelocity = 0;
  float xVelocity = 0;
  int Switch = 0;
  rl::Handle<BikeControl> bikeScript;
  BikeUIClass BikeUI;
  int gearst = 0;
  float thisAngle = 0;
  float restTime = 0;
  rl::Handle<rl::Rigidbody> myRigidbody;
  int PLValue = 0;
  // Desktop keys drive the hooks in the button and tilt modes (see the header comment).
  bool keyboardDrivesHooks = true;

  // ---- control hooks (bound to the race scene's on-screen controls) ----
  void BikeAccelForward(float amount);
  void BikeAccelBack(float amount);
  void BikeSteer(float amount);
  void BikeHandBrake(bool HBrakeing);
  void BikeShift(bool Shifting);
  void RestBike();
  void CameraSwitch();
  void PoliceLightSwitch();

  void LateUpdate() override;

 private:
  void DesktopKeys();
  void Gauges();
  void View(float dt);
  rl::Handle<rl::Camera> camera_;
  float steerAxis_ = 0;  // the "Horizontal" axis as last sent to the steering hook
};

void RegisterBikeCamera(rl::TypeRegistry& registry);
void RegisterBikeUIClass(rl::TypeRegistry& registry);

}  // namespace redline::racing
