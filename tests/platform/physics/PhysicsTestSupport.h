// Small scene builders and a callback recorder shared by the physics tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace rl::test {

// Counts every physics callback its object receives and keeps the impact speeds.
class Recorder : public Component {
 public:
  int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
  int collisionEnter = 0, collisionStay = 0, collisionExit = 0;
  // Grows by one on each OnCollisionEnter, so its size matches collisionEnter.
  std::vector<float> enterSpeeds;
  // Grows only when the collision carries a contact, so it can be shorter than enterSpeeds and the
  // two must not be paired by index.
  std::vector<Vector3> enterNormals;
  Handle<GameObject> lastOther;
  // Set on collision enter alone, while lastOther is set on trigger enter too; after a trigger the
  // two may speak of different objects.
  Handle<Rigidbody> lastOtherBody;
  bool lastHadContacts = false;

  void OnTriggerEnter(Collider& other) override {
    ++triggerEnter;
    lastOther = other.gameObject().handle();
  }
  void OnTriggerStay(Collider&) override { ++triggerStay; }
  void OnTriggerExit(Collider&) override { ++triggerExit; }
  void OnCollisionEnter(const Collision& c) override {
    ++collisionEnter;
    enterSpeeds.push_back(glm::length(c.relativeVelocity));
    lastOther = c.gameObject;
    lastOtherBody = c.rigidbody;
    lastHadContacts = c.contactCount() > 0;
    if (c.contactCount() > 0) enterNormals.push_back(c.GetContact(0).normal);
  }
  void OnCollisionStay(const Collision&) override { ++collisionStay; }
  void OnCollisionExit(const Collision&) override { ++collisionExit; }
};

// GoogleTest builds a fresh fixture for each test, so objects made in one test's world are not
// there in the next.
class PhysicsFixture : public ::testing::Test {
 protected:
  World world;
  // Must stay declared after world: members are initialised in order and Install needs the world
  // built.
  PhysicsSystem& physics = Physics::Install(world);
  LogCapture log{false};

  // Adds no Rigidbody; a test that wants a moving or kinematic box adds one to the returned
  // object.
  GameObject& Box(const std::string& name, const Vector3& pos, const Vector3& size,
                  const Quaternion& rot = Quat::identity) {
    GameObject& go = world.CreateObject(name);
    go.transform().SetPositionAndRotation(pos, rot);
    // The size goes on the collider, not into the transform's scale, so child offsets and
    // TransformPoint stay in plain metres.
    go.AddComponent<BoxCollider>().size = size;
    return go;
  }
  // A 600 m square slab whose top is at height y.
  GameObject& Ground(float y = 0) { return Box("Ground", {0, y - 0.5f, 0}, {600, 1, 600}); }
  GameObject& Ball(const std::string& name, const Vector3& pos, float radius, float mass) {
    GameObject& go = world.CreateObject(name);
    go.transform().set_position(pos);
    go.AddComponent<SphereCollider>().radius = radius;
    go.AddComponent<Rigidbody>().mass = mass;
    return go;
  }
  // A frame is 0.02 s, so Step(50) is one second.
  void Step(int steps) { world.RunFrames(steps, 0.02); }
};

}  // namespace rl::test
