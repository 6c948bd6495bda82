/*
 * Builds a complete rideable bike in code: physics body, wheels, rider, lights, particles and
 * synthesised sounds. BuildDevBike creates a new object and DevBikeAssembly uses the one it sits
 * on; both hand over to AssembleDevBike, which first passes the tuning through Usable. Assembly
 * runs with Awake suspended, so the components wake only after their handles to each other are
 * set. Audio clips and the rider's animator controller are made once and shared between bikes.
 */
#include "presentation/DevBike.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "presentation/BikeAnimation.h"
#include "racing/bike/BikeControl.h"
#include "racing/bike/PlayerSpeedManager.h"

using namespace redline::racing;

using namespace rl;

namespace redline::presentation {

namespace {

// A one-second engine-like loop: a fundamental with a few harmonics, mono, 22 050 Hz.
std::shared_ptr<AudioClip> EngineLoop(const char* name, float hz) {
  // As many samples as the rate makes the clip exactly one second long, so a whole-number hz ends
  // on a full cycle and loops without a jump: at 60 Hz the four partials complete 60, 120, 180 and
  // 240 cycles. The partials' amplitudes add up to at most about 2.08, which the factor 0.3 keeps
  // below 0.63, clear of clipping.
  constexpr int kRate = 22050;
  std::vector<float> s(kRate);
  for (int i = 0; i < kRate; ++i) {
    const float t = float(i) / kRate;
    float v = 0;
    for (int h = 1; h <= 4; ++h) v += std::sin(2 * Mathf::PI * hz * float(h) * t) / float(h);
    s[size_t(i)] = 0.3f * v;
  }
  return std::make_shared<AudioClip>(name, std::span<const float>(s), 1, kRate);
}

// A short decaying noise burst (crash, gear change); deterministic.
std::shared_ptr<AudioClip> Burst(const char* name, float seconds) {
  constexpr int kRate = 22050;
  const int n = int(seconds * kRate);
  std::vector<float> s(static_cast<size_t>(n));
  // The fixed seed gives the same noise on every run; the unsigned multiplication wraps by design.
  uint32_t x = 12345;
  for (int i = 0; i < n; ++i) {
    x = x * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves 24, which a float holds exactly, and the scaling maps them to
    // -1 up to just under 1. The decay below depends on i / n, so a burst of any length fades to
    // about 0.25% of its starting level.
    const float noise = float(x >> 8) / float(1 << 24) * 2 - 1;
    s[size_t(i)] = 0.5f * noise * std::exp(-6.0f * float(i) / float(n));
  }
  return std::make_shared<AudioClip>(name, std::span<const float>(s), 1, kRate);
}

struct Clips {
  std::shared_ptr<AudioClip> crash = Burst("DevBikeCrash", 0.6f);
  std::shared_ptr<AudioClip> gear = Burst("DevBikeGear", 0.08f);
  std::shared_ptr<AudioClip> skid = Burst("DevBikeSkid", 1.0f);
};

// The clips are synthesised on the first call, which comes only from a bike built with effects,
// and then live until the program ends.
const Clips& SharedClips() {
  static const Clips clips;
  return clips;
}

// The three engine loops of one engine note; made once per note (the garage has a handful).
struct EngineClips {
  // The key of the cache, compared exactly.
  float note = 0;
  std::shared_ptr<AudioClip> idle, low, high;
};

// The reference points into a vector that may move its entries when a new note is added, so copy
// the clips out before asking for another note. The note must not be NaN, which equals nothing and
// would add an entry on every call; Usable has replaced such values by then. A note of 60 gives
// loops at 60, 90 and 135 Hz.
const EngineClips& EngineClipsFor(float note) {
  static std::vector<EngineClips> made;
  for (const EngineClips& e : made)
    if (e.note == note) return e;
  made.push_back({note, EngineLoop("DevBikeIdle", note), EngineLoop("DevBikeLow", 1.5f * note),
                  EngineLoop("DevBikeHigh", 2.25f * note)});
  return made.back();
}

// A tuning a template can set to anything: values the bike cannot be built with are replaced by
// the default bike's, with a line naming them.
DevBikeTuning Usable(const DevBikeTuning& t, const std::string& bikeName) {
  // The replacements come from a default-constructed tuning, so the defaults are kept in one
  // place. Fields not checked below, such as drag, dampers and bikePower, pass through as given.
  const DevBikeTuning fallback;
  DevBikeTuning u = t;
  // Corrects the field in place. Zero, negative, infinite and NaN values all fail the test.
  auto positive = [&](float& v, float def, const char* field) {
    if (std::isfinite(v) && v > 0) return;
    Log("DevBike " + bikeName + ": tuning." + field + " " + std::to_string(v) + " must be positive; using " +
        std::to_string(def));
    v = def;
  };
  positive(u.mass, fallback.mass, "mass");
  positive(u.wheelWeight, fallback.wheelWeight, "wheelWeight");
  positive(u.springs, fallback.springs, "springs");
  positive(u.torqueBand, fallback.torqueBand, "torqueBand");
  positive(u.maxSteerAngle, fallback.maxSteerAngle, "maxSteerAngle");
  positive(u.stiffness, fallback.stiffness, "stiffness");
  positive(u.idleRPM, fallback.idleRPM, "idleRPM");
  positive(u.engineNote, fallback.engineNote, "engineNote");
  if (u.gears.size() < 2) {
    Log("DevBike " + bikeName +
        ": tuning.gears needs a reverse and at least one forward gear; using the default gears");
    u.gears = fallback.gears;
  }
  return u;
}

// The child takes the layer its parent has at this moment, so the root's layer must be set before
// the first child is made. The position is relative to the parent.
GameObject& Child(GameObject& parent, const char* name, const Vector3& local) {
  GameObject& go = parent.world().CreateObject(name, &parent.transform());
  go.transform().set_localPosition(local);
  go.set_layer(parent.layer());
  return go;
}

// Loops start playing on awake, even at volume 0, so they can be brought in later by raising the
// volume alone. One-shot sounds wait for a Play call.
AudioSource& Sound(GameObject& on, std::shared_ptr<AudioClip> clip, bool loop, float volume) {
  AudioSource& s = on.AddComponent<AudioSource>();
  s.clip = std::move(clip);
  s.loop = loop;
  s.playOnAwake = loop;
  s.volume = volume;
  s.spatialBlend = 1;
  s.minDistance = 5;
  return s;
}

}  // namespace

// The parameter names must match those BikeAnimation sets and reads on the Animator. The result is
// cached even if parsing fails: the error is logged once and later callers get the same null
// pointer.
std::shared_ptr<const AnimatorController> DevRiderController() {
  static const std::shared_ptr<const AnimatorController> controller = [] {
    const nlohmann::json j = {
        {"parameters",
         {{{"name", "speed"}, {"type", "float"}, {"default", 0}},
          {{"name", "right"}, {"type", "float"}, {"default", 0}},
          {{"name", "grounded"}, {"type", "bool"}, {"default", true}},
          {{"name", "IsNotGameStarted"}, {"type", "bool"}, {"default", true}}}},
        {"defaultState", "Ride"},
        {"states", {{{"name", "Ride"}, {"id", 0}, {"pose", {{"Spine", {15, 0, 0}}}}}}},
    };
    std::string error;
    std::shared_ptr<const AnimatorController> c = AnimatorController::FromJson(j, error);
    if (!c) Log("DevBike rider controller: " + error);
    return c;
  }();
  return controller;
}

void AssembleDevBike(GameObject& root, const DevBikeOptions& options) {
  World& world = root.world();
  // BikeAnimation's Awake reads its bike and player handles, which are set near the end of this
  // function. Waking it as soon as it was added would find them empty. Any early return added
  // below must also call ResumeAwake.
  world.SuspendAwake();
  // Cameracontroller finds its target by this tag.
  root.set_tag("Player");
  const int playerLayer = LayerMask::NameToLayer("Player");
  // A project without a "Player" layer gives a negative index, and the root then keeps the layer
  // it has.
  if (playerLayer >= 0) root.set_layer(playerLayer);

  const DevBikeTuning tuning = Usable(options.tuning, root.name());
  Rigidbody& rb = root.AddComponent<Rigidbody>();
  rb.mass = tuning.mass;
  rb.drag = tuning.drag;
  BoxCollider& box = root.AddComponent<BoxCollider>();
  // The box spans -0.15 to 0.35 in height, so its underside is 0.35 above the axles at -0.5 and
  // the wheels meet the ground first.
  box.center = {0, 0.1f, 0};
  box.size = {0.35f, 0.5f, 1.5f};

  // Wheels on axles; the visible wheel's sphere only takes part while the bike has crashed.
  GameObject& axleFront = Child(root, "AxleFront", {0, -0.5f, 0.75f});
  GameObject& wheelFront = Child(axleFront, "WheelFront", {0, 0, 0});
  GameObject& axleBack = Child(root, "AxleBack", {0, -0.5f, -0.75f});
  GameObject& wheelBack = Child(axleBack, "WheelBack", {0, 0, 0});
  for (GameObject* w : {&wheelFront, &wheelBack}) {
    SphereCollider& s = w->AddComponent<SphereCollider>();
    s.radius = 0.3f;
    s.set_enabled(false);
  }

  GameObject& body = Child(root, "MainBody", {0, 0, 0});
  // The grips hang from the bar, which is the part given to the bike as bikeSteer, so the rider's
  // hands follow it when it turns. The pegs hang from the body and stay put.
  GameObject& bar = Child(body, "Handlebar", {0, 0.45f, 0.55f});
  GameObject& rightGrip = Child(bar, "RightGrip", {0.3f, 0, 0});
  GameObject& leftGrip = Child(bar, "LeftGrip", {-0.3f, 0, 0});
  GameObject& rightPeg = Child(body, "RightPeg", {0.2f, -0.35f, -0.1f});
  GameObject& leftPeg = Child(body, "LeftPeg", {-0.2f, -0.35f, -0.1f});
  // The crash ray starts here, 0.1 beyond the front wheel's sphere, which ends at 0.75 + 0.3 =
  // 1.05. With its length of 1 m it covers 1.15 to 2.15 ahead of the root.
  GameObject& eventPoint = Child(root, "EventPoint", {0, 0, 1.15f});

  std::vector<Handle<Transform>> views;
  for (auto [name, at] :
       {std::pair{"View1", Vector3(0, 1.2f, -3.0f)}, std::pair{"View2", Vector3(1.6f, 0.8f, 0.2f)},
        std::pair{"View3", Vector3(0, 0.9f, 0.8f)}})
    views.emplace_back(&Child(root, name, at).transform());

  BikeControl& bike = root.AddComponent<BikeControl>();
  bike.bikeWheels.wheels.wheelFront = &wheelFront.transform();
  bike.bikeWheels.wheels.wheelBack = &wheelBack.transform();
  bike.bikeWheels.wheels.AxleFront = &axleFront.transform();
  bike.bikeWheels.wheels.AxleBack = &axleBack.transform();
  // Handling. The default bike has light wheels (the component's default 1000 kg wheel would add
  // half a tonne of rotating mass) and tyres with twice the component's default grip.
  bike.bikeWheels.setting.Weight = tuning.wheelWeight;
  BikeSetting& s = bike.bikeSetting;
  s.stiffness = tuning.stiffness;
  s.springs = tuning.springs;
  s.dampers = tuning.dampers;
  s.bikePower = tuning.bikePower;
  s.shiftPower = tuning.shiftPower;
  s.brakePower = tuning.brakePower;
  s.shiftCentre = tuning.centreOfMass;
  s.gears = tuning.gears;
  s.shiftUpRPM = tuning.shiftUpRPM;
  s.shiftDownRPM = tuning.shiftDownRPM;
  s.idleRPM = tuning.idleRPM;
  s.maxSteerAngle = tuning.maxSteerAngle;
  s.maxTurn = tuning.maxTurn;
  s.slipBrake = tuning.slipBrake;
  s.maxWheelie = tuning.maxWheelie;
  s.speedWheelie = tuning.speedWheelie;
  bike.efficiencyTableStep = tuning.torqueBand;
  bike.bikeSetting.MainBody = &body.transform();
  bike.bikeSetting.bikeSteer = &bar.transform();
  bike.bikeSetting.cameraSwitchView = views;
  bike.bikeSetting.hitGround = {
      HitGround{"Untagged", false, {}, {}, Color(0.45f, 0.42f, 0.4f, 0.6f), {}, {}},
      HitGround{"Road", false, {}, {}, Color(0.35f, 0.35f, 0.35f, 0.6f), {}, {}},
      HitGround{"Grass", true, {}, {}, Color(0.3f, 0.5f, 0.2f, 0.6f), {}, {}},
  };

  if (options.effects) {
    const Clips& clips = SharedClips();
    // This fills entries already in the list, so it must come after hitGround is assigned.
    for (HitGround& g : bike.bikeSetting.hitGround) g.brakeClip = clips.skid;
    GameObject& light = Child(root, "BrakeLight", {0, 0.2f, -0.8f});
    Light& l = light.AddComponent<Light>();
    l.color = Color(1, 0.05f, 0.05f, 1);
    // The lamp starts dark.
    l.intensity = 0;
    l.range = 3;
    bike.bikeLights.brakeLights.emplace_back(&l);

    const EngineClips& loops = EngineClipsFor(tuning.engineNote);
    GameObject& engine = Child(root, "Engine", {0, -0.1f, 0});
    bike.bikeSounds.IdleEngine = &Sound(engine, loops.idle, true, 0.5f);
    bike.bikeSounds.LowEngine = &Sound(engine, loops.low, true, 0);
    bike.bikeSounds.HighEngine = &Sound(engine, loops.high, true, 0);
    bike.bikeSounds.lowCrash = &Sound(engine, clips.crash, false, 1);
    // Nitro reuses the high loop's clip but has its own source, so its volume is independent of
    // the engine's.
    bike.bikeSounds.nitro = &Sound(engine, loops.high, true, 0);
    bike.bikeSounds.switchGear = &Sound(engine, clips.gear, false, 0.6f);

    GameObject& exhaust = Child(root, "Exhaust", {0.15f, -0.2f, -0.8f});
    for (int i = 0; i < 2; ++i) {
      // The second emitter sits 0.3 to the left of the first; with the exhaust at 0.15 that puts
      // them at 0.15 and -0.15, either side of the centre line. The half turn below points them
      // backwards.
      GameObject& p =
          Child(exhaust, i == 0 ? "ShiftParticle1" : "ShiftParticle2", {i == 0 ? 0.0f : -0.3f, 0, 0});
      p.transform().set_localRotation(Quat::Euler(0, 180, 0));
      ParticleSystem& ps = p.AddComponent<ParticleSystem>();
      // No steady emission until the rate is raised.
      ps.emission.rateOverTime = 0;
      ps.main.startColor = Color(0.4f, 0.6f, 1, 0.8f);
      ps.main.startLifetime = 0.4f;
      (i == 0 ? bike.bikeParticles.shiftParticle1 : bike.bikeParticles.shiftParticle2) = &ps;
    }
    GameObject& tire = Child(root, "TireParticles", {0, -0.8f, -0.8f});
    ParticleSystem& tp = tire.AddComponent<ParticleSystem>();
    tp.emission.rateOverTime = 15;
    tp.main.startLifetime = 0.6f;
    tp.main.startColor = Color(0.6f, 0.55f, 0.5f, 0.4f);
    tire.SetActive(false);
    bike.TireParticles = &tire;

    // The dust is a template rather than a child of the bike, and its emission is off.
    GameObject& dust = world.CreateTemplate("WheelDust");
    ParticleSystem& dp = dust.AddComponent<ParticleSystem>();
    dp.emission.enabled = false;
    dp.emission.rateOverTime = 40;
    dp.main.startLifetime = 0.8f;
    dp.main.startSpeed = 1.5f;
    bike.bikeParticles.brakeParticlePrefab = &dust;
  }

  PlayerSpeedManager& limit = root.AddComponent<PlayerSpeedManager>();

  if (options.rider) {
    // BikeAnimation saves this local pose in Awake and puts the rider back to it after a fall, so
    // the rider must be in its riding place before Awake resumes.
    GameObject& rider = Child(body, "Rider", {0, 0.35f, -0.1f});
    rider.AddComponent<Animator>().runtimeAnimatorController = DevRiderController();
    Rigidbody& riderBody = rider.AddComponent<Rigidbody>();
    riderBody.mass = 70;
    // The rider is carried by the bike while kinematic; its mass counts once DisableRagdoll frees
    // the body after a crash.
    riderBody.isKinematic = true;
    CapsuleCollider& capsule = rider.AddComponent<CapsuleCollider>();
    capsule.radius = 0.25f;
    capsule.height = 1.6f;
    capsule.center = {0, 0.5f, 0};
    bike.bikeSetting.bikerMan = &rider;

    BikeAnimation& anim = root.AddComponent<BikeAnimation>();
    anim.myBike = &root.transform();
    anim.player = &rider.transform();
    anim.eventPoint = &eventPoint.transform();
    anim.IKPoints.rightHand = &rightGrip.transform();
    anim.IKPoints.leftHand = &leftGrip.transform();
    anim.IKPoints.rightFoot = &rightPeg.transform();
    anim.IKPoints.leftFoot = &leftPeg.transform();
    // Only objects on the Default layer can trigger the crash ray; obstacles on other layers do
    // not throw the rider.
    anim.lineOfSightMask = LayerMask::GetMask({"Default"});
    if (options.effects) anim.crashSound = &Sound(rider, SharedClips().crash, false, 1);
    // Set only when there is a rider; otherwise the component keeps its own initial value.
    limit.PlayerAnm = &anim;
  }
  world.ResumeAwake();
}

GameObject& BuildDevBike(World& world, const Vector3& groundPoint, const Quaternion& rotation,
                         const DevBikeOptions& options) {
  GameObject& root = world.CreateObject("DevBike");
  // The root is placed before assembly, so the components wake in their final pose. The ride
  // height is measured along the bike's own up direction, so on a slope the root is offset at
  // right angles to the slope when the rotation matches it.
  root.transform().SetPositionAndRotation(groundPoint + rotation * Vector3(0, kDevBikeRideHeight, 0),
                                          rotation);
  AssembleDevBike(root, options);
  return root;
}

void DevBikeAssembly::Awake() {
  if (GetComponent<BikeControl>()) return;  // a copy of a bike that is already assembled
  DevBikeOptions o;
  o.rider = rider;
  o.effects = effects;
  o.tuning = tuning;
  AssembleDevBike(gameObject(), o);
}

}  // namespace redline::presentation
