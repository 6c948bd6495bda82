// A physics world with a flat ground and the development bike, shared by the bike tests.
#pragma once

#include <gtest/gtest.h>

#include "platform/anim/AnimationSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PrefStore.h"
#include "presentation/BikeAnimation.h"
#include "presentation/DevBike.h"
#include "racing/bike/BikeCamera.h"
#include "racing/bike/BikeControl.h"

namespace bike_test {

class BikeWorld : public ::testing::Test {
 protected:
  BikeWorld() {
    rl::PrefStore::Instance() = rl::PrefStore();
    rl::Input::Reset();
    rl::InstallInput(world);
    world.AddSystem<rl::AnimationSystem>();
    rl::Random::InitState(7);
  }
  ~BikeWorld() override { redline::racing::BikeControl::soundMuted = nullptr; }

  rl::World world;
  rl::PhysicsSystem& physics = rl::Physics::Install(world);
  rl::LogCapture log{false};

  rl::GameObject& Box(const std::string& name, const rl::Vector3& pos, const rl::Vector3& size,
                      const rl::Quaternion& rot = rl::Quat::identity) {
    rl::GameObject& go = world.CreateObject(name);
    go.transform().SetPositionAndRotation(pos, rot);
    go.AddComponent<rl::BoxCollider>().size = size;
    return go;
  }
  // A 2 km square slab whose top is at height 0.
  rl::GameObject& Ground() { return Box("Ground", {0, -0.5f, 0}, {2000, 1, 2000}); }

  // The development bike standing on the ground at `at`, facing `heading` degrees.
  redline::racing::BikeControl& Bike(const rl::Vector3& at = {0, 0, 0}, float heading = 0,
                                     redline::presentation::DevBikeOptions o = {}) {
    rl::GameObject& go = redline::presentation::BuildDevBike(world, at, rl::Quat::Euler(0, heading, 0), o);
    return *go.GetComponent<redline::racing::BikeControl>();
  }
  // The race start: the bike takes its inputs from the on-screen controls.
  static void Go(redline::racing::BikeControl& b, int mode = 0) {
    b.activeControl = true;
    b.BikeControlMode = mode;
  }
  void Step(int steps = 1) { world.RunFrames(steps, 0.02); }
  void Seconds(float s) { Step(int(s / 0.02f + 0.5f)); }
};

}  // namespace bike_test
