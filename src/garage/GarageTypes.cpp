#include "garage/GarageTypes.h"

#include "garage/GarageHandler.h"
#include "garage/Rotate.h"
#include "garage/Scrollcontroller.h"
#include "garage/SmoothgRotation.h"

void RegisterGarageTypes(rl::TypeRegistry& registry) {
  RegisterBikeAttributes(registry);
  RegisterGarageHandler(registry);
  RegisterSmoothgRotation(registry);
  RegisterScrollcontroller(registry);
  RegisterRotate(registry);
}
