/*
 * Rides a two-wheeled bike on a pair of wheel colliders that Awake builds beside the visible
 * wheels. Each physics step turns inputs into a gear and wanted revolutions, lets WheelStep set
 * brakes, grip and boost for front then rear, and only then has Drivetrain apply torque and
 * steering, because it uses and caps what WheelStep left. The centre of mass is written last,
 * since several steps may change the wanted one. Update runs per frame and handles manual gear
 * keys, lean and wheelie, which are mostly drawn on the body mesh and not simulated.
 */
#include "racing/bike/BikeControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Physics.h"
#include "racing/bike/Skidmarks.h"

using namespace rl;

namespace redline::racing {

namespace {
bool mutedDefault = false;

float Blend(float a, float b, float t) { return Mathf::Lerp(a, b, t); }
}  // namespace

// Points at a local false flag from the start, so there is a valid bool to read before anything
// else is assigned.
const bool* BikeControl::soundMuted = &mutedDefault;

// ---------------------------------------------------------------- start-up

WheelComponent BikeControl::SetWheelComponent(Transform* wheel, Transform* axle, bool drive, float maxSteer,
                                              float /*pos_y*/) {
  Transform& root = transform();
  if (!wheel) return WheelComponent{};  // a bike without this wheel: nothing to hold
  // The collider hangs under the bike's root, not under the visible wheel, so spinning the wheel
  // mesh does not turn the collider with it.
  GameObject& holder = world().CreateObject(wheel->name() + " WheelCollider", &root);
  holder.transform().SetPositionAndRotation(wheel->position(), root.rotation());
  WheelCollider& col = holder.AddComponent<WheelCollider>();
  WheelComponent w;
  w.wheel = wheel;
  w.axle = axle;
  w.drive = drive;
  w.maxSteer = maxSteer;
  w.collider = &col;
  w.pos_y = holder.transform().localPosition().y;
  // The axle's rest position is the reference from which Suspension and WheelInAir measure their
  // travel.
  w.startPos = axle ? axle->localPosition() : Vector3(0);
  w.rotation = 0;
  return w;
}

void BikeControl::Awake() {
  // Neutral belongs to the manual box. The automatic branch of ShiftUp does not clear it, and
  // Drivetrain gives no torque while it is set.
  if (bikeSetting.automaticGear) NeutralGear = false;
  myRigidbody = GetComponent<Rigidbody>();
  if (bikeSetting.bikeSteer) SteerRotation = bikeSetting.bikeSteer->localRotation();

  const ConnectWheel& cw = bikeWheels.wheels;
  // The front wheel steers and is not driven; the rear is driven and has a steering limit of 0, so
  // Drivetrain can treat both alike.
  wheels[0] = SetWheelComponent(cw.wheelFront.get(), cw.AxleFront.get(), false, bikeSetting.maxSteerAngle, 0);
  wheels[1] = SetWheelComponent(cw.wheelBack.get(), cw.AxleBack.get(), true, 0, 0);

  const int playerLayer = LayerMask::NameToLayer("Player");
  for (int i = 0; i < 2; ++i) {
    if (!wheels[size_t(i)].collider) continue;
    WheelCollider& col = *wheels[size_t(i)].collider;
    Transform& holder = col.transform();
    Vector3 p = holder.localPosition();
    // Both colliders move to the bike's middle plane, even if a wheel mesh sits slightly to one
    // side.
    holder.set_localPosition({0, p.y, p.z});

    const WheelSetting& s = bikeWheels.setting;
    col.suspensionDistance = s.Distance;
    col.suspensionSpring.spring = bikeSetting.springs;
    col.suspensionSpring.damper = bikeSetting.dampers;
    col.radius = s.Radius;
    col.mass = s.Weight;
    col.forwardFriction.asymptoteValue = 0.5f;
    col.forwardFriction.extremumSlip = 0.4f;
    col.forwardFriction.asymptoteSlip = 0.8f;
    col.forwardFriction.stiffness = bikeSetting.stiffness;
    col.sidewaysFriction.asymptoteValue = 0.75f;
    col.sidewaysFriction.extremumSlip = 0.2f;
    col.sidewaysFriction.asymptoteSlip = 0.5f;
    col.sidewaysFriction.stiffness = bikeSetting.stiffness * bikeSetting.sideGrip;
    if (playerLayer >= 0) col.gameObject().set_layer(playerLayer);

    WheelCache& c = cache_[size_t(i)];
    // The mesh's own collider is remembered because WheelStep swaps it in for the wheel collider
    // during a crash.
    if (Transform* visible = wheels[size_t(i)].wheel.get())
      c.solid = visible->gameObject().GetComponent<Collider>();
  }
  if (myRigidbody) {
    wantedCentre_ = myRigidbody->centerOfMass();
  }
  LoadSurfaceClips();
}

// Only the front collider is written here: WheelStep works out the rear wheel's stiffness from
// sideGrip again on each step.
void BikeControl::SetSideGrip(float grip) {
  bikeSetting.sideGrip = grip;
  if (WheelCollider* front = wheels[0].collider.get())
    front->sidewaysFriction.stiffness = bikeSetting.stiffness * grip;
}

void BikeControl::LoadSurfaceClips() {
  for (HitGround& g : bikeSetting.hitGround) {
    // Clips already present are kept, so a repeated call loads only what is still missing.
    if (!g.brakeClip && g.brakeSound) g.brakeClip = AudioClip::Load(g.brakeSound.FullPath());
    if (!g.groundClip && g.groundSound) g.groundClip = AudioClip::Load(g.groundSound.FullPath());
  }
}

// ---------------------------------------------------------------- physics step

void BikeControl::FixedUpdate() {
  const float dt = Time::deltaTime();
  if (!myRigidbody) return;  // nothing to drive
  Rigidbody& rb = *myRigidbody;

  // Body state and inputs.
  speed = glm::length(rb.velocity()) * 2.7f;
  LetOthersPass();
  if (crash) {
    rb.constraints = RigidbodyConstraints::None;
    wantedCentre_ = Vector3(0);
  } else {
    rb.constraints = RigidbodyConstraints::FreezeRotationZ;
    wantedCentre_ = bikeSetting.shiftCentre;
    if (TireParticles) {
      // speed is m/s times 2.7, so the threshold of 20 is about 7.4 m/s.
      const bool show = speed > 20;
      if (TireParticles->activeSelf() != show) TireParticles->SetActive(show);
    }
  }
  ReadInputs(dt);
  BrakeLights();

  // Must run before the reverse code below, which may flip the sign of accel; the gearbox needs
  // the sign the rider gave.
  if (bikeSetting.automaticGear) AutomaticGearbox();

  // Reverse and wanted revolutions.
  if (speed < 1) Backward = true;
  // Backward is set near standstill and lasts while gear 0 stays in. With a negative first ratio,
  // say -3, accel is flipped below a speed of 30: a pull back of -1 becomes +1, so WheelStep
  // releases the brakes and the negative ratio drives the bike backwards.
  if (currentGear == 0 && Backward) {
    const float reverse = bikeSetting.gears.empty() ? 0.0f : bikeSetting.gears[0];
    if (speed < -10 * reverse) accel = -accel;
  } else {
    Backward = false;
  }
  // At full throttle this settles at 550 / (1 - 0.9) = 5500; with the throttle closed it loses a
  // tenth each step.
  wantedRPM = 550 * accel + 0.9f * wantedRPM;

  // Each wheel, front then rear.
  float rpmSum = 0;
  int rpmCount = 0;
  for (int i = 0; i < 2; ++i) WheelStep(i, dt, rpmSum, rpmCount);

  // Drivetrain and steering, then the engine sound.
  const float average = rpmCount > 1 ? rpmSum / float(rpmCount) : rpmSum;
  const float ratio = currentGear >= 0 && size_t(currentGear) < bikeSetting.gears.size()
                          ? bikeSetting.gears[size_t(currentGear)]
                          : 0.0f;
  // Only a twentieth of the new reading enters each step, which keeps gear changes and wheel slip
  // from making the revolutions jump.
  motorRPM = 0.95f * motorRPM + 0.05f * std::fabs(average * ratio);
  if (motorRPM > 5500) motorRPM = 5200;
  Drivetrain();
  EngineSound();

  // Written only on a change; centreSet_ forces the first write even if the body already reports
  // the same centre.
  if (!centreSet_ || rb.centerOfMass() != wantedCentre_) {
    rb.set_centerOfMass(wantedCentre_);
    centreSet_ = true;
  }
}

void BikeControl::LetOthersPass() {
  // Other vehicles pass through a crashed bike and its thrown rider. Tumbling, its faces (wheels
  // turned into balls, the frame on its side) met a rival's wheel as a ramp or a step above the
  // wheel's axle, and its suspension threw the rival metres into the air.
  if (crash && !passingCrash_) {
    // The latch makes the search through the scene's wheels happen once per crash; it is released
    // when the crash ends.
    passingCrash_ = true;
    std::vector<Rigidbody*> ours{myRigidbody.get()};
    if (GameObject* rider = bikeSetting.bikerMan.get())
      for (Rigidbody* r : rider->GetComponentsInChildren<Rigidbody>()) ours.push_back(r);
    std::vector<Rigidbody*> theirs;
    for (WheelCollider* w : world().FindObjectsOfType<WheelCollider>()) {
      Rigidbody* body = w->attachedRigidbody();
      // The wheels of one vehicle report the same body, so it is listed once.
      if (body && body != myRigidbody.get() && std::find(theirs.begin(), theirs.end(), body) == theirs.end())
        theirs.push_back(body);
    }
    for (Rigidbody* a : ours)
      for (Rigidbody* b : theirs) {
        // A pair that already ignores each other is not recorded, so the clean-up below cannot
        // switch on a collision that was off for another reason.
        if (!a->isActiveAndEnabled() || !b->isActiveAndEnabled() || Physics::GetIgnoreCollision(*a, *b))
          continue;
        Physics::IgnoreCollision(*a, *b);
        passing_.push_back({a, b});
      }
  }
  if (!crash) passingCrash_ = false;
  if (crash || passing_.empty()) return;
  // Collisions return only once the crash is over and the two bodies are kPassApart from each
  // other, so they don't come back while overlapping. A pair with a destroyed body is simply
  // dropped.
  std::erase_if(passing_, [](const PassingPair& p) {
    Rigidbody* a = p.ours.get();
    Rigidbody* b = p.theirs.get();
    if (!a || !b) return true;
    if (glm::length(a->position() - b->position()) < kPassApart) return false;
    Physics::IgnoreCollision(*a, *b, false);
    return true;
  });
}

void BikeControl::ReadInputs(float dt) {
  // Clearing brake and shift overwrites what the hooks stored, so a button held through this has
  // to be sent again. accelFwd and accelBack survive and act as soon as control returns.
  if (!activeControl) {
    accel = 0;
    steer = 0;
    shift = false;
    brake = false;
    return;
  }
  switch (BikeControlMode) {
    case 0:
      accel = accelFwd != 0 ? accelFwd : accelBack;
      // The change is per physics step, not per second: from centre to full lock takes 15 steps.
      steer = Mathf::MoveTowards(steer, steerAmount, 0.07f);
      break;
    case 1: {
      const Vector3 a = Input::acceleration();
      char line[96];
      std::snprintf(line, sizeof line, "(%.2f, %.2f, %.2f)", double(a.x), double(a.y), double(a.z));
      Log(line);
      accel = accelFwd != 0 ? accelFwd : accelBack;
      steer = Blend(steer, a.x, 10 * dt);
      break;
    }
    case 3:
      accel = 0;
      shift = false;
      brake = false;
      if (crash) {
        steer = 0;
        break;
      }
      steer = Mathf::MoveTowards(steer, Input::GetAxis("Horizontal"), 0.8f);
      accel = Input::GetAxis("Vertical");
      brake = Input::GetButton("Jump");
      shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
      break;
    default:
      break;
  }
}

void BikeControl::BrakeLights() {
  // Lit while braking or standing; the intensity closes a tenth of the gap each step.
  const float target = (accel < 0 || speed < 1) ? 8.0f : 0.0f;
  for (const Handle<Light>& l : bikeLights.brakeLights)
    if (Light* light = l.get()) light->intensity = Blend(light->intensity, target, 0.1f);
}

void BikeControl::AutomaticGearbox() {
  // Going up needs throttle, some speed and no hand brake. Going down stops at gear 1, so reverse
  // is reached only through the explicit case below.
  auto general = [&] {
    if (motorRPM > bikeSetting.shiftUpRPM && accel > 0 && speed > 10 && !brake)
      ShiftUp();
    else if (motorRPM < bikeSetting.shiftDownRPM && currentGear >= 2)
      ShiftDown();
  };
  if (currentGear == 0) {
    if (accel > 0) {
      if (speed < 5) ShiftUp();
    } else {
      general();
    }
  } else if (currentGear == 1) {
    // Pulling back in first gear brakes until the bike almost stands, and only then selects
    // reverse.
    if (accel < 0) {
      if (speed < 1) ShiftDown();
    } else {
      general();
    }
  } else {
    general();
  }
}

void BikeControl::WheelStep(int index, float dt, float& rpmSum, int& rpmCount) {
  WheelComponent& w = wheels[size_t(index)];
  WheelCache& c = cache_[size_t(index)];
  WheelCollider* col = w.collider.get();
  if (!col) return;
  const bool rear = index == 1;

  // Revolution sample.
  if (w.drive) {
    float sample;
    // In neutral, or with the hand brake on in a low gear, the wheel says nothing useful about the
    // engine, so the throttle supplies the reading. Otherwise the driven wheel's own rpm is used.
    if (NeutralGear)
      sample = 2 * bikeSetting.idleRPM * accel;
    else if (brake && currentGear <= 1)
      sample = bikeSetting.idleRPM * accel;
    else
      sample = col->rpm();
    rpmSum += sample;
    ++rpmCount;
  }

  // Crash colliders: the wheels meet the ground as plain shapes while crashed.
  if (col->enabled() == crash) col->set_enabled(!crash);
  if (Collider* solid = c.solid.get())
    if (solid->enabled() != crash) solid->set_enabled(crash);

  // Brake and slip.
  if (!brake && accel >= 0) {
    col->brakeTorque = accel == 0 ? 3000.0f : 0.0f;
    slip = Blend(slip, 1, 0.02f);
    w_rotate = w.rotation;
  } else if (accel < 0 || (brake && accel == 0 && rear)) {
    slip = Blend(slip, 1, speed > 1 ? 0.002f : 0.02f);
    wantedRPM = 0;
    col->brakeTorque = bikeSetting.brakePower;
    w.rotation = w_rotate;
  } else if (brake && accel > 0 && rear) {
    slip = Blend(slip, bikeSetting.slipBrake, accel * 0.01f);
    wantedRPM = 0;
    col->brakeTorque = bikeSetting.brakePower;
    w.rotation = w_rotate;
  }
  // (hand brake on the front wheel without the brake input: nothing changes)

  if (rear) {
    // A slip of 0 cannot reach here after a first turn; the floor keeps the grip finite anyway.
    const float grip = bikeSetting.stiffness / std::max(slip, 1e-3f);
    // Slip divides the grip, so a slip of 2 leaves half the stiffness.
    col->forwardFriction.stiffness = grip;
    col->sidewaysFriction.stiffness = grip * bikeSetting.sideGrip;
  }

  Boost(dt);

  // Wheel spin.
  w.rotation = Mathf::Repeat(w.rotation + dt * col->rpm() * 360.0f / 60.0f, 360.0f);
  if (Transform* visible = w.wheel.get()) visible->set_localRotation(Quat::Euler(w.rotation, 0, 0));

  // Ground contact.
  WheelHit hit;
  const bool touching = col->GetGroundHit(hit);
  // During a wheelie the front wheel counts as airborne even if its collider still touches, so it
  // leaves no marks and its axle hangs.
  const bool onGround = touching && !(index == 0 && Wheelie != 0);
  Rigidbody& rb = *myRigidbody;
  if (onGround) {
    SurfaceEffect(index, hit, dt);
    Suspension(index, hit);
    // More drag steadies the bike when it runs straight (15); steering (8) and braking (5) leave
    // it freer to turn, and a crashed bike tumbles without any.
    rb.angularDrag = crash ? 0.0f : brake ? 5.0f : steer == 0 ? 15.0f : 8.0f;
    grounded = true;
  } else {
    // The rear wheel is handled last, so after a step with both colliders grounded tells the rear
    // wheel's state.
    grounded = false;
    WheelInAir(index);
    const bool frontTouching = wheels[0].collider && wheels[0].collider->isGrounded();
    const bool rearTouching = wheels[1].collider && wheels[1].collider->isGrounded();
    // With both wheels off the ground, heavy drag and extra weight bring the bike down without
    // spinning. Each wheel's pass gets here, so the push adds up to 20000. The raised centre lasts
    // for this step, as FixedUpdate sets it afresh.
    if (!frontTouching && !rearTouching) {
      wantedCentre_ = Vector3(0, 0.2f, 0);
      rb.angularDrag = 50;
      rb.AddForce(Vector3(0, -10000, 0));
    }
  }
}

// Called from WheelStep, so it runs once per wheel: with two wheels the charge drains by 20 a
// second and refills by 10, which means 5 seconds from full to empty and 10 back.
void BikeControl::Boost(float dt) {
  const float before = powerShift;
  auto emission = [&](float target) {
    for (const Handle<ParticleSystem>& h : {bikeParticles.shiftParticle1, bikeParticles.shiftParticle2})
      if (ParticleSystem* ps = h.get())
        ps->emission.rateOverTime = Blend(ps->emission.rateOverTime, target, 10 * dt);
  };
  AudioSource* nitro = bikeSounds.nitro.get();
  // shifmotor locks the boost once the charge has run out, and the other branch frees it only
  // above 20. Without that gap a held button would flicker between boost and recharge near 0.
  if (shift && currentGear >= 2 && speed > 50 && shifmotor) {
    shifting = true;
    if (before == 0) shifmotor = false;
    powerShift = Mathf::MoveTowards(powerShift, 0, 10 * dt);
    if (nitro) {
      nitro->volume = Blend(nitro->volume, 1, 10 * dt);
      if (!nitro->isPlaying() && !Muted()) nitro->Play();
    }
    curTorque = before > 0 ? bikeSetting.shiftPower : bikeSetting.bikePower;
    emission(before > 0 ? 50.0f : 0.0f);
  } else {
    shifting = false;
    if (before > 20) shifmotor = true;
    if (nitro) {
      nitro->volume = Mathf::MoveTowards(nitro->volume, 0, 2 * dt);
      if (nitro->volume == 0 && nitro->isPlaying()) nitro->Stop();
    }
    powerShift = Mathf::MoveTowards(powerShift, 100, 5 * dt);
    curTorque = bikeSetting.bikePower;
    emission(0);
  }
}

void BikeControl::SurfaceEffect(int index, const WheelHit& hit, float dt) {
  WheelComponent& w = wheels[size_t(index)];
  WheelCache& c = cache_[size_t(index)];
  if (GameObject* prefab = bikeParticles.brakeParticlePrefab.get()) {
    // The effect is created at the first ground contact and parented to the bike, then reused
    // through the cache.
    if (!Particle[size_t(index)]) {
      const Vector3 at = w.wheel ? w.wheel->position() : transform().position();
      GameObject& fx = world().Instantiate(*prefab, at, Quat::identity, &transform());
      fx.set_name("WheelParticle");
      AudioSource& src = fx.AddComponent<AudioSource>();
      src.playOnAwake = false;
      Particle[size_t(index)] = &fx;
      c.effect = fx.GetComponentInChildren<ParticleSystem>();
      c.effectSound = &src;
      if (c.effect && !c.effect->isPlaying()) c.effect->Play();
    }
    if (!c.effectSound) {
      c.effectSound = Particle[size_t(index)]->GetComponent<AudioSource>();
      c.effect = Particle[size_t(index)]->GetComponentInChildren<ParticleSystem>();
    }
    AudioSource* src = c.effectSound.get();
    ParticleSystem* ps = c.effect.get();
    const Collider* under = hit.collider.get();
    const float S = std::fabs(hit.sidewaysSlip);

    bool surfaceRolls = false;
    if (under) {
      const std::string& tag = under->gameObject().tag();
      // The loop goes on after a match, so if two entries share a tag the later one decides.
      for (const HitGround& g : bikeSetting.hitGround) {
        if (g.tag != tag) continue;
        surfaceRolls = g.grounded;
        if (src) {
          // The skid clip replaces the current one at once, while the rolling clip waits until the
          // source is silent.
          if ((brake || S > 0.5f) && speed > 1)
            src->clip = g.brakeClip;
          else if (src->clip != g.groundClip && !src->isPlaying())
            src->clip = g.groundClip;
        }
        if (ps) ps->main.startColor = g.brakeColor;
      }
    }

    if (surfaceRolls && speed > 5 && !brake) {
      if (ps) ps->emission.enabled = true;
      if (src) {
        src->volume = 0.5f;
        if (!src->isPlaying()) src->Play();
      }
    } else if ((brake || S > 0.6f) && speed > 1) {
      // The front wheel shows a skid only under the brake input, because the hand brake acts on
      // the rear. Volume grows with speed: 30 gives 0.5, and 60 or more gives 1.
      if (accel < 0 || index == 1) {
        if (src && !src->isPlaying()) src->Play();
        if (ps) ps->emission.enabled = true;
        if (src) src->volume = Mathf::Clamp(speed / 60.0f, 0.0f, 1.0f);
      }
    } else {
      if (ps) ps->emission.enabled = false;
      if (src) src->volume = Blend(src->volume, 0, 10 * dt);
    }
  }

  if (!c.skid && w.collider) c.skid = w.collider->gameObject().GetComponent<WheelSkidmarks>();
  if (WheelSkidmarks* s = c.skid.get()) s->set_enabled(true);
}

void BikeControl::Suspension(int index, const WheelHit& hit) {
  WheelComponent& w = wheels[size_t(index)];
  Transform* axle = w.axle.get();
  Transform* wheel = w.wheel.get();
  if (!axle || !wheel) return;
  const float rest = w.startPos.y;
  const float travel = bikeWheels.setting.Distance;
  // Height of the wheel's centre over the contact point along the bike's up axis. With a radius of
  // 0.3 and a height of 0.35 the wheel floats 0.05, so the axle is lowered by that much, within
  // one travel of its rest.
  const float d = Vec3::Dot(wheel->position() - hit.point, transform().up());
  const Vector3 p = axle->localPosition();
  const float y = Mathf::Clamp(p.y - (d - w.collider->radius), rest - travel, rest + travel);
  axle->set_localPosition({p.x, y, p.z});
}

void BikeControl::WheelInAir(int index) {
  WheelComponent& w = wheels[size_t(index)];
  WheelCache& c = cache_[size_t(index)];
  if (!c.skid && w.collider) c.skid = w.collider->gameObject().GetComponent<WheelSkidmarks>();
  if (WheelSkidmarks* s = c.skid.get()) s->set_enabled(false);
  if (ParticleSystem* ps = c.effect.get()) ps->emission.enabled = false;
  if (Transform* axle = w.axle.get()) {
    const Vector3 p = axle->localPosition();
    // Without contact the spring is fully extended, so the axle hangs one travel below its rest
    // position.
    axle->set_localPosition({p.x, w.startPos.y - bikeWheels.setting.Distance, p.z});
  }
}

void BikeControl::Drivetrain() {
  const float ratio = currentGear >= 0 && size_t(currentGear) < bikeSetting.gears.size()
                          ? bikeSetting.gears[size_t(currentGear)]
                          : 0.0f;
  const int bands = int(efficiencyTable.size());
  float efficiency = 0;
  if (bands > 0) {
    const float step = efficiencyTableStep > 0 ? efficiencyTableStep : 1.0f;
    // With a step of 250, 1100 rpm falls in band 4; revolutions past the table use its last entry.
    const int band = Mathf::Clamp(int(motorRPM / step), 0, bands - 1);
    efficiency = efficiencyTable[size_t(band)];
  }
  const float driveTorque = curTorque * ratio * efficiency;
  // Steering lessens with speed: at a maximum angle of 30, a speed of 90 divides by 3, leaving 10
  // degrees at full lock.
  const float steerDivisor =
      Mathf::Clamp(speed / bikeSetting.maxSteerAngle, 1.0f, std::max(bikeSetting.maxSteerAngle, 1.0f));
  for (WheelComponent& w : wheels) {
    WheelCollider* col = w.collider.get();
    if (!col) continue;
    if (w.drive) {
      // A wheel already turning faster than wanted gets no torque, which limits its speed and also
      // cuts the drive while braking has set wantedRPM to 0.
      if (std::fabs(col->rpm()) > std::fabs(wantedRPM)) {
        col->motorTorque = 0;
      } else if (brake || accel == 0 || NeutralGear) {
        col->motorTorque = 0;
      } else if ((speed < bikeSetting.LimitForwardSpeed && currentGear > 0) ||
                 (speed < bikeSetting.LimitBackwardSpeed && currentGear == 0)) {
        // Nine tenths of the last torque carry over, so it builds up over the steps towards ten
        // times driveTorque.
        col->motorTorque = driveTorque + 0.9f * col->motorTorque;
      } else {
        col->motorTorque = 0;
        col->brakeTorque = 2000;
      }
    }
    col->steerAngle = steer * w.maxSteer / steerDivisor;
    // Has to follow the last write to brakeTorque, including the limiter's 2000 just above, or
    // that torque would go uncapped.
    AntiLock(w);
  }
}

void BikeControl::AntiLock(WheelComponent& w) {
  // Above walking pace no brake torque exceeds what the tyre holds on the road: the standing
  // brake (3000 with the throttle closed), the brake input (brakePower on both wheels) and the
  // limiter's 2000 would otherwise lock the wheels at speed, and a locked tyre gives up its side
  // grip: at 45 m/s a lift of the throttle yawed the bike into the barriers. The hand brake under
  // throttle is a skid on purpose and keeps its torque.
  WheelCollider* col = w.collider.get();
  if (!col || col->brakeTorque <= 0 || speed <= kAntiLockSpeed) return;
  if (w.drive && brake && accel > 0) return;
  WheelHit hit;
  if (!col->GetGroundHit(hit)) return;
  const WheelFrictionCurve& f = col->forwardFriction;
  // A wheel already sliding past the tyre's peak is let go for a step: the light wheel turns
  // so fast under its brake that a fixed cap still locks it below about 15 m/s.
  if (hit.forwardSlip > kAntiLockSlip * f.extremumSlip) {
    col->brakeTorque = 0;
    return;
  }
  // Peak friction force times radius gives the torque the tyre can hold: a peak of 1, stiffness 2,
  // load 1000 and radius 0.3 make 600, of which kAntiLockShare is used.
  const float holds = kAntiLockShare * f.extremumValue * f.stiffness * hit.force * col->radius;
  col->brakeTorque = std::min(col->brakeTorque, std::max(holds, 0.0f));
}

void BikeControl::EngineSound() {
  const BikeSetting& s = bikeSetting;
  const float span = s.shiftUpRPM - s.idleRPM;
  // Idle revolutions give 1.2 and shiftUpRPM gives 2.2. Clamping yields exactly 1 at the low end,
  // which the comparison below relies on.
  Pitch = Mathf::Clamp((motorRPM - s.idleRPM) / (span != 0 ? span : 1.0f) + 1.2f, 1.0f, 10.0f);
  // Counts down per step: about 10 steps after a shift up and 20 after a shift down, during which
  // the low engine sound stays in front.
  shiftTime = Mathf::MoveTowards(shiftTime, 0, 0.1f);
  AudioSource* idle = bikeSounds.IdleEngine.get();
  AudioSource* low = bikeSounds.LowEngine.get();
  AudioSource* high = bikeSounds.HighEngine.get();
  const bool muted = Muted();
  auto blendTo = [](AudioSource* a, float target, float t) {
    if (a) a->volume = Mathf::Lerp(a->volume, target, t);
  };
  auto silence = [](AudioSource* a) {
    if (a) a->volume = 0;
  };
  if (Pitch == 1 || currentGear == 0) {
    if (muted) {
      silence(idle);
      silence(low);
      silence(high);
    } else {
      blendTo(idle, 0.5f, 0.1f);
      blendTo(low, 0.3f, 0.1f);
      blendTo(high, 0, 0.1f);
    }
    return;
  }
  if (muted)
    silence(idle);
  else
    blendTo(idle, 1.8f - Pitch, 0.1f);
  if ((Pitch > PitchDelay || accel > 0) && shiftTime == 0) {
    blendTo(low, 0, 0.2f);
    blendTo(high, 0.5f, 0.2f);
  } else {
    blendTo(low, 0.5f, 0.2f);
    blendTo(high, 0, 0.2f);
  }
  // Comes after the blends so that it overrides the volumes they have just set.
  if (muted) {
    silence(low);
    silence(high);
  }
  if (high) high->pitch = Pitch;
  if (low) low->pitch = Pitch;
  PitchDelay = Pitch;
}

// ---------------------------------------------------------------- every frame

void BikeControl::Update() {
  const float dt = Time::deltaTime();
  // Key presses are reported per frame, so they are read here; a physics step could miss one or
  // see it twice.
  if (activeControl && !bikeSetting.automaticGear) {
    if (Input::GetKeyDown(kShiftUpKey)) ShiftUp();
    if (Input::GetKeyDown(kShiftDownKey)) ShiftDown();
  }
  steer2 = Mathf::LerpAngle(steer2, -steer * bikeSetting.maxSteerAngle, 10 * dt);
  // The lean reaches its full share at a speed of 100 and vanishes at standstill, so turning the
  // bars while parked does not tip the body.
  MotorRotation = Mathf::LerpAngle(
      MotorRotation, steer2 * bikeSetting.maxTurn * Mathf::Clamp(speed / 100, 0.0f, 1.0f), 5 * dt);

  if (Transform* bar = bikeSetting.bikeSteer.get()) {
    // Taken from the collider, so the bars show the angle already reduced for speed.
    const float angle = wheels[0].collider ? wheels[0].collider->steerAngle : 0.0f;
    bar->set_localRotation(SteerRotation * Quat::AngleAxis(angle, Vec3::up));
  }

  Transform* body = bikeSetting.MainBody.get();
  // Returning here also skips the levelling further down, which would otherwise hold a tumbling
  // bike upright.
  if (crash) {
    if (body) body->set_localRotation(Quat::identity);
    Wheelie = 0;
    return;
  }

  const float roll = transform().eulerAngles().z;
  // Roll is corrected to the nearer of 0 and 180: a roll of 5 is turned by -5, one of 170 by +10,
  // so a bike on its back stays there.
  flipRotate = (roll > 90 && roll < 270) ? 180.0f : 0.0f;

  Wheelie = Mathf::Clamp(Wheelie, 0.0f, bikeSetting.maxWheelie);
  if (shifting) {
    // The rise slows with speed: at 100 it is half of speedWheelie a second. The speed check also
    // prevents a division by 0.
    if (speed > 0) Wheelie += bikeSetting.speedWheelie * dt / (speed / 50);
  } else {
    Wheelie = Mathf::MoveTowards(Wheelie, 0, bikeSetting.speedWheelie * 2 * dt * 1.3f);
  }

  const float localRoll = transform().localEulerAngles().z;
  deltaRotation1 = Quat::Euler(-Wheelie, 0, MotorRotation + flipRotate - localRoll);
  deltaRotation2 = Quat::Euler(0, 0, flipRotate - localRoll);
  // The physics body only has its roll levelled; lean and wheelie go to the mesh alone and leave
  // the wheel contacts undisturbed.
  if (Rigidbody* rb = myRigidbody.get()) rb->MoveRotation(rb->rotation() * deltaRotation2);
  if (body) body->set_localRotation(deltaRotation1);
}

// ---------------------------------------------------------------- gears

void BikeControl::ShiftUp() {
  const float now = Time::timeSinceLevelLoad();
  // shiftDelay is the time before which no shift is accepted: a second after going up, a tenth
  // after going down. The cast to int makes an empty gear list give -1, so no shift happens.
  if (now < shiftDelay || currentGear >= int(bikeSetting.gears.size()) - 1) return;
  if (AudioSource* s = bikeSounds.switchGear.get(); s && !Muted()) s->Play();
  // The manual box passes through neutral as its own stop: from reverse the first call selects
  // neutral and the second gear 1.
  if (bikeSetting.automaticGear || currentGear != 0) {
    ++currentGear;
  } else if (NeutralGear) {
    currentGear = 1;
    NeutralGear = false;
  } else {
    NeutralGear = true;
  }
  shiftDelay = now + 1;
  shiftTime = 1;
}

void BikeControl::ShiftDown() {
  const float now = Time::timeSinceLevelLoad();
  // Gear 0 without neutral is the lowest state. This also keeps the automatic decrement from going
  // below 0, as Awake has cleared neutral there.
  if (now < shiftDelay || (currentGear <= 0 && !NeutralGear)) return;
  if (AudioSource* s = bikeSounds.switchGear.get(); s && !Muted()) s->Play();
  if (bikeSetting.automaticGear) {
    --currentGear;
  } else if (currentGear == 0) {
    NeutralGear = false;
  } else if (currentGear == 1) {
    if (!NeutralGear) {
      // Neutral is stored as gear 0 with the flag set, so the next call down only has to clear the
      // flag to reach reverse.
      currentGear = 0;
      NeutralGear = true;
    }
  } else {
    --currentGear;
  }
  shiftTime = 2;
  shiftDelay = now + 0.1f;
}

// ---------------------------------------------------------------- collisions

void BikeControl::OnCollisionEnter(const Collision& /*collision*/) {
  Log("Crash Done.......................................................");
  if (AudioSource* s = bikeSounds.lowCrash.get(); s && !Muted()) s->Play();
}

}  // namespace redline::racing
