/*
 * Adds the garage's types to the caller's registry, one call each. BikeAttributes goes in before
 * GarageHandler and HelmetSpecifications before HelmetManager, so these records are registered
 * ahead of the component whose array holds them.
 */
#include "garage/GarageTypes.h"

#include "garage/CharacterManager.h"
#include "garage/CharacterScript.h"
#include "garage/GarageHandler.h"
#include "garage/HelmetManager.h"
#include "garage/Rotate.h"
#include "garage/Scrollcontroller.h"
#include "garage/SmoothgRotation.h"

namespace redline::garage {

void RegisterGarageTypes(rl::TypeRegistry& registry) {
  RegisterBikeAttributes(registry);
  RegisterGarageHandler(registry);
  RegisterSmoothgRotation(registry);
  RegisterScrollcontroller(registry);
  RegisterRotate(registry);
  RegisterCharacterSpecifications(registry);
  RegisterCharacterManager(registry);
  RegisterHelmetSpecifications(registry);
  RegisterHelmetManager(registry);
  RegisterHelmetLoader(registry);
  RegisterCharacterScript(registry);
}

}  // namespace redline::garage
