// The garage's registered types (scene files name these).
#pragma once

#include "platform/data/Reflection.h"

void RegisterGarageTypes(rl::TypeRegistry& registry);
