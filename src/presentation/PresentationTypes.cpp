/*
 * Ties the names used in data to the members of the presentation's types, and gathers the
 * registrations into one start-up call. Each RL_RECORD or RL_COMPONENT block lists one type's
 * fields by name and supplies the Register function that RegisterPresentationTypes calls.
 * Cameracontroller, Movement and carScript are only called from here; their field lists live
 * elsewhere. The quoted names are the contract with the data: renaming a member is harmless while
 * its string stays the same, but changing the string cuts off data that uses the old one.
 */
#include "presentation/PresentationTypes.h"

#include "platform/data/Reflection.h"
#include "presentation/BikeAnimation.h"
#include "presentation/Cameracontroller.h"
#include "presentation/CrowdAndHandsIK.h"
#include "presentation/DevBike.h"
#include "presentation/Movement.h"
#include "presentation/RaceCameras.h"
#include "presentation/carScript.h"
#include "racing/bike/PlayerSpeedManager.h"

using namespace redline::racing;

namespace redline::presentation {

RL_RECORD(IKPointsClass) {
  f.Field("rightHand", &IKPointsClass::rightHand);
  f.Field("leftHand", &IKPointsClass::leftHand);
  f.Field("rightFoot", &IKPointsClass::rightFoot);
  f.Field("leftFoot", &IKPointsClass::leftFoot);
}

// Operation differs from Field in that it exposes a method by name, here DisableRagdoll, instead
// of a stored value.
RL_COMPONENT(BikeAnimation) {
  f.Field("animator", &BikeAnimation::animator);
  f.Field("ikActive", &BikeAnimation::ikActive);
  f.Field("RestTime", &BikeAnimation::RestTime);
  f.Field("IKPoints", &BikeAnimation::IKPoints);
  f.Field("myBike", &BikeAnimation::myBike);
  f.Field("player", &BikeAnimation::player);
  f.Field("eventPoint", &BikeAnimation::eventPoint);
  f.Field("crashSound", &BikeAnimation::crashSound);
  f.Field("lineOfSightMask", &BikeAnimation::lineOfSightMask);
  f.Field("Likmass", &BikeAnimation::Likmass);
  f.Field("Rikmass", &BikeAnimation::Rikmass);
  f.Field("IsBikeStopped", &BikeAnimation::IsBikeStopped);
  f.Operation("DisableRagdoll", &BikeAnimation::DisableRagdoll);
}

RL_COMPONENT(IKforHands) {
  f.Field("ikActive", &IKforHands::ikActive);
  f.Field("rightHandObj", &IKforHands::rightHandObj);
  f.Field("LeftHand", &IKforHands::LeftHand);
  f.Field("lookObj", &IKforHands::lookObj);
  f.Field("IkrightLeg", &IKforHands::IkrightLeg);
  f.Field("IkleftLeg", &IKforHands::IkleftLeg);
}

RL_COMPONENT(CheerGirl) {
  f.Field("ikActive", &CheerGirl::ikActive);
  f.Field("IKPoints", &CheerGirl::IKPoints);
}

RL_COMPONENT(AnimationController) {
  f.Field("MyAnimator", &AnimationController::MyAnimator);
  f.Field("currentAnimationIndex", &AnimationController::currentAnimationIndex);
}

// A target given here makes StartingCam skip its search by tag, and newpos then keeps the value
// given with it. Without a target, newpos is overwritten as soon as the player is found.
RL_COMPONENT(StartingCam) {
  f.Field("target", &StartingCam::target);
  f.Field("Startanim", &StartingCam::Startanim);
  f.Field("newpos", &StartingCam::newpos);
}

RL_COMPONENT(EndingCam) { f.Field("target", &EndingCam::target); }

// MiniMapCamera::Start replaces this value with the result of its own tag search, even when that
// finds nothing.
RL_COMPONENT(MiniMapCamera) { f.Field("MyPlayer", &MiniMapCamera::MyPlayer); }

// A new member of DevBikeTuning needs a line here before a template can set it, while the
// defaulted operator== picks it up by itself. A field that a template leaves out stays at its
// initialiser: one that sets only the mass still has six gear ratios, reverse first.
RL_RECORD(DevBikeTuning) {
  // The one field here with a declared range; the default of 400 lies well inside it.
  f.Field("mass", &DevBikeTuning::mass).PositiveUpTo(1e6);  // kilograms
  f.Field("drag", &DevBikeTuning::drag);
  f.Field("centreOfMass", &DevBikeTuning::centreOfMass);
  f.Field("wheelWeight", &DevBikeTuning::wheelWeight);
  f.Field("springs", &DevBikeTuning::springs);
  f.Field("dampers", &DevBikeTuning::dampers);
  f.Field("bikePower", &DevBikeTuning::bikePower);
  f.Field("shiftPower", &DevBikeTuning::shiftPower);
  f.Field("brakePower", &DevBikeTuning::brakePower);
  f.Field("gears", &DevBikeTuning::gears);
  f.Field("shiftUpRPM", &DevBikeTuning::shiftUpRPM);
  f.Field("shiftDownRPM", &DevBikeTuning::shiftDownRPM);
  f.Field("idleRPM", &DevBikeTuning::idleRPM);
  f.Field("torqueBand", &DevBikeTuning::torqueBand);
  f.Field("maxSteerAngle", &DevBikeTuning::maxSteerAngle);
  f.Field("maxTurn", &DevBikeTuning::maxTurn);
  f.Field("stiffness", &DevBikeTuning::stiffness);
  f.Field("slipBrake", &DevBikeTuning::slipBrake);
  f.Field("maxWheelie", &DevBikeTuning::maxWheelie);
  f.Field("speedWheelie", &DevBikeTuning::speedWheelie);
  f.Field("engineNote", &DevBikeTuning::engineNote);
}

// The bike is built in Awake, so these values have to be in place before the component wakes;
// changing them later does not rebuild it.
RL_COMPONENT(DevBikeAssembly) {
  f.Field("rider", &DevBikeAssembly::rider);
  f.Field("effects", &DevBikeAssembly::effects);
  f.Field("tuning", &DevBikeAssembly::tuning);
}

}  // namespace redline::presentation

// The player's speed manager is a racing component registered here, with the bike's presentation.
namespace redline::racing {
// The block sits in the racing namespace because the Register function it defines belongs there,
// hence the qualified call below.
RL_COMPONENT(PlayerSpeedManager) {
  f.Field("CinamaticCamera", &PlayerSpeedManager::CinamaticCamera);
  f.Field("PlayerAnm", &PlayerSpeedManager::PlayerAnm);
  f.Field("SpeedText", &PlayerSpeedManager::SpeedText);
}
}  // namespace redline::racing

namespace redline::presentation {

// The records IKPointsClass and DevBikeTuning are registered ahead of the components; keep a new
// record before the component that holds it.
void RegisterPresentationTypes(rl::TypeRegistry& registry) {
  RegisterIKPointsClass(registry);
  RegisterBikeAnimation(registry);
  RegisterIKforHands(registry);
  RegisterCheerGirl(registry);
  RegisterAnimationController(registry);
  RegisterStartingCam(registry);
  RegisterEndingCam(registry);
  RegisterMiniMapCamera(registry);
  RegisterDevBikeTuning(registry);
  RegisterDevBikeAssembly(registry);
  racing::RegisterPlayerSpeedManager(registry);
  RegisterCameracontroller(registry);
  RegisterMovement(registry);
  RegistercarScript(registry);
}

}  // namespace redline::presentation
