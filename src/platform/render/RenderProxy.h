// RenderProxy: the bookkeeping render components share with the renderer (platform-internal).
//
// Every drawing component (MeshRenderer, Terrain, ParticleSystem) is a Drawable; it joins the
// renderer's list in Awake and leaves it in OnDestroy. The renderer keeps the GPU objects behind
// a proxy slot and builds them lazily, so components made before the window opens (or in a
// headless run, where nothing is ever built) behave the same. Copies made by Instantiate start
// with an empty slot and are not on the list until their own Awake.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Math.h"

namespace rl {

class Mesh;
struct Material;
class Transform;
class World;

namespace detail {

struct DrawProxy;
struct CameraProxy;
struct LightProxy;

// A pointer that is not copied with its owner.
template <class T>
class ProxySlot {
 public:
  ProxySlot() = default;
  ProxySlot(const ProxySlot&) noexcept {}
  ProxySlot& operator=(const ProxySlot&) noexcept { return *this; }
  T* get() const noexcept { return p_; }
  void set(T* p) noexcept { p_ = p; }

 private:
  T* p_ = nullptr;
};

// A component's place in a registry list; -1 while not listed. Not copied.
struct RegistryIndex {
  int value = -1;
  RegistryIndex() = default;
  RegistryIndex(const RegistryIndex&) noexcept {}
  RegistryIndex& operator=(const RegistryIndex&) noexcept { return *this; }
};

// Live components of one kind, in no particular order (swap-remove). The list is never destroyed:
// a renderer closed by a static object at exit (a benchmark's window) still walks it after the
// function-local statics are gone.
template <class T>
class Registry {
 public:
  static std::vector<T*>& Items() {
    static std::vector<T*>* items = new std::vector<T*>;
    return *items;
  }
  static void Add(T* t) {
    RegistryIndex& i = t->registryIndex();
    if (i.value >= 0) return;
    i.value = int(Items().size());
    Items().push_back(t);
  }
  static void Remove(T* t) {
    RegistryIndex& i = t->registryIndex();
    if (i.value < 0) return;
    auto& items = Items();
    items[size_t(i.value)] = items.back();
    items[size_t(i.value)]->registryIndex().value = i.value;
    items.pop_back();
    i.value = -1;
  }
};

// What the renderer needs from anything it draws.
class Drawable {
 public:
  virtual ~Drawable() = default;
  virtual const std::shared_ptr<Mesh>& drawMesh() const = 0;
  virtual const std::shared_ptr<Material>& drawMaterial() const = 0;
  // The object's transform, or null when the mesh is already in world space (particles).
  virtual const Transform* drawTransform() const = 0;
  virtual bool drawVisible() const = 0;
  virtual bool drawCastShadows() const = 0;
  virtual bool drawReceiveShadows() const = 0;
  virtual const World* drawWorld() const = 0;
  // Called before the mesh is read, with the main camera's world axes (particles face it).
  virtual void drawPrepare(const Vector3& /*cameraRight*/, const Vector3& /*cameraUp*/) {}
  // A coarser stand-in drawn instead of drawMesh() while the main camera is more than
  // drawFarDistance() metres from drawMesh()'s box in the world (null, or a distance of 0 or
  // less: always drawMesh()). Every camera draws the one the main camera's distance picks.
  virtual const std::shared_ptr<Mesh>& drawFarMesh() const;
  virtual float drawFarDistance() const { return 0; }

  RegistryIndex& registryIndex() noexcept { return registryIndex_; }
  ProxySlot<DrawProxy>& proxy() noexcept { return proxy_; }

 protected:
  void JoinRenderer();
  void LeaveRenderer();  // also frees the GPU objects

 private:
  RegistryIndex registryIndex_;
  ProxySlot<DrawProxy> proxy_;
};

// Implemented by the renderer; safe to call with no renderer running.
void ReleaseProxy(ProxySlot<DrawProxy>& slot);
void ReleaseProxy(ProxySlot<CameraProxy>& slot);
void ReleaseProxy(ProxySlot<LightProxy>& slot);

}  // namespace detail
}  // namespace rl
