// Shared set-up for the opponent tests: a physics world with ground and a builder for an opponent
// bike (body, two wheel holders with their effect components, the motorbike controller).
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/prefs/PrefStore.h"
#include "race/RaceGlobalData.h"
#include "race/RaceManager.h"
#include "racing/RankManager.h"
#include "racing/opponents/Motorbike_Controller.h"
#include "racing/opponents/Wheels.h"

namespace opponents_test {

// A respawn puts a racer's parts (wheels, meshes) on the layer that ignores the other racers
// until it is under way again.
inline bool OutOfTheWay(const rl::GameObject& root) {
  const int ignore = rl::LayerMask::NameToLayer("IgnoreCollision");
  for (const rl::Transform* part : root.transform().children())
    if (part->gameObject().layer() == ignore) return true;
  return false;
}

struct Bike {
  rl::GameObject* root = nullptr;
  rl::Rigidbody* body = nullptr;
  Zelvo::Motorbike_Controller* controller = nullptr;
  rl::WheelCollider* front = nullptr;
  rl::WheelCollider* rear = nullptr;
  Zelvo::Wheels* frontEffects = nullptr;
  Zelvo::Wheels* rearEffects = nullptr;
};

class OpponentWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    rl::PrefStore::Instance() = rl::PrefStore();
    // Shared instances from an earlier test's World would resolve into this one.
    Zelvo::RaceManager::instance = nullptr;
    Zelvo::RankManager::instance = nullptr;
    redline::race::RaceGlobalData::_racesStartUp = nullptr;
    rl::Random::InitState(1234);
  }
  void TearDown() override { world.UnloadScene(); }

  rl::GameObject& Box(const std::string& name, const rl::Vector3& pos, const rl::Vector3& size,
                      const rl::Quaternion& rot = rl::Quat::identity) {
    rl::GameObject& go = world.CreateObject(name);
    go.transform().SetPositionAndRotation(pos, rot);
    go.AddComponent<rl::BoxCollider>().size = size;
    return go;
  }
  // A 1 km square slab whose top is at height 0.
  rl::GameObject& Ground() { return Box("Ground", {0, -0.5f, 0}, {1000, 1, 1000}); }

  // An opponent bike standing at `pos` facing `heading` degrees. The controller is added before or
  // after `beforeController` runs, so tests can put other components first.
  template <class BeforeController = void (*)(rl::GameObject&)>
  Bike AddBike(
      const std::string& name, const rl::Vector3& pos, float heading = 0,
      BeforeController beforeController = [](rl::GameObject&) {}) {
    Bike b;
    b.root = &world.CreateObject(name);
    b.root->transform().SetPositionAndRotation(pos + rl::Vector3(0, 0.6f, 0), rl::Quat::Euler(0, heading, 0));
    auto& box = b.root->AddComponent<rl::BoxCollider>();
    box.size = {0.4f, 0.5f, 1.8f};
    box.center = {0, 0.25f, 0};
    b.body = &b.root->AddComponent<rl::Rigidbody>();
    b.body->mass = 250;
    for (float z : {0.75f, -0.75f}) {
      rl::GameObject& holder = world.CreateObject(z > 0 ? "FrontWheel" : "RearWheel", &b.root->transform());
      holder.transform().set_localPosition({0, 0, z});
      auto& wc = holder.AddComponent<rl::WheelCollider>();
      wc.radius = 0.35f;
      wc.suspensionDistance = 0.3f;
      wc.forceAppPointDistance = 0.5f;  // tyre forces near the centre of mass: no wheelies
      auto& fx = holder.AddComponent<Zelvo::Wheels>();
      rl::GameObject& mesh = world.CreateObject(z > 0 ? "FrontMesh" : "RearMesh", &b.root->transform());
      mesh.transform().set_localPosition({0, 0, z});
      (z > 0 ? b.front : b.rear) = &wc;
      (z > 0 ? b.frontEffects : b.rearEffects) = &fx;
    }
    beforeController(*b.root);
    b.controller = &b.root->AddComponent<Zelvo::Motorbike_Controller>();
    b.controller->centerOfMass = {0, -0.1f, 0};
    b.controller->frontWheelCollider = b.front;
    b.controller->rearWheelCollider = b.rear;
    b.controller->frontWheelTransform = b.root->transform().Find("FrontMesh");
    b.controller->rearWheelTransform = b.root->transform().Find("RearMesh");
    return b;
  }

  void Step(int frames) { world.RunFrames(frames, 0.02); }

  rl::World world;
  rl::PhysicsSystem& physics = rl::Physics::Install(world);
  rl::LogCapture log{false};
};

}  // namespace opponents_test
