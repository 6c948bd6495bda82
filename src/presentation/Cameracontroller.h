// Cameracontroller: the quick-play chase camera. Keeps a camera behind and above a target (the
// bike), turning with the target's heading (eased at 3 per second) and height (eased at 2 per
// second), pitched down 10 degrees per unit of `height` and rolled by a tenth of the target's roll.
// CameraView cycles through `mycameras`, one enabled at a time. One in the quick-play race scene.
//
// The camera it moves is `currentCamera`; a scene that leaves it unset gets the first camera of
// `mycameras` (or `aroundCamera`) at start. With no `cameraTarget` set it follows the object tagged
// "Player" once there is one (a race spawns its bike at start). Distances in metres, angles in
// degrees, game time.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/data/Reflection.h"
#include "platform/render/Camera.h"

namespace redline::presentation {

class Cameracontroller : public rl::Component {
 public:
  rl::Handle<rl::Camera> aroundCamera;
  rl::Handle<rl::Transform> cameraTarget;
  rl::Handle<rl::Camera> currentCamera;
  std::vector<rl::Handle<rl::Camera>> mycameras;
  float dist = 3;
  float height = 1;
  float distance = 3;                                            // unused
  float xSpeed = 10, ySpeed = 10;                                // unused
  float yMinLimit = -90, yMaxLimit = 90;                         // unused
  float distanceMin = 2, distanceMax = 10;                       // unused
  float x = 0, y = 0;                                            // unused
  float smoothTime = 0.2f;                                       // unused
  float xSmooth = 0, ySmooth = 0, xVelocity = 0, yVelocity = 0;  // unused
  float currentTargetAngle = 0;                                  // the view's roll
  rl::Handle<rl::GameObject> ctrlHub;                            // the scene's "gameScenario"
  rl::Handle<rl::Component> outsideControls;                     // its control hub, kept
  int Active = 0;

  void Start() override;
  void LateUpdate() override;
  void CameraView();
};

RL_DECLARE_REGISTRATION(Cameracontroller);

}  // namespace redline::presentation
