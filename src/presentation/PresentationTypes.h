// RegisterPresentationTypes: registers the presentation's components and records (rider IK,
// spectators, race cameras, the development bike) with a TypeRegistry, and the player bike's
// PlayerSpeedManager, whose rider field names BikeAnimation. Call once at start-up, before any
// scene loads, after RegisterBikeTypes.
#pragma once

namespace rl {
class TypeRegistry;
}

namespace redline::presentation {

void RegisterPresentationTypes(rl::TypeRegistry& registry);

}  // namespace redline::presentation
