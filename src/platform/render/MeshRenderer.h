// MeshRenderer: draws the mesh of the MeshFilter on the same object with a material.
//
// Added with AddComponent<MeshRenderer>() (after or before the MeshFilter) or by the scene loader;
// ends with its object. It draws while enabled and its object is active; with no window (headless)
// it keeps its state and draws nothing. `sharedMaterial` may be swapped at any time; null draws
// with Material::Default(). Shadow flags take effect on the next frame drawn.
//
//   auto& go = world.CreateObject("Crate");
//   go.AddComponent<rl::MeshFilter>().sharedMesh = rl::Mesh::Primitive(rl::PrimitiveType::Cube);
//   go.AddComponent<rl::MeshRenderer>().sharedMaterial = rl::Material::Create(rl::MaterialShader::Lit, {1, 0,
//   0});
#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderProxy.h"

namespace rl {

class MeshFilter;

enum class ShadowCastingMode { Off, On };

class MeshRenderer : public Component, public detail::Drawable {
 public:
  std::shared_ptr<Material> sharedMaterial;
  ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
  bool receiveShadows = true;
  // Level of detail: a coarser stand-in for the MeshFilter's mesh (in the same local frame), drawn
  // while the main camera is more than `farDistance` metres from the mesh's box. Null, or a
  // distance of 0 or less, always draws the MeshFilter's mesh.
  std::shared_ptr<Mesh> farMesh;
  float farDistance = 0;

  // The renderer's own material (copied from the shared one on first call), like MeshFilter::mesh.
  const std::shared_ptr<Material>& material();
  // World-space box around the mesh (the mesh's local box through the object's transform).
  Bounds bounds() const;

  void Awake() override { JoinRenderer(); }
  void OnDestroy() override { LeaveRenderer(); }
  bool WantsUpdate() const override { return false; }
  ~MeshRenderer() override { LeaveRenderer(); }

  // Drawable
  const std::shared_ptr<Mesh>& drawMesh() const override;
  const std::shared_ptr<Material>& drawMaterial() const override;
  const Transform* drawTransform() const override { return &transform(); }
  bool drawVisible() const override { return isActiveAndEnabled(); }
  bool drawCastShadows() const override { return shadowCastingMode != ShadowCastingMode::Off; }
  bool drawReceiveShadows() const override { return receiveShadows; }
  const std::shared_ptr<Mesh>& drawFarMesh() const override { return farMesh; }
  float drawFarDistance() const override { return farDistance; }
  const World* drawWorld() const override { return &world(); }

 private:
  mutable Handle<MeshFilter> filter_;
  bool ownsMaterial_ = false;
};

}  // namespace rl
