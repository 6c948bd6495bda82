// PhysicMaterial: the surface record colliders share (friction, bounciness and how two surfaces
// combine them). Plain data, held by std::shared_ptr: a collider's `sharedMaterial` points at one,
// many colliders may share it, and the record lives as long as its last user. The game tells
// surfaces apart by `name` ("Asphalt", "Grass", …).
//
// Friction coefficients are dimensionless (0 = ice, 1 = rubber on concrete); `staticFriction`
// holds a resting contact, `dynamicFriction` acts while sliding. `bounciness` 0…1 is the
// restitution. When two materials meet, each value is combined with the mode of higher priority
// (Average < Minimum < Multiply < Maximum). A collider without a material uses
// PhysicMaterial::Default() (0.6 / 0.6 / 0, Average).
#pragma once

#include <memory>
#include <string>

namespace rl {

enum class PhysicMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

struct PhysicMaterial {
  std::string name;
  float dynamicFriction = 0.6f;
  float staticFriction = 0.6f;
  float bounciness = 0.0f;
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
  PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

  static const PhysicMaterial& Default();
  // Combines two values with the mode of higher priority.
  static float Combine(float a, PhysicMaterialCombine ma, float b, PhysicMaterialCombine mb);
};

}  // namespace rl
