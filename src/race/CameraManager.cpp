/*
 * Switches between race cameras by enabling one entry of cameraList, disabling the rest and moving
 * the audio listener under the enabled one. Awake has to run before the Activate methods, since it
 * creates that listener and fills the list they walk. The minimap camera stays outside the list
 * and follows the race state in Update.
 */
#include "race/CameraManager.h"

#include <algorithm>

#include "platform/audio/AudioListener.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "race/RaceLinks.h"
#include "race/RaceManager.h"

namespace Zelvo {

rl::Handle<CameraManager> CameraManager::instance;

void CameraManager::Awake() {
  instance = this;
  CreateAudioListener();
  AddCamerasToCameraList();
}

void CameraManager::CreateAudioListener() {
  rl::GameObject& holder = world().CreateObject("AudioListener");
  rl::AudioListener& mine = holder.AddComponent<rl::AudioListener>();
  audioListener = mine;
  // Runs after the new listener exists, so that one must be skipped or the scene would end up with
  // none.
  for (rl::AudioListener* other : world().FindObjectsOfType<rl::AudioListener>())
    if (other != &mine) world().Destroy(*other);
}

// Unset slots and cameras already listed are passed over, so a repeated call adds only what is
// new.
void CameraManager::AddCamerasToCameraList() {
  for (const rl::Handle<rl::Camera>* camera : {&startingGridCamera, &playerCamera, &cinematicCamera}) {
    if (!*camera) continue;
    const bool listed =
        std::any_of(cameraList.begin(), cameraList.end(),
                    [&](const rl::Handle<rl::Camera>& c) { return c.get() == camera->get(); });
    if (!listed) cameraList.push_back(*camera);
  }
}

void CameraManager::Update() {
  if (!minimapCamera || !RaceManager::instance) return;
  // Not over the finish's slow motion either: the race stays Racing for its first two seconds.
  const RaceManager& race = *RaceManager::instance;
  const bool racing = race._raceState == RaceState::Racing && !race.raceCompleted;
  if (minimapCamera->enabled() != racing) minimapCamera->set_enabled(racing);
}

void CameraManager::ActivatePlayerCamera() { Activate(playerCamera); }
void CameraManager::ActivateStartingGridCamera() { Activate(startingGridCamera); }
void CameraManager::ActivateCinematicCamera() { Activate(cinematicCamera); }

// An unset camera matches no entry, so every listed camera is switched off and the listener stays
// where it was.
void CameraManager::Activate(const rl::Handle<rl::Camera>& camera) {
  for (const rl::Handle<rl::Camera>& listed : cameraList) {
    rl::Camera* c = listed.get();
    if (!c) continue;
    if (camera && c == camera.get()) {
      c->set_enabled(true);
      SetAudioListerParent(c->transform());
    } else {
      c->set_enabled(false);
    }
  }
}

// From the cinematic camera this returns to the player camera; from the player camera it asks
// RCC_Camera to change its own view. The early return keeps one call from doing both.
void CameraManager::SwicthBetweenReplayCameras() {
  if (cinematicCamera && cinematicCamera->enabled()) {
    ActivatePlayerCamera();
    return;
  }
  if (playerCamera && playerCamera->enabled())
    links::Call(links::FindOn(playerCamera->gameObject(), "RCC_Camera"), "ChangeCamera");
}

void CameraManager::SetAudioListerParent(rl::Transform& t) {
  if (!audioListener) return;
  rl::Transform& ears = audioListener->transform();
  ears.SetParent(&t, false);
  ears.SetLocalPositionAndRotation(rl::Vec3::zero, rl::Quat::identity);
}

}  // namespace Zelvo
