// StartingCam, EndingCam and MiniMapCamera: three small camera behaviours of the race scenes, each
// on the camera object the scene gives it. Each finds the player through the tag "Player".
//
// StartingCam glides once towards a point beside the player (as the player was when first found),
// one fifth of the way per frame, turning to keep the player in view; EndingCam stays put and
// turns. Both widen or narrow their Camera's field of view with the distance to the player
// (30° at 30 m or closer, towards 60° far away), smoothed by the real frame time so that the
// finish's slow motion does not slow it. MiniMapCamera puts its object on the player's position
// every frame. Units: metres, degrees (vertical field of view), seconds.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/data/Reflection.h"
#include "platform/render/Camera.h"

namespace redline::presentation {

// The field-of-view rule the two race cameras share: look at the target, then move the field of
// view towards 60 + (30 − 60) × clamp(30 / d, 0, 1) by the real frame time's fraction.
void FollowWithFieldOfView(rl::Transform& self, rl::Camera* camera, const rl::Transform& target);

class StartingCam : public rl::Component {
 public:
  rl::Handle<rl::Transform> target;
  bool Startanim = false;
  rl::Vector3 newpos{0, 0, 0};

  void Update() override;
};

class EndingCam : public rl::Component {
 public:
  rl::Handle<rl::Transform> target;

  void Update() override;
};

class MiniMapCamera : public rl::Component {
 public:
  rl::Handle<rl::GameObject> MyPlayer;

  void Start() override;
  void Update() override;
};

void RegisterStartingCam(rl::TypeRegistry& registry);
void RegisterEndingCam(rl::TypeRegistry& registry);
void RegisterMiniMapCamera(rl::TypeRegistry& registry);

}  // namespace redline::presentation
