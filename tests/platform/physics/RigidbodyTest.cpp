/*
 * Checks how a Rigidbody moves, turns, sleeps and shares its pose with the Transform, by building
 * boxes in a test world, advancing time and comparing the result with hand-worked mechanics.
 * Step(n) runs n physics steps of 0.02 s, so Step(50) is one second. The interpolation and
 * relative-move tests run frames of a chosen length instead, because there the ratio of frames to
 * steps is what matters. Settings and pushes go in before the step that should feel them, and
 * poses and velocities are read back from the body, the Transform or both. Tests that loop over
 * cases destroy their objects at the end of each pass, so that the next case starts in an empty
 * spot.
 */
#include <cmath>

#include "PhysicsTestSupport.h"
#include "platform/core/Object.h"

namespace rl::test {
namespace {

class RigidbodyTest : public PhysicsFixture {};

struct ForceCase {
  ForceMode mode;
  float expectedSpeed;  // after one step, mass 2, input 10 along +Z
};

TEST_F(RigidbodyTest, ForceModesChangeVelocityByTheirOwnRule) {
  // With mass 2 and a 0.02 s step the rows come to 0.1, 0.2, 5 and 10 m/s: mass and time both
  // count, only time, only mass, or neither. The four results lie far enough apart that mixing up
  // two modes fails the 1e-4 tolerance.
  const ForceCase cases[] = {
      {ForceMode::Force, 10.0f / 2 * 0.02f},
      {ForceMode::Acceleration, 10.0f * 0.02f},
      {ForceMode::Impulse, 10.0f / 2},
      {ForceMode::VelocityChange, 10.0f},
  };
  for (const ForceCase& c : cases) {
    GameObject& go = Box("Body", {0, 10, 0}, {1, 1, 1});
    auto& rb = go.AddComponent<Rigidbody>();
    rb.mass = 2;
    rb.useGravity = false;
    rb.AddForce({0, 0, 10}, c.mode);
    Step(1);
    EXPECT_NEAR(rb.velocity().z, c.expectedSpeed, 1e-4f) << "mode " << int(c.mode);
    world.DestroyImmediate(go);
  }
}

TEST_F(RigidbodyTest, PositiveTorqueAboutUpTurnsForwardTowardsRight) {
  GameObject& go = Box("Body", {0, 10, 0}, {1, 1, 1});
  auto& rb = go.AddComponent<Rigidbody>();
  rb.useGravity = false;
  // Angular drag would pull the speed below 1 rad/s over the 25 steps and break the 1e-3 check.
  rb.angularDrag = 0;
  rb.AddTorque({0, 1, 0}, ForceMode::VelocityChange);
  Step(25);  // 0.5 rad
  EXPECT_NEAR(rb.angularVelocity().y, 1.0f, 1e-3f);
  // Vec3::Angle carries no sign, so this line alone fixes the direction of the turn: sin 0.5 =
  // 0.479 towards +X, while a turn the other way would give -0.479.
  EXPECT_GT(go.transform().forward().x, 0.4f);
  EXPECT_NEAR(Vec3::Angle(go.transform().forward(), Vec3::forward), 0.5f * Mathf::Rad2Deg, 1.0f);
}

TEST_F(RigidbodyTest, FallsAtGravityAndHonoursUseGravityAndFrozenAxes) {
  GameObject& a = Box("Falling", {0, 50, 0}, {1, 1, 1});
  auto& falling = a.AddComponent<Rigidbody>();
  GameObject& b = Box("Floating", {5, 50, 0}, {1, 1, 1});
  auto& floating = b.AddComponent<Rigidbody>();
  floating.useGravity = false;
  GameObject& c = Box("Pinned", {10, 50, 0}, {1, 1, 1});
  auto& pinned = c.AddComponent<Rigidbody>();
  pinned.constraints = RigidbodyConstraints::FreezePositionY;
  Step(50);
  EXPECT_NEAR(falling.velocity().y, -9.81f, 0.01f);
  // Updating velocity before position makes the fall in 50 steps 9.81 * 0.02² * (50 * 51 / 2) =
  // 5.00 m, not the ideal 4.905 m. The 0.15 tolerance leaves room for that 0.1 m difference.
  EXPECT_NEAR(a.transform().position().y, 50 - 0.5f * 9.81f, 0.15f);
  EXPECT_FLOAT_EQ(b.transform().position().y, 50);
  EXPECT_FLOAT_EQ(c.transform().position().y, 50);
}

TEST_F(RigidbodyTest, DragRemovesItsShareOfVelocityEachStep) {
  GameObject& go = Box("Body", {0, 10, 0}, {1, 1, 1});
  auto& rb = go.AddComponent<Rigidbody>();
  rb.useGravity = false;
  rb.drag = 1;
  rb.set_velocity({10, 0, 0});
  Step(50);
  // Drag scales the velocity by 1 - 1 * 0.02 = 0.98 a step, which leaves 3.642 after 50 steps.
  // Smooth exponential decay would leave 3.679, outside the 0.02 tolerance, so the check pins the
  // per-step rule and not just the rough amount.
  EXPECT_NEAR(rb.velocity().x, 10 * std::pow(0.98f, 50.0f), 0.02f);
}

TEST_F(RigidbodyTest, AngularVelocityIsCappedAtMaxAngularVelocity) {
  GameObject& go = Box("Body", {0, 10, 0}, {1, 1, 1});
  auto& rb = go.AddComponent<Rigidbody>();
  rb.useGravity = false;
  rb.AddTorque({0, 0, 1000}, ForceMode::VelocityChange);
  Step(2);
  // The test sets no cap before this point, so 7 is the default it relies on.
  EXPECT_NEAR(glm::length(rb.angularVelocity()), 7.0f, 0.05f);
  // 40 lies above the default cap and below the new one, so keeping it shows that the body follows
  // the field. The cap is raised first, since 40 would otherwise be over the limit in force.
  rb.maxAngularVelocity = 50;
  rb.set_angularVelocity({0, 40, 0});
  Step(1);
  EXPECT_NEAR(rb.angularVelocity().y, 40.0f, 0.5f);
}

TEST_F(RigidbodyTest, CentreOfMassIsTheVolumeWeightedCentreOfTheColliders) {
  GameObject& root = Box("Body", {0, 10, 0}, {1, 1, 1});
  GameObject& child = world.CreateObject("Ballast", &root.transform());
  child.transform().set_localPosition({3, 0, 0});
  child.AddComponent<BoxCollider>().size = {1, 1, 1};
  auto& rb = root.AddComponent<Rigidbody>();
  rb.useGravity = false;
  Step(1);
  // Two unit cubes of equal volume at x = 0 and x = 3 balance at 1.5. The child has no Rigidbody
  // of its own, so its collider counts towards the root's body.
  EXPECT_NEAR(rb.centerOfMass().x, 1.5f, 1e-4f);
  EXPECT_NEAR(rb.worldCenterOfMass().x, 1.5f, 1e-4f);
  // A push through the centre of mass does not spin it; one through the origin does.
  rb.AddForceAtPosition({0, 0, 10}, rb.worldCenterOfMass(), ForceMode::Impulse);
  EXPECT_NEAR(glm::length(rb.angularVelocity()), 0.0f, 1e-5f);
  rb.set_centerOfMass({0, 0, 0});
  rb.AddForceAtPosition({0, 0, 10}, rb.worldCenterOfMass(), ForceMode::Impulse);
  EXPECT_NEAR(glm::length(rb.angularVelocity()), 0.0f, 1e-5f);
  // The centre of mass is now the object's origin, so this push has an arm of 3 along X: (3, 0, 0)
  // × (0, 0, 10) = (0, -30, 0), a spin about Y. The spin is read with no step in between, so an
  // impulse must show in the velocity at once.
  rb.AddForceAtPosition({0, 0, 10}, root.transform().TransformPoint({3, 0, 0}), ForceMode::Impulse);
  EXPECT_GT(glm::length(rb.angularVelocity()), 0.1f);
  // Point velocity is v + ω × r.
  Vector3 p = rb.worldCenterOfMass() + Vector3(0, 2, 0);
  Vector3 expected = rb.velocity() + glm::cross(rb.angularVelocity(), Vector3(0, 2, 0));
  EXPECT_NEAR(glm::distance(rb.GetPointVelocity(p), expected), 0.0f, 1e-4f);
}

struct SlopeCase {
  float slopeDegrees;
  float staticFriction, dynamicFriction;
  PhysicMaterialCombine combine;
  float groundFriction;  // both coefficients of the slope's material
  bool slides;
};

TEST_F(RigidbodyTest, BoxOnSlopeStaysOrSlidesByItsFriction) {
  // The crate holds while the combined static friction is at least the tangent of the slope. In
  // the last row tan 20° = 0.364, so the crate's own 0.3 would slip, but Maximum picks 0.9 and it
  // stays.
  const SlopeCase cases[] = {
      {30, 0.7f, 0.5f, PhysicMaterialCombine::Minimum, 1.0f, false},  // tan 30° = 0.577 < 0.7
      {30, 0.5f, 0.4f, PhysicMaterialCombine::Minimum, 1.0f, true},   // 0.577 > 0.5
      {10, 0.3f, 0.3f, PhysicMaterialCombine::Minimum, 1.0f, false},  // tan 10° = 0.176
      {10, 0.9f, 0.9f, PhysicMaterialCombine::Minimum, 0.05f, true},  // ice wins under Minimum
      {20, 0.3f, 0.3f, PhysicMaterialCombine::Maximum, 0.9f, false},  // grip wins under Maximum
  };
  for (const SlopeCase& c : cases) {
    const float a = c.slopeDegrees * Mathf::Deg2Rad;
    const Quaternion tilt = Quat::AngleAxis(c.slopeDegrees, Vec3::right);  // +Z runs downhill
    GameObject& slope = Box("Slope", {0, 0, 0}, {20, 1, 40}, tilt);
    auto ice = std::make_shared<PhysicMaterial>();
    ice->name = "Slope";
    ice->staticFriction = ice->dynamicFriction = c.groundFriction;
    // Both materials get the same combine mode, so the result does not depend on which of two
    // different modes would take precedence.
    ice->frictionCombine = c.combine;
    slope.GetComponent<BoxCollider>()->sharedMaterial = ice;
    const Vector3 up = tilt * Vec3::up;
    // Half the slab's thickness plus half the crate's is 0.5 + 0.5 = 1, so the crate starts
    // touching the surface, with no drop to disturb the friction result.
    GameObject& box = Box("Crate", up * 1.0f, {1, 1, 1}, tilt);
    auto mat = std::make_shared<PhysicMaterial>();
    mat->staticFriction = c.staticFriction;
    mat->dynamicFriction = c.dynamicFriction;
    mat->frictionCombine = c.combine;
    box.GetComponent<BoxCollider>()->sharedMaterial = mat;
    box.AddComponent<Rigidbody>().mass = 10;
    Step(100);
    const float moved = glm::distance(box.transform().position(), up * 1.0f);
    if (c.slides) {
      EXPECT_GT(moved, 0.5f) << c.slopeDegrees << "° μs " << c.staticFriction;
      // The formula holds only when the crate's own dynamic friction is the combined one. The row
      // with ground friction 0.05 slides on that lower value, so it is checked for movement alone.
      if (c.groundFriction >= c.dynamicFriction) {
        // Sliding with the crate's dynamic friction: d = ½ g (sin a − μd cos a) t².
        float expected = 0.5f * 9.81f * (std::sin(a) - c.dynamicFriction * std::cos(a)) * 4.0f;
        // For the 30° row this is 19.62 * (0.5 - 0.4 * 0.866) = 3.01 m; the factor 4 is t² for the
        // 2 s of Step(100).
        EXPECT_NEAR(moved, expected, 0.12f * expected);
      }
    } else {
      EXPECT_LT(moved, 0.01f) << c.slopeDegrees << "° μs " << c.staticFriction;
    }
    world.DestroyImmediate(box);
    world.DestroyImmediate(slope);
  }
}

TEST_F(RigidbodyTest, FrozenRollKeepsRollUnderASideForceWhateverTheHeading) {
  // At heading 0 the body's forward axis and world Z coincide, so a lock about either would pass.
  // At 90° the body rolls about world X, and a lock about world Z would let the roll through.
  for (float heading : {0.0f, 90.0f, 217.0f}) {
    // The unfrozen run is the control: it proves that the same push does roll the box, so the
    // frozen result cannot pass merely because the push is too weak.
    for (bool frozen : {true, false}) {
      const Quaternion q = Quat::AngleAxis(heading, Vec3::up);
      GameObject& go = Box("Bike", {0, 10, 0}, {0.5f, 1.0f, 2.0f}, q);
      auto& rb = go.AddComponent<Rigidbody>();
      rb.mass = 100;
      rb.useGravity = false;
      if (frozen) rb.constraints = RigidbodyConstraints::FreezeRotationZ;
      for (int i = 0; i < 50; ++i) {
        // A push on the bike's right side above its centre: pure roll torque.
        rb.AddForceAtPosition(go.transform().right() * 200.0f, go.transform().TransformPoint({0, 0.5f, 0}));
        Step(1);
      }
      // This is the sine of the roll angle: 0 while the right axis is level, whatever the heading.
      const float tilt = std::fabs(Vec3::Dot(go.transform().right(), Vec3::up));
      if (frozen) {
        EXPECT_LT(tilt, 1e-3f) << "heading " << heading;
        // The lock must stop the rotation only. The sideways push of 200 on mass 100 still
        // accelerates the body along its right, to roughly 2 m/s after one second.
        EXPECT_GT(rb.velocity().x * go.transform().right().x + rb.velocity().z * go.transform().right().z,
                  0.5f);
      } else {
        EXPECT_GT(tilt, 0.1f) << "heading " << heading;
      }
      world.DestroyImmediate(go);
    }
  }
}

TEST_F(RigidbodyTest, SwitchingKinematicAndBackLeavesTheBodyWhereItWas) {
  Ground();
  GameObject& go = Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
  auto& rb = go.AddComponent<Rigidbody>();
  Step(50);
  const Vector3 rest = go.transform().position();
  rb.isKinematic = true;
  Step(25);
  EXPECT_NEAR(glm::distance(go.transform().position(), rest), 0.0f, 1e-4f);
  EXPECT_FALSE(rb.IsSleeping());
  rb.isKinematic = false;
  Step(25);
  // The bound is looser than in the kinematic phase because the body rests on its contact with the
  // ground again and may settle slightly.
  EXPECT_NEAR(glm::distance(go.transform().position(), rest), 0.0f, 2e-3f);
  EXPECT_NEAR(glm::length(rb.velocity()), 0.0f, 0.05f);
}

TEST_F(RigidbodyTest, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
  Ground();
  GameObject& pusher = Box("Pusher", {-2, 0.5f, 0}, {1, 1, 1});
  auto& kin = pusher.AddComponent<Rigidbody>();
  kin.isKinematic = true;
  GameObject& crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
  crate.AddComponent<Rigidbody>();
  Step(10);
  for (int i = 0; i < 100; ++i) {
    pusher.transform().Translate({0.02f, 0, 0}, false);  // 1 m/s, as an animation would
    Step(1);
  }
  EXPECT_NEAR(kin.position().x, 0.0f, 1e-3f);  // the body went where the transform went
  // The pusher travels 100 * 0.02 = 2 m and ends at x = 0 with its face at 0.5, so a crate of half
  // width 0.5 must be at about x = 1. The limit of 0.9 leaves a little slack.
  EXPECT_GT(crate.transform().position().x, 0.9f);
}

TEST_F(RigidbodyTest, InterpolationShowsInBetweenPosesWhileTheBodyKeepsItsTruePose) {
  GameObject& smooth = Box("Smooth", {0, 10, 0}, {1, 1, 1});
  auto& a = smooth.AddComponent<Rigidbody>();
  a.useGravity = false;
  a.interpolation = RigidbodyInterpolation::Interpolate;
  a.set_velocity({1, 0, 0});
  GameObject& plain = Box("Plain", {0, 20, 0}, {1, 1, 1});
  auto& b = plain.AddComponent<Rigidbody>();
  b.useGravity = false;
  b.set_velocity({1, 0, 0});
  // Frames of 0.01 s: a physics step every other frame.
  world.RunFrames(2, 0.01);  // one step: bodies at x = 0.02
  world.Frame(0.01);         // half way to the next step
  EXPECT_NEAR(a.position().x, 0.02f, 1e-5f);
  // The shown pose lies between the last two simulated ones, here half way from 0 to 0.02, so it
  // trails the body by up to one step. The body without interpolation shows 0.02 directly.
  EXPECT_NEAR(smooth.transform().position().x, 0.01f, 1e-5f);
  EXPECT_NEAR(plain.transform().position().x, 0.02f, 1e-5f);
  world.RunFrames(20, 0.01);  // ten more steps, half way again
  EXPECT_NEAR(a.position().x, 0.22f, 1e-4f);
  EXPECT_NEAR(smooth.transform().position().x, 0.21f, 1e-4f);
  // Moving the transform teleports the body.
  smooth.transform().set_position({5, 10, 0});
  world.Frame(0.01);
  // This frame completes a step, so the body moves on from the teleported pose by 0.02 and keeps
  // its velocity. The shown pose is at the start of the new interval, 5.0; blending from the old
  // place near 0.22 would smear the jump.
  EXPECT_NEAR(a.position().x, 5.02f, 1e-4f);
  EXPECT_NEAR(smooth.transform().position().x, 5.0f, 1e-4f);
}

TEST_F(RigidbodyTest, SleepingBodyWakesWhenPushed) {
  GameObject& go = Box("Body", {0, 10, 0}, {1, 1, 1});
  auto& rb = go.AddComponent<Rigidbody>();
  Step(1);
  rb.Sleep();
  Step(10);
  EXPECT_TRUE(rb.IsSleeping());
  // One step of falling is 9.81 * 0.02² = 0.0039 m. The ten steps asleep must add nothing,
  // although gravity is still switched on.
  EXPECT_NEAR(go.transform().position().y, 10 - 9.81f * 0.02f * 0.02f, 1e-3f);
  rb.AddForce({0, 100, 0});
  // The push wakes the body at the call itself, before a step has run.
  EXPECT_FALSE(rb.IsSleeping());
  Step(1);
  EXPECT_GT(rb.velocity().y, 0.0f);
}

TEST_F(RigidbodyTest, CopiedBodyIsIndependentOfItsSource) {
  GameObject& go = Box("Body", {0, 10, 0}, {1, 1, 1});
  go.AddComponent<Rigidbody>().useGravity = false;
  GameObject& copy = world.Instantiate(go, {5, 10, 0}, Quat::identity);
  auto* rb = copy.GetComponent<Rigidbody>();
  ASSERT_NE(rb, nullptr);
  rb->set_velocity({0, 0, 1});
  Step(50);
  EXPECT_NEAR(copy.transform().position().z, 1.0f, 1e-3f);
  EXPECT_NEAR(go.transform().position().z, 0.0f, 1e-6f);
  // Source and copy each have a body in the simulation; a shared one would be counted once.
  EXPECT_EQ(physics.bodyCount(), 2);
}

// Moves its body relative to the body's pose every frame, as a rider's roll correction does
// (MoveRotation(rotation() * delta) in Update), and counts the physics steps.
class RelativeMover : public Component {
 public:
  Vector3 stepMove{0.1f, 0, 0};
  float stepTurnDegrees = 5;
  int steps = 0;  // steps that had a move waiting
  // The flag is set by the first Update and stays set, because every later frame asks again. A
  // step that runs before that first Update has no move to apply and is not counted.
  void FixedUpdate() override {
    if (asked_) ++steps;
  }
  void Update() override {
    asked_ = true;
    // The component is dereferenced without a check, so the object needs its Rigidbody before
    // frames run.
    Rigidbody& rb = *GetComponent<Rigidbody>();
    rb.MovePosition(rb.position() + stepMove);
    rb.MoveRotation(rb.rotation() * Quat::Euler(0, stepTurnDegrees, 0));
  }

 private:
  bool asked_ = false;
};

TEST_F(RigidbodyTest, RelativeMovesEachFrameApplyOncePerStepWhateverTheFrameLength) {
  // A waiting move is not part of the pose read back: with several frames between two steps the
  // last frame's move wins instead of every frame's move adding up.
  for (double frame : {0.02, 0.005, 0.001}) {
    GameObject& go = Box("Body", {0, 10, 0}, {1, 1, 1});
    auto& rb = go.AddComponent<Rigidbody>();
    rb.useGravity = false;
    auto& mover = go.AddComponent<RelativeMover>();
    // This gives 10, 40 or 200 frames for the same 0.2 s. Rounding matters because a quotient just
    // under a whole number would lose a frame if truncated.
    world.RunFrames(int(std::lround(0.2 / frame)), frame);
    // Without this guard, a run in which no step had a move waiting would compare zero with zero
    // and pass.
    ASSERT_GT(mover.steps, 5) << "frame " << frame;
    const int moved = mover.steps;
    // The expected distance comes from the counted steps, not from the time: nine steps give 0.9 m
    // and 45°. At 0.001 s there are 20 frames to a step, so moves that added up would give 2 m a
    // step instead of 0.1.
    EXPECT_NEAR(rb.position().x, 0.1f * float(moved), 2e-3f) << "frame " << frame;
    EXPECT_NEAR(Quat::Angle(rb.rotation(), Quat::identity), 5.0f * float(moved), 0.1f) << "frame " << frame;
    EXPECT_NEAR(go.transform().eulerAngles().y, 5.0f * float(moved), 0.1f) << "frame " << frame;
    world.DestroyImmediate(go);
  }
}

TEST_F(RigidbodyTest, PoseReadsTheSimulatedPoseUntilTheStepAppliesAMove) {
  GameObject& go = Box("Body", {0, 10, 0}, {1, 1, 1});
  auto& rb = go.AddComponent<Rigidbody>();
  rb.useGravity = false;
  Step(1);
  rb.MovePosition({3, 10, 0});
  rb.MoveRotation(Quat::Euler(0, 90, 0));
  EXPECT_NEAR(glm::distance(rb.position(), Vector3(0, 10, 0)), 0.0f, 1e-5f);
  EXPECT_NEAR(Quat::Angle(rb.rotation(), Quat::identity), 0.0f, 1e-3f);
  Step(1);
  // One step covers the whole 3 m and the quarter turn, even though the body is dynamic and not
  // kinematic.
  EXPECT_NEAR(glm::distance(rb.position(), Vector3(3, 10, 0)), 0.0f, 1e-4f);
  EXPECT_NEAR(Quat::Angle(rb.rotation(), Quat::Euler(0, 90, 0)), 0.0f, 0.05f);
}

TEST_F(RigidbodyTest, ABodyPutSomewhereByItsTransformIsThereWhateverMoveWasAskedForBefore) {
  // A rider's bike turns itself every frame (MoveRotation from rotation()); a respawn later in the
  // same frame sets its Transform upright on the route. The respawn's pose is the body's at once,
  // and the turn worked out from the old pose does not undo it at the next step.
  GameObject& go = Box("Bike", {0, 10, 0}, {0.4f, 0.5f, 1.8f});
  auto& rb = go.AddComponent<Rigidbody>();
  rb.useGravity = false;
  go.transform().set_rotation(Quat::Euler(0, 90, 180));  // lying on its back
  Step(1);
  rb.MoveRotation(rb.rotation() * Quat::Euler(0, 5, 0));
  go.transform().SetPositionAndRotation({40, 2, 7}, Quat::Euler(0, 170, 0));
  // Read before the next step, so setting the Transform must reach the body's own pose
  // immediately.
  EXPECT_NEAR(glm::distance(rb.position(), Vector3(40, 2, 7)), 0.0f, 1e-5f);
  EXPECT_NEAR(Quat::Angle(rb.rotation(), Quat::Euler(0, 170, 0)), 0.0f, 0.05f);
  Step(1);
  EXPECT_NEAR(glm::distance(go.transform().position(), Vector3(40, 2, 7)), 0.0f, 1e-3f);
  EXPECT_NEAR(Quat::Angle(go.transform().rotation(), Quat::Euler(0, 170, 0)), 0.0f, 0.05f);
  // A turn asked for after the Transform was set is turned from the new pose.
  go.transform().set_rotation(Quat::Euler(0, 10, 0));
  // rotation() must already return the 10° just set, giving 10 + 5 = 15°. Reading the pose of the
  // last step would give 175°.
  rb.MoveRotation(rb.rotation() * Quat::Euler(0, 5, 0));
  Step(1);
  EXPECT_NEAR(Quat::Angle(go.transform().rotation(), Quat::Euler(0, 15, 0)), 0.0f, 0.05f);
}

}  // namespace
}  // namespace rl::test
