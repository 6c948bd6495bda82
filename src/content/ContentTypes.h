// RegisterContentTypes: registers the content components (circuit builder, procedural models,
// scene set-up pieces) with the TypeRegistry so scene and template files can name them. Called
// once at start-up by the game's type registration, before any scene loads.
#pragma once

namespace rl {
class TypeRegistry;
}

void RegisterContentTypes(rl::TypeRegistry& registry);
