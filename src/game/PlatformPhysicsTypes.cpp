// Scene-file registration of the physics components: bodies, colliders, wheels and joints.
// (Its own file: see PlatformTypes.h on the two rl::HeightFieldData structs.)
#include "game/PlatformTypes.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicMaterial.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/physics/WheelCollider.h"

namespace redline {

namespace {

using namespace rl;

// Runs before the records and components whose fields use these enums. The quoted string is the
// spelling a scene file uses and the enumerator is what the code receives, so the two can differ.
// Changing a string makes files that still hold the old spelling unreadable for that value, while
// renaming an enumerator affects code alone.
void RegisterPhysicsEnums(TypeRegistry& r) {
  r.Enum<ForceMode>("ForceMode", [](auto& e) {
    e.Value("Force", ForceMode::Force);
    e.Value("Acceleration", ForceMode::Acceleration);
    e.Value("Impulse", ForceMode::Impulse);
    e.Value("VelocityChange", ForceMode::VelocityChange);
  });
  r.Enum<RigidbodyInterpolation>("RigidbodyInterpolation", [](auto& e) {
    e.Value("None", RigidbodyInterpolation::None);
    e.Value("Interpolate", RigidbodyInterpolation::Interpolate);
    e.Value("Extrapolate", RigidbodyInterpolation::Extrapolate);
  });
  r.Enum<CollisionDetectionMode>("CollisionDetectionMode", [](auto& e) {
    e.Value("Discrete", CollisionDetectionMode::Discrete);
    e.Value("Continuous", CollisionDetectionMode::Continuous);
    e.Value("ContinuousDynamic", CollisionDetectionMode::ContinuousDynamic);
    e.Value("ContinuousSpeculative", CollisionDetectionMode::ContinuousSpeculative);
  });
  // A flag set: a file gives one of these names or the number of several added together.
  r.Enum<RigidbodyConstraints>("RigidbodyConstraints", [](auto& e) {
    e.Value("None", RigidbodyConstraints::None);
    e.Value("FreezePositionX", RigidbodyConstraints::FreezePositionX);
    e.Value("FreezePositionY", RigidbodyConstraints::FreezePositionY);
    e.Value("FreezePositionZ", RigidbodyConstraints::FreezePositionZ);
    e.Value("FreezeRotationX", RigidbodyConstraints::FreezeRotationX);
    e.Value("FreezeRotationY", RigidbodyConstraints::FreezeRotationY);
    e.Value("FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ);
    e.Value("FreezePosition", RigidbodyConstraints::FreezePosition);
    e.Value("FreezeRotation", RigidbodyConstraints::FreezeRotation);
    e.Value("FreezeAll", RigidbodyConstraints::FreezeAll);
  });
  r.Enum<PhysicMaterialCombine>("PhysicMaterialCombine", [](auto& e) {
    e.Value("Average", PhysicMaterialCombine::Average);
    e.Value("Minimum", PhysicMaterialCombine::Minimum);
    e.Value("Multiply", PhysicMaterialCombine::Multiply);
    e.Value("Maximum", PhysicMaterialCombine::Maximum);
  });
}

// Registers the small value types that sit inside components. PhysicMaterial goes in twice, once
// as a plain record with its field list and once in the shared-pointer form that the colliders
// hold.
void RegisterPhysicsRecords(TypeRegistry& r) {
  // The field list is given here for the value type. The factory in the shared-pointer
  // registration below copies PhysicMaterial::Default(), so a new surface begins with the default
  // friction and bounciness, and changing it leaves the default and the other colliders' surfaces
  // alone.
  r.Record<PhysicMaterial>("PhysicMaterial", [](auto& f) {
    f.Field("name", &PhysicMaterial::name);
    f.Field("dynamicFriction", &PhysicMaterial::dynamicFriction);
    f.Field("staticFriction", &PhysicMaterial::staticFriction);
    f.Field("bounciness", &PhysicMaterial::bounciness);
    f.Field("frictionCombine", &PhysicMaterial::frictionCombine);
    f.Field("bounceCombine", &PhysicMaterial::bounceCombine);
  });
  // Colliders hold their surface by shared pointer: in a file it is an inline record per collider.
  platform_types_detail::RegisterSharedRecord<std::shared_ptr<PhysicMaterial>>(
      r, "PhysicMaterial", [] { return std::make_shared<PhysicMaterial>(PhysicMaterial::Default()); });
  r.Record<JointSpring>("JointSpring", [](auto& f) {
    f.Field("spring", &JointSpring::spring);
    f.Field("damper", &JointSpring::damper);
    f.Field("targetPosition", &JointSpring::targetPosition);
  });
  // Describes two points, (extremumSlip, extremumValue) and (asymptoteSlip, asymptoteValue), plus
  // a stiffness. The members of a pair belong together: changing a slip without its value moves
  // that point sideways on the curve.
  r.Record<WheelFrictionCurve>("WheelFrictionCurve", [](auto& f) {
    f.Field("extremumSlip", &WheelFrictionCurve::extremumSlip);
    f.Field("extremumValue", &WheelFrictionCurve::extremumValue);
    f.Field("asymptoteSlip", &WheelFrictionCurve::asymptoteSlip);
    f.Field("asymptoteValue", &WheelFrictionCurve::asymptoteValue);
    f.Field("stiffness", &WheelFrictionCurve::stiffness);
  });
  r.Record<JointLimits>("JointLimits", [](auto& f) {
    f.Field("min", &JointLimits::min);
    f.Field("max", &JointLimits::max);
  });
  // Although it has a single member, this is still a record, so a file gives it as an entry named
  // limit and not as a bare number.
  r.Record<SoftJointLimit>("SoftJointLimit", [](auto& f) { f.Field("limit", &SoftJointLimit::limit); });
}

// Fields every collider has (Collider itself is abstract and never named in a file).
template <class C>
void ColliderFields(FieldBuilder<C>& f) {
  // The member pointers name the base class Collider, and C++ lets them be applied to an object of
  // a derived class. One list therefore serves every collider type, and a field added here appears
  // in all the components that call this function.
  f.Field("isTrigger", &Collider::isTrigger);
  // The member is a shared pointer, so it depends on the shared form of PhysicMaterial set up in
  // RegisterPhysicsRecords.
  f.Field("sharedMaterial", &Collider::sharedMaterial);
}

// Does for joints what ColliderFields does for colliders: the members belong to the base class
// Joint, and both joint components below call this before adding their own fields.
template <class J>
void JointFields(FieldBuilder<J>& f) {
  f.Field("connectedBody", &Joint::connectedBody);
  f.Field("anchor", &Joint::anchor);
  f.Field("axis", &Joint::axis);
  f.Field("enableCollision", &Joint::enableCollision);
}

// Ties component names to classes. Field exposes a data member that a file can set, and Operation
// exposes a member function under a name, so an operation adds no stored value to the component.
void RegisterPhysicsComponents(TypeRegistry& r) {
  r.Component<Rigidbody>("Rigidbody", [](auto& f) {
    // The range leaves out zero because acceleration is force divided by mass. A mass of 180 lies
    // inside it, while 0 and -5 do not.
    f.Field("mass", &Rigidbody::mass).PositiveUpTo(1e6);  // kilograms
    f.Field("drag", &Rigidbody::drag);
    f.Field("angularDrag", &Rigidbody::angularDrag);
    f.Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity);
    f.Field("useGravity", &Rigidbody::useGravity);
    f.Field("isKinematic", &Rigidbody::isKinematic);
    f.Field("interpolation", &Rigidbody::interpolation);
    f.Field("collisionDetectionMode", &Rigidbody::collisionDetectionMode);
    f.Field("constraints", &Rigidbody::constraints);
    f.Operation("Sleep", &Rigidbody::Sleep);
    f.Operation("WakeUp", &Rigidbody::WakeUp);
    f.Operation("ResetCenterOfMass", &Rigidbody::ResetCenterOfMass);
    f.Operation("ResetInertiaTensor", &Rigidbody::ResetInertiaTensor);
  });
  r.Component<BoxCollider>("BoxCollider", [](auto& f) {
    // The builder passed in is a FieldBuilder for BoxCollider, from which the compiler deduces C.
    // The same call in the other colliders deduces their own class, which is why no template
    // argument is written.
    ColliderFields(f);
    f.Field("center", &BoxCollider::center);
    f.Field("size", &BoxCollider::size);
  });
  r.Component<SphereCollider>("SphereCollider", [](auto& f) {
    ColliderFields(f);
    f.Field("center", &SphereCollider::center);
    f.Field("radius", &SphereCollider::radius);
  });
  r.Component<CapsuleCollider>("CapsuleCollider", [](auto& f) {
    ColliderFields(f);
    f.Field("center", &CapsuleCollider::center);
    f.Field("radius", &CapsuleCollider::radius);
    f.Field("height", &CapsuleCollider::height);
    f.Field("direction", &CapsuleCollider::direction);
  });
  // The triangle data comes from code (MeshCollider::SetMesh); a file sets the flags.
  r.Component<MeshCollider>("MeshCollider", [](auto& f) {
    ColliderFields(f);
    f.Field("convex", &MeshCollider::convex);
  });
  // The height grid comes from code (see PlatformTypes.h).
  r.Component<TerrainCollider>("TerrainCollider", [](auto& f) { ColliderFields(f); });
  // The torque and steering members at the end of the list are the ones driving code changes while
  // the wheel runs. Being fields as well, they can be given a starting value in a file.
  r.Component<WheelCollider>("WheelCollider", [](auto& f) {
    ColliderFields(f);
    f.Field("center", &WheelCollider::center);
    // Zero is excluded because a rolling wheel's spin is its speed divided by its radius. At 10
    // m/s, a radius of 0.3 m gives about 33 radians per second, and the figure grows without bound
    // as the radius shrinks.
    f.Field("radius", &WheelCollider::radius).PositiveUpTo(10);  // metres
    f.Field("mass", &WheelCollider::mass).PositiveUpTo(1e4);     // kilograms
    f.Field("wheelDampingRate", &WheelCollider::wheelDampingRate);
    f.Field("suspensionDistance", &WheelCollider::suspensionDistance);
    f.Field("forceAppPointDistance", &WheelCollider::forceAppPointDistance);
    f.Field("suspensionSpring", &WheelCollider::suspensionSpring);
    f.Field("forwardFriction", &WheelCollider::forwardFriction);
    f.Field("sidewaysFriction", &WheelCollider::sidewaysFriction);
    f.Field("motorTorque", &WheelCollider::motorTorque);
    f.Field("brakeTorque", &WheelCollider::brakeTorque);
    f.Field("steerAngle", &WheelCollider::steerAngle);
  });
  r.Component<HingeJoint>("HingeJoint", [](auto& f) {
    JointFields(f);
    // The switch and the limits are separate entries, so writing limits in a file does not set
    // useLimits.
    f.Field("useLimits", &HingeJoint::useLimits);
    f.Field("limits", &HingeJoint::limits);
  });
  r.Component<CharacterJoint>("CharacterJoint", [](auto& f) {
    JointFields(f);
    f.Field("swingAxis", &CharacterJoint::swingAxis);
    // Twist has a low and a high limit of its own, while each of the two swings is described by a
    // single limit.
    f.Field("lowTwistLimit", &CharacterJoint::lowTwistLimit);
    f.Field("highTwistLimit", &CharacterJoint::highTwistLimit);
    f.Field("swing1Limit", &CharacterJoint::swing1Limit);
    f.Field("swing2Limit", &CharacterJoint::swing2Limit);
  });
}

}  // namespace

// The one function here that other files can call; the three helpers are local to this file. They
// run from the simplest types to the ones that contain them: enums, then records, then components.
void RegisterPlatformPhysicsTypes(rl::TypeRegistry& registry) {
  RegisterPhysicsEnums(registry);
  RegisterPhysicsRecords(registry);
  RegisterPhysicsComponents(registry);
}

}  // namespace redline
