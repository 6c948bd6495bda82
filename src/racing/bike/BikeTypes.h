// RegisterBikeTypes: registers the player bike's components, records and enumerations (the fields
// a scene or template file may set and the bindable operations) with a TypeRegistry. Call once at
// start-up, before any scene loads, together with RegisterPresentationTypes.
#pragma once

namespace rl {
class TypeRegistry;
}

namespace redline::racing {

void RegisterBikeTypes(rl::TypeRegistry& registry);

}  // namespace redline::racing
