/*
 * Hands the player's inputs to the bike and shows the bike's state back through gauges and camera.
 * The hooks only store values in BikeControl fields, which its next physics step reads, so nothing
 * moves at the moment of a call. LateUpdate drives the rest: it settles which bike is followed,
 * handles the keys, then runs Gauges and finally View. Handles may be empty at any point, so each
 * use checks them first.
 */
#include "racing/bike/BikeCamera.h"

#include <string>

#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/data/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "racing/bike/BikeControl.h"
#include "racing/bike/PoliceLights.h"

using namespace rl;

// ---------------------------------------------------------------- hooks

namespace redline::racing {

// The value stays in the bike until the next call, so a control has to send 0 on release. While it
// is non-zero BikeControl::ReadInputs ignores accelBack.
void BikeCamera::BikeAccelForward(float amount) {
  if (BikeControl* b = bikeScript.get()) b->accelFwd = amount;
}

void BikeCamera::BikeAccelBack(float amount) {
  if (BikeControl* b = bikeScript.get()) b->accelBack = amount;
}

void BikeCamera::BikeSteer(float amount) {
  if (BikeControl* b = bikeScript.get()) b->steerAmount = amount;
}

void BikeCamera::BikeHandBrake(bool HBrakeing) {
  if (BikeControl* b = bikeScript.get()) b->brake = HBrakeing;
}

void BikeCamera::BikeShift(bool Shifting) {
  if (BikeControl* b = bikeScript.get()) b->shift = Shifting;
}

void BikeCamera::RestBike() {
  // LateUpdate counts restTime down and MoveTowards lands exactly on 0, so this test blocks
  // another lift for two seconds.
  if (restTime != 0) return;
  Rigidbody* rb = myRigidbody.get();
  if (!rb) return;
  rb->AddForce(Vector3(0, 500000, 0));
  // Keeping only the heading drops pitch and roll, which puts a fallen bike upright facing the way
  // it pointed.
  rb->MoveRotation(Quat::Euler(0, Quat::Heading(transform().rotation()), 0));
  restTime = 2;
}

void BikeCamera::CameraSwitch() {
  ++Switch;
  // 0 is the chase view and 1 to size are the bike's view points: with three points the order is
  // 0, 1, 2, 3, 0.
  if (Switch > int(cameraSwitchView.size())) Switch = 0;
}

void BikeCamera::PoliceLightSwitch() {
  if (!target) return;
  PoliceLights* lights = target->gameObject().GetComponent<PoliceLights>();
  if (!lights) return;
  PLValue = PLValue == 1 ? 0 : 1;
  lights->activeLight = PLValue == 1;
}

// ---------------------------------------------------------------- every frame

void BikeCamera::LateUpdate() {
  const float dt = Time::deltaTime();
  // View points and rider are copied only when the target was empty; a target set beforehand keeps
  // what cameraSwitchView and BikerMan already hold.
  if (!target) {
    GameObject* player = world().FindWithTag("Player");
    if (!player) return;
    target = &player->transform();
    bikeScript = player->GetComponent<BikeControl>();
    myRigidbody = player->GetComponent<Rigidbody>();
    if (BikeControl* b = bikeScript.get()) {
      cameraSwitchView = b->bikeSetting.cameraSwitchView;
      BikerMan = b->bikeSetting.bikerMan ? &b->bikeSetting.bikerMan->transform() : nullptr;
    }
  }
  GameObject& bike = target->gameObject();
  bikeScript = bike.GetComponent<BikeControl>();
  myRigidbody = bike.GetComponent<Rigidbody>();

  if (Input::GetKeyDown(KeyCode::G)) RestBike();
  if (Input::GetKeyDown(KeyCode::R)) SceneManager::ReloadScene();
  if (Input::GetKeyDown(KeyCode::E)) PoliceLightSwitch();
  if (keyboardDrivesHooks) DesktopKeys();
  restTime = Mathf::MoveTowards(restTime, 0, dt);
  Gauges();
  View(dt);
}

void BikeCamera::DesktopKeys() {
  BikeControl* b = bikeScript.get();
  // Modes 0 and 1 take their throttle from the hooks; mode 3 reads the input layer itself in
  // ReadInputs.
  if (!b || (b->BikeControlMode != 0 && b->BikeControlMode != 1)) return;
  auto changed = [](KeyCode k1, KeyCode k2) {
    return Input::GetKeyDown(k1) || Input::GetKeyDown(k2) || Input::GetKeyUp(k1) || Input::GetKeyUp(k2);
  };
  auto held = [](KeyCode k1, KeyCode k2) { return Input::GetKey(k1) || Input::GetKey(k2); };
  // An edge on either key sends the state of both, so letting go of W while the up arrow is held
  // still sends 1.
  if (changed(KeyCode::UpArrow, KeyCode::W))
    BikeAccelForward(held(KeyCode::UpArrow, KeyCode::W) ? 1.0f : 0.0f);
  if (changed(KeyCode::DownArrow, KeyCode::S))
    BikeAccelBack(held(KeyCode::DownArrow, KeyCode::S) ? -1.0f : 0.0f);
  // Steering keys act as the engine's "Horizontal" axis: it moves towards the held side and back
  // to the centre when released, so a tap steers a little and a held key to full lock (a tap sent
  // full lock, and a tenth of a second turned the bike across the road). Sent while it moves, so
  // an on-screen steering control still works while no key is used.
  const float axis = Input::GetAxis("Horizontal");
  if (axis != steerAxis_) BikeSteer(axis);
  steerAxis_ = axis;
  if (Input::GetKeyDown(KeyCode::Space) || Input::GetKeyUp(KeyCode::Space))
    BikeHandBrake(Input::GetKey(KeyCode::Space));
  if (changed(KeyCode::LeftShift, KeyCode::RightShift))
    BikeShift(held(KeyCode::LeftShift, KeyCode::RightShift));
}

void BikeCamera::Gauges() {
  const BikeControl* b = bikeScript.get();
  if (!b) return;
  gearst = b->currentGear;
  if (Text* t = BikeUI.speedText.get()) t->text = std::to_string(int(b->speed));
  if (Text* g = BikeUI.GearText.get()) {
    if (!b->bikeSetting.automaticGear) {
      if (b->NeutralGear) {
        g->text = "N";
        g->color = Color::White();
      } else if (gearst > 0) {
        g->text = std::to_string(gearst);
        g->color = Color::Green();
      } else {
        g->text = "R";
        g->color = Color::Red();
      }
    } else if (gearst < 1 || b->speed <= 1) {
      if (b->speed <= 1) {
        g->text = "N";
        g->color = Color::White();
      } else {
        g->text = "R";
        g->color = Color::Red();
      }
    } else {
      g->text = std::to_string(gearst);
      g->color = Color::Green();
    }
  }
  // 0 rpm gives -175 degrees, 3500 gives 0 and 5300 or more stops at 90.
  thisAngle = Mathf::Clamp(b->motorRPM / 20 - 175, -180.0f, 90.0f);
  if (Image* needle = BikeUI.tachometerNeedle.get())
    needle->transform().set_rotation(Quat::Euler(0, 0, -thisAngle));
  if (Image* bar = BikeUI.barShiftGUI.get()) bar->transform().set_localScale({b->powerShift / 100, 1, 1});
}

void BikeCamera::View(float dt) {
  BikeControl* b = bikeScript.get();
  if (!camera_) camera_ = GetComponent<Camera>();
  Camera* cam = camera_.get();
  Transform& self = transform();
  const float bikeSpeed = b ? b->speed : 0.0f;
  // Widens with speed for the carried views: 100 gives 70 degrees, 300 and above 90. The chase
  // view sets its own 60 at the end.
  if (cam) cam->fieldOfView = Mathf::Clamp(bikeSpeed / 10 + 60, 60.0f, 90.0f);

  if (Input::GetKeyDown(KeyCode::C)) CameraSwitch();

  // The camera stops following and only turns towards the rider, so the crash is seen from where
  // it began.
  if (b && b->crash) {
    if (Transform* rider = BikerMan.get()) {
      const Vector3 look = rider->position() - self.position();
      self.set_rotation(Quat::LookRotation(look, Vec3::up));
    }
    return;
  }

  if (Switch >= 1) {
    if (Switch - 1 >= int(cameraSwitchView.size())) {
      Switch = 0;  // the view points went away
    } else if (Transform* p = cameraSwitchView[size_t(Switch - 1)].get()) {
      self.set_position(p->position());
      // The position is taken over at once, while the rotation eases in and softens the bike's
      // jolts.
      self.set_rotation(Quat::Lerp(self.rotation(), p->rotation(), Mathf::Clamp01(dt * 5)));
      if (Switch == 3 && cam) cam->fieldOfView = 90;
      return;
    } else {
      return;
    }
  }

  // Chase view.
  const Transform& t = *target;
  const Vector3 camEuler = self.eulerAngles();
  const Vector3 targetEuler = t.eulerAngles();
  (void)Mathf::SmoothDampAngle(camEuler.x, targetEuler.x + Angle, xVelocity, smooth, dt);
  const float y = Mathf::SmoothDampAngle(camEuler.y, targetEuler.y, yVelocity, smooth, dt);
  // Pitch is fixed at Angle and roll at 0; only the heading follows the bike, with yVelocity
  // carrying the smoothing from frame to frame.
  self.set_eulerAngles({Angle, y, 0});
  const Vector3 back = self.rotation() * Vec3::back;
  const Vector3 pivot = t.position() + Vector3(0, height, 0);
  float d = distance;
  RaycastHit hit;
  if (Physics::Raycast(pivot, back, hit, distance, lineOfSightMask.value)) d = hit.distance;
  self.set_position(pivot + back * d);
  if (cam) cam->fieldOfView = 60;
}

}  // namespace redline::racing
