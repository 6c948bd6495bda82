/*
 * Aims the race cameras at the player and keeps the minimap camera on top of it. StartingCam and
 * EndingCam look for the player in every Update until they have a target, then share
 * FollowWithFieldOfView; MiniMapCamera searches once, in Start.
 */
#include "presentation/RaceCameras.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

using namespace rl;

namespace redline::presentation {

void FollowWithFieldOfView(Transform& self, Camera* camera, const Transform& target) {
  const Vector3 at = target.position();
  const float d = Vec3::Distance(at, self.position());
  self.LookAt(at);
  // A target exactly on the camera counts as close (30°) rather than dividing by zero.
  const float t = d > 0 ? Mathf::Clamp(30.0f / d, 0.0f, 1.0f) : 1.0f;
  // At 60 m t is 0.5, so 45° is wanted; at 30 m or less it is 30°.
  const float wanted = 60 + (30 - 60) * t;
  // Capped at 1 so that a frame longer than a second lands on the wanted angle and does not
  // overshoot it.
  const float f = Mathf::Clamp(Time::unscaledDeltaTime(), 0.0f, 1.0f);
  if (camera) camera->fieldOfView = camera->fieldOfView + (wanted - camera->fieldOfView) * f;
}

void StartingCam::Update() {
  if (!target) {
    if (GameObject* p = world().FindWithTag("Player")) {
      target = &p->transform();
      // The offset is along the world axes, whichever way the player faces.
      newpos = p->transform().position() + Vector3(-2, 1, 4);
    }
  }
  if (!target) return;
  FollowWithFieldOfView(transform(), GetComponent<Camera>(), *target);
  const Vector3 pos = transform().position();
  transform().set_position(pos + (newpos - pos) * 0.2f);
}

void EndingCam::Update() {
  if (!target)
    if (GameObject* p = world().FindWithTag("Player")) target = &p->transform();
  if (!target) return;
  FollowWithFieldOfView(transform(), GetComponent<Camera>(), *target);
}

void MiniMapCamera::Start() {
  MyPlayer = world().FindWithTag("Player");
  if (!MyPlayer) Log("MiniMapCamera: no object tagged Player found");
}

void MiniMapCamera::Update() {
  if (GameObject* p = MyPlayer.get()) transform().set_position(p->transform().position());
}

}  // namespace redline::presentation
