// CameraManager: keeps a race scene's cameras apart (race framework, namespace Zelvo). At most one
// of its listed cameras renders at a time, the scene keeps exactly one audio listener, which rides
// on the active camera, and the minimap camera renders only while the race is running.
//
// One per race scene, added by the scene (or a test); the newest one is `instance`. At creation it
// makes the scene's only AudioListener (on a new object "AudioListener") and destroys every other
// one; that listener object then lives with the scene.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"

namespace rl {
class Camera;
class AudioListener;
}  // namespace rl

namespace Zelvo {

class CameraManager : public rl::Component {
 public:
  static rl::Handle<CameraManager> instance;

  std::vector<rl::Handle<rl::Camera>> cameraList;  // filled at creation
  rl::Handle<rl::AudioListener> audioListener;
  rl::Handle<rl::Camera> startingGridCamera, playerCamera, cinematicCamera, minimapCamera;

  void Awake() override;
  void Update() override;

  void ActivatePlayerCamera();
  void ActivateStartingGridCamera();
  void ActivateCinematicCamera();
  void SwicthBetweenReplayCameras();
  // Puts the listener's object under `t` at its origin, unrotated.
  void SetAudioListerParent(rl::Transform& t);
  void AddCamerasToCameraList();
  void CreateAudioListener();

 private:
  void Activate(const rl::Handle<rl::Camera>& camera);
};

}  // namespace Zelvo
