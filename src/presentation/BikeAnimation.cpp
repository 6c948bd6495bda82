#include "presentation/BikeAnimation.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/WheelCollider.h"
#include "racing/bike/BikeControl.h"

using namespace redline::racing;

using namespace rl;

namespace redline::presentation {

void BikeAnimation::Awake() {
  if (myBike) BikeScript = myBike->gameObject().GetComponent<BikeControl>();
  if (player) {
    animator = player->gameObject().GetComponent<Animator>();
    myPosition = player->localPosition();
    myRotation = player->localRotation();
  }
  DisableRagdoll(true);
  if (myBike) bikeRigidbody = myBike->gameObject().GetComponent<Rigidbody>();
  if (Animator* a = animator.get()) a->AddIKListener(*this);
}

void BikeAnimation::OnDestroy() {
  if (Animator* a = animator.get()) a->RemoveIKListener(*this);
}

void BikeAnimation::DisableRagdoll(bool active) {
  // The rider's hierarchy only changes with the ragdoll switch, so a repeat of the same switch
  // (every frame while riding) finds everything already in place.
  if (ragdollKnown_ && ragdollOn_ == active) return;
  Transform* root = player.get();
  if (!root) return;
  for (Rigidbody* rb : root->gameObject().GetComponentsInChildren<Rigidbody>()) rb->isKinematic = !active;
  for (Collider* c : root->gameObject().GetComponentsInChildren<Collider>()) c->set_enabled(active);
  ragdollOn_ = active;
  ragdollKnown_ = true;
}

void BikeAnimation::StandOnTheGround(Rigidbody& rb, const BikeControl& bike) {
  // Righted where it lay, a bike on its side with its root low (against a kerb, half under the
  // edge of the road) would have its wheels' mounts under the surface: their rays start below the
  // road and find nothing, and the bike drops through it. It is raised until its wheels, fully
  // out, reach the ground under it.
  const Transform& root = rb.transform();
  float below = 0;  // how far under the root the wheels reach, upright
  bool any = false;
  for (const WheelComponent& w : bike.wheels) {
    const WheelCollider* wc = w.collider.get();
    if (!wc) continue;
    const Vector3 local = root.InverseTransformPoint(wc->transform().TransformPoint(wc->center));
    below = std::max(below, -local.y + std::max(wc->suspensionDistance, 0.0f) + wc->radius);
    any = true;
  }
  if (!any) return;
  const Vector3 at = rb.position();
  constexpr float kLook = 2.0f;  // metres above the root the search for the ground starts
  for (const RaycastHit& hit :
       Physics::RaycastAll(at + Vector3(0, kLook, 0), Vec3::down, kLook + below + 1.0f,
                           Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore)) {
    const Transform* t = hit.transform.get();
    if (!t || &t->root() == &root.root()) continue;  // its own colliders and rider
    const float lowest = hit.point.y + below;
    if (at.y < lowest) rb.set_position(Vector3(at.x, lowest, at.z));
    return;
  }
}

void BikeAnimation::Fall(BikeControl& bike) {
  if (Transform* p = player.get(); p && p->parent()) {
    Log("CrashDone in Pkayer ////////////////////////////////");
    if (AudioSource* s = crashSound.get()) s->Play();
    p->SetParent(nullptr, true);
  }
  DisableRagdoll(true);
  if (Animator* a = animator.get()) a->set_enabled(false);
  bike.crash = true;
  timer = RestTime;
}

void BikeAnimation::StandClear(Rigidbody& rb, const BikeControl& bike) {
  // Righted where it stood reared up against a barrier, the bike's front would be inside the
  // barrier and its wheel on top of it. It is moved back along its heading (or forward, for its
  // back) until its ends are clear, looking at the height of its root and of its wheels.
  const Transform& root = rb.transform();
  const Quaternion upright = rb.rotation();
  const Vector3 ahead = upright * Vec3::forward;
  float reach[2] = {0, 0};  // how far the bike reaches ahead and behind its root
  float axle = 0;           // the wheels' height under the root
  for (const WheelComponent& w : bike.wheels) {
    const WheelCollider* wc = w.collider.get();
    if (!wc) continue;
    const Vector3 local = root.InverseTransformPoint(wc->transform().TransformPoint(wc->center));
    reach[local.z < 0 ? 1 : 0] = std::max(reach[local.z < 0 ? 1 : 0], std::fabs(local.z) + wc->radius + 0.1f);
    axle = std::min(axle, local.y);
  }
  Vector3 at = rb.position();
  for (int end = 0; end < 2; ++end) {
    const Vector3 dir = end == 0 ? ahead : -ahead;
    float nearest = reach[end];
    for (float up : {0.0f, axle}) {
      const Vector3 from = at + upright * Vector3(0, up, 0);
      for (const RaycastHit& hit : Physics::RaycastAll(from, dir, reach[end], Physics::DefaultRaycastLayers,
                                                       QueryTriggerInteraction::Ignore)) {
        const Transform* t = hit.transform.get();
        if (!t || &t->root() == &root.root() || hit.rigidbody) continue;  // itself, its rider, other racers
        nearest = std::min(nearest, hit.distance);
        break;
      }
    }
    at -= dir * (reach[end] - nearest);
  }
  if (at != rb.position()) rb.set_position(at);
}

void BikeAnimation::Update() {
  const float dt = Time::deltaTime();
  BikeControl* bike = BikeScript.get();
  if (timer != 0) timer = Mathf::MoveTowards(timer, 0, dt);

  // Crash ray: straight ahead on the ground, ahead and a little down in the air.
  if (Transform* ep = eventPoint.get(); ep && bike) {
    const Vector3 dir = bike->grounded ? ep->forward() : ep->TransformDirection(Vector3(0, -0.25f, 1));
    RaycastHit hit;
    if (Physics::Raycast(ep->position(), dir, hit, 1.0f, lineOfSightMask.value) && bike->speed > 50 &&
        hit.transform && &hit.transform->root() != &myBike->root())
      Fall(*bike);
  }

  // Reared up onto its tail (or tipped onto its nose) and left there, the bike would stand until
  // the race put it back: its frame's end is flat, and with both wheels off the ground it is held
  // level, a raised centre of mass over that end. It has fallen, and is righted after the rest.
  if (bike && !bike->crash) {
    const float pitch =
        std::asin(Mathf::Clamp(std::fabs(bike->transform().forward().y), 0.0f, 1.0f)) * Mathf::Rad2Deg;
    standing_ = pitch > kStandPitch && bike->speed < kStandSpeed ? standing_ + dt : 0.0f;
    if (standing_ >= kStandSeconds) Fall(*bike);
  }
  if (!bike || bike->crash) standing_ = 0;

  // Recovery: every frame while riding, and once at the end of a rest.
  if (timer == 0) {
    if (Animator* a = animator.get()) a->set_enabled(true);
    DisableRagdoll(false);
    if (Transform* p = player.get(); p && bike) {
      if (Transform* body = bike->bikeSetting.MainBody.get(); body && p->parent() != body)
        p->SetParent(body, false);
      p->SetLocalPositionAndRotation(myPosition, myRotation);
    }
    if (bike && bike->crash) {
      if (Rigidbody* rb = bikeRigidbody.get()) {
        rb->AddForce(Vector3(0, 10000, 0));
        rb->set_rotation(Quat::Euler(0, Quat::Heading(transform().rotation()), 0));
        StandOnTheGround(*rb, *bike);
        StandClear(*rb, *bike);
      }
      bike->crash = false;
    }
  }

  Animator* a = animator.get();
  if (!a || !a->enabled() || !bike) return;
  if (bike->speed > 20 && grounded)
    steer = bike->steer;
  else
    steer = Mathf::MoveTowards(steer, 0, 10 * dt);
  if (bike->grounded) {
    grounded = true;
    groundedTime = 2.0f;
  } else {
    groundedTime = Mathf::MoveTowards(groundedTime, 0, 10 * dt);
    if (groundedTime == 0) grounded = false;
  }
  speed = (bike->currentGear <= 0 && bike->Backward) ? -bike->speed : bike->speed;
  motorrotaion = bike->MotorRotation;
  a->SetFloat("speed", speed);
  a->SetFloat("right", steer);
  a->SetBool("grounded", grounded);
}

void BikeAnimation::OnAnimatorIK(int /*layerIndex*/) {
  Animator* a = animator.get();
  if (!a || !a->isActiveAndEnabled()) return;
  const bool notStarted = a->GetBool("IsNotGameStarted");
  if (!ikActive) {
    if (!notStarted) a->SetBool("IsNotGameStarted", true);
    a->SetIKPositionWeight(AvatarIKGoal::RightHand, 0);
    a->SetIKRotationWeight(AvatarIKGoal::RightHand, 0);
    return;
  }
  if (notStarted) a->SetBool("IsNotGameStarted", false);
  for (AvatarIKGoal g : {AvatarIKGoal::RightHand, AvatarIKGoal::LeftHand}) {
    a->SetIKPositionWeight(g, 1);
    a->SetIKRotationWeight(g, 1);
  }
  auto pin = [a](AvatarIKGoal g, const Transform& t) {
    a->SetIKPosition(g, t.position());
    a->SetIKRotation(g, t.rotation());
  };
  if (Transform* t = IKPoints.leftHand.get()) pin(AvatarIKGoal::LeftHand, *t);
  if (speed <= -1) return;
  if (Transform* t = IKPoints.rightHand.get()) pin(AvatarIKGoal::RightHand, *t);
  if (Transform* t = IKPoints.rightFoot.get()) pin(AvatarIKGoal::RightFoot, *t);
  const BikeControl* bike = BikeScript.get();
  Transform* leftFoot = IKPoints.leftFoot.get();
  if (leftFoot && bike && bike->speed > 0.5f) {
    pin(AvatarIKGoal::LeftFoot, *leftFoot);
    float toL, toR, fraction;
    if (motorrotaion > 20) {
      toL = 0, toR = 0.4f, fraction = 0.04f;
    } else if (motorrotaion < -20) {
      toL = 0.4f, toR = 0, fraction = 0.04f;
    } else {
      toL = 0.8f, toR = 0.8f, fraction = 0.005f;
    }
    Likmass = Mathf::Lerp(Likmass, toL, fraction);
    Rikmass = Mathf::Lerp(Rikmass, toR, fraction);
    a->SetIKPositionWeight(AvatarIKGoal::LeftFoot, Likmass);
    a->SetIKRotationWeight(AvatarIKGoal::LeftFoot, Likmass);
    a->SetIKPositionWeight(AvatarIKGoal::RightFoot, Rikmass);
    a->SetIKRotationWeight(AvatarIKGoal::RightFoot, Rikmass);
  } else {
    Likmass = 0.1f;
    a->SetIKPositionWeight(AvatarIKGoal::LeftFoot, 0.1f);
    a->SetIKRotationWeight(AvatarIKGoal::LeftFoot, 0.1f);
  }
}

}  // namespace redline::presentation
