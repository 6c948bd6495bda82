// RegisterRaceTypes: registers the race flow's components, records and enumerations (the fields a
// scene file may set, the operations a button may call) with the given registry, and points the
// racer statistics' best-lap keys at the scene manager's active scene. Call once at start-up,
// before any scene loads.
#pragma once

namespace rl {
class TypeRegistry;
}

namespace redline::race {

void RegisterRaceTypes(rl::TypeRegistry& registry);

}  // namespace redline::race
