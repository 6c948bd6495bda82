/*
 * Describes the opponent types to the type registry: the fields of components and records, the
 * operations that can be called by name, and the text of enumeration values. Each macro block
 * yields a Register function named after its type, and RegisterOpponentTypes calls them in turn,
 * so a block takes effect only through its call there. The quoted names are separate from the C++
 * identifiers: renaming a member does not rename it for data that uses the text.
 */
#include "racing/opponents/OpponentTypes.h"

#include "platform/data/Reflection.h"
#include "racing/opponents/Brakezone.h"
#include "racing/opponents/EnemySpeedHandler.h"
#include "racing/opponents/IKRacer.h"
#include "racing/opponents/Motorbike_Controller.h"
#include "racing/opponents/OpponentControl.h"
#include "racing/opponents/Skidmark.h"
#include "racing/opponents/SurfaceManager.h"
#include "racing/opponents/Wheels.h"

namespace Zelvo {
namespace {

RL_ENUM(SpeedUnit) {
  e.Value("MPH", SpeedUnit::MPH);
  e.Value("KPH", SpeedUnit::KPH);
}

RL_ENUM(AiState) {
  e.Value("FollowingPath", AiState::FollowingPath);
  e.Value("Overtaking", AiState::Overtaking);
}

RL_ENUM(SurfaceType) {
  e.Value("OnRoad", SurfaceType::OnRoad);
  e.Value("OffRoad", SurfaceType::OffRoad);
}

// One entry of SurfaceManager's terrain list. Wheels compares the texture by identity, so an entry
// without one matches a wheel on ground that is not terrain, provided the scene has a terrain.
RL_RECORD(TerrainSurface) {
  f.Field("surfaceName", &TerrainSurface::surfaceName);
  f.Field("surfaceType", &TerrainSurface::surfaceType);
  f.Field("texture", &TerrainSurface::texture);
  f.Field("skidParticle", &TerrainSurface::skidParticle);
  f.Field("skidSound", &TerrainSurface::skidSound);
  f.Field("allowSkidmark", &TerrainSurface::allowSkidmark);
  f.Field("isPenaltySurface", &TerrainSurface::isPenaltySurface);
}

// Matches TerrainSurface except for its key, the physics material. Wheels::ApplySurface is a
// template that reads both records through the same member names, so the shared members have to
// stay alike. Entries without a material are skipped there.
RL_RECORD(PhysicMaterialSurface) {
  f.Field("surfaceName", &PhysicMaterialSurface::surfaceName);
  f.Field("surfaceType", &PhysicMaterialSurface::surfaceType);
  f.Field("physicMaterial", &PhysicMaterialSurface::physicMaterial);
  f.Field("skidParticle", &PhysicMaterialSurface::skidParticle);
  f.Field("skidSound", &PhysicMaterialSurface::skidSound);
  f.Field("allowSkidmark", &PhysicMaterialSurface::allowSkidmark);
  f.Field("isPenaltySurface", &PhysicMaterialSurface::isPenaltySurface);
}

// Covers set-up and tuning. The motor, brake and steering inputs and currentSpeed, through which
// OpponentControl works with the bike, change as it rides and are not listed.
RL_COMPONENT(Motorbike_Controller) {
  using M = Motorbike_Controller;
  f.Field("_speedUnit", &M::_speedUnit);
  f.Field("frontWheelTransform", &M::frontWheelTransform);
  f.Field("rearWheelTransform", &M::rearWheelTransform);
  f.Field("frontWheelCollider", &M::frontWheelCollider);
  f.Field("rearWheelCollider", &M::rearWheelCollider);
  f.Field("forwardSlipLimit", &M::forwardSlipLimit);
  f.Field("sidewaySlipLimit", &M::sidewaySlipLimit);
  f.Field("engineTorque", &M::engineTorque);
  f.Field("brakeTorque", &M::brakeTorque);
  f.Field("maxSteerAngle", &M::maxSteerAngle);
  // OpponentControl reads this again in each physics step as the speed limit outside brake zones,
  // so a change at run time reaches the rider at once.
  f.Field("topSpeed", &M::topSpeed);
  f.Field("boost", &M::boost);
  f.Field("brakeForce", &M::brakeForce);
  f.Field("numberOfGears", &M::numberOfGears);
  f.Field("centerOfMass", &M::centerOfMass);
  f.Field("downforce", &M::downforce);
  f.Field("leanAmount", &M::leanAmount);
  f.Field("maxLeanAngle", &M::maxLeanAngle);
  f.Field("leanDamping", &M::leanDamping);
  f.Field("steerHelper", &M::steerHelper);
  f.Field("traction", &M::traction);
  f.Field("engineAudioSource", &M::engineAudioSource);
  f.Field("nitroAudioSource", &M::nitroAudioSource);
  f.Field("engineSound", &M::engineSound);
  f.Field("nitroSound", &M::nitroSound);
  f.Field("crashSounds", &M::crashSounds);
  f.Field("controllable", &M::controllable);
  f.Field("enableSlipstream", &M::enableSlipstream);
  f.Field("enableNitro", &M::enableNitro);
  // Also live state: OpponentControl::UseNitro declines to start while it is true, so a bike that
  // begins with it set gets nothing from pads until it is cleared.
  f.Field("usingNitro", &M::usingNitro);
  f.Field("chassis", &M::chassis);
  f.Field("handlebars", &M::handlebars);
  f.Field("brakelightGroup", &M::brakelightGroup);
  f.Field("slipstreamRayHeight", &M::slipstreamRayHeight);
  f.Field("slipstreamRayLength", &M::slipstreamRayLength);
  f.Field("slipstreamStrength", &M::slipstreamStrength);
  f.Field("nitroStrength", &M::nitroStrength);
  f.Field("nitroRegenerationRate", &M::nitroRegenerationRate);
  f.Field("nitroDepletionRate", &M::nitroDepletionRate);
  f.Field("nitroCapacity", &M::nitroCapacity);
  f.Field("nitroAddedSpeed", &M::nitroAddedSpeed);
  f.Field("nitroGroup", &M::nitroGroup);
}

// Lists the tuning but not the running state, such as aiState, the timers and the current target,
// which the component works out for itself.
RL_COMPONENT(OpponentControl) {
  using O = OpponentControl;
  f.Field("difficulty", &O::difficulty);
  // For any difficulty but Custom, Start overwrites this value along with accelerationWander,
  // brakeSensitivity and nitroProbability. To keep values set by hand, choose Custom.
  f.Field("accelerationSensitivity", &O::accelerationSensitivity);
  f.Field("accelerationWander", &O::accelerationWander);
  f.Field("accelerationFluctationRate", &O::accelerationFluctationRate);
  f.Field("brakeSensitivity", &O::brakeSensitivity);
  f.Field("steerSensitivity", &O::steerSensitivity);
  f.Field("avoidanceSensitivity", &O::avoidanceSensitivity);
  f.Field("maxWanderDistance", &O::maxWanderDistance);
  f.Field("wanderRate", &O::wanderRate);
  f.Field("cautionSpeed", &O::cautionSpeed);
  f.Field("overtakeStrength", &O::overtakeStrength);
  f.Field("nitroProbability", &O::nitroProbability);
  f.Field("cautionAngle", &O::cautionAngle);
  f.Field("cautionAmount", &O::cautionAmount);
  f.Field("maxOvertakeTime", &O::maxOvertakeTime);
  // While this is true, Start also draws new values for wanderRate and accelerationFluctationRate,
  // even under Custom; both must be protected by turning it off.
  f.Field("randomBehaviour", &O::randomBehaviour);
  f.Field("forwardDistance", &O::forwardDistance);
  f.Field("forwardLateralDistance", &O::forwardLateralDistance);
  f.Field("sidewayDistance", &O::sidewayDistance);
  f.Field("angleDistance", &O::angleDistance);
  f.Field("sensorHeight", &O::sensorHeight);
  // Backing up begins after 2 seconds, so a value of 2 or less asks for a respawn before a reverse
  // has had time to help.
  f.Field("respawnTime", &O::respawnTime);
  // Only a starting value: the first brake zone entered replaces it with its own targetSpeed.
  f.Field("brakeSpeed", &O::brakeSpeed);
  f.Operation("SetDifficulty", &O::SetDifficulty);
  // Safe to call between overtakes as well: it resets the state and the counter, and a running
  // routine leaves its loop when it next resumes.
  f.Operation("EndOvertake", &O::EndOvertake);
  f.Operation("RespawnRacer", &O::RespawnRacer);
}

// Riders copy this while they are inside the zone, so a change also affects those already in it.
RL_COMPONENT(Brakezone) { f.Field("targetSpeed", &Brakezone::targetSpeed); }

// The order of entries matters: Wheels applies every match in turn and the later one wins, and
// terrain matches come after those by physics material.
RL_COMPONENT(SurfaceManager) {
  f.Field("terrainSurfaceTypes", &SurfaceManager::terrainSurfaceTypes);
  f.Field("physicMaterialSurface", &SurfaceManager::physicMaterialSurface);
}

// May stay unset, in which case Wheels::Start takes the collider on its own object.
RL_COMPONENT(Wheels) { f.Field("wheelCollider", &Wheels::wheelCollider); }

RL_COMPONENT(Skidmark) {
  f.Field("skidmarksMaterial", &Skidmark::skidmarksMaterial);
  f.Operation("ClearSkidmarks", &Skidmark::ClearSkidmarks);
}

RL_COMPONENT(IKRacer) {
  f.Field("enableIK", &IKRacer::enableIK);
  f.Field("rightHandTarget", &IKRacer::rightHandTarget);
  f.Field("leftHandTarget", &IKRacer::leftHandTarget);
  f.Field("leftFootTarget", &IKRacer::leftFootTarget);
  f.Field("rightFootTarget", &IKRacer::rightFootTarget);
  f.Field("driverLookTarget", &IKRacer::driverLookTarget);
  f.Field("seatPosition", &IKRacer::seatPosition);
  f.Field("leftHandRef", &IKRacer::leftHandRef);
  f.Field("rightHandRef", &IKRacer::rightHandRef);
}

}  // namespace
}  // namespace Zelvo

namespace redline::racing {

namespace {
// This type belongs to redline::racing and not to Zelvo, so its block stands in this namespace.
// Callers by name need the operation's spelling exactly as quoted.
RL_COMPONENT(EnemySpeedHandler) { f.Operation("SpeedSeup", &EnemySpeedHandler::SpeedSeup); }
}  // namespace

// Goes from enumerations to the records that hold them and then to the components, so SurfaceType
// precedes TerrainSurface, which precedes SurfaceManager. The Register functions are local to this
// source, so a new block needs its call added here.
void RegisterOpponentTypes(rl::TypeRegistry& registry) {
  using namespace Zelvo;
  RegisterSpeedUnit(registry);
  RegisterAiState(registry);
  RegisterSurfaceType(registry);
  RegisterTerrainSurface(registry);
  RegisterPhysicMaterialSurface(registry);
  RegisterMotorbike_Controller(registry);
  RegisterOpponentControl(registry);
  RegisterBrakezone(registry);
  RegisterSurfaceManager(registry);
  RegisterWheels(registry);
  RegisterSkidmark(registry);
  RegisterIKRacer(registry);
  RegisterEnemySpeedHandler(registry);
}

}  // namespace redline::racing
