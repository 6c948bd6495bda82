/*
 * Turns throttle, brake and steering inputs into wheel torques and body forces in FixedUpdate,
 * while Update handles gears, engine sound, skid flags and the speed figure. The two loops share
 * state with a delay: currentSpeed is measured at the end of Update and read by the physics steps,
 * and velocityDir is stored at the end of a physics step for the next one. topSpeed feeds
 * speedLimit through ReverseState, which is how nitro raises the limit. Neither loop does anything
 * until Start has finished its setup.
 */
#include "racing/opponents/Motorbike_Controller.h"

#include <algorithm>
#include <cmath>

#include "audio_settings/RaceSoundManager.h"
#include "audio_settings/SoundXYZ.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Physics.h"
#include "race/RaceManager.h"
#include "racing/Statistics.h"
#include "racing/opponents/EnemySpeedHandler.h"
#include "racing/opponents/SensorRay.h"
#include "racing/opponents/Wheels.h"

using namespace redline::racing;

using namespace redline::audio_settings;

namespace Zelvo {

namespace {
constexpr float kMphPerMetrePerSecond = 2.237f;
constexpr float kKphPerMetrePerSecond = 3.6f;

// Whether a ray hit another racer: not on the "IgnoreCollision" layer, and the topmost parent of
// the hit object carries racer statistics.
bool IsRacer(const rl::RaycastHit& hit, int ignoreLayer) {
  const rl::GameObject* go = hit.gameObject.get();
  if (!go || go->layer() == ignoreLayer) return false;
  return go->transform().root().gameObject().GetComponent<Statistics>() != nullptr;
}
}  // namespace

// ---- start-up ----

void Motorbike_Controller::Start() {
  // The level's top speed must be in place before the gear table and caches derive from it.
  if (EnemySpeedHandler* pace = GetComponent<EnemySpeedHandler>(); pace && pace->isActiveAndEnabled())
    pace->ApplyOnce();
  SetupBody();
  SetupWheels();
  SetupGears();
  SetupSounds();
  SetupMisc();
  started_ = true;
}

void Motorbike_Controller::SetupBody() {
  rigid = GetComponent<rl::Rigidbody>();
  if (!rigid) return;
  rl::Rigidbody& rb = *rigid;
  rb.set_centerOfMass(centerOfMass);
  // Or-ed in, so constraints already set on the body stay in force.
  rb.constraints = rb.constraints | rl::RigidbodyConstraints::FreezeRotationZ;
  rb.drag = 0.01f;
  rb.angularDrag = 0.02f;
  rb.maxAngularVelocity = 2;
}

void Motorbike_Controller::SetupWheels() {
  wheeltransformList = {frontWheelTransform, rearWheelTransform};
  wheelcolliderList = {frontWheelCollider, rearWheelCollider};
  wheelsComponent.clear();
  for (const auto& wc : wheelcolliderList) {
    if (!wc) {
      // An empty entry holds the place of a missing wheel, because WheelSkidFlags pairs the two
      // lists by index.
      wheelsComponent.emplace_back();
      continue;
    }
    wheelsComponent.emplace_back(wc->GetComponent<Wheels>());
    rl::WheelCollider& w = *wc;
    w.mass = 150;
    w.suspensionSpring.spring = 60000;
    w.suspensionSpring.damper = 4500;
    w.wheelDampingRate = 1;
  }
}

void Motorbike_Controller::SetupGears() {
  const int n = std::max(numberOfGears, 0);
  gearSpeeds.assign(size_t(n), 0.0f);
  // With topSpeed 150 and 6 gears the table is 0, 25, 50, 75, 100, 125; the next line then raises
  // the last entry to 210, so the top gear still has room above topSpeed.
  for (int i = 0; i < n; ++i) gearSpeeds[size_t(i)] = topSpeed * float(i) / float(n);
  if (n > 0) gearSpeeds.back() = topSpeed + 60;
  currentGear = 1;
}

void Motorbike_Controller::SetupSounds() {
  // A source keeps the clip it came with when the controller names none.
  if (rl::AudioSource* engine = engineAudioSource.get()) {
    if (engineSound) engine->clip = engineSound;
    engine->loop = true;
    engine->spatialBlend = 1;
    engine->minDistance = 3;
    engine->Play();
  }
  if (rl::AudioSource* nitro = nitroAudioSource.get()) {
    if (nitroSound) nitro->clip = nitroSound;
    nitro->loop = true;
    nitro->spatialBlend = 1;
    nitro->minDistance = 3;
    nitro->Stop();
  }
}

void Motorbike_Controller::SetupMisc() {
  // topspeedCache keeps the speed without nitro, which Nitro puts back whenever the boost is not
  // running.
  topspeedCache = speedLimit = topSpeed;
  nitroTopSpeed = topSpeed + nitroAddedSpeed;
  if (brakelightGroup) brakelightGroup->SetActive(false);
  nitroEmitters_.clear();
  if (rl::GameObject* group = nitroGroup.get()) {
    // The group stays active with emission off, so no particles appear until Nitro emits them one
    // by one. Only direct children of the group are collected.
    group->SetActive(true);
    for (rl::Transform* child : group->transform().children())
      if (rl::ParticleSystem* ps = child->gameObject().GetComponent<rl::ParticleSystem>()) {
        ps->emission.enabled = false;
        nitroEmitters_.emplace_back(ps);
      }
  }
  // With a race manager present the bike starts without control, and FixedUpdate skips Ride until
  // controllable is set again.
  if (controllable && RaceManager::instance) controllable = false;
}

// ---- every frame ----

void Motorbike_Controller::Update() {
  if (!started_) return;
  const float dt = rl::Time::deltaTime();
  GearChange();
  EngineSound();
  WheelSkidFlags();
  WheelVisuals(dt);
  // Measured last, so the gear and engine sound above work with the previous frame's speed.
  if (rigid) MeasureSpeed(rigid->velocity());
}

float Motorbike_Controller::GearSpeed(int index) const noexcept {
  if (gearSpeeds.empty()) return 0;
  return gearSpeeds[size_t(std::clamp(index, 0, int(gearSpeeds.size()) - 1))];
}

void Motorbike_Controller::GearChange() {
  // The gear stays inside the table even when nitro or a scene's top speed pushes the speed past
  // the last gear's speed.
  const int lastGear = std::max(int(gearSpeeds.size()) - 1, 0);
  const rl::WheelCollider* rear = rearWheelCollider.get();
  // Moves up at most one gear per call, and only while the rear wheel turns forwards. With the
  // table 0, 25, 50, …, gear 1 gives way to gear 2 at 25, and gear 2 falls back below 25, so an
  // upshift is not undone by the next test.
  if (currentSpeed >= GearSpeed(currentGear) && rear && rear->rpm() > 0 && currentGear < lastGear)
    currentGear += 1;
  if (currentGear > 0 && currentSpeed < GearSpeed(currentGear - 1)) currentGear -= 1;
  currentGear = std::clamp(currentGear, 0, lastGear);
}

void Motorbike_Controller::EngineSound() {
  rl::AudioSource* engine = engineAudioSource.get();
  if (!engine) return;
  // The pitch climbs from 1 towards 2 as the speed nears the gear's entry: 40 in a gear whose
  // entry is 50 gives 1.8.
  const float gearTop = GearSpeed(currentGear);
  // A zero top speed makes every gear's speed 0: the pitch then rests at 1.
  const float pitch = gearTop > 0 ? currentSpeed / gearTop + 1 : 1;
  // Pitch and volume move by at most 0.05 per call, which smooths the jump at a gear change.
  engine->pitch = rl::Mathf::MoveTowards(engine->pitch, pitch, 0.05f);
  engine->volume = rl::Mathf::MoveTowards(engine->volume, std::fabs(motorInput) + 0.75f, 0.05f);
  // The sound-effects switch silences the rivals as it does the player's bike.
  if (SoundXYZ::IsSoundMuted) engine->volume = 0;
}

void Motorbike_Controller::WheelSkidFlags() {
  const size_t n = std::min(wheelcolliderList.size(), wheelsComponent.size());
  for (size_t i = 0; i < n; ++i) {
    const rl::WheelCollider* wc = wheelcolliderList[i].get();
    Wheels* effects = wheelsComponent[i].get();
    if (!wc || !effects) continue;
    rl::WheelHit hit;
    wc->GetGroundHit(hit);
    effects->shouldEmit =
        std::fabs(hit.forwardSlip) >= forwardSlipLimit || std::fabs(hit.sidewaysSlip) >= sidewaySlipLimit;
  }
}

void Motorbike_Controller::WheelVisuals(float dt) {
  const rl::WheelCollider* wheels[2] = {frontWheelCollider.get(), rearWheelCollider.get()};
  rl::Transform* meshes[2] = {frontWheelTransform.get(), rearWheelTransform.get()};
  for (int i = 0; i < 2; ++i) {
    if (!wheels[i] || !meshes[i]) continue;
    // The spin adds up and wraps at 360 degrees: 600 rpm over 0.02 s adds 72 degrees.
    wheelSpin_[i] = rl::Mathf::Repeat(wheelSpin_[i] + wheels[i]->rpm() / 60.0f * 360.0f * dt, 360.0f);
    const float yaw = i == 0 ? wheels[i]->steerAngle : 0.0f;
    meshes[i]->set_localRotation(rl::Quat::Euler(wheelSpin_[i], yaw, 0));
  }
  if (rl::Transform* bars = handlebars.get(); bars && wheels[0]) {
    // Set in world space from the wheel holder's rotation, so the bars follow the bike's heading
    // with the steering angle added on top.
    const rl::Transform& holder = wheels[0]->transform();
    bars->set_rotation(holder.rotation() * rl::Quat::AngleAxis(wheels[0]->steerAngle, rl::Vec3::up));
  }
}

float Motorbike_Controller::ToSpeedUnit(float metresPerSecond) const noexcept {
  return metresPerSecond * (_speedUnit == SpeedUnit::MPH ? kMphPerMetrePerSecond : kKphPerMetrePerSecond);
}

float Motorbike_Controller::ToMetresPerSecond(float figure) const noexcept {
  return figure / (_speedUnit == SpeedUnit::MPH ? kMphPerMetrePerSecond : kKphPerMetrePerSecond);
}

void Motorbike_Controller::MeasureSpeed(const rl::Vector3& velocity) {
  // The figure is a whole number: 20 m/s is 44.74 in MPH and becomes 45. Tests against speedLimit
  // therefore see a small excess only once it rounds up.
  currentSpeed = std::fabs(rl::Mathf::Round(ToSpeedUnit(rl::Vec3::Magnitude(velocity))));
}

// ---- every physics step ----

void Motorbike_Controller::FixedUpdate() {
  if (!started_ || !rigid) return;
  const float dt = rl::Time::fixedDeltaTime();
  KeepUpright();
  if (controllable) Ride(dt);
  SpeedLimiter();
  WheelVisuals(dt);
  Downforce();
  if (chassis) Lean(dt);
  // Stored after all forces, so Brake, ReverseState and Lean read the direction of travel from the
  // previous step.
  velocityDir = transform().InverseTransformDirection(rigid->velocity());
}

void Motorbike_Controller::KeepUpright() {
  // The body's roll is frozen; the physics layer's lock about the body's own forward axis still
  // lets some roll through (the solver's gyroscopic term), so any that crept in is taken out here.
  rl::Rigidbody& rb = *rigid;
  const rl::Vector3 forward = transform().forward();
  const rl::Vector3 w = rb.angularVelocity();
  const float roll = rl::Vec3::Dot(w, forward);
  // Subtracts just the part of the spin along the forward axis; pitch and yaw rates are kept.
  if (roll != 0) rb.set_angularVelocity(w - forward * roll);
  const rl::Vector3 e = transform().eulerAngles();
  // DeltaAngle treats 359.9 degrees as -0.1, so a tiny negative roll is not taken for a nearly
  // full turn.
  if (std::fabs(rl::Mathf::DeltaAngle(e.z, 0)) > 1e-3f) rb.set_rotation(rl::Quat::Euler(e.x, e.y, 0));
}

void Motorbike_Controller::Ride(float dt) {
  // Drive runs before Brake, which clears the motor torque again when the brake is pressed. Both
  // use the reversing flag set by ReverseState in the previous step.
  Drive();
  Steering();
  Brake();
  SteeringHelper();
  Traction();
  ReverseState();
  Boost();
  if (enableSlipstream) Slipstream();
  if (enableNitro) Nitro(dt);
}

void Motorbike_Controller::Drive() {
  rl::WheelCollider* rear = rearWheelCollider.get();
  if (!rear || currentSpeed > speedLimit) return;
  // While reversing, the brake input acts as the throttle: a brakeInput of 1 gives -1000 with the
  // default engineTorque.
  rear->motorTorque = reversing ? -engineTorque * brakeInput : engineTorque * motorInput;
}

void Motorbike_Controller::Steering() {
  const float t = topSpeed != 0 ? currentSpeed / (3 * topSpeed) : 0.0f;
  // Steering narrows with speed: with a maximum of 30 degrees, the angle is 30 at rest and 25 at
  // topSpeed, where t is 1/3.
  currentSteerAngle = rl::Mathf::Lerp(maxSteerAngle, 0.5f * maxSteerAngle, t);
  if (rl::WheelCollider* front = frontWheelCollider.get()) {
    // The absolute value keeps the clamp's bounds in order even for a negative maxSteerAngle.
    const float range = std::fabs(maxSteerAngle);
    front->steerAngle = rl::Mathf::Clamp(currentSteerAngle * steerInput, -range, range);
  }
}

void Motorbike_Controller::Brake() {
  rl::Rigidbody& rb = *rigid;
  rl::WheelCollider* rear = rearWheelCollider.get();
  if (!reversing && brakeInput > 0) {
    rb.AddForce(-transform().forward() * brakeForce);
    if (rear) {
      rear->brakeTorque = brakeInput * brakeTorque;
      rear->motorTorque = 0;
    }
  } else {
    // Brake torque stays on a wheel until overwritten, so it is cleared here; otherwise it would
    // also hold the rear wheel against the reverse torque.
    if (rear) rear->brakeTorque = 0;
    if (rl::WheelCollider* front = frontWheelCollider.get()) front->brakeTorque = 0;
  }

  // Coasting: a little engine braking with no pedal pressed.
  if (motorInput == 0 && brakeInput == 0 && rl::Vec3::Magnitude(rb.velocity()) > 1) {
    const rl::Vector3 forward = transform().forward();
    // Pushes against the direction of travel, so it slows the bike whether it rolls forwards or
    // backwards.
    rb.AddForce(velocityDir.z >= 0.01f ? -forward * 250.0f : forward * 250.0f);
  }

  if (rl::GameObject* lights = brakelightGroup.get()) {
    const bool on = motorInput < 0;
    if (lights->activeSelf() != on) lights->SetActive(on);
  }
}

void Motorbike_Controller::SteeringHelper() {
  for (const auto& wc : wheelcolliderList) {
    rl::WheelHit hit;
    if (!wc) return;
    wc->GetGroundHit(hit);
    if (hit.normal == rl::Vector3(0, 0, 0)) return;  // a wheel in the air: no help this step
  }
  const float heading = rl::Quat::Heading(transform().rotation());
  // Turns the velocity by a share of the heading change: from 10 to 12 degrees with steerHelper
  // 0.5 it turns by 1 degree. Changes of 10 degrees or more are skipped, which covers the wrap
  // from 359 to 0 and a stale currentRotation after time in the air.
  if (std::fabs(currentRotation - heading) < 10) {
    const float turn = (heading - currentRotation) * steerHelper;
    rigid->set_velocity(rl::Quat::AngleAxis(turn, rl::Vec3::up) * rigid->velocity());
  }
  currentRotation = heading;
}

void Motorbike_Controller::Traction() {
  if (rl::WheelCollider* rear = rearWheelCollider.get()) rear->sidewaysFriction.stiffness = traction + 1;
}

void Motorbike_Controller::ReverseState() {
  // The brake first slows a bike that moves forwards; once its forward speed is 0.01 m/s or less,
  // the same input starts reversing, limited to 10 in the speed unit.
  if (brakeInput > 0 && velocityDir.z <= 0.01f) {
    reversing = true;
    speedLimit = 10;
  } else {
    reversing = false;
    // Copied afresh each step, so a topSpeed changed by Nitro becomes the limit in the next step.
    speedLimit = topSpeed;
  }
}

void Motorbike_Controller::Boost() {
  if (currentSpeed < speedLimit && motorInput > 0) rigid->AddForce(transform().forward() * boost);
}

void Motorbike_Controller::Slipstream() {
  static const int ignoreLayer = rl::LayerMask::NameToLayer("IgnoreCollision");
  const rl::Vector3 origin = transform().position() + rl::Vec3::up * slipstreamRayHeight;
  rl::RaycastHit hit;
  if (!SensorRaycast(transform(), origin, transform().forward(), hit, slipstreamRayLength)) return;
  // The threshold of 40 is in the speed unit: about 18 m/s in MPH, about 11 m/s in KPH.
  if (IsRacer(hit, ignoreLayer) && currentSpeed > 40 && motorInput > 0)
    rigid->AddForce(transform().forward() * slipstreamStrength, rl::ForceMode::Acceleration);
}

void Motorbike_Controller::Nitro(float dt) {
  rl::AudioSource* sound = nitroAudioSource.get();
  if (usingNitro && nitroCapacity > 0 && motorInput > 0) {
    topSpeed = nitroTopSpeed;
    // At the default rates a full reserve of 1 lasts 4 seconds and takes 10 seconds to refill.
    nitroCapacity = rl::Mathf::MoveTowards(nitroCapacity, 0, nitroDepletionRate * dt);
    rigid->AddForce(transform().forward() * nitroStrength, rl::ForceMode::Acceleration);
    if (sound) {
      if (!sound->isPlaying()) sound->Play();
      sound->volume = SoundXYZ::IsSoundMuted ? 0.0f : rl::Mathf::Lerp(sound->volume, 1.0f, 2 * dt);
      sound->pitch = rl::Mathf::Lerp(sound->pitch, 1.5f, 2 * dt);
    }
    for (const auto& ps : nitroEmitters_)
      if (ps) ps->Emit(1);
  } else {
    if (sound) {
      sound->volume = rl::Mathf::Lerp(sound->volume, 0.0f, 2 * dt);
      sound->pitch = rl::Mathf::Lerp(sound->pitch, 1.0f, 2 * dt);
    }
    // Runs in every step without boost, so while enableNitro is on, a lasting change of topSpeed
    // must also go into topspeedCache.
    topSpeed = topspeedCache;
    // Refilling needs the switch released; holding it with an empty reserve adds nothing.
    if (!usingNitro && nitroRegenerationRate > 0)
      nitroCapacity = rl::Mathf::MoveTowards(nitroCapacity, 1, nitroRegenerationRate * dt);
  }
}

void Motorbike_Controller::SpeedLimiter() {
  if (currentSpeed <= speedLimit) return;
  rl::Rigidbody& rb = *rigid;
  // Keeps the direction and cuts the length to the limit: 150 MPH becomes about 67 m/s. The test
  // uses the last measured currentSpeed, so the cut can repeat in several physics steps before
  // Update measures again.
  rb.set_velocity(rl::Vec3::Normalized(rb.velocity()) * ToMetresPerSecond(speedLimit));
  if (rl::WheelCollider* rear = rearWheelCollider.get()) rear->motorTorque = 0;
}

void Motorbike_Controller::Downforce() {
  // Grows with speed: at 20 m/s and the default downforce of 100 it is 2000 N towards the bike's
  // underside.
  rigid->AddForce(-transform().up() * (downforce * rl::Vec3::Magnitude(rigid->velocity())));
}

void Motorbike_Controller::Lean(float dt) {
  rl::Rigidbody& rb = *rigid;
  rl::Transform& body = transform();
  const float turnRate = rl::Vec3::Dot(rb.angularVelocity(), body.up());
  const float direction = velocityDir.z > 0 ? -1.0f : 1.0f;
  // The lean closes part of the gap each step: moving forwards at a turn rate of 0.5 the target is
  // -30 degrees, and with dt 0.02 and damping 2.5 the first step from 0 reaches -1.5.
  lean = rl::Mathf::Clamp(rl::Mathf::Lerp(lean, leanAmount * direction * turnRate, dt * leanDamping),
                          -maxLeanAngle, maxLeanAngle);
  rl::Transform& shell = *chassis;
  // Keeps the chassis's own local yaw and resets its pitch to 0.
  shell.set_localRotation(rl::Quat::Euler(0, rl::Quat::Heading(shell.localRotation()), lean));

  // The body itself stays upright: only the chassis leans. (Its roll is frozen, so this rarely
  // has anything to undo.)
  const rl::Vector3 e = body.eulerAngles();
  if (std::fabs(rl::Mathf::DeltaAngle(e.z, 0)) > 1e-3f) rb.set_rotation(rl::Quat::Euler(e.x, e.y, 0));
  const rl::Vector3 com = rl::Vec3::Scale(centerOfMass, body.lossyScale());
  if (rb.centerOfMass() != com) rb.set_centerOfMass(com);
}

// ---- collisions ----

void Motorbike_Controller::OnCollisionEnter(const rl::Collision& collision) {
  CrashSound(rl::Vec3::Magnitude(collision.relativeVelocity), collision.contacts);
}

void Motorbike_Controller::CrashSound(float relativeSpeed, std::span<const rl::ContactPoint> contacts) {
  if (relativeSpeed < 5 || SoundXYZ::IsSoundMuted) return;
  // Loudness follows this bike's own speed figure, not the impact speed: 5 or less gives 0, 52.5
  // gives 0.5, and 100 or more gives 1.
  const float volume = rl::Mathf::InverseLerp(5, 100, currentSpeed);
  for (const rl::ContactPoint& contact : contacts) {
    // The race's sound manager plays them; a scene without one has no crash sounds.
    SoundManager* sounds = SoundManager::instance.get();
    // The empty-list test must come before the random index below, which would have no valid
    // element to pick.
    if (!sounds || crashSounds.empty()) continue;
    const auto& clip = crashSounds[size_t(rl::Random::Range(0, int(crashSounds.size())))];
    if (clip) sounds->PlayClip(clip, contact.point, volume, 1);
  }
}

}  // namespace Zelvo
