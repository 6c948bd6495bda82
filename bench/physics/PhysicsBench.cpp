// One 0.02 s physics step of a race: 6 two-wheeled bikes (12 wheel ray casts) driving on a
// 20,000-triangle road mesh beside a height field.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/physics/WheelCollider.h"

namespace {

// A gently winding strip 12 m wide and 1 km long: 100 x 100 quads, two triangles each.
std::shared_ptr<const rl::CollisionMesh> Road() {
  // 101 x 101 vertices are shared between the quads, giving 10,201 vertices for 20,000 triangles.
  auto m = std::make_shared<rl::CollisionMesh>();
  const int across = 100, along = 100;
  for (int j = 0; j <= along; ++j)
    for (int i = 0; i <= across; ++i) {
      // Rows are 10 m apart from z = -50 to z = 950, so there is road behind the bikes' start near
      // z = 0.
      float z = float(j) * 10.0f - 50.0f;
      // The first two terms span -6 to +6 across the strip; the sine shifts a whole row sideways
      // by up to 3 m.
      float x = float(i) * 0.12f - 6.0f + 3.0f * std::sin(z * 0.01f);
      m->vertices.push_back({x, 0.3f * std::sin(z * 0.02f), z});
    }
  for (int j = 0; j < along; ++j)
    for (int i = 0; i < across; ++i) {
      // A row holds across + 1 = 101 vertices, so c is the vertex one row further along from a.
      // For j = 1, i = 0 the corners are 101, 102, 202 and 203.
      uint32_t a = uint32_t(j * (across + 1) + i), b = a + 1, c = a + uint32_t(across + 1), d = c + 1;
      // Both triangles wind the same way, with their edge cross product pointing up. Reordering
      // one of them would turn its face over.
      m->indices.insert(m->indices.end(), {a, c, b, b, c, d});
    }
  return m;
}

void BM_PhysicsStepSixBikes(benchmark::State& state) {
  rl::World world;
  rl::PhysicsSystem& physics = rl::Physics::Install(world);
  world.CreateObject("Road").AddComponent<rl::MeshCollider>().sharedMesh = Road();
  auto terrain = std::make_shared<rl::HeightFieldData>();
  // The loops below must push exactly 129 * 129 heights, with x running fastest.
  terrain->width = terrain->length = 129;
  terrain->size = {1200, 40, 1200};
  for (int z = 0; z < 129; ++z)
    for (int x = 0; x < 129; ++x)
      terrain->heights.push_back(0.5f + 0.25f * std::sin(float(x) * 0.2f) * std::cos(float(z) * 0.15f));
  rl::GameObject& land = world.CreateObject("Terrain");
  land.transform().set_position({-600, -25, -600});
  land.AddComponent<rl::TerrainCollider>().terrainData = terrain;

  std::vector<rl::Rigidbody*> bikes;
  std::vector<rl::WheelCollider*> rear;
  for (int k = 0; k < 6; ++k) {
    rl::GameObject& bike = world.CreateObject("Bike");
    // Three lanes at x = -2, 0 and 2 in two rows at z = 0 and 5; bike 4 starts at x = 0, z = 5.
    bike.transform().set_position({float(k % 3) * 2.0f - 2.0f, 1.0f, float(k / 3) * 5.0f});
    bike.AddComponent<rl::BoxCollider>().size = {0.4f, 0.5f, 1.8f};
    auto& rb = bike.AddComponent<rl::Rigidbody>();
    rb.mass = 180;
    rb.drag = 0.1f;  // top speed about 26 m/s on 150 N·m
    // Locks rotation about the forward axis, so a bike on two wheels in line cannot fall over
    // sideways.
    rb.constraints = rl::RigidbodyConstraints::FreezeRotationZ;
    for (float z : {0.7f, -0.7f}) {
      rl::GameObject& holder = world.CreateObject("Wheel", &bike.transform());
      holder.transform().set_localPosition({0, 0, z});
      auto& w = holder.AddComponent<rl::WheelCollider>();
      w.radius = 0.32f;
      w.suspensionSpring = {30000, 3000, 0.3f};
      // Only the wheel at z = -0.7 is collected, so 6 of the 12 wheels are driven and sampled.
      if (z < 0) rear.push_back(&w);
    }
    bikes.push_back(&rb);
  }
  // Set once; nothing below changes it, so the torque stays on through every timed step.
  for (auto* w : rear) w->motorTorque = 150;
  world.RunFrames(100, 0.02);  // settle and get moving

  int grounded = 0, wheelSamples = 0, steps = 0;
  for (auto _ : state) {
    // Steps the physics system directly rather than through World::Frame, which keeps the rest of
    // the frame loop out of the figure.
    physics.OnFixedStep(0.02f);
    benchmark::ClobberMemory();
    // 500 steps are 10 s, or about 260 m at 26 m/s, well short of the road's end at z = 950.
    if (++steps % 500 == 0) {
      // Back to the start line (outside the timing) so the bikes stay on the road.
      state.PauseTiming();
      for (size_t k = 0; k < bikes.size(); ++k) {
        // Repeats the starting grid used above, so the two must change together. Velocity is not
        // set here.
        bikes[k]->set_position({float(k % 3) * 2.0f - 2.0f, 1.0f, float(k / 3) * 5.0f});
        bikes[k]->set_rotation(rl::Quat::identity);
      }
      state.ResumeTiming();
    }
    for (auto* w : rear) {
      grounded += w->isGrounded() ? 1 : 0;
      ++wheelSamples;
    }
  }
  state.counters["speed_m_s"] = bikes[0]->velocity().z;
  // The share of rear wheel samples that touched the ground, from 0 to 1. A low value means the
  // step time was not measured on driving bikes.
  state.counters["rear_grounded"] = wheelSamples ? double(grounded) / wheelSamples : 0;
}
BENCHMARK(BM_PhysicsStepSixBikes)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
