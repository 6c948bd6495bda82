// RegisterRacingTypes: registers the racing rules' components, records and enumerations (fields a
// scene file may set, bindable operations) with rl::TypeRegistry::Instance(). Call once at
// start-up, before any scene loads.
#pragma once

namespace redline::racing {

void RegisterRacingTypes();

}  // namespace redline::racing
