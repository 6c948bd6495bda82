// Collider: the base of every shape a GameObject collides with (BoxCollider, SphereCollider,
// CapsuleCollider, MeshCollider, TerrainCollider, and the ray-cast WheelCollider).
//
// Created with GameObject::AddComponent<BoxCollider>() and friends (or the scene loader); the
// object owns it. An enabled collider on an active object takes part in the simulation: it
// registers with the World's PhysicsSystem in OnEnable (installing one if the World has none)
// and leaves in OnDisable. A collider belongs to the nearest enabled Rigidbody on its object or
// its ancestors (`attachedRigidbody`): that body moves it and its shape joins the body's compound
// shape. Without one it is static and follows its Transform if moved.
//
// Sizes are metres in the collider object's local space and scale with its Transform; a collider
// object's position, rotation and scale relative to its Rigidbody are read when the collider is
// enabled (re-enable it after reparenting it at run time). Changing a shape field takes effect at
// the next physics step.
//
// `isTrigger` makes the collider report OnTriggerEnter/Stay/Exit instead of pushing. Query and
// collision filtering use the layer of the collider's own object (for colliders merged into a
// Rigidbody: the Rigidbody object's layer).
#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/physics/PhysicMaterial.h"
#include "platform/physics/PhysicsFwd.h"

namespace rl {

class Collider : public Component {
 public:
  enum class Kind { Box, Sphere, Capsule, Mesh, Terrain, Wheel };

  Collider(const Collider&) = default;
  ~Collider() override;

  bool isTrigger = false;
  // The surface; null means PhysicMaterial::Default().
  std::shared_ptr<PhysicMaterial> sharedMaterial;

  // The Rigidbody this collider moves with, or null for a static collider.
  Rigidbody* attachedRigidbody() const;
  // The material in effect (sharedMaterial, or the default one).
  const PhysicMaterial& material() const noexcept {
    return sharedMaterial ? *sharedMaterial : PhysicMaterial::Default();
  }
  Kind kind() const noexcept { return kind_; }

  void OnEnable() override;
  void OnDisable() override;
  bool WantsUpdate() const override { return false; }

 protected:
  explicit Collider(Kind kind) : kind_(kind) {}
  friend class PhysicsSystem;
  friend struct detail::ColliderRec;
  detail::Detached<detail::ColliderRec> rec_;

 private:
  Kind kind_;
  detail::Detached<PhysicsSystem> system_;
};

}  // namespace rl
