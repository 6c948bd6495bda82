// The development bike flat out: on a long straight (a slab, and a bumpy road mesh of many
// triangles), closing the throttle and braking hard at speed, and through a sweeper of large
// radius on the autopilot.
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "BikeTestSupport.h"
#include "platform/physics/MeshCollider.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"
#include "racing/WaypointCircuit.h"
#include "racing/bike/Autopilot.h"

using namespace redline::racing;

namespace bike_test {
namespace {

using rl::Vector3;

float Heading(const BikeControl& b) { return rl::Mathf::DeltaAngle(0, b.transform().eulerAngles().y); }
float Pitch(const BikeControl& b) { return rl::Mathf::DeltaAngle(0, b.transform().eulerAngles().x); }

class HighSpeedTest : public BikeWorld {
 protected:
  // A straight road along +z from z = -50, `width` wide, of quads `step` long and `width / cols`
  // wide, with bumps up to `bump` metres.
  void Road(float length, float width, float step, int cols, float bump) {
    std::vector<Vector3> v;
    std::vector<uint32_t> idx;
    const int rows = int(length / step) + 1;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c <= cols; ++c) {
        const float z = -50 + float(r) * step, x = -width / 2 + width * float(c) / float(cols);
        const float y = bump * (0.6f * std::sin(z * 0.37f) + 0.4f * std::sin(z * 1.3f + x));
        v.push_back({x, y, z});
      }
    for (int r = 0; r + 1 < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        const uint32_t a = uint32_t(r * (cols + 1) + c), b = a + 1, d = a + uint32_t(cols + 1), e = d + 1;
        idx.insert(idx.end(), {a, d, b, b, d, e});
      }
    rl::GameObject& go = world.CreateObject("Road");
    go.AddComponent<rl::MeshCollider>().SetMesh(std::move(v), std::move(idx));
  }

  struct Run {
    float top = 0;           // m/s
    float worstDrift = 0;    // metres off x = 0
    float worstHeading = 0;  // degrees
    float worstPitch = 0;    // degrees
    int wheelOffSteps = 0;   // steps with a wheel off the road, past 20 m/s
  };
  // Full throttle from a standstill for `seconds`, the limit out of reach.
  Run FlatOut(BikeControl& bike, float seconds) {
    Seconds(0.5f);
    bike.bikeSetting.LimitForwardSpeed = 1000;
    Go(bike);
    bike.accelFwd = 1;
    Run r;
    for (int i = 0; i < int(seconds / 0.02f); ++i) {
      Step(1);
      EXPECT_FALSE(bike.crash) << "step " << i;
      const float v = bike.speed / 2.7f;
      r.top = std::max(r.top, v);
      r.worstDrift = std::max(r.worstDrift, std::fabs(bike.transform().position().x));
      r.worstHeading = std::max(r.worstHeading, std::fabs(Heading(bike)));
      r.worstPitch = std::max(r.worstPitch, std::fabs(Pitch(bike)));
      if (v > 20 && !(bike.wheels[0].collider->isGrounded() && bike.wheels[1].collider->isGrounded()))
        ++r.wheelOffSteps;
    }
    return r;
  }
};

TEST_F(HighSpeedTest, FlatOutOnAFlatSlabItStaysOnTheRoadAndOnItsLine) {
  Ground();
  BikeControl& bike = Bike();
  const Run r = FlatOut(bike, 14);  // about 700 m: the slab reaches 1000 m
  EXPECT_GE(r.top, 55);
  EXPECT_LT(r.worstDrift, 0.5f);
  EXPECT_LT(r.worstHeading, 0.5f);
  EXPECT_LT(r.worstPitch, 3);
  EXPECT_EQ(r.wheelOffSteps, 0) << "the wheels left the road (the bike hopped)";
}

TEST_F(HighSpeedTest, FlatOutOnABumpyRoadMeshOfManyTrianglesItKeepsItsLine) {
  // 3 km of road, 64,000 triangles, bumps of up to 3 cm every few metres.
  Road(3200, 12, 1, 10, 0.03f);
  BikeControl& bike = Bike();
  const Run r = FlatOut(bike, 30);
  EXPECT_GE(r.top, 55);
  EXPECT_LT(r.worstDrift, 2.0f);
  EXPECT_LT(r.worstHeading, 1.0f);
  EXPECT_LT(r.worstPitch, 3);
  EXPECT_LT(r.wheelOffSteps, 5) << "the bike hopped on the bumps";
}

TEST_F(HighSpeedTest, ClosingTheThrottleOrBrakingHardAtSpeedKeepsTheWheelsTurning) {
  struct Case {
    const char* what;
    float fwd, back;
  };
  for (const Case& c : {Case{"throttle closed", 0, 0}, Case{"brake", 0, -1}}) {
    SCOPED_TRACE(c.what);
    rl::GameObject& ground = Ground();
    BikeControl& bike = Bike();
    FlatOut(bike, 10);
    ASSERT_GT(bike.speed / 2.7f, 50);
    bike.accelFwd = c.fwd;
    bike.accelBack = c.back;
    int locked = 0, steps = 0;
    float worstHeading = 0;
    while (bike.speed / 2.7f > 5 && steps < 1500) {
      Step(1);
      ++steps;
      ASSERT_FALSE(bike.crash);
      worstHeading = std::max(worstHeading, std::fabs(Heading(bike)));
      for (const WheelComponent& w : bike.wheels)
        if (w.collider->isGrounded() && std::fabs(w.collider->rpm()) < 1) ++locked;
    }
    EXPECT_EQ(locked, 0) << "a wheel locked";
    EXPECT_LT(worstHeading, 1.0f);
    EXPECT_LT(std::fabs(bike.transform().position().x), 0.5f);
    if (c.back < 0) {
      EXPECT_LT(steps * 0.02f, 6) << "braking from above 50 m/s";
    }
    world.DestroyImmediate(bike.gameObject());
    world.DestroyImmediate(ground);
  }
}

// The autopilot round a circle of `radius` metres, one and a half laps from a standstill (the last
// lap measured): the speed it aimed for and the slowest it rode, and how far off the circle it got.
struct Sweep {
  float aim = 0, slowest = 1e9f, worstWide = 0;
};

class SweeperTest : public HighSpeedTest {
 protected:
  // `setUp` tunes the rider and the bike before the start. Leaves the world empty again.
  Sweep RideTheCircle(float radius, const std::function<void(Autopilot&, BikeControl&)>& setUp) {
    rl::GameObject& ground = Ground();
    rl::GameObject& cam = world.CreateObject("PlayerCam");
    cam.AddComponent<rl::Camera>();
    cam.AddComponent<BikeCamera>().keyboardDrivesHooks = false;
    rl::GameObject& route = world.CreateObject("Route");
    route.SetActive(false);  // the waypoints must be in place before the circuit caches them
    auto& circuit = route.AddComponent<Zelvo::WaypointCircuit>();
    for (int a = 0; a < 72; ++a) {
      const float t = float(a) * 5 * rl::Mathf::Deg2Rad;
      rl::GameObject& wp = world.CreateObject("Waypoint" + std::to_string(a), &route.transform());
      wp.transform().set_position({-radius + radius * std::cos(t), 0, radius * std::sin(t)});
      circuit.waypointList.items.emplace_back(wp.transform());
    }
    route.SetActive(true);
    BikeControl& bike = Bike();
    Autopilot& pilot = bike.gameObject().AddComponent<Autopilot>();
    pilot.useBoost = false;
    setUp(pilot, bike);
    Seconds(0.5f);
    bike.bikeSetting.LimitForwardSpeed = 220;
    Go(bike);
    const float lap = 2 * rl::Mathf::PI * radius;
    Sweep r;
    int steps = 0;
    while (pilot.progress() < 1.5f * lap && steps < 6000) {
      Step(1);
      ++steps;
      EXPECT_FALSE(bike.crash) << "at " << pilot.progress() << " m";
      if (bike.crash) break;
      if (pilot.progress() < 0.5f * lap) continue;  // up to speed and settled on the line
      const Vector3 p = bike.transform().position();
      r.worstWide = std::max(r.worstWide, std::fabs(glm::length(Vector3(p.x + radius, 0, p.z)) - radius));
      r.slowest = std::min(r.slowest, bike.speed / 2.7f);
      r.aim = pilot.targetSpeed();
    }
    EXPECT_GE(pilot.progress(), 1.5f * lap);
    EXPECT_NEAR(rl::Mathf::DeltaAngle(0, bike.transform().eulerAngles().z), 0, 1);
    for (rl::GameObject* go : {&bike.gameObject(), &route, &cam, &ground}) world.DestroyImmediate(*go);
    return r;
  }
};

TEST_F(SweeperTest, AutopilotTakesASweeperOfThreeHundredMetresAtFortyFive) {
  const Sweep r = RideTheCircle(300, [](Autopilot& pilot, BikeControl&) {
    pilot.cornerGrip = 0.8f;  // aims for 48.5 m/s on this radius
  });
  EXPECT_GE(r.slowest, 45);
  EXPECT_LT(r.worstWide, 2.0f);
}

// Without a grip of its own to count on, the rider takes a bend as fast as the bike's tyres allow:
// with the garage's handling steps stored for the bike (more sideways grip) it aims higher and
// rides at that speed.
TEST_F(SweeperTest, AutopilotCornersFasterOnGrippierTyres) {
  std::vector<Sweep> runs;
  for (const int handlingLevel : {1, 5}) {
    rl::PrefStore::Instance().SetInt(rl::keys::HandlingLevel(0), handlingLevel);
    runs.push_back(RideTheCircle(150, [](Autopilot&, BikeControl&) {}));
    std::printf("handling level %d: aim %.1f m/s, slowest %.1f m/s, %.1f m wide\n", handlingLevel,
                double(runs.back().aim), double(runs.back().slowest), double(runs.back().worstWide));
    EXPECT_GE(runs.back().slowest, 0.9f * runs.back().aim);
    EXPECT_LT(runs.back().worstWide, 3.0f);
  }
  EXPECT_GT(runs[1].aim, 1.2f * runs[0].aim);
}

}  // namespace
}  // namespace bike_test
