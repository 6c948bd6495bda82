// The development bike riding in a physics scene: flat ground, a wall, bends of 50 m radius; and
// the autopilot rider lapping a closed route through the camera's control hooks.
#include <cmath>
#include <vector>

#include "BikeTestSupport.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/WheelCollider.h"
#include "racing/WaypointCircuit.h"
#include "racing/bike/Autopilot.h"

using namespace redline::presentation;

using namespace redline::racing;

namespace bike_test {
namespace {

using rl::Vector3;

class RideTest : public BikeWorld {
 protected:
  void SetUp() override {
    Ground();
    rl::GameObject& c = world.CreateObject("PlayerCam");
    c.AddComponent<rl::Camera>();
    cam = &c.AddComponent<BikeCamera>();
    cam->keyboardDrivesHooks = false;
  }
  // A closed route through the points, in order.
  Zelvo::WaypointCircuit& Route(const std::vector<Vector3>& points) {
    rl::GameObject& route = world.CreateObject("Route");
    route.SetActive(false);  // the waypoints must be in place before the circuit caches them
    auto& circuit = route.AddComponent<Zelvo::WaypointCircuit>();
    int k = 0;
    for (const Vector3& p : points) {
      rl::GameObject& wp = world.CreateObject("Waypoint" + std::to_string(k++), &route.transform());
      wp.transform().set_position(p);
      circuit.waypointList.items.emplace_back(wp.transform());
    }
    route.SetActive(true);
    return circuit;
  }
  // A stadium: two straights of `straight` metres joined by half circles of `radius`, ridden
  // anticlockwise seen from above, starting at the origin heading +z.
  static std::vector<Vector3> Stadium(float straight, float radius) {
    std::vector<Vector3> p;
    for (float z = 0; z < straight; z += 10) p.push_back({0, 0, z});
    for (int a = 0; a < 18; ++a) {
      const float t = float(a) * 10 * rl::Mathf::Deg2Rad;
      p.push_back({-radius + radius * std::cos(t), 0, straight + radius * std::sin(t)});
    }
    for (float z = straight; z > 0; z -= 10) p.push_back({-2 * radius, 0, z});
    for (int a = 0; a < 18; ++a) {
      const float t = float(a) * 10 * rl::Mathf::Deg2Rad;
      p.push_back({-radius - radius * std::cos(t), 0, -radius * std::sin(t)});
    }
    return p;
  }
  static float Roll(const BikeControl& b) { return rl::Mathf::DeltaAngle(0, b.transform().eulerAngles().z); }

  BikeCamera* cam = nullptr;
};

TEST_F(RideTest, AcceleratesToItsLimitOnAStraightAndBrakesToAStop) {
  BikeControl& bike = Bike();
  Seconds(0.5f);
  Go(bike);
  cam->BikeAccelForward(1);
  float top = 0;
  for (int i = 0; i < 750; ++i) {
    Step(1);
    top = std::max(top, bike.speed);
    ASSERT_FALSE(bike.crash);
  }
  EXPECT_FLOAT_EQ(bike.bikeSetting.LimitForwardSpeed, 70);
  EXPECT_GT(top, 68);
  EXPECT_LT(top, 76);
  EXPECT_NEAR(bike.speed, 70, 5);
  EXPECT_GE(bike.currentGear, 2);
  EXPECT_NEAR(Roll(bike), 0, 1);
  EXPECT_NEAR(bike.transform().position().x, 0, 1.0f);  // straight ahead

  cam->BikeAccelForward(0);
  cam->BikeAccelBack(-1);
  int toStop = 0;
  while (bike.speed > 1 && toStop < 500) {
    Step(1);
    ++toStop;
  }
  EXPECT_LT(toStop * 0.02f, 5) << "braking from 70";
  EXPECT_GT(bike.bikeLights.brakeLights[0]->intensity, 7);
  // Held at a standstill, the brake becomes reverse and drives the bike backwards.
  Seconds(3);
  EXPECT_EQ(bike.currentGear, 0);
  EXPECT_LT(rl::Vec3::Dot(bike.myRigidbody->velocity(), bike.transform().forward()), -1);
}

TEST_F(RideTest, WheeliesWhenBoosting) {
  BikeControl& bike = Bike();
  Seconds(0.5f);
  bike.bikeSetting.LimitForwardSpeed = 220;
  Go(bike);
  cam->BikeAccelForward(1);
  for (int i = 0; i < 1500 && (bike.speed < 70 || bike.currentGear < 2); ++i) Step(1);
  ASSERT_GT(bike.speed, 60);
  cam->BikeShift(true);
  float most = 0;
  for (int i = 0; i < 50; ++i) {
    Step(1);
    most = std::max(most, bike.Wheelie);
  }
  EXPECT_TRUE(bike.shifting);
  EXPECT_GT(most, 3);
  EXPECT_FLOAT_EQ(bike.curTorque, bike.bikeSetting.shiftPower);
  const float pitch = rl::Mathf::DeltaAngle(0, bike.bikeSetting.MainBody->localEulerAngles().x);
  EXPECT_LT(pitch, -1);  // nose up
  cam->BikeShift(false);
  Seconds(2);
  EXPECT_EQ(bike.Wheelie, 0);
}

TEST_F(RideTest, CrashesIntoAWallAboveFiftyAndRecovers) {
  BikeControl& bike = Bike();
  BikeAnimation& rider = *bike.GetComponent<BikeAnimation>();
  Box("Wall", {0, 2, 120}, {30, 4, 1});
  Seconds(0.5f);
  Go(bike);
  cam->BikeAccelForward(1);
  bool crashed = false;
  float speedAtCrash = 0;
  for (int i = 0; i < 1500 && !crashed; ++i) {
    const float before = bike.speed;
    Step(1);
    if (bike.crash) {
      crashed = true;
      speedAtCrash = before;
    }
  }
  ASSERT_TRUE(crashed);
  EXPECT_GT(speedAtCrash, 50);
  EXPECT_EQ(log.Count("CrashDone in Pkayer ////////////////////////////////"), 1);
  EXPECT_EQ(rider.player->parent(), nullptr);
  EXPECT_FALSE(rider.animator->enabled());
  cam->BikeAccelForward(0);
  Seconds(rider.RestTime - 0.5f);
  EXPECT_TRUE(bike.crash);
  Seconds(1.5f);
  EXPECT_FALSE(bike.crash);
  EXPECT_TRUE(rider.player->parent() == bike.bikeSetting.MainBody.get());
  Seconds(1);
  EXPECT_NEAR(Roll(bike), 0, 2);
  EXPECT_NEAR(rl::Mathf::DeltaAngle(0, bike.transform().eulerAngles().x), 0, 10);
}

// A rival's bike as the opponents' templates build it: a frame box on two ray-cast wheels.
rl::Rigidbody& RivalBike(rl::World& world, const Vector3& at) {
  rl::GameObject& root = world.CreateObject("Rival");
  root.transform().set_position(at);
  root.AddComponent<rl::BoxCollider>().size = {0.4f, 0.5f, 1.8f};
  rl::Rigidbody& rb = root.AddComponent<rl::Rigidbody>();
  rb.mass = 250;
  rb.constraints = rl::RigidbodyConstraints::FreezeRotationZ;
  rb.set_centerOfMass({0, -0.35f, 0});
  for (float z : {0.75f, -0.75f}) {
    rl::GameObject& holder = world.CreateObject("Wheel", &root.transform());
    holder.transform().set_localPosition({0, -0.25f, z});
    auto& w = holder.AddComponent<rl::WheelCollider>();
    w.radius = 0.35f;
    w.suspensionDistance = 0.3f;
    w.forceAppPointDistance = 0.5f;
    w.suspensionSpring = {60000, 4500, 0.5f};
  }
  return rb;
}

// Rivals ride into a bike lying crashed on the road, from straight behind it at racing speed: they
// pass through it and its rider, and are not thrown into the air. Once the bike is back on its
// wheels and the rival has gone, the two meet again.
TEST_F(RideTest, ARivalMeetingACrashedBikeIsNotLaunched) {
  struct Case {
    float side;   // metres off the crashed bike's line
    float speed;  // m/s
  };
  const Case cases[] = {{0, 22}, {0.15f, 30}, {-0.2f, 36}};
  // The rivals wait in a row off the road until the bike lies crashed.
  std::vector<rl::Rigidbody*> rivals;
  for (size_t k = 0; k < std::size(cases); ++k)
    rivals.push_back(&RivalBike(world, {40 + 5 * float(k), 0.75f, 0}));
  BikeControl& bike = Bike();
  BikeAnimation& rider = *bike.GetComponent<BikeAnimation>();
  rl::GameObject& wall = Box("Wall", {0, 2, 60}, {20, 4, 1});
  Seconds(0.5f);
  Go(bike);
  cam->BikeAccelForward(1);
  for (int i = 0; i < 1500 && !bike.crash; ++i) Step(1);
  ASSERT_TRUE(bike.crash);
  cam->BikeAccelForward(0);
  wall.SetActive(false);
  Seconds(1.5f);  // the bike and its rider come to rest on the road
  ASSERT_TRUE(bike.crash);
  rl::Rigidbody& crashed = *bike.GetComponent<rl::Rigidbody>();
  const Vector3 lying = crashed.position();
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(testing::Message() << c.side << " m aside at " << c.speed << " m/s");
    rl::Rigidbody& rival = *rivals[k];
    rival.set_position({lying.x + c.side, 0.75f, lying.z - 12});
    Seconds(0.3f);  // settled on its wheels
    rival.set_velocity({0, 0, c.speed});
    float highest = 0;
    for (int i = 0; i < 60; ++i) {
      Step(1);
      highest = std::max(highest, rival.velocity().y);
    }
    EXPECT_LT(highest, 2.0f) << "thrown up";
    EXPECT_GT(rival.position().z, lying.z + 3) << "held up by the crashed bike";
  }
  // Righted, the bike meets the rivals again once they are apart.
  Seconds(rider.RestTime);
  ASSERT_FALSE(bike.crash);
  Step(1);
  for (rl::Rigidbody* rival : rivals) EXPECT_FALSE(rl::Physics::GetIgnoreCollision(crashed, *rival));
}

// A crash that leaves the bike on its side with its root under the surface of a thin road (half
// under the road's edge, against a kerb): righted there, its wheels' rays would start below the
// road, find nothing, and the bike would drop through to the ground below.
class BikeRecovery : public BikeWorld {};

TEST_F(BikeRecovery, ARightedBikeStandsOnTheRoadEvenWhenItLayHalfUnderIt) {
  // The road: one thin mesh at height 0, with the terrain 3 m below it.
  Box("Terrain", {0, -3.5f, 0}, {2000, 1, 2000});
  rl::GameObject& road = world.CreateObject("Road");
  road.AddComponent<rl::MeshCollider>().SetMesh(
      {{-500, 0, -500}, {-500, 0, 500}, {500, 0, 500}, {500, 0, -500}}, {0, 1, 2, 0, 2, 3});
  rl::GameObject& camera = world.CreateObject("PlayerCam");
  camera.AddComponent<rl::Camera>();
  auto& cam = camera.AddComponent<BikeCamera>();
  cam.keyboardDrivesHooks = false;
  BikeControl& bike = Bike();
  BikeAnimation& rider = *bike.GetComponent<BikeAnimation>();
  rl::Rigidbody& rb = *bike.GetComponent<rl::Rigidbody>();
  Box("Wall", {0, 2, 120}, {30, 4, 1});
  Seconds(0.5f);
  Go(bike);
  cam.BikeAccelForward(1);
  for (int i = 0; i < 1500 && !bike.crash; ++i) Step(1);
  ASSERT_TRUE(bike.crash);
  cam.BikeAccelForward(0);
  // Lying on its side, its root 25 cm under the road, held there for the rest.
  rb.isKinematic = true;
  const Vector3 lying{4, -0.25f, 100};
  rb.set_position(lying);
  rb.set_rotation(rl::Quat::Euler(0, 0, 90));
  Seconds(rider.RestTime - 0.3f);
  ASSERT_TRUE(bike.crash);
  for (int i = 0; i < 100 && bike.crash; ++i) Step(1);
  ASSERT_FALSE(bike.crash);
  // Righted, it stands on the road with its wheels on it, and stays there.
  EXPECT_GT(rb.position().y, 0.2f);
  rb.isKinematic = false;
  Seconds(1.0f);
  EXPECT_TRUE(bike.grounded);
  EXPECT_GT(rb.position().y, 0.2f);
  Seconds(2.0f);
  EXPECT_GT(rb.position().y, 0.2f);
  EXPECT_NEAR(rb.position().x, lying.x, 1.0f);
}

// A hit below the crash speed can rear the bike up onto its tail against a barrier, where it stood
// until the race put it back. Left standing on its end, it has fallen: the rider is thrown off and,
// after the rest, the bike is back on its wheels.
TEST_F(RideTest, ABikeLeftStandingOnItsTailIsRightedAfterTheRest) {
  struct Case {
    const char* where;
    float wall;  // metres from the bike's root to the face of a barrier its nose leans on; 0: none
  };
  for (const Case& c : {Case{"in the open", 0}, Case{"against a barrier", 0.45f}}) {
    SCOPED_TRACE(c.where);
    const float x = c.wall > 0 ? 20.0f : 0.0f;
    if (c.wall > 0) Box("Barrier", {x, 0.5f, c.wall + 0.5f}, {6, 1, 1});
    BikeControl& bike = Bike({x, 0, 0});
    BikeAnimation& rider = *bike.GetComponent<BikeAnimation>();
    rl::Rigidbody& rb = *bike.GetComponent<rl::Rigidbody>();
    // Nose up, standing on the tail of its frame, at rest.
    rb.set_rotation(rl::Quat::Euler(-88, 0, 0));
    rb.set_position({x, 0.9f, 0});
    Go(bike);
    bool fell = false;
    for (int i = 0; i < 150 && !fell; ++i) {
      Step(1);
      fell = bike.crash;
    }
    EXPECT_TRUE(fell) << "still standing on its tail";
    Seconds(rider.RestTime + 1.5f);
    EXPECT_FALSE(bike.crash);
    EXPECT_NEAR(rl::Mathf::DeltaAngle(0, bike.transform().eulerAngles().x), 0, 10);
    EXPECT_TRUE(bike.grounded);
    bike.gameObject().SetActive(false);
  }
}

TEST_F(RideTest, HoldsAFiftyMetreBendOnTheAutopilot) {
  std::vector<Vector3> circle;
  for (int a = 0; a < 36; ++a) {
    const float t = float(a) * 10 * rl::Mathf::Deg2Rad;
    circle.push_back({-50 + 50 * std::cos(t), 0, 50 * std::sin(t)});
  }
  Route(circle);
  BikeControl& bike = Bike();
  Autopilot& pilot = bike.gameObject().AddComponent<Autopilot>();
  Seconds(0.5f);
  Go(bike);
  float worst = 0, fastest = 0;
  for (int i = 0; i < 3000 && pilot.progress() < 2 * rl::Mathf::PI * 50; ++i) {
    Step(1);
    ASSERT_FALSE(bike.crash);
    const Vector3 p = bike.transform().position();
    worst = std::max(worst, std::fabs(glm::length(Vector3(p.x + 50, 0, p.z)) - 50));
    fastest = std::max(fastest, bike.speed);
  }
  EXPECT_GE(pilot.progress(), 2 * rl::Mathf::PI * 50);
  EXPECT_LT(worst, 4);
  EXPECT_GT(fastest, 30);
  EXPECT_NEAR(Roll(bike), 0, 1);
}

TEST_F(RideTest, RidesTheBendUprightWhateverTheFrameLength) {
  // A window draws far more frames than there are physics steps; the rider's roll correction runs
  // every frame and must level the bike once per step, not once per frame.
  for (double frame : {0.02, 0.004, 0.001}) {
    std::vector<Vector3> circle;
    for (int a = 0; a < 36; ++a) {
      const float t = float(a) * 10 * rl::Mathf::Deg2Rad;
      circle.push_back({-50 + 50 * std::cos(t), 0, 50 * std::sin(t)});
    }
    Zelvo::WaypointCircuit& route = Route(circle);
    BikeControl& bike = Bike();
    bike.gameObject().AddComponent<Autopilot>();
    Seconds(0.5f);
    Go(bike);
    float worstRoll = 0, fastest = 0;
    const int frames = int(std::lround(6.0 / frame));
    for (int i = 0; i < frames && !bike.crash; ++i) {
      world.Frame(frame);
      worstRoll = std::max(worstRoll, std::fabs(Roll(bike)));
      fastest = std::max(fastest, bike.speed);
    }
    EXPECT_FALSE(bike.crash) << "frame " << frame;
    EXPECT_LT(worstRoll, 5) << "frame " << frame;
    EXPECT_GT(fastest, 30) << "frame " << frame;
    world.DestroyImmediate(bike.gameObject());
    world.DestroyImmediate(route.gameObject());
  }
}

TEST_F(RideTest, AutopilotLapsAClosedRoute) {
  Zelvo::WaypointCircuit& route = Route(Stadium(150, 50));
  BikeControl& bike = Bike();
  Autopilot& pilot = bike.gameObject().AddComponent<Autopilot>();
  Seconds(0.5f);
  Go(bike);
  const float lap = route.distances.back();
  int steps = 0;
  float worst = 0;
  while (pilot.progress() < 2 * lap && steps < 12000) {
    Step(1);
    ++steps;
    const Vector3 p = bike.transform().position();
    const Vector3 onRoute = route.GetRoutePosition(pilot.progress());
    worst = std::max(worst, rl::Vec3::Distance(Vector3(p.x, 0, p.z), Vector3(onRoute.x, 0, onRoute.z)));
  }
  EXPECT_GE(pilot.progress(), 2 * lap) << "after " << steps * 0.02f << " s";
  EXPECT_LT(worst, 8);
  // The autopilot only used the hooks: the controller's button inputs carry its commands.
  EXPECT_EQ(bike.BikeControlMode, 0);
  std::printf("two laps of %.0f m in %.1f s\n", double(lap), double(steps) * 0.02);
}

}  // namespace
}  // namespace bike_test

namespace bike_test {
namespace {

TEST_F(BikeWorld, InstalledAutopilotJoinsEveryPlayerBike) {
  Ground();
  InstallAutopilot(world);
  InstallAutopilot(world);  // once is enough
  world.RunFrames(2, 0.02);
  BikeControl& first = Bike();
  world.RunFrames(2, 0.02);
  EXPECT_EQ(first.GetComponents<Autopilot>().size(), 1u);
  world.DestroyImmediate(first.gameObject());
  BikeControl& second = Bike({5, 0, 0});
  world.RunFrames(2, 0.02);
  EXPECT_EQ(second.GetComponents<Autopilot>().size(), 1u);
}

}  // namespace
}  // namespace bike_test
