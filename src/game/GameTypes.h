// GameTypes: registers every component, record and enumeration a scene file may name, once, at
// start-up (before any scene loads). The platform's types and each subsystem's types are added here.
#pragma once

namespace rl {
class TypeRegistry;
}

namespace redline {

void RegisterGameTypes(rl::TypeRegistry& registry);

}  // namespace redline
