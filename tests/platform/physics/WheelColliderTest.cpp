#include <cmath>

#include "PhysicsTestSupport.h"
#include "platform/core/Object.h"
#include "platform/physics/WheelCollider.h"

namespace rl::test {
namespace {

// A box body on wheel holders; the body's collider stays clear of the ground while the
// suspension carries it.
struct Vehicle {
  GameObject* root = nullptr;
  Rigidbody* body = nullptr;
  std::vector<WheelCollider*> wheels;  // front left, front right, rear left, rear right (or front, rear)
};

class WheelColliderTest : public PhysicsFixture {
 protected:
  static constexpr float kRadius = 0.35f;

  WheelCollider& AddWheel(Vehicle& v, const Vector3& local, float spring, float target) {
    GameObject& holder = world.CreateObject("Wheel", &v.root->transform());
    holder.transform().set_localPosition(local);
    auto& w = holder.AddComponent<WheelCollider>();
    w.radius = kRadius;
    w.suspensionDistance = 0.3f;
    w.suspensionSpring = {spring, 0.5f * 2 * std::sqrt(spring * v.body->mass / 4), target};  // half critical
    w.wheelDampingRate = 0;
    v.wheels.push_back(&w);
    return w;
  }

  // Four wheels 1.6 m apart sideways and 2.6 m apart lengthwise; centre of mass in the middle.
  Vehicle Car(float mass, float spring = 35000, float target = 0, const Vector3& at = {0, 1.0f, 0}) {
    Vehicle v;
    v.root = &Box("Car", at, {1.6f, 0.4f, 3.6f});
    v.body = &v.root->AddComponent<Rigidbody>();
    v.body->mass = mass;
    v.body->angularDrag = 0.05f;
    for (float z : {1.3f, -1.3f})
      for (float x : {-0.8f, 0.8f}) AddWheel(v, {x, 0, z}, spring, target);
    return v;
  }

  // Two wheels in line, pitch and roll frozen: the test body of the drive test.
  Vehicle Bike(float mass) {
    Vehicle v;
    v.root = &Box("Bike", {0, 1.0f, 0}, {0.4f, 0.4f, 1.8f});
    v.body = &v.root->AddComponent<Rigidbody>();
    v.body->mass = mass;
    v.body->constraints = RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ;
    for (float z : {0.7f, -0.7f}) AddWheel(v, {0, 0, z}, 20000, 0);
    return v;
  }
};

TEST(WheelFrictionCurveTest, PassesThroughItsFourPoints) {
  WheelFrictionCurve c{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
  EXPECT_FLOAT_EQ(c.Evaluate(0), 0);
  EXPECT_FLOAT_EQ(c.Evaluate(0.4f), 1.0f);
  EXPECT_FLOAT_EQ(c.Evaluate(-0.4f), 1.0f);
  EXPECT_FLOAT_EQ(c.Evaluate(0.2f), 0.75f);
  EXPECT_FLOAT_EQ(c.Evaluate(0.6f), 0.75f);
  EXPECT_FLOAT_EQ(c.Evaluate(0.8f), 0.5f);
  EXPECT_FLOAT_EQ(c.Evaluate(5.0f), 0.5f);
  c.stiffness = 2;
  EXPECT_FLOAT_EQ(c.Evaluate(0.4f), 2.0f);
}

TEST_F(WheelColliderTest, RestCompressionIsLoadOverSpringRate) {
  struct Case {
    float spring, target;
  };
  for (const Case& c : {Case{20000, 0}, Case{35000, 0}, Case{60000, 0}, Case{35000, 0.5f}}) {
    GameObject& ground = Ground();
    Vehicle car = Car(1000, c.spring, c.target);
    Step(200);
    const float load = 1000 * 9.81f / 4;
    for (WheelCollider* w : car.wheels) {
      ASSERT_TRUE(w->isGrounded());
      const float spring = w->compression() - c.target * w->suspensionDistance;
      EXPECT_NEAR(spring, load / c.spring, 0.03f * load / c.spring) << "spring " << c.spring;
      WheelHit hit;
      ASSERT_TRUE(w->GetGroundHit(hit));
      EXPECT_NEAR(hit.force, load, 0.02f * load);
      EXPECT_TRUE(hit.collider == Handle<Collider>(ground.GetComponent<BoxCollider>()));
      // The visible wheel touches the ground.
      Vector3 pos;
      Quaternion rot;
      w->GetWorldPose(pos, rot);
      EXPECT_NEAR(pos.y, kRadius, 0.01f);
    }
    world.DestroyImmediate(*car.root);
    world.DestroyImmediate(ground);
  }
}

TEST_F(WheelColliderTest, DrivenWheelReachesTheSpeedWhereDriveEqualsResistance) {
  struct Case {
    float torque, drag;
  };
  for (const Case& c : {Case{100, 0.5f}, Case{60, 0.2f}}) {
    GameObject& ground = Ground();
    Vehicle bike = Bike(100);
    bike.body->drag = c.drag;  // resistance m·drag·v
    Step(50);
    bike.wheels[1]->motorTorque = c.torque;
    Step(1500);
    const float expected = c.torque / kRadius / (100 * c.drag);
    EXPECT_NEAR(bike.body->velocity().z, expected, 0.03f * expected) << "torque " << c.torque;
    EXPECT_NEAR(bike.body->velocity().x, 0.0f, 0.02f);
    // The free front wheel rolls: no slip and rpm = v / r.
    EXPECT_NEAR(bike.wheels[0]->rpm(), expected / kRadius * 60 / (2 * Mathf::PI),
                0.02f * expected / kRadius * 10);
    WheelHit rear;
    ASSERT_TRUE(bike.wheels[1]->GetGroundHit(rear));
    EXPECT_LT(rear.forwardSlip, 0.0f);  // driving slip is negative
    EXPECT_GT(rear.forwardSlip, -0.3f);
    world.DestroyImmediate(*bike.root);
    world.DestroyImmediate(ground);
  }
}

TEST_F(WheelColliderTest, LockedBrakesSlideWithForwardSlipNearOne) {
  Ground();
  Vehicle car = Car(1000);
  Step(100);
  car.body->set_velocity({0, 0, 10});
  for (WheelCollider* w : car.wheels) {
    w->set_angularVelocity(10 / kRadius);
    w->brakeTorque = 1e5f;
  }
  Step(1);
  for (WheelCollider* w : car.wheels) {
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    EXPECT_GE(hit.forwardSlip, 0.9f);
    EXPECT_LE(hit.forwardSlip, 1.0f);
    EXPECT_NEAR(hit.sidewaysSlip, 0.0f, 0.01f);
    EXPECT_EQ(w->rpm(), 0.0f);
  }
  Step(49);
  // Sliding on the asymptote of the default curve: deceleration 0.5 g.
  EXPECT_NEAR(car.body->velocity().z, 10 - 0.5f * 9.81f, 0.5f);
}

TEST_F(WheelColliderTest, SkidGivesSidewaysSlipOfTheSlipAngle) {
  Ground();
  Vehicle car = Car(1000);
  Step(100);
  car.body->set_velocity({4, 0, 10});  // sliding right at 4 m/s while rolling at 10
  for (WheelCollider* w : car.wheels) w->set_angularVelocity(10 / kRadius);
  Step(1);
  for (WheelCollider* w : car.wheels) {
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    EXPECT_NEAR(hit.sidewaysSlip, std::atan2(4.0f, 10.0f), 0.05f);
    EXPECT_NEAR(hit.forwardSlip, 0.0f, 0.05f);
    EXPECT_NEAR(hit.sidewaysDir.x, 1.0f, 1e-3f);
  }
  const float before = car.body->velocity().x;
  Step(10);
  EXPECT_LT(car.body->velocity().x, before - 1.0f);  // the tyres grip against the skid
}

TEST_F(WheelColliderTest, CarOnFourWheelsDrivesStraightAndSteersTheRightWay) {
  for (float steer : {0.0f, 10.0f, -10.0f}) {
    GameObject& ground = Ground();
    Vehicle car = Car(1200);
    Step(50);
    for (int i = 2; i < 4; ++i) car.wheels[size_t(i)]->motorTorque = 400;
    car.wheels[0]->steerAngle = car.wheels[1]->steerAngle = steer;
    Step(250);
    const Vector3 p = car.root->transform().position();
    EXPECT_GT(p.z, steer == 0 ? 20.0f : 8.0f);
    if (steer == 0) {
      EXPECT_NEAR(p.x, 0.0f, 0.05f);
      EXPECT_NEAR(Mathf::DeltaAngle(0, car.root->transform().eulerAngles().y), 0.0f, 0.5f);
      EXPECT_NEAR(Vec3::Dot(car.root->transform().up(), Vec3::up), 1.0f, 1e-3f);
    } else {
      EXPECT_GT(p.x * steer, 10.0f) << "steer " << steer;  // positive steers right (+X)
    }
    world.DestroyImmediate(*car.root);
    world.DestroyImmediate(ground);
  }
}

TEST_F(WheelColliderTest, WheelOffTheGroundSpinsFreelyAndReportsNoHit) {
  Vehicle car = Car(1000, 35000, 0, {0, 50, 0});
  car.body->useGravity = false;
  WheelCollider& w = *car.wheels[0];
  w.mass = 20;
  w.motorTorque = 50;
  Step(50);  // 1 s
  EXPECT_FALSE(w.isGrounded());
  WheelHit hit;
  hit.force = 123;
  EXPECT_FALSE(w.GetGroundHit(hit));
  EXPECT_EQ(hit.force, 0.0f);
  EXPECT_FALSE(hit.collider);
  const float inertia = 0.5f * 20 * kRadius * kRadius;
  EXPECT_NEAR(w.angularVelocity(), 50 / inertia, 0.01f * 50 / inertia);
  w.motorTorque = 0;
  w.brakeTorque = 100;
  Step(50);
  EXPECT_EQ(w.rpm(), 0.0f);
  EXPECT_NEAR(w.compression(), 0.0f, 1e-6f);
}

TEST_F(WheelColliderTest, WheelsAtRestMeetTheGroundThatIsThereNow) {
  // A car settled on a slab keeps what its wheels may meet from step to step; the ground taken
  // away, put back, raised and replaced under it must be met as it now is.
  GameObject* ground = &Ground();
  Vehicle car = Car(1000);
  Step(100);
  for (WheelCollider* w : car.wheels) ASSERT_TRUE(w->isGrounded());
  world.DestroyImmediate(*ground);
  Step(1);
  for (WheelCollider* w : car.wheels) EXPECT_FALSE(w->isGrounded());
  ground = &Ground(-0.05f);  // back, a little lower, before the car has dropped far
  Step(100);
  for (WheelCollider* w : car.wheels) {
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    EXPECT_TRUE(hit.collider == Handle<Collider>(ground->GetComponent<BoxCollider>()));
  }
  const float before = car.root->transform().position().y;
  ground->transform().set_position(ground->transform().position() + Vector3(0, 0.2f, 0));  // a lift
  Step(100);
  EXPECT_NEAR(car.root->transform().position().y, before + 0.2f, 0.02f);
  // A second slab on top, under the wheels: met at once, the first one no longer.
  GameObject& deck = Box("Deck", {0, 0.3f, 0}, {20, 0.1f, 20});
  Step(1);
  for (WheelCollider* w : car.wheels) {
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    EXPECT_TRUE(hit.collider == Handle<Collider>(deck.GetComponent<BoxCollider>()));
  }
}

TEST_F(WheelColliderTest, DisabledWheelsCarryNothing) {
  Ground();
  Vehicle car = Car(1000);
  Step(100);
  const float rideHeight = car.root->transform().position().y;
  for (WheelCollider* w : car.wheels) w->set_enabled(false);
  Step(100);
  EXPECT_NEAR(car.root->transform().position().y, 0.2f, 0.02f);  // resting on its own box
  EXPECT_GT(rideHeight, 0.5f);
  for (WheelCollider* w : car.wheels) EXPECT_FALSE(w->isGrounded());
}

// The opponents' case: a plain 200 kg box on a front and a rear wheel, only its roll frozen,
// driven and steered on flat ground. The lock about its own forward axis must keep it upright
// (within a degree of roll) while it pitches on its suspension and turns.
TEST_F(WheelColliderTest, BoxOnTwoWheelsWithFrozenRollStaysUprightWhileDrivingAndSteering) {
  Ground();
  Vehicle v;
  v.root = &Box("Bike", {0, 1.0f, 0}, {0.4f, 0.5f, 1.8f});
  v.body = &v.root->AddComponent<Rigidbody>();
  v.body->mass = 200;
  v.body->constraints = RigidbodyConstraints::FreezeRotationZ;
  WheelCollider& front = AddWheel(v, {0, -0.1f, 0.8f}, 30000, 0.3f);
  WheelCollider& rear = AddWheel(v, {0, -0.1f, -0.8f}, 30000, 0.3f);
  float worstRoll = 0, fastest = 0, turned = 0;
  float lastHeading = v.root->transform().eulerAngles().y;
  for (int step = 0; step < 500; ++step) {  // 10 s
    const float t = float(step) * 0.02f;
    rear.motorTorque = t < 6 ? 300.0f : 0.0f;
    rear.brakeTorque = t < 6 ? 0.0f : 400.0f;
    front.steerAngle = 20.0f * std::sin(t * 1.5f);
    Step(1);
    const Vector3 e = v.root->transform().eulerAngles();
    worstRoll = std::max(worstRoll, std::fabs(Mathf::DeltaAngle(e.z, 0)));
    turned += std::fabs(Mathf::DeltaAngle(lastHeading, e.y));
    lastHeading = e.y;
    fastest = std::max(fastest, glm::length(v.body->velocity()));
  }
  EXPECT_LT(worstRoll, 1.0f);
  EXPECT_GT(fastest, 5.0f);  // it really drove
  EXPECT_GT(turned, 30.0f);  // and really turned (degrees of heading swept)
}

TEST_F(WheelColliderTest, AFaceTooSteepToRollOnIsNoGround) {
  // A bike pushed against a barrier at walking pace, its front wheel's ray meeting the barrier's
  // side (or a reared-up bike's front wheel meeting it): the suspension would read the approach
  // as a compression of tens of metres a second and throw the bike into the air. A face up to
  // 60° from level still carries the wheel.
  struct Case {
    float slope;  // degrees from level, facing the bike
    float pitch;  // the bike's nose up, degrees
    bool ground;
  };
  const Case cases[] = {{75, 0, false}, {85, 0, false}, {80, 45, false},
                        {0, 0, true},   {60, 0, true},  {30, 20, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.slope << "° face, bike " << c.pitch << "° nose up");
    Vehicle v = Bike(200);
    v.body->useGravity = false;  // held where it is: one step against the face
    v.root->transform().SetPositionAndRotation({0, 5, 0}, Quat::Euler(-c.pitch, 0, 0));
    WheelCollider& front = *v.wheels[0];
    const Vector3 mount = front.transform().position();
    const Vector3 down = front.transform().rotation() * Vector3(0, -1, 0);
    // A slab whose top face crosses the front wheel's ray 0.45 m from its mount, turned to face the bike.
    const Quaternion turn = Quat::Euler(-c.slope, 0, 0);
    const Vector3 faceNormal = turn * Vec3::up;
    GameObject& face = Box("Face", mount + down * 0.45f - faceNormal * 0.025f, {1.0f, 0.05f, 0.3f}, turn);
    v.body->set_velocity({0, 0, 8});
    Step(1);
    EXPECT_EQ(front.isGrounded(), c.ground);
    WheelHit hit;
    if (c.ground) {
      ASSERT_TRUE(front.GetGroundHit(hit));
      EXPECT_EQ(hit.collider ? hit.collider->gameObject().name() : "", "Face");
    } else {
      EXPECT_FALSE(front.GetGroundHit(hit));
      EXPECT_LT(v.body->velocity().y, 0.5f);  // not thrown up
    }
    world.DestroyImmediate(face);
    world.DestroyImmediate(*v.root);
  }
}

TEST_F(WheelColliderTest, WheelsDoNotRollOnABodyTheirBodyPassesThrough) {
  // A bike stands with its front wheel over a loose slab lying on the ground: the wheel rides on
  // the slab, or, while the two bodies ignore each other, reaches the ground through it.
  Ground();
  Vehicle bike = Bike(200);
  GameObject& slab = Box("Slab", {0, 0.1f, 0.7f}, {0.6f, 0.2f, 0.6f});
  Rigidbody& slabBody = slab.AddComponent<Rigidbody>();
  slabBody.mass = 50;
  Step(40);
  WheelHit hit;
  ASSERT_TRUE(bike.wheels[0]->GetGroundHit(hit));
  EXPECT_TRUE(hit.collider == Handle<Collider>(slab.GetComponent<BoxCollider>()));
  Physics::IgnoreCollision(*bike.body, slabBody);
  Step(40);
  ASSERT_TRUE(bike.wheels[0]->GetGroundHit(hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Ground");
  EXPECT_NEAR(hit.point.y, 0.0f, 0.01f);
}

}  // namespace
}  // namespace rl::test
