// PlatformTypes: registers the engine's own components (physics, rendering, audio, animation, UI),
// their records and enumerations with the TypeRegistry, so scene and template files can use them.
// Called once from RegisterGameTypes at start-up, before any scene loads; registering again is
// harmless. Field names are the components' public member names, letter for letter.
//
// Members a component holds by shared pointer are written in a file as follows:
//   Collider.sharedMaterial          an inline PhysicMaterial record, one per collider:
//                                      "sharedMaterial": {"name": "Asphalt", "dynamicFriction": 0.9}
//                                    (omitted: the default surface)
//   MeshRenderer.sharedMaterial,     an inline Material record (name, shader, color,
//   ParticleSystem.material,           mainTextureScale, roughness, metallic); fields not given keep
//   Terrain.materialTemplate           the values of Material::Default()
//   MeshFilter.sharedMesh            a built-in primitive by name: "Cube", "Sphere", ... ("None": no mesh)
//   Terrain.terrainData              an inline record: heightmapResolution, heights, size,
//                                    terrainLayers, alphamapWidth, alphamapHeight, alphamaps. The
//                                    grids always hold at least resolution² heights and
//                                    width × height × layers weights (missing ones are 0), so a
//                                    short list cannot make the terrain read past its data.
//   TerrainCollider.terrainData      an inline record: width, length, heights (0…1), size
//   AudioSource.clip                 a path under assets/ ("audio/checkpoint.wav"), found in the
//                                    assets folder or the build's generated one and read while the
//                                    scene is built (null: no clip); saving writes the path the clip
//                                    was read from (null for clips made in code). A file that cannot
//                                    be read logs one line naming the scene file, object and field,
//                                    and the source has no clip.
//   a game record's Texture2D        a path under assets/ to an image, read while the scene is built
//                                    (null: none), as a clip is
// Saving a component whose pointer field is empty writes (and gives the component) that field's
// default record.
//
// Registered elsewhere or not at all (the data layer has no field kind for them): animator
// controllers, terrain layer and material textures, MeshCollider meshes — set them from code.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "platform/data/Reflection.h"

namespace redline {

// Every platform type below. Safe to call more than once.
void RegisterPlatformTypes(rl::TypeRegistry& registry);

// The physics part alone (kept in its own source file: the physics and render layers each define a
// struct named rl::TerrainData, so their headers cannot meet in one file).
void RegisterPlatformPhysicsTypes(rl::TypeRegistry& registry);

namespace platform_types_detail {

// Registers std::shared_ptr<T> (or std::shared_ptr<const T>) as an inline record with the fields of
// the registered record T. The first field a file writes into an empty pointer gives it a fresh T
// from `make`; a pointer already set is written through.
template <class P, class Make>
void RegisterSharedRecord(rl::TypeRegistry& registry, const char* name, Make make) {
  using T = std::remove_const_t<typename P::element_type>;
  if (rl::ValueTypeOf<P>::Get().registered) return;
  registry.Record<P>(name, [](auto&) {});
  rl::ValueType& shared = rl::detail::MutableRecordType<P>();
  for (const rl::FieldInfo& inner : rl::ValueTypeOf<T>::Get().fields) {
    rl::FieldInfo f = inner;
    f.access = [access = inner.access, make](void* p) -> void* {
      P& ptr = *static_cast<P*>(p);
      if (!ptr) ptr = make();
      return access(const_cast<T*>(ptr.get()));
    };
    shared.fields.push_back(std::move(f));
  }
}

}  // namespace platform_types_detail

}  // namespace redline
