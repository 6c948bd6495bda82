/*
 * Ties the names used in scene and template files to the members of the bike's types. Each block
 * pairs a text name with a member pointer, from which the field's type follows, and yields a
 * function named Register plus the type's name. RegisterBikeTypes at the end calls these
 * functions, records ahead of the types that hold them: HitGround before BikeSetting, BikeSetting
 * before BikeControl.
 */
#include "racing/bike/BikeTypes.h"

#include "platform/data/Reflection.h"
#include "racing/bike/Autopilot.h"
#include "racing/bike/BikeCamera.h"
#include "racing/bike/BikeControl.h"
#include "racing/bike/PoliceLights.h"
#include "racing/bike/Skidmarks.h"

namespace redline::racing {

// These numbers are not those of BikeControl::BikeControlMode: Tilt is 3 here, while in that int 1
// is device tilt and 3 the keyboard. Don't copy values from one to the other.
RL_ENUM(ControlMode) {
  e.Value("simple", ControlMode::simple);
  e.Value("touch", ControlMode::touch);
  e.Value("Tilt", ControlMode::Tilt);
}

// The compiler checks the member pointer but not the text, which is the name data files use,
// uneven capitals included. A member can be renamed alone; changing the text means changing the
// data as well.
RL_RECORD(ConnectWheel) {
  f.Field("wheelFront", &ConnectWheel::wheelFront);
  f.Field("wheelBack", &ConnectWheel::wheelBack);
  f.Field("AxleFront", &ConnectWheel::AxleFront);
  f.Field("AxleBack", &ConnectWheel::AxleBack);
}

// BikeWheels holds one of these for both wheels, so data can't give front and rear a different
// radius, weight or travel.
RL_RECORD(WheelSetting) {
  f.Field("Radius", &WheelSetting::Radius);
  f.Field("Weight", &WheelSetting::Weight);
  f.Field("Distance", &WheelSetting::Distance);
}

RL_RECORD(BikeWheels) {
  f.Field("wheels", &BikeWheels::wheels);
  f.Field("setting", &BikeWheels::setting);
}

RL_RECORD(BikeLights) { f.Field("brakeLights", &BikeLights::brakeLights); }

RL_RECORD(BikeSounds) {
  f.Field("IdleEngine", &BikeSounds::IdleEngine);
  f.Field("LowEngine", &BikeSounds::LowEngine);
  f.Field("HighEngine", &BikeSounds::HighEngine);
  f.Field("lowCrash", &BikeSounds::lowCrash);
  f.Field("nitro", &BikeSounds::nitro);
  f.Field("switchGear", &BikeSounds::switchGear);
}

RL_RECORD(BikeParticles) {
  f.Field("brakeParticlePrefab", &BikeParticles::brakeParticlePrefab);
  f.Field("shiftParticle1", &BikeParticles::shiftParticle1);
  f.Field("shiftParticle2", &BikeParticles::shiftParticle2);
}

RL_RECORD(HitGround) {
  f.Field("tag", &HitGround::tag);
  f.Field("grounded", &HitGround::grounded);
  // Data names the sound asset only; the clips loaded from these two references, brakeClip and
  // groundClip, have no entry.
  f.Field("brakeSound", &HitGround::brakeSound);
  f.Field("groundSound", &HitGround::groundSound);
  f.Field("brakeColor", &HitGround::brakeColor);
}

RL_RECORD(BikeSetting) {
  f.Field("showNormalGizmos", &BikeSetting::showNormalGizmos);
  f.Field("hitGround", &BikeSetting::hitGround);
  f.Field("bikerMan", &BikeSetting::bikerMan);
  f.Field("cameraSwitchView", &BikeSetting::cameraSwitchView);
  f.Field("MainBody", &BikeSetting::MainBody);
  f.Field("bikeSteer", &BikeSetting::bikeSteer);
  f.Field("maxWheelie", &BikeSetting::maxWheelie);
  f.Field("speedWheelie", &BikeSetting::speedWheelie);
  f.Field("slipBrake", &BikeSetting::slipBrake);
  f.Field("springs", &BikeSetting::springs);
  f.Field("dampers", &BikeSetting::dampers);
  f.Field("bikePower", &BikeSetting::bikePower);
  f.Field("shiftPower", &BikeSetting::shiftPower);
  f.Field("brakePower", &BikeSetting::brakePower);
  f.Field("shiftCentre", &BikeSetting::shiftCentre);
  f.Field("maxSteerAngle", &BikeSetting::maxSteerAngle);
  f.Field("maxTurn", &BikeSetting::maxTurn);
  f.Field("shiftDownRPM", &BikeSetting::shiftDownRPM);
  f.Field("shiftUpRPM", &BikeSetting::shiftUpRPM);
  f.Field("idleRPM", &BikeSetting::idleRPM);
  f.Field("stiffness", &BikeSetting::stiffness);
  // On a bike with a PlayerSpeedManager, its Start replaces this value through SetSideGrip:
  // handling level 3 gives 1.3 whatever the template says.
  f.Field("sideGrip", &BikeSetting::sideGrip);
  f.Field("automaticGear", &BikeSetting::automaticGear);
  f.Field("gears", &BikeSetting::gears);
  f.Field("LimitBackwardSpeed", &BikeSetting::LimitBackwardSpeed);
  // Measured in the speed figure, m/s times 2.7, so the default 220 is about 81.5 m/s.
  // PlayerSpeedManager::Start overwrites it with the selected bike's stored speed.
  f.Field("LimitForwardSpeed", &BikeSetting::LimitForwardSpeed);
}

RL_RECORD(WheelComponent) {
  f.Field("wheel", &WheelComponent::wheel);
  f.Field("axle", &WheelComponent::axle);
  f.Field("collider", &WheelComponent::collider);
  f.Field("startPos", &WheelComponent::startPos);
  f.Field("rotation", &WheelComponent::rotation);
  f.Field("maxSteer", &WheelComponent::maxSteer);
  f.Field("drive", &WheelComponent::drive);
  f.Field("pos_y", &WheelComponent::pos_y);
}

// Inputs such as accelFwd and results such as speed or currentGear have no entry, so they start
// from the defaults in the class and not from scene data.
RL_COMPONENT(BikeControl) {
  f.Field("controlMode", &BikeControl::controlMode);
  f.Field("activeControl", &BikeControl::activeControl);
  f.Field("BikeControlMode", &BikeControl::BikeControlMode);
  f.Field("bikeWheels", &BikeControl::bikeWheels);
  f.Field("bikeLights", &BikeControl::bikeLights);
  f.Field("bikeSounds", &BikeControl::bikeSounds);
  f.Field("bikeParticles", &BikeControl::bikeParticles);
  f.Field("Particle", &BikeControl::Particle);
  f.Field("bikeSetting", &BikeControl::bikeSetting);
  f.Field("TireParticles", &BikeControl::TireParticles);
  f.Field("efficiencyTable", &BikeControl::efficiencyTable);
  f.Field("efficiencyTableStep", &BikeControl::efficiencyTableStep);
  f.Operation("ShiftUp", &BikeControl::ShiftUp);
  f.Operation("ShiftDown", &BikeControl::ShiftDown);
}

RL_RECORD(BikeUIClass) {
  f.Field("tachometerNeedle", &BikeUIClass::tachometerNeedle);
  f.Field("barShiftGUI", &BikeUIClass::barShiftGUI);
  f.Field("speedText", &BikeUIClass::speedText);
  f.Field("GearText", &BikeUIClass::GearText);
}

RL_COMPONENT(BikeCamera) {
  f.Field("target", &BikeCamera::target);
  f.Field("BikerMan", &BikeCamera::BikerMan);
  f.Field("smooth", &BikeCamera::smooth);
  f.Field("distance", &BikeCamera::distance);
  f.Field("height", &BikeCamera::height);
  f.Field("Angle", &BikeCamera::Angle);
  f.Field("cameraSwitchView", &BikeCamera::cameraSwitchView);
  f.Field("lineOfSightMask", &BikeCamera::lineOfSightMask);
  f.Field("Switch", &BikeCamera::Switch);
  f.Field("BikeUI", &BikeCamera::BikeUI);
  f.Field("keyboardDrivesHooks", &BikeCamera::keyboardDrivesHooks);
  // With BikeControlMode 0 the on-screen buttons reach BikeControl through these hooks, so a
  // changed text name here has to be changed in the bindings too.
  f.Operation("BikeAccelForward", &BikeCamera::BikeAccelForward);
  f.Operation("BikeAccelBack", &BikeCamera::BikeAccelBack);
  f.Operation("BikeSteer", &BikeCamera::BikeSteer);
  f.Operation("BikeHandBrake", &BikeCamera::BikeHandBrake);
  f.Operation("BikeShift", &BikeCamera::BikeShift);
  f.Operation("RestBike", &BikeCamera::RestBike);
  f.Operation("CameraSwitch", &BikeCamera::CameraSwitch);
  f.Operation("PoliceLightSwitch", &BikeCamera::PoliceLightSwitch);
}

RL_COMPONENT(PoliceLights) {
  f.Field("activeLight", &PoliceLights::activeLight);
  f.Field("redLights", &PoliceLights::redLights);
  f.Field("blueLights", &PoliceLights::blueLights);
  f.Field("intensity", &PoliceLights::intensity);
  // Zero or less makes PoliceLights::Update use 0.25 seconds.
  f.Field("flashInterval", &PoliceLights::flashInterval);
}

// The type's lower-case name goes into the function name as spelt, hence RegistermarkSection
// below.
RL_RECORD(markSection) {
  f.Field("pos", &markSection::pos);
  f.Field("normal", &markSection::normal);
  f.Field("tangent", &markSection::tangent);
  f.Field("posl", &markSection::posl);
  f.Field("posr", &markSection::posr);
  f.Field("intensity", &markSection::intensity);
  f.Field("lastIndex", &markSection::lastIndex);
}

RL_COMPONENT(Skidmarks) {
  // Skidmarks::Awake sizes its ring from this once, raising values below 1 to 1; a later change
  // doesn't resize the ring.
  f.Field("maxMarks", &Skidmarks::maxMarks);
  // The full width: 0.3 puts the edges 0.15 either side of the centre.
  f.Field("markWidth", &Skidmarks::markWidth);
  f.Field("groundOffset", &Skidmarks::groundOffset);
  f.Field("minDistance", &Skidmarks::minDistance);
  f.Field("indexShift", &Skidmarks::indexShift);
}

// Skidmarks::LateUpdate adds this component, with its default threshold, to wheel colliders that
// lack one. A wheel that needs another threshold must already carry the component by then.
RL_COMPONENT(WheelSkidmarks) { f.Field("startSlipValue", &WheelSkidmarks::startSlipValue); }

RL_COMPONENT(Autopilot) {
  f.Field("circuit", &Autopilot::circuit);
  f.Field("lookAhead", &Autopilot::lookAhead);
  f.Field("gripShare", &Autopilot::gripShare);
  f.Field("cornerGrip", &Autopilot::cornerGrip);
}

// A block above takes effect only through its call here. Add a new type's call ahead of those for
// types that contain it.
void RegisterBikeTypes(rl::TypeRegistry& registry) {
  RegisterControlMode(registry);
  RegisterConnectWheel(registry);
  RegisterWheelSetting(registry);
  RegisterBikeWheels(registry);
  RegisterBikeLights(registry);
  RegisterBikeSounds(registry);
  RegisterBikeParticles(registry);
  RegisterHitGround(registry);
  RegisterBikeSetting(registry);
  RegisterWheelComponent(registry);
  RegisterBikeControl(registry);
  RegisterBikeUIClass(registry);
  RegisterBikeCamera(registry);
  RegisterPoliceLights(registry);
  RegistermarkSection(registry);
  RegisterSkidmarks(registry);
  RegisterWheelSkidmarks(registry);
  RegisterAutopilot(registry);
}

}  // namespace redline::racing
