// Scene files set the physics components' fields: bodies, collider shapes and surfaces, wheels,
// joints. (The physics headers live in their own test file: see game/PlatformTypes.h.)
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "GameTypesFixture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/physics/WheelCollider.h"

namespace gametest {

// Loads one JSON scene of physics components and compares the fields that arrive on the live
// objects with the values written in the text. The scene string and the table of checks are two
// halves of one statement, so a number changed in one must be changed in the other. The same table
// runs on the scene as first loaded and on a copy saved and loaded again, so a value lost in
// either direction shows up. A last test builds its own small assets folder to see that instances
// of one template don't share surface changes. The string is also declared extern in
// GameTypesFixture.h, which gives this const pointer external linkage so other test files can use
// it.
const char* const kPhysicsScene = R"({"objects": [
  {"name": "Bike", "id": 1, "components": [
    {"type": "Rigidbody", "fields": {"mass": 180, "drag": 0.1, "angularDrag": 0.5, "maxAngularVelocity": 20,
      "useGravity": false, "isKinematic": true, "interpolation": "Interpolate",
      "collisionDetectionMode": "ContinuousDynamic", "constraints": 80}}],
   "children": [
    {"name": "Body", "components": [
      {"type": "BoxCollider", "fields": {"center": [0, 0.5, 0], "size": [0.4, 1, 2], "isTrigger": true,
        "sharedMaterial": {"name": "Rubber", "dynamicFriction": 0.9, "bounceCombine": "Maximum"}}}]},
    {"name": "Helmet", "components": [
      {"type": "SphereCollider", "fields": {"center": [0, 1.6, 0], "radius": 0.15}}]},
    {"name": "Rider", "components": [
      {"type": "CapsuleCollider", "fields": {"radius": 0.25, "height": 1.7, "direction": 2}}]},
    {"name": "FrontWheel", "components": [
      {"type": "WheelCollider", "fields": {"radius": 0.31, "mass": 12, "suspensionDistance": 0.15,
        "wheelDampingRate": 1.5, "forceAppPointDistance": 0.1, "center": [0, 0, 0.7],
        "motorTorque": 40, "brakeTorque": 5, "steerAngle": 12,
        "suspensionSpring": {"spring": 20000, "damper": 1800, "targetPosition": 0.3},
        "forwardFriction": {"extremumSlip": 0.3, "stiffness": 1.4},
        "sidewaysFriction": {"asymptoteValue": 0.6}}}]}
   ]},
  {"name": "Fairing", "id": 2, "components": [
    {"type": "Rigidbody", "fields": {"mass": 4}},
    {"type": "MeshCollider", "fields": {"convex": true}},
    {"type": "HingeJoint", "fields": {"connectedBody": {"ref": 1}, "anchor": [0, 0.2, 0.1], "axis": [0, 1, 0],
      "enableCollision": true, "useLimits": true, "limits": {"min": -30, "max": 45}}}]},
  {"name": "Arm", "components": [
    {"type": "Rigidbody", "fields": {"mass": 3}},
    {"type": "CharacterJoint", "fields": {"connectedBody": {"ref": 2}, "swingAxis": [1, 0, 0],
      "lowTwistLimit": {"limit": -10}, "highTwistLimit": {"limit": 60}, "swing1Limit": {"limit": 25},
      "swing2Limit": {"limit": 15}}}]},
  {"name": "Ground", "components": [
    {"type": "TerrainCollider", "fields": {"sharedMaterial": {"name": "Grass", "staticFriction": 0.4}}}]}
]})";

namespace {

// One row of the table: the object a failure is reported under, and the checks to run on a loaded
// scene.
struct FieldCase {
  // Only a label for the trace. The check looks its objects up by its own string literals, so the
  // two names have to be kept in step by hand.
  const char* object;
  std::function<void(const LoadedScene&)> check;
};

// A row may read more than one object: the joints and the Body collider compare against bodies
// found elsewhere in the scene. An ASSERT in a row returns from that row's lambda only, so the
// rows after it still run.
const FieldCase kPhysicsCases[] = {
    {"Bike",
     [](const LoadedScene& s) {
       const auto& rb = s.Comp<rl::Rigidbody>("Bike");
       EXPECT_FLOAT_EQ(rb.mass, 180);
       EXPECT_FLOAT_EQ(rb.drag, 0.1f);
       EXPECT_FLOAT_EQ(rb.angularDrag, 0.5f);
       EXPECT_FLOAT_EQ(rb.maxAngularVelocity, 20);
       EXPECT_FALSE(rb.useGravity);
       EXPECT_TRUE(rb.isKinematic);
       // The scene gives this enum and the collision mode as names in text, while the constraints
       // below come as a plain number.
       EXPECT_EQ(rb.interpolation, rl::RigidbodyInterpolation::Interpolate);
       EXPECT_EQ(rb.collisionDetectionMode, rl::CollisionDetectionMode::ContinuousDynamic);
       // The scene writes the mask as the number 80, which must equal these two rotation flags
       // combined.
       EXPECT_EQ(rb.constraints,
                 rl::RigidbodyConstraints::FreezeRotationX | rl::RigidbodyConstraints::FreezeRotationZ);
     }},
    {"Body",
     [](const LoadedScene& s) {
       const auto& box = s.Comp<rl::BoxCollider>("Body");
       EXPECT_EQ(box.center, rl::Vector3(0, 0.5f, 0));
       EXPECT_EQ(box.size, rl::Vector3(0.4f, 1, 2));
       EXPECT_TRUE(box.isTrigger);
       // Stops this row before the lines below would dereference a null surface.
       ASSERT_NE(box.sharedMaterial, nullptr);
       EXPECT_EQ(box.sharedMaterial->name, "Rubber");
       EXPECT_FLOAT_EQ(box.sharedMaterial->dynamicFriction, 0.9f);
       // The Rubber record leaves staticFriction out, so a partly filled record must keep the
       // default for what it doesn't name.
       EXPECT_FLOAT_EQ(box.sharedMaterial->staticFriction, rl::PhysicMaterial::Default().staticFriction);
       EXPECT_EQ(box.sharedMaterial->bounceCombine, rl::PhysicMaterialCombine::Maximum);
       // Body has no Rigidbody of its own. Its collider must find the one on its parent, and
       // comparing addresses proves it is that very body and not an equal one.
       EXPECT_EQ(box.attachedRigidbody(), &s.Comp<rl::Rigidbody>("Bike"));
     }},
    {"Helmet",
     [](const LoadedScene& s) {
       const auto& sphere = s.Comp<rl::SphereCollider>("Helmet");
       EXPECT_EQ(sphere.center, rl::Vector3(0, 1.6f, 0));
       EXPECT_FLOAT_EQ(sphere.radius, 0.15f);
       // None given: the default surface (a saved copy writes it out as a record).
       EXPECT_FLOAT_EQ(sphere.material().dynamicFriction, rl::PhysicMaterial::Default().dynamicFriction);
       EXPECT_EQ(sphere.material().frictionCombine, rl::PhysicMaterial::Default().frictionCombine);
     }},
    {"Rider",
     [](const LoadedScene& s) {
       const auto& capsule = s.Comp<rl::CapsuleCollider>("Rider");
       EXPECT_FLOAT_EQ(capsule.radius, 0.25f);
       EXPECT_FLOAT_EQ(capsule.height, 1.7f);
       EXPECT_EQ(capsule.direction, 2);
     }},
    {"FrontWheel",
     [](const LoadedScene& s) {
       const auto& w = s.Comp<rl::WheelCollider>("FrontWheel");
       EXPECT_FLOAT_EQ(w.radius, 0.31f);
       EXPECT_FLOAT_EQ(w.mass, 12);
       EXPECT_FLOAT_EQ(w.suspensionDistance, 0.15f);
       EXPECT_FLOAT_EQ(w.wheelDampingRate, 1.5f);
       EXPECT_FLOAT_EQ(w.forceAppPointDistance, 0.1f);
       EXPECT_EQ(w.center, rl::Vector3(0, 0, 0.7f));
       EXPECT_FLOAT_EQ(w.motorTorque, 40);
       EXPECT_FLOAT_EQ(w.brakeTorque, 5);
       EXPECT_FLOAT_EQ(w.steerAngle, 12);
       EXPECT_FLOAT_EQ(w.suspensionSpring.spring, 20000);
       EXPECT_FLOAT_EQ(w.suspensionSpring.damper, 1800);
       EXPECT_FLOAT_EQ(w.suspensionSpring.targetPosition, 0.3f);
       EXPECT_FLOAT_EQ(w.forwardFriction.extremumSlip, 0.3f);
       EXPECT_FLOAT_EQ(w.forwardFriction.stiffness, 1.4f);
       // The scene sets only extremumSlip and stiffness on this curve, so asymptoteSlip must still
       // match that of a freshly made WheelCollider.
       EXPECT_FLOAT_EQ(w.forwardFriction.asymptoteSlip, rl::WheelCollider().forwardFriction.asymptoteSlip);
       EXPECT_FLOAT_EQ(w.sidewaysFriction.asymptoteValue, 0.6f);
     }},
    {"Fairing",
     [](const LoadedScene& s) {
       const auto& mesh = s.Comp<rl::MeshCollider>("Fairing");
       EXPECT_TRUE(mesh.convex);
       const auto& hinge = s.Comp<rl::HingeJoint>("Fairing");
       // The scene says {"ref": 1}, and Bike is the object with id 1. The reference names an
       // object, yet what arrives is that object's Rigidbody.
       EXPECT_EQ(hinge.connectedBody.get(), &s.Comp<rl::Rigidbody>("Bike"));
       EXPECT_EQ(hinge.anchor, rl::Vector3(0, 0.2f, 0.1f));
       EXPECT_EQ(hinge.axis, rl::Vector3(0, 1, 0));
       EXPECT_TRUE(hinge.enableCollision);
       EXPECT_TRUE(hinge.useLimits);
       EXPECT_FLOAT_EQ(hinge.limits.min, -30);
       EXPECT_FLOAT_EQ(hinge.limits.max, 45);
     }},
    {"Arm",
     [](const LoadedScene& s) {
       const auto& joint = s.Comp<rl::CharacterJoint>("Arm");
       // Here {"ref": 2} leads to Fairing, which is itself hinged to Bike, so the references form
       // a chain that must survive saving too.
       EXPECT_EQ(joint.connectedBody.get(), &s.Comp<rl::Rigidbody>("Fairing"));
       EXPECT_EQ(joint.swingAxis, rl::Vector3(1, 0, 0));
       EXPECT_FLOAT_EQ(joint.lowTwistLimit.limit, -10);
       EXPECT_FLOAT_EQ(joint.highTwistLimit.limit, 60);
       EXPECT_FLOAT_EQ(joint.swing1Limit.limit, 25);
       EXPECT_FLOAT_EQ(joint.swing2Limit.limit, 15);
     }},
    {"Ground",
     [](const LoadedScene& s) {
       const auto& terrain = s.Comp<rl::TerrainCollider>("Ground");
       ASSERT_NE(terrain.sharedMaterial, nullptr);
       EXPECT_EQ(terrain.sharedMaterial->name, "Grass");
       EXPECT_FLOAT_EQ(terrain.sharedMaterial->staticFriction, 0.4f);
     }},
};

// Runs the whole table against one scene. If an object or component is missing, Comp throws, which
// leaves this loop and skips the remaining rows.
void CheckPhysicsFields(const LoadedScene& scene) {
  for (const FieldCase& c : kPhysicsCases) {
    SCOPED_TRACE(c.object);
    c.check(scene);
  }
}

// Checks the first load, straight from the text.
TEST(PhysicsTypes, SceneFieldsArriveOnEveryComponent) {
  LoadedScene scene(kPhysicsScene);
  // A failed load ends the test here with its messages, rather than with an exception from the
  // first lookup.
  ASSERT_TRUE(scene.loaded) << Joined(scene.lines);
  CheckPhysicsFields(scene);
  // Checked here and not in the shared table, because a saved copy writes the default surface out
  // as a record and so would not load back as null.
  EXPECT_EQ(scene.Comp<rl::SphereCollider>("Helmet").sharedMaterial, nullptr);
}

TEST(PhysicsTypes, SavedSceneLoadsBackWithTheSameFields) {
  // Declared outside the block so the text outlives the first world, which is destroyed before the
  // second load. The joints checked afterwards can then only match bodies of the reloaded scene.
  std::string saved;
  {
    LoadedScene scene(kPhysicsScene);
    ASSERT_TRUE(scene.loaded) << Joined(scene.lines);
    saved = rl::SceneFile::SaveWorld(*scene.world);
  }
  LoadedScene again(saved);
  // The saved text is printed as well, since a load failure here may come from what was written.
  ASSERT_TRUE(again.loaded) << Joined(again.lines) << saved;
  CheckPhysicsFields(again);
}

// Two instances of one template override its surface differently: neither change reaches the other.
TEST(PhysicsTypes, TemplateInstancesKeepTheirOwnSurfaceOverrides) {
  const auto assets =
      std::filesystem::path(REDLINE_BINARY_DIR) /
      ("game_test_assets" + std::to_string(::getpid())) /* one per process: ctest runs cases side by side */ /
      "surfaces";
  // A process id can be used again, so files left by an earlier run are cleared first.
  std::filesystem::remove_all(assets);
  std::filesystem::create_directories(assets / "resources" / "Parts");
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before the scene load reads it. Its place under resources is what the template name
  // Parts/Crate refers to.
  std::ofstream(assets / "resources" / "Parts" / "Crate.json") << R"({"name": "Crate", "components": [
    {"type": "BoxCollider", "fields": {"sharedMaterial": {"name": "Wood", "dynamicFriction": 0.5}}}]})";
  // Icy and Sticky each override only dynamicFriction. Plain comes last with no override, so a
  // change that leaked into the template's own surface would show there.
  LoadedScene scene(R"({"objects": [
    {"template": "Parts/Crate", "name": "Icy",
     "overrides": {"": {"components": {"BoxCollider": {"sharedMaterial": {"dynamicFriction": 0.05}}}}}},
    {"template": "Parts/Crate", "name": "Sticky",
     "overrides": {"": {"components": {"BoxCollider": {"sharedMaterial": {"dynamicFriction": 1.2}}}}}},
    {"template": "Parts/Crate", "name": "Plain"}
  ]})",
                    assets);
  ASSERT_TRUE(scene.loaded) << Joined(scene.lines);
  const auto& icy = *scene.Comp<rl::BoxCollider>("Icy").sharedMaterial;
  const auto& sticky = *scene.Comp<rl::BoxCollider>("Sticky").sharedMaterial;
  const auto& plain = *scene.Comp<rl::BoxCollider>("Plain").sharedMaterial;
  EXPECT_FLOAT_EQ(icy.dynamicFriction, 0.05f);
  EXPECT_FLOAT_EQ(sticky.dynamicFriction, 1.2f);
  // Still the template's 0.5, neither Icy's 0.05 nor Sticky's 1.2.
  EXPECT_FLOAT_EQ(plain.dynamicFriction, 0.5f);
  EXPECT_EQ(icy.name, "Wood");  // the template's other values stay
}

}  // namespace
}  // namespace gametest
