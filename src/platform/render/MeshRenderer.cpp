/*
 * Registers the renderer with the drawing registry and supplies its mesh, material and world box,
 * falling back to the default material, or to an empty mesh pointer, when none is set.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/Object.h"
#include "platform/render/MeshFilter.h"

namespace rl {

namespace detail {
void Drawable::JoinRenderer() { Registry<Drawable>::Add(this); }
void Drawable::LeaveRenderer() {
  Registry<Drawable>::Remove(this);
  // Runs from both OnDestroy and the destructor; releasing empties the slot, so the second release
  // finds nothing to free.
  ReleaseProxy(proxy_);
}
const std::shared_ptr<Mesh>& Drawable::drawFarMesh() const {
  static const std::shared_ptr<Mesh> none;
  return none;
}
}  // namespace detail

const std::shared_ptr<Material>& MeshRenderer::material() {
  if (!ownsMaterial_) {
    sharedMaterial = std::make_shared<Material>(sharedMaterial ? *sharedMaterial : *Material::Default());
    ownsMaterial_ = true;
  }
  return sharedMaterial;
}

// Looks the filter up again whenever the cached handle is null, so a MeshFilter added after this
// renderer is still found.
const std::shared_ptr<Mesh>& MeshRenderer::drawMesh() const {
  static const std::shared_ptr<Mesh> none;
  MeshFilter* f = filter_.get();
  if (!f) {
    f = GetComponent<MeshFilter>();
    filter_ = f;
  }
  return f ? f->sharedMesh : none;
}

const std::shared_ptr<Material>& MeshRenderer::drawMaterial() const {
  return sharedMaterial ? sharedMaterial : Material::Default();
}

Bounds MeshRenderer::bounds() const {
  const std::shared_ptr<Mesh>& m = drawMesh();
  if (!m) return Bounds(transform().position(), Vector3(0));
  return m->bounds.Transformed(transform().localToWorldMatrix());
}

}  // namespace rl
