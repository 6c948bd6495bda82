#include "platform/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/physics/internal/BoxRay.h"
#include "platform/physics/internal/PhysicsWorld.h"

namespace rl {

using namespace detail;

float WheelFrictionCurve::Evaluate(float slip) const {
  const float s = std::fabs(slip);
  float v;
  if (extremumSlip > 0 && s <= extremumSlip) {
    float t = s / extremumSlip;
    v = extremumValue * t * (2 - t);
  } else if (s < asymptoteSlip && asymptoteSlip > extremumSlip) {
    float u = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
    u = u * u * (3 - 2 * u);
    v = extremumValue + (asymptoteValue - extremumValue) * u;
  } else {
    v = s <= extremumSlip ? extremumValue : asymptoteValue;
  }
  return v * stiffness;
}

void WheelCollider::OnEnable() { Collider::OnEnable(); }

void WheelCollider::OnDisable() {
  Collider::OnDisable();
  ClearContact();
}

void WheelCollider::ClearContact() {
  grounded_ = false;
  compression_ = 0;
  hit_ = WheelHit{};
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  if (!grounded_) {
    hit = WheelHit{};
    return false;
  }
  hit = hit_;
  return true;
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
  const Transform& t = transform();
  Quaternion hq = t.rotation();
  Vector3 down = hq * Vec3::down;
  float extension = std::max(suspensionDistance - compression_, -radius);
  position = t.position() + hq * center + down * extension;
  rotation = hq * Quat::AngleAxis(steerAngle, Vec3::up) * Quat::AngleAxis(spinAngle_, Vec3::right);
}

namespace {
constexpr float kSteepestGround =
    0.34f;  // up·n of the steepest face a wheel rolls on (70°), to its up and the world's
float Sign(float v) { return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f; }
}  // namespace

bool WheelCollider::Mount(MountPose& pose) const {
  const BodyRec* b = rec_ ? rec_->owner : nullptr;
  if (!b || !b->inWorld || b->kinematic()) return false;
  // The holder's pose now, from the body's true pose and the holder's place on the body.
  Vector3 bodyPos;
  Quaternion bodyRot;
  b->PoseFromBody(b->body->getWorldTransform(), bodyPos, bodyRot);
  const Transform& bt = b->comp->transform();
  const Transform& ht = transform();
  const Quaternion invBody = glm::inverse(bt.rotation());
  pose.holder = bodyRot * (invBody * ht.rotation());
  const Vector3 hp = bodyPos + bodyRot * (invBody * (ht.position() - bt.position()));
  pose.up = pose.holder * Vec3::up;
  pose.origin = hp + pose.holder * center;
  pose.length = std::max(suspensionDistance, 0.0f) + std::max(radius, 1e-3f);
  return true;
}

void WheelCollider::Step(PhysicsSystem& system, float dt) {
  PhysicsSystem::Impl& impl = system.impl();
  BodyRec* b = rec_->owner;
  const float r = std::max(radius, 1e-3f);
  const float inertia = std::max(0.5f * mass * r * r, 1e-4f);
  auto spinFreely = [&](float roadTorque) {
    float w = omega_ + dt * (motorTorque - wheelDampingRate * omega_ - roadTorque) / inertia;
    float brake = dt * std::max(brakeTorque, 0.0f) / inertia;
    omega_ = std::fabs(w) <= brake ? 0.0f : w - Sign(w) * brake;
  };
  if (!b || !b->inWorld || b->kinematic()) {
    mountReady_ = false;
    ClearContact();
    spinFreely(0);
    spinAngle_ = std::fmod(spinAngle_ + omega_ * dt * Mathf::Rad2Deg, 360.0f);
    return;
  }
  btRigidBody& body = *b->body;

  if (!mountReady_) Mount(mount_);
  mountReady_ = false;
  const Quaternion hq = mount_.holder;
  const Vector3 origin = mount_.origin, up = mount_.up;
  const float length = mount_.length;
  const float travel = std::max(suspensionDistance, 0.0f);

  btVector3 from = ToBt(origin), to = ToBt(origin - up * length);
  int layerMask = int(unsigned(Physics::DefaultRaycastLayers) & impl.collideMask[size_t(b->tag.layer)]);
  // The nearest standalone box is tested exactly: a wheel that misses the road for one step drops
  // its load.
  ClosestRay ray(from, to, QueryFilter{layerMask, false, b});
  // Among what the body's wheels may meet, gathered for all of them this step.
  if (b->wheelCandidatesReady)
    CastAmong(b->wheelCandidates, from, to, ray, nullptr);
  else
    impl.dynamics.rayTest(from, to, ray);
  ray.Finish();
  Vector3 normal = ray.hasHit() ? Vec3::Normalized(FromBt(ray.m_hitNormalWorld)) : up;
  if (normal == Vector3(0)) normal = up;
  // A face too steep to roll onto (a barrier's side, met by a wheel pushed against it, or by the
  // front wheel of a bike reared up) is no ground: the body's colliders meet it. Carried by the
  // suspension, riding into it at walking pace read as a compression of tens of metres a second
  // and threw the bike metres into the air.
  const Vector3 pull = system.gravity();
  const Vector3 worldUp = glm::length(pull) > 0 ? -Vec3::Normalized(pull) : up;
  if (!ray.hasHit() || Vec3::Dot(up, normal) < kSteepestGround ||
      Vec3::Dot(worldUp, normal) < kSteepestGround) {
    ClearContact();
    spinFreely(0);
    spinAngle_ = std::fmod(spinAngle_ + omega_ * dt * Mathf::Rad2Deg, 360.0f);
    if (motorTorque != 0) body.activate();
    return;
  }

  const float distance = ray.m_closestHitFraction * length;
  compression_ = std::max(travel - (distance - r), 0.0f);
  const Vector3 point = FromBt(ray.m_hitPointWorld);
  btRigidBody* ground = const_cast<btRigidBody*>(btRigidBody::upcast(ray.m_collisionObject));
  const Vector3 com = FromBt(body.getCenterOfMassPosition());
  Vector3 v = FromBt(body.getVelocityInLocalPoint(ToBt(point - com)));
  if (ground) v -= FromBt(ground->getVelocityInLocalPoint(ToBt(point) - ground->getCenterOfMassPosition()));

  // Suspension. The compression changes as the mount moves towards the ground along its normal:
  // the ray's length to a surface of normal n shrinks at (v·n)/(up·n). (The velocity along the
  // body's up would count the road speed itself as compression whenever the body pitches: at
  // 40 m/s a nose-up degree reads 0.7 m/s, lifting the bike off the road.)
  Vector3 mountV = FromBt(body.getVelocityInLocalPoint(ToBt(origin - com)));
  if (ground)
    mountV -= FromBt(ground->getVelocityInLocalPoint(ToBt(origin) - ground->getCenterOfMassPosition()));
  const float compressionRate = -Vec3::Dot(mountV, normal) / std::max(Vec3::Dot(up, normal), 0.2f);
  const float rest = Mathf::Clamp01(suspensionSpring.targetPosition) * travel;
  const float load = std::max(
      0.0f, suspensionSpring.spring * (compression_ - rest) + suspensionSpring.damper * compressionRate);

  // Directions on the ground.
  Vector3 rolling = hq * (Quat::AngleAxis(steerAngle, Vec3::up) * Vec3::forward);
  Vector3 forward = Vec3::Normalized(rolling - normal * Vec3::Dot(rolling, normal));
  if (forward == Vector3(0)) forward = Vec3::Normalized(hq * Vec3::forward);
  Vector3 sideways = Vec3::Cross(normal, forward);
  const float vx = Vec3::Dot(v, forward), vy = Vec3::Dot(v, sideways);
  const float g = std::max(glm::length(pull), 0.1f);
  const float gripMass = load / g;

  // How much of the body's mass a push at the contact moves: a push below the centre of mass
  // also turns the body, so the contact gives way more easily than the whole mass would.
  auto pointShare = [&](const Vector3& dir) {
    float denom = body.computeImpulseDenominator(ToBt(point), ToBt(dir));
    float m = body.getInvMass() > 0 ? 1.0f / body.getInvMass() : 0.0f;
    return denom > 0 && m > 0 ? std::min(1.0f, 1.0f / (denom * m)) : 0.0f;
  };

  // Longitudinal: drive, damping and brake first, then the road, never past rolling speed.
  const float brakeSpan = dt * std::max(brakeTorque, 0.0f) / inertia;
  const float w0 = omega_ + dt * (motorTorque - wheelDampingRate * omega_) / inertia;
  const float w1 = std::fabs(w0) <= brakeSpan ? 0.0f : w0 - Sign(w0) * brakeSpan;
  const float brakeLeft = brakeSpan - std::fabs(w0 - w1);
  const float surface = w1 * r;
  const float forwardSlip = (vx - surface) / std::max({std::fabs(vx), std::fabs(surface), 0.1f});
  const float gripX = gripMass * pointShare(forward) * std::fabs(vx - surface) / dt;
  float fx = -Sign(forwardSlip) * forwardFriction.Evaluate(forwardSlip) * load;
  fx = Mathf::Clamp(fx, -gripX, gripX);
  // Lateral: the slip angle, eased below 0.5 m/s so that a resting tyre is not at full slide.
  const float sidewaysSlip = std::atan2(vy, std::max(std::fabs(vx), 0.5f));
  const float gripY = gripMass * pointShare(sideways) * std::fabs(vy) / dt;
  float fy = -Sign(sidewaysSlip) * sidewaysFriction.Evaluate(sidewaysSlip) * load;
  fy = Mathf::Clamp(fy, -gripY, gripY);
  // Friction circle.
  const float limit =
      std::max(forwardFriction.Evaluate(forwardSlip), sidewaysFriction.Evaluate(sidewaysSlip)) * load;
  const float total = std::sqrt(fx * fx + fy * fy);
  if (total > limit && total > 0) {
    fx *= limit / total;
    fy *= limit / total;
  }
  const float rollingSpin = vx / r;
  float w2 = w1 - dt * fx * r / inertia;
  if ((w1 - rollingSpin) * (w2 - rollingSpin) < 0) {
    w2 = rollingSpin;
    fx = (w1 - rollingSpin) * inertia / (r * dt);
  }
  // What the brake has left holds the wheel against the road (a locked wheel stays locked).
  omega_ = std::fabs(w2) <= brakeLeft ? 0.0f : w2 - Sign(w2) * std::max(brakeLeft, 0.0f);
  spinAngle_ = std::fmod(spinAngle_ + omega_ * dt * Mathf::Rad2Deg, 360.0f);

  const Vector3 force = up * load + forward * fx + sideways * fy;
  const Vector3 at = point + up * forceAppPointDistance;
  body.applyForce(ToBt(force), ToBt(at - com));
  if (motorTorque != 0 || !body.isActive()) {
    if (motorTorque != 0 || glm::length(v) > 0.05f) body.activate();
  }
  if (ground && !ground->isStaticOrKinematicObject()) {
    ground->applyForce(ToBt(-force), ToBt(point) - ground->getCenterOfMassPosition());
    ground->activate();
  }

  grounded_ = true;
  hit_.collider = ColliderOf(ray.m_collisionObject, -1);
  hit_.point = point;
  hit_.normal = normal;
  hit_.forwardDir = forward;
  hit_.sidewaysDir = sideways;
  hit_.force = load;
  hit_.forwardSlip = forwardSlip;
  hit_.sidewaysSlip = sidewaysSlip;
}

}  // namespace rl
