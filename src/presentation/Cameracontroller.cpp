/*
 * Each frame, LateUpdate eases one camera towards a place behind and above the target, reading the
 * camera's own transform as the state left by the last frame. Start fills in the handles the scene
 * left empty, and LateUpdate looks for a target itself while none is set. CameraView only switches
 * cameras on and off and does not touch currentCamera, so the follow goes on moving the same one.
 */
#include "presentation/Cameracontroller.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"

namespace redline::presentation {

namespace {

float Roll(const rl::Transform& t) { return t.eulerAngles().z; }

}  // namespace

// The hub is looked up by name; without a "gameScenario" object both hub handles stay empty and
// the rest of the setup still runs.
void Cameracontroller::Start() {
  if (rl::GameObject* hub = world().Find("gameScenario")) {
    ctrlHub = hub;
    const auto components = hub->GetComponents<rl::Component>();
    if (!components.empty()) outsideControls = components.front();
  }
  if (rl::Rigidbody* body = gameObject().GetComponent<rl::Rigidbody>())
    body->constraints = rl::RigidbodyConstraints::FreezeRotation;
  if (!currentCamera) currentCamera = !mycameras.empty() ? mycameras.front() : aroundCamera;
  if (rl::Transform* target = cameraTarget.get()) currentTargetAngle = Roll(*target);
}

void Cameracontroller::LateUpdate() {
  // A race spawns its player's bike at start: with no target set, follow the bike tagged "Player".
  if (!cameraTarget)
    if (rl::GameObject* player = world().FindWithTag("Player")) {
      cameraTarget = &player->transform();
      currentTargetAngle = Roll(player->transform());
    }
  rl::Transform* target = cameraTarget.get();
  rl::Camera* camera = currentCamera.get();
  if (!target || !camera) return;
  rl::Transform& view = camera->transform();
  const float dt = rl::Time::deltaTime();
  const float wantedHeading = target->eulerAngles().y;
  const float wantedHeight = target->position().y + height;
  // At a dt of 0.02 the heading closes 6% of its gap and the height 4%. Headings wrap at 360
  // degrees, so they need the angle form of the lerp.
  const float heading = rl::Mathf::LerpAngle(view.eulerAngles().y, wantedHeading, 3 * dt);
  const float currentHeight = rl::Mathf::Lerp(view.position().y, wantedHeight, 2 * dt);
  // The eased heading, not the wanted one, sets the place, so the camera swings round the target
  // on a circle of radius dist. The view below uses the same heading, which keeps the target
  // centred from side to side.
  rl::Vector3 place = target->position() - rl::Quat::Euler(0, heading, 0) * rl::Vec3::forward * dist;
  place.y = currentHeight;
  view.set_position(place);
  const float z = Roll(*target);
  // Roll comes as 0 to 360 and is made signed before the division: 20 gives 2, 340 gives -2.
  // Exactly 0 or 180 keeps the previous value.
  if (z > 0 && z < 180)
    currentTargetAngle = z / 10;
  else if (z > 180)
    currentTargetAngle = (360 - z) / -10;
  view.set_rotation(rl::Quat::Euler(height * 10, heading, currentTargetAngle));
}

void Cameracontroller::CameraView() {
  if (mycameras.empty()) return;
  // The index is brought into range before it is used; the empty list has already returned, which
  // also protects the modulo. With three cameras, 2 is followed by 0.
  if (Active < 0 || Active >= int(mycameras.size())) Active = 0;
  if (rl::Camera* off = mycameras[size_t(Active)].get()) off->set_enabled(false);
  Active = (Active + 1) % int(mycameras.size());
  rl::Log("print Active" + std::to_string(Active));
  if (rl::Camera* on = mycameras[size_t(Active)].get()) on->set_enabled(true);
}

// ctrlHub and outsideControls are not listed here, as Start finds them in the scene.
RL_COMPONENT(Cameracontroller) {
  f.Field("aroundCamera", &Cameracontroller::aroundCamera);
  f.Field("cameraTarget", &Cameracontroller::cameraTarget);
  f.Field("currentCamera", &Cameracontroller::currentCamera);
  f.Field("mycameras", &Cameracontroller::mycameras);
  f.Field("dist", &Cameracontroller::dist);
  f.Field("height", &Cameracontroller::height);
  f.Field("distance", &Cameracontroller::distance);
  f.Field("xSpeed", &Cameracontroller::xSpeed);
  f.Field("ySpeed", &Cameracontroller::ySpeed);
  f.Field("yMinLimit", &Cameracontroller::yMinLimit);
  f.Field("yMaxLimit", &Cameracontroller::yMaxLimit);
  f.Field("distanceMin", &Cameracontroller::distanceMin);
  f.Field("distanceMax", &Cameracontroller::distanceMax);
  f.Field("x", &Cameracontroller::x);
  f.Field("y", &Cameracontroller::y);
  f.Field("smoothTime", &Cameracontroller::smoothTime);
  f.Field("xSmooth", &Cameracontroller::xSmooth);
  f.Field("ySmooth", &Cameracontroller::ySmooth);
  f.Field("xVelocity", &Cameracontroller::xVelocity);
  f.Field("yVelocity", &Cameracontroller::yVelocity);
  f.Field("currentTargetAngle", &Cameracontroller::currentTargetAngle);
  f.Field("Active", &Cameracontroller::Active);
  f.Operation("CameraView", &Cameracontroller::CameraView);
}

}  // namespace redline::presentation
