// The garage and wardrobe types the scene files name (bikes, upgrades, riders, helmets, showroom).
#pragma once

#include "platform/data/Reflection.h"

namespace redline::garage {

void RegisterGarageTypes(rl::TypeRegistry& registry);

}  // namespace redline::garage
