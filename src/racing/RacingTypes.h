// RegisterRacingTypes: registers the racing rules' components, records and enumerations (fields a
// scene file may set, bindable operations) with rl::TypeRegistry::Instance(). Call once at
// start-up, before any scene loads.
#pragma once

void RegisterRacingTypes();
