#include <algorithm>
#include <cmath>

#include "PhysicsTestSupport.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/TerrainCollider.h"

namespace rl::test {
namespace {

class CollisionTest : public PhysicsFixture {};

TEST_F(CollisionTest, DropImpactSpeedIsSqrtTwoGH) {
  for (float h : {1.0f, 3.0f, 8.0f}) {
    GameObject& ground = Ground();
    auto& groundLog = ground.AddComponent<Recorder>();
    GameObject& ball = Ball("Ball", {0, h + 0.5f, 0}, 0.5f, 1.0f);
    auto& ballLog = ball.AddComponent<Recorder>();
    Step(int(std::sqrt(2 * h / 9.81f) / 0.02f) + 30);
    ASSERT_EQ(ballLog.collisionEnter, 1) << "h " << h;
    ASSERT_EQ(groundLog.collisionEnter, 1);
    const float expected = std::sqrt(2 * 9.81f * h);
    EXPECT_NEAR(ballLog.enterSpeeds[0], expected, 0.04f * expected) << "h " << h;
    EXPECT_NEAR(groundLog.enterSpeeds[0], expected, 0.04f * expected);
    // Normals point from the other collider towards the receiver.
    ASSERT_FALSE(ballLog.enterNormals.empty());
    EXPECT_GT(ballLog.enterNormals[0].y, 0.99f);
    EXPECT_LT(groundLog.enterNormals[0].y, -0.99f);
    EXPECT_TRUE(ballLog.lastOther == ground.handle());
    EXPECT_FALSE(ballLog.lastOtherBody);
    EXPECT_TRUE(groundLog.lastOtherBody == Handle<Rigidbody>(ball.GetComponent<Rigidbody>()));
    EXPECT_GT(ballLog.collisionStay, 0);
    EXPECT_EQ(ballLog.collisionExit, 0);
    world.DestroyImmediate(ball);
    world.DestroyImmediate(ground);
  }
}

TEST_F(CollisionTest, LiftingOffEndsTheCollisionOnce) {
  Ground();
  GameObject& ball = Ball("Ball", {0, 0.5f, 0}, 0.5f, 1.0f);
  auto& log = ball.AddComponent<Recorder>();
  Step(20);
  EXPECT_EQ(log.collisionEnter, 1);
  ball.GetComponent<Rigidbody>()->set_velocity({0, 8, 0});
  Step(20);
  EXPECT_EQ(log.collisionExit, 1);
  EXPECT_EQ(log.collisionEnter, 1);
}

// The contact pools are made small (a race touches a few dozen pairs at once): a scene with far
// more contacts than they hold still gets every one.
TEST_F(CollisionTest, MoreRestingBodiesThanTheContactPoolsHoldEachGetTheirCollision) {
  Ground();
  std::vector<Recorder*> logs;
  for (int i = 0; i < 600; ++i) {
    GameObject& ball = Ball("Ball", {float(i % 25) * 3 - 36, 0.5f, float(i / 25) * 3 - 36}, 0.5f, 1.0f);
    logs.push_back(&ball.AddComponent<Recorder>());
  }
  Step(20);
  for (size_t i = 0; i < logs.size(); ++i) {
    ASSERT_EQ(logs[i]->collisionEnter, 1) << "ball " << i;
    ASSERT_NEAR(logs[i]->transform().position().y, 0.5f, 0.05f) << "ball " << i;
  }
}

class TriggerPassTest : public CollisionTest, public ::testing::WithParamInterface<float> {};

TEST_P(TriggerPassTest, BodyPassingThroughTriggerGetsOneEnterAndOneExit) {
  const float speed = GetParam();
  GameObject& gate = Box("Gate", {0, 1, 10}, {4, 2, 1});
  gate.GetComponent<BoxCollider>()->isTrigger = true;
  auto& gateLog = gate.AddComponent<Recorder>();
  GameObject& ball = Ball("Ball", {0, 1, 0}, 0.3f, 1.0f);
  auto& ballLog = ball.AddComponent<Recorder>();
  auto& rb = *ball.GetComponent<Rigidbody>();
  rb.useGravity = false;
  rb.set_velocity({0, 0, speed});
  Step(int(25.0f / speed / 0.02f));
  EXPECT_EQ(gateLog.triggerEnter, 1);
  EXPECT_EQ(gateLog.triggerExit, 1);
  EXPECT_EQ(ballLog.triggerEnter, 1);
  EXPECT_EQ(ballLog.triggerExit, 1);
  EXPECT_EQ(gateLog.collisionEnter, 0);
  EXPECT_GT(ball.transform().position().z, 20.0f);  // triggers never push
  EXPECT_NEAR(rb.velocity().z, speed, 1e-3f);
  if (speed < 10) {
    EXPECT_GE(gateLog.triggerStay, 1);
  }
  EXPECT_TRUE(gateLog.lastOther == ball.handle());
}

INSTANTIATE_TEST_SUITE_P(Speeds, TriggerPassTest, ::testing::Values(2.0f, 20.0f, 80.0f));

TEST_F(CollisionTest, TriggerNeedsTouchingShapesNotJustOverlappingBounds) {
  GameObject& zone = world.CreateObject("Zone");
  zone.transform().set_position({0, 5, 0});
  auto& sphere = zone.AddComponent<SphereCollider>();
  sphere.radius = 1;
  sphere.isTrigger = true;
  auto& log = zone.AddComponent<Recorder>();
  // Passes the sphere's corner: bounding boxes overlap, shapes stay 0.3 m apart.
  GameObject& ball = Ball("Ball", {1.1f, 6.1f, -5}, 0.25f, 1.0f);
  auto& rb = *ball.GetComponent<Rigidbody>();
  rb.useGravity = false;
  rb.set_velocity({0, 0, 2});
  Step(250);
  EXPECT_EQ(log.triggerEnter, 0);
  EXPECT_EQ(log.triggerExit, 0);
}

// Destroys whatever enters its trigger, at once.
class Shredder : public Component {
 public:
  void OnTriggerEnter(Collider& other) override { world().DestroyImmediate(other.gameObject()); }
};

TEST_F(CollisionTest, ObjectDestroyedInsideACallbackIsSkippedSafely) {
  GameObject& gate = Box("Gate", {0, 1, 3}, {4, 2, 1});
  gate.GetComponent<BoxCollider>()->isTrigger = true;
  gate.AddComponent<Shredder>();
  auto& gateLog = gate.AddComponent<Recorder>();
  GameObject& ball = Ball("Ball", {0, 1, 0}, 0.3f, 1.0f);
  ball.AddComponent<Recorder>();
  Handle<GameObject> ballHandle = ball.handle();
  ball.GetComponent<Rigidbody>()->useGravity = false;
  ball.GetComponent<Rigidbody>()->set_velocity({0, 0, 5});
  Step(100);
  EXPECT_FALSE(ballHandle);
  EXPECT_EQ(gateLog.triggerEnter, 0);  // the shredder ran first and the ball was gone
  EXPECT_EQ(gateLog.triggerExit, 0);
  EXPECT_EQ(physics.bodyCount(), 0);
}

TEST_F(CollisionTest, CallbacksReachDisabledComponentsButNotInactiveObjects) {
  Ground();
  GameObject& ball = Ball("Ball", {0, 1.5f, 0}, 0.5f, 1.0f);
  auto& log = ball.AddComponent<Recorder>();
  log.set_enabled(false);
  Step(50);
  EXPECT_EQ(log.collisionEnter, 1);
  ball.SetActive(false);
  const int stays = log.collisionStay;
  Step(10);
  EXPECT_EQ(log.collisionStay, stays);
  EXPECT_EQ(physics.bodyCount(), 0);
  ball.SetActive(true);
  Step(10);
  EXPECT_GT(log.collisionStay, stays);
}

TEST_F(CollisionTest, IgnoredLayersPassThroughEachOther) {
  const int player = LayerMask::NameToLayer("Player");
  Ground();
  GameObject& ball = Ball("Ball", {0, 1.5f, 0}, 0.5f, 1.0f);
  ball.set_layer(player);
  GameObject& other = Ball("Other", {3, 1.5f, 0}, 0.5f, 1.0f);
  Physics::IgnoreLayerCollision(player, 0);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(0, player));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(0, 0));
  Step(50);
  EXPECT_LT(ball.transform().position().y, -1.0f);
  EXPECT_NEAR(other.transform().position().y, 0.5f, 0.02f);
  // Back on: a ball on the player layer lands again.
  Physics::IgnoreLayerCollision(player, 0, false);
  GameObject& late = Ball("Late", {6, 1.5f, 0}, 0.5f, 1.0f);
  late.set_layer(player);
  Step(50);
  EXPECT_NEAR(late.transform().position().y, 0.5f, 0.02f);
}

TEST_F(CollisionTest, BodiesThatIgnoreEachOtherPassThroughAndMeetOthers) {
  // A ball dropped onto a slab body lying on the ground: it lands on the slab unless the two
  // ignore each other, then it falls through onto the ground; set back, the next drop lands.
  Ground();
  GameObject& slab = Box("Slab", {0, 0.25f, 0}, {3, 0.5f, 3});
  Rigidbody& slabBody = slab.AddComponent<Rigidbody>();
  slabBody.mass = 200;
  GameObject& ball = Ball("Ball", {0, 2.5f, 0}, 0.5f, 1.0f);
  Rigidbody& ballBody = *ball.GetComponent<Rigidbody>();
  auto& log = ball.AddComponent<Recorder>();
  Step(1);
  Physics::IgnoreCollision(ballBody, slabBody);
  EXPECT_TRUE(Physics::GetIgnoreCollision(slabBody, ballBody));
  Step(80);
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.03f) << "on the ground, through the slab";
  EXPECT_NEAR(slab.transform().position().y, 0.25f, 0.03f) << "the slab was not pushed";
  ASSERT_GT(log.collisionEnter, 0);
  EXPECT_FALSE(log.lastOther == slab.handle()) << "the ball only met the ground";

  Physics::IgnoreCollision(ballBody, slabBody, false);
  EXPECT_FALSE(Physics::GetIgnoreCollision(ballBody, slabBody));
  ball.transform().set_position({0, 2.5f, 0});
  ballBody.set_velocity(Vector3(0));
  Step(80);
  EXPECT_NEAR(ball.transform().position().y, 1.0f, 0.03f) << "back on the slab";
  EXPECT_TRUE(log.lastOther == slab.handle());

  // Forgotten with either body.
  Physics::IgnoreCollision(ballBody, slabBody);
  slab.SetActive(false);
  slab.SetActive(true);
  EXPECT_FALSE(Physics::GetIgnoreCollision(ballBody, *slab.GetComponent<Rigidbody>()));
}

std::shared_ptr<const CollisionMesh> Quad(float halfWidth, float halfHeight) {
  // A vertical square in the XY plane at z = 0.
  auto m = std::make_shared<CollisionMesh>();
  m->vertices = {{-halfWidth, -halfHeight, 0},
                 {halfWidth, -halfHeight, 0},
                 {halfWidth, halfHeight, 0},
                 {-halfWidth, halfHeight, 0}};
  m->indices = {0, 1, 2, 0, 2, 3};
  return m;
}

TEST_F(CollisionTest, FastBodyDoesNotTunnelThroughThinWallsOrTheRoad) {
  struct Case {
    const char* what;
    bool mesh;
    Vector3 start, velocity;
  };
  const Case cases[] = {
      {"thin box wall", false, {0, 2, -10}, {0, 0, 80}},
      {"mesh wall", true, {0, 2, -10}, {0, 0, 80}},
      {"mesh wall at an angle", true, {-3, 2, -10}, {24, 0, 76}},
  };
  for (const Case& c : cases) {
    GameObject& wall = world.CreateObject("Wall");
    wall.transform().set_position({0, 2, 0});
    if (c.mesh) {
      wall.AddComponent<MeshCollider>().sharedMesh = Quad(10, 5);
    } else {
      wall.AddComponent<BoxCollider>().size = {20, 10, 0.05f};
    }
    GameObject& bike = Box("Bike", c.start, {0.6f, 0.8f, 1.9f});
    auto& rb = bike.AddComponent<Rigidbody>();
    rb.mass = 200;
    rb.useGravity = false;
    rb.set_velocity(c.velocity);
    auto& rec = bike.AddComponent<Recorder>();
    Step(50);
    EXPECT_LT(bike.transform().position().z, 0.0f) << c.what;
    // It met the wall as a contact: stopped, with the impact reported at its full speed (it
    // used to hover just short of the wall at 80 m/s, never touching it).
    EXPECT_LT(rb.velocity().z, 1.0f) << c.what;
    ASSERT_GE(rec.collisionEnter, 1) << c.what;
    EXPECT_NEAR(rec.enterSpeeds[0], glm::length(c.velocity), 1.0f) << c.what;
    world.DestroyImmediate(bike);
    world.DestroyImmediate(wall);
  }
  // Falling onto a road mesh at 80 m/s.
  GameObject& road = world.CreateObject("Road");
  auto m = std::make_shared<CollisionMesh>();
  m->vertices = {{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}};
  m->indices = {0, 2, 1, 0, 3, 2};
  road.AddComponent<MeshCollider>().sharedMesh = m;
  GameObject& bike = Box("Bike", {0, 20, 0}, {0.6f, 0.8f, 1.9f});
  auto& rb = bike.AddComponent<Rigidbody>();
  rb.mass = 200;
  rb.set_velocity({0, -80, 0});
  Step(50);
  EXPECT_GT(bike.transform().position().y, 0.0f);
}

// A flat strip of one-sided triangles facing up, `cell` metres square, over x in [-halfWidth,
// halfWidth] and z in [z0, z1], at height y.
std::shared_ptr<const CollisionMesh> Strip(float halfWidth, float z0, float z1, float y, float cell) {
  auto m = std::make_shared<CollisionMesh>();
  const int nx = int(std::ceil(2 * halfWidth / cell)), nz = int(std::ceil((z1 - z0) / cell));
  for (int j = 0; j <= nz; ++j)
    for (int i = 0; i <= nx; ++i)
      m->vertices.push_back(
          {-halfWidth + 2 * halfWidth * float(i) / float(nx), y, z0 + (z1 - z0) * float(j) / float(nz)});
  for (int j = 0; j < nz; ++j)
    for (int i = 0; i < nx; ++i) {
      const uint32_t a = uint32_t(j * (nx + 1) + i), b = a + 1, c = a + uint32_t(nx + 1), d = c + 1;
      m->indices.insert(m->indices.end(), {a, c, d, a, d, b});
    }
  return m;
}

TEST_F(CollisionTest, AHardSlantingLandingStaysOnAThinRoad) {
  // A bike thrown up lands nose first: down at over 20 m/s and forward, level. Along its motion
  // it is deeper than a step's travel, but down its short axis it passes the road's plane in one
  // step, and a contact found with its centre under the road pushes it the rest of the way through.
  struct Case {
    const char* what;
    Vector3 velocity;
  };
  const Case cases[] = {
      {"down and forward", {1.8f, -21.5f, -14.6f}},
      {"down and sideways", {12, -20, 0}},
      {"straight down", {0, -24, 0}},
  };
  GameObject& road = world.CreateObject("Road");
  road.AddComponent<MeshCollider>().sharedMesh = Strip(60, -60, 60, 0, 2);
  for (const Case& c : cases)
    for (int k = 0; k < 10; ++k) {  // every phase of the last step before the road
      const float height = 1.5f + 0.05f * float(k);
      SCOPED_TRACE(::testing::Message() << c.what << " from " << height << " m");
      GameObject& bike = Box("Bike", {0, height, 0}, {0.4f, 0.5f, 1.8f});
      auto& rb = bike.AddComponent<Rigidbody>();
      rb.mass = 250;
      rb.set_velocity(c.velocity);
      Step(50);
      EXPECT_GT(bike.transform().position().y, 0.0f);
      world.DestroyImmediate(bike);
    }
}

// Pushes its body down with a steady force for a while (a bike in the air is pulled down hard).
class PressDown : public Component {
 public:
  float force = 0, seconds = 0;
  void FixedUpdate() override {
    if (seconds <= 0) return;
    seconds -= Time::deltaTime();
    if (Rigidbody* rb = GetComponent<Rigidbody>()) rb->AddForce(Vector3(0, -force, 0));
  }
};

TEST_F(CollisionTest, AShapeDrivenPastHalfwayIntoTheGroundComesBackOutOnTop) {
  // A crashed bike's box landing hard, or pressed down while it lies there, can end a step with
  // its centre under a thin road or the terrain. It is pushed back out on top, never on down.
  struct Case {
    const char* what;
    bool sphere;
    Quaternion rotation;
  };
  const Case cases[] = {
      {"box lying level", false, Quat::identity},
      {"box on its side", false, Quat::Euler(0, 30, 90)},
      {"box nose down", false, Quat::Euler(50, 0, 20)},
      {"ball", true, Quat::identity},
  };
  auto flat = std::make_shared<HeightFieldData>();
  flat->width = flat->length = 13;
  flat->heights.assign(13 * 13, 0.0f);
  flat->size = {120, 1, 120};
  for (const bool terrain : {false, true}) {
    GameObject& ground = world.CreateObject(terrain ? "Terrain" : "Road");
    if (terrain) {
      ground.transform().set_position({-60, 0, -60});
      ground.AddComponent<TerrainCollider>().terrainData = flat;
    } else {
      ground.AddComponent<MeshCollider>().sharedMesh = Strip(60, -60, 60, 0, 2);
    }
    for (const Case& c : cases)
      for (const float sunk : {0.03f, 0.08f}) {
        SCOPED_TRACE(::testing::Message()
                     << c.what << " on the " << ground.name() << ", centre " << sunk << " m under");
        GameObject& body = world.CreateObject("Bike");
        body.transform().SetPositionAndRotation({0.3f, -sunk, 0.7f}, c.rotation);
        if (c.sphere)
          body.AddComponent<SphereCollider>().radius = 0.3f;
        else
          body.AddComponent<BoxCollider>().size = {0.35f, 0.5f, 1.5f};
        auto& rb = body.AddComponent<Rigidbody>();
        rb.mass = 430;
        auto& press = body.AddComponent<PressDown>();
        press.force = 20000;
        press.seconds = 1.5f;
        Step(150);
        EXPECT_GT(body.transform().position().y, 0.1f);
        EXPECT_LT(glm::length(rb.velocity()), 0.5f);
        world.DestroyImmediate(body);
      }
    world.DestroyImmediate(ground);
  }
}

TEST_F(CollisionTest, ABikeShovedIntoABarrierIsNotLiftedOntoItsTop) {
  // A barrier is mostly sides: only ground meets shapes from above, so a bike's box pushed a
  // little into the barrier's side is pushed back out, not up onto the barrier's top.
  GameObject& road = world.CreateObject("Road");
  road.AddComponent<MeshCollider>().sharedMesh = Strip(30, -30, 30, 0, 2);
  // A barrier 1 m high and 0.3 m thick along z at x = 2: its top and both sides.
  auto barrier = std::make_shared<CollisionMesh>();
  const float x0 = 2.0f, x1 = 2.3f, h = 1.0f, z0 = -20, z1 = 20;
  barrier->vertices = {{x0, 0, z0}, {x0, h, z0}, {x0, h, z1}, {x0, 0, z1},
                       {x1, 0, z0}, {x1, h, z0}, {x1, h, z1}, {x1, 0, z1}};
  barrier->indices = {0, 3, 2, 0, 2, 1,   // the side facing the road (-x)
                      4, 5, 6, 4, 6, 7,   // the far side (+x)
                      1, 2, 6, 1, 6, 5};  // the top
  world.CreateObject("Barrier").AddComponent<MeshCollider>().sharedMesh = barrier;
  // 3 cm into the barrier's side, its top just over the barrier's.
  GameObject& bike = Box("Bike", {1.855f, 0.8f, 0}, {0.35f, 0.5f, 1.5f});
  auto& rb = bike.AddComponent<Rigidbody>();
  rb.mass = 430;
  rb.set_velocity({3, 0, 0});
  float highest = 0;
  for (int k = 0; k < 50; ++k) {
    Step(1);
    highest = std::max(highest, bike.transform().position().y);
  }
  EXPECT_LT(highest, 0.85f);
  EXPECT_LT(bike.transform().position().x, 1.83f);  // back on the road's side
}

TEST_F(CollisionTest, AFastBodyStopsAtAThinWallPutInItsWayWhileItMoves) {
  // A body's sweeps keep what they may meet from step to step: a wall that appears, or moves
  // into its way, a few steps ahead of it while it is under way must stop it all the same. (Its
  // steps end at -0.25 and 0.25 m: without a sweep it passes the wall between two of them.)
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "moved into its way" : "appeared in its way");
    GameObject& ball = Box("Shot", {0, 2, -1.75f}, {0.2f, 0.2f, 0.2f});
    auto& rb = ball.AddComponent<Rigidbody>();
    rb.mass = 1;
    rb.useGravity = false;
    rb.set_velocity({0, 0, 25});
    GameObject* wall = moved ? &Box("Wall", {40, 2, 0}, {20, 10, 0.05f}) : nullptr;
    Step(1);  // under way, 0.5 m a step, nothing in its way
    if (moved)
      wall->transform().set_position({0, 2, 0});
    else
      wall = &Box("Wall", {0, 2, 0}, {20, 10, 0.05f});
    Step(10);
    EXPECT_LT(ball.transform().position().z, 0.0f);
    EXPECT_LT(rb.velocity().z, 1.0f);
    world.DestroyImmediate(ball);
    world.DestroyImmediate(*wall);
  }
}

TEST_F(CollisionTest, CrashingBikeOfSeveralCollidersStaysAboveAThinRoadMesh) {
  // The road: a thin mesh 30 m wide over terrain 2 m below, as a circuit lays them out.
  GameObject& road = world.CreateObject("Road");
  road.AddComponent<MeshCollider>().sharedMesh = Strip(15, -40, 400, 0, 4);
  GameObject& terrain = world.CreateObject("Terrain");
  terrain.AddComponent<MeshCollider>().sharedMesh = Strip(200, -100, 500, -2, 10);
  struct Case {
    const char* what;
    Vector3 start, velocity, spin;
  };
  const Case cases[] = {
      {"dropped flat", {0, 12, 0}, {0, -80, 0}, {0, 0, 0}},
      {"dived nose first", {0, 8, 0}, {0, -60, 45}, {6, 0, 0}},
      {"skimming the road", {0, 1.2f, 0}, {1, -12, 75}, {0, 3, 7}},
      {"tumbling at speed", {0, 3, 0}, {-2, -30, 70}, {7, 4, 6}},
      {"cartwheeling sideways", {0, 2, 0}, {3, -45, 55}, {0, 7, 7}},
      {"flung end over end", {0, 4, 0}, {0, -50, 60}, {18, 0, 0}},
      {"spun flat into the road", {0, 2.5f, 0}, {2, -70, 40}, {3, 16, 9}},
  };
  for (const Case& c : cases) {
    // A bike as its hierarchy builds it: the frame a box, the wheels spheres on child objects.
    GameObject& bike = world.CreateObject("Bike");
    bike.transform().set_position(c.start);
    struct Part {
      Vector3 at;
      float radius;  // 0: the frame
    };
    const Part parts[] = {{{0, 0.7f, 0}, 0}, {{0, 0.32f, 0.72f}, 0.32f}, {{0, 0.32f, -0.72f}, 0.32f}};
    std::vector<Transform*> pieces;
    for (const Part& part : parts) {
      GameObject& piece = world.CreateObject(part.radius > 0 ? "Wheel" : "Frame", &bike.transform());
      piece.transform().set_localPosition(part.at);
      if (part.radius > 0)
        piece.AddComponent<SphereCollider>().radius = part.radius;
      else
        piece.AddComponent<BoxCollider>().size = {0.3f, 0.5f, 1.2f};
      pieces.push_back(&piece.transform());
    }
    auto& rb = bike.AddComponent<Rigidbody>();
    rb.mass = 180;
    rb.set_velocity(c.velocity);
    rb.maxAngularVelocity = 20;  // a crash flings the bike round faster than a ride turns it
    rb.set_angularVelocity(c.spin);
    float lowest = 1e9f;
    for (int step = 0; step < 120; ++step) {
      Step(1);
      for (const Transform* t : pieces) lowest = std::min(lowest, t->position().y);
    }
    // No collider's centre ever passed the road's surface.
    EXPECT_GT(lowest, 0.0f) << c.what;
    EXPECT_GT(bike.transform().position().y, -0.1f) << c.what;
    world.DestroyImmediate(bike);
  }
}

// Pairs of a body and a large mesh are passed over while the body is clear above the mesh; it
// must still land on it as on any ground, rest on it, and lose the contact once when lifted off.
TEST_F(CollisionTest, ABodyOverALargeMeshLandsRestsAndLiftsOffAsOverAnyGround) {
  // 1,800 triangles, flat but for a bank rising 8 m along one edge, so the mesh's bounds reach
  // far above the flat part.
  auto mesh = std::const_pointer_cast<CollisionMesh>(Strip(30, -30, 30, 0, 2));
  for (Vector3& v : mesh->vertices)
    if (v.x > 29) v.y = 8;
  GameObject& road = world.CreateObject("Road");
  road.AddComponent<MeshCollider>().sharedMesh = mesh;
  auto& roadLog = road.AddComponent<Recorder>();
  GameObject& ball = Ball("Ball", {3, 3.5f, 2}, 0.5f, 1.0f);
  auto& log = ball.AddComponent<Recorder>();
  auto& rb = *ball.GetComponent<Rigidbody>();
  Step(60);
  ASSERT_EQ(log.collisionEnter, 1);
  EXPECT_EQ(roadLog.collisionEnter, 1);
  EXPECT_NEAR(log.enterSpeeds[0], std::sqrt(2 * 9.81f * 3.0f), 0.04f * std::sqrt(2 * 9.81f * 3.0f));
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.03f);  // resting on it, not sinking in
  const int stays = log.collisionStay;
  Step(10);
  EXPECT_EQ(log.collisionStay, stays + 10);  // in touch every step while it rests
  EXPECT_EQ(log.collisionExit, 0);

  rb.set_velocity({0, 12, 0});
  Step(15);  // a quarter of a metre in the first step, 3 m in 15: far above the mesh
  EXPECT_EQ(log.collisionExit, 1);
  EXPECT_EQ(roadLog.collisionExit, 1);
  EXPECT_GT(ball.transform().position().y, 1.0f);
  Step(160);  // up about 7 m and down again
  EXPECT_EQ(log.collisionEnter, 2);
  EXPECT_EQ(log.collisionExit, 1);
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.03f);

  // Put straight up from resting on it (a respawn): the touch ends at the next step.
  rb.set_velocity({0, 0, 0});
  ball.transform().set_position({3, 4, 2});
  Step(2);
  EXPECT_EQ(log.collisionExit, 2);
  EXPECT_EQ(roadLog.collisionExit, 2);
}

// Gathers the colliders of its own body named by the contacts of each OnCollisionEnter.
class OwnColliders : public Component {
 public:
  int enters = 0;
  std::vector<Collider*> touched;
  void OnCollisionEnter(const Collision& c) override {
    ++enters;
    for (const ContactPoint& p : c.contacts)
      if (Collider* mine = p.thisCollider.get();
          mine && std::find(touched.begin(), touched.end(), mine) == touched.end())
        touched.push_back(mine);
  }
};

TEST_F(CollisionTest, ABodyWithTwoCollidersGetsOneCallbackPerPairWithBothInItsContacts) {
  Ground();
  // A plank with a box under each end, dropped flat so both boxes land in the same step.
  GameObject& plank = world.CreateObject("Plank");
  plank.transform().set_position({0, 0.6f, 0});
  Collider* ends[2];
  for (int k = 0; k < 2; ++k) {
    GameObject& end = world.CreateObject(k ? "Back" : "Front", &plank.transform());
    end.transform().set_localPosition({0, 0, k ? -1.0f : 1.0f});
    ends[k] = &end.AddComponent<BoxCollider>();
    static_cast<BoxCollider*>(ends[k])->size = {0.5f, 0.5f, 0.5f};
  }
  plank.AddComponent<Rigidbody>().mass = 10;
  auto& seen = plank.AddComponent<OwnColliders>();
  Step(50);
  EXPECT_EQ(seen.enters, 1);
  EXPECT_EQ(seen.touched.size(), 2u);
  for (Collider* c : ends)
    EXPECT_NE(std::find(seen.touched.begin(), seen.touched.end(), c), seen.touched.end());
}

TEST_F(CollisionTest, AColliderWithoutABodyIsMetWhereItWasMovedTo) {
  // A platform that rests for a while (long enough to settle in the broadphase) and is then moved
  // by its Transform: what rested on it falls, and rays and bodies meet it at its new place.
  GameObject& platform = Box("Platform", {0, 0, 0}, {4, 1, 4});
  GameObject& rider = Ball("Rider", {0, 1.0f, 0}, 0.5f, 1.0f);
  Step(100);
  ASSERT_NEAR(rider.transform().position().y, 1.0f, 0.02f);
  platform.transform().set_position({20, 0, 0});
  Step(1);
  RaycastHit hit;
  EXPECT_TRUE(Physics::Raycast({20, 5, 0}, Vec3::down, hit, 10));
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
  EXPECT_FALSE(Physics::Raycast({1.5f, 5, 1.5f}, Vec3::down, hit, 4.9f));  // beside the rider
  GameObject& dropped = Ball("Dropped", {20, 3, 0}, 0.5f, 1.0f);
  Step(100);
  EXPECT_LT(rider.transform().position().y, -5.0f);
  EXPECT_NEAR(dropped.transform().position().y, 1.0f, 0.02f);
}

}  // namespace
}  // namespace rl::test
