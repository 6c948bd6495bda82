// RegisterOpponentTypes: registers the opponents' components, records and enumerations (fields a
// scene file may set, bindable operations) with a TypeRegistry. Call once at start-up, before any
// scene loads. Audio clips, physics materials, terrain textures and the skid-mark material are
// shared assets that code assigns; they are not scene fields yet.
#pragma once

namespace rl {
class TypeRegistry;
}

namespace redline::racing {

void RegisterOpponentTypes(rl::TypeRegistry& registry);

}  // namespace redline::racing
