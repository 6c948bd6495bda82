#include "platform/render/MeshRenderer.h"

#include "platform/core/Object.h"
#include "platform/render/MeshFilter.h"

namespace rl {

namespace detail {
void Drawable::JoinRenderer() { Registry<Drawable>::Add(this); }
void Drawable::LeaveRenderer() {
  Registry<Drawable>::Remove(this);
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
  const Matrix4 w = transform().localToWorldMatrix();
  const Vector3 c = Vector3(w * Vector4(m->bounds.center, 1));
  // Extents of a transformed box: |M| · e.
  const glm::mat3 a(glm::abs(Vector3(w[0])), glm::abs(Vector3(w[1])), glm::abs(Vector3(w[2])));
  Bounds b;
  b.center = c;
  b.extents = a * m->bounds.extents;
  return b;
}

}  // namespace rl
