// Math tests: hand-computed values in the game's left-handed convention (Y up, +Z forward,
// +X right; a positive turn about +Y takes +Z towards +X).
#include "platform/core/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace rl {
namespace {

// Allowed difference per component, not for the length of the difference vector.
constexpr float kVecTol = 1e-5f;
// In degrees.
constexpr float kAngleTol = 1e-3f;

::testing::AssertionResult VecNear(const Vector3& a, const Vector3& b, float tol = kVecTol) {
  // Written as "near enough" comparisons joined by &&, so a NaN in any component makes the check
  // fail: each comparison with NaN is false.
  if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

// Same rotation (q and -q are the same rotation).
::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b, float tol = 1e-4f) {
  // For unit quaternions the dot product is the cosine of half the angle between them, and 1 or -1
  // for the same rotation. The cosine is flat near 1, so this is a coarse check: 0.9999 still lets
  // through a difference of about 1.6 degrees. The length counts too, so a result that was not
  // normalised fails.
  if (std::fabs(std::fabs(Quat::Dot(a, b)) - 1.0f) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "quats (" << a.w << ", " << a.x << ", " << a.y << ", " << a.z
                                       << ") vs (" << b.w << ", " << b.x << ", " << b.y << ", " << b.z << ")";
}

// Euler angles read back: each in [0, 360) and equal to the expected ones modulo 360.
::testing::AssertionResult EulerNear(const Vector3& got, const Vector3& want, float tol = kAngleTol) {
  for (int i = 0; i < 3; ++i) {
    // The range test is negated so that NaN fails it. DeltaAngle then compares around the circle,
    // so 359.9999 counts as close to 0, where a plain difference would be almost 360.
    if (!(got[i] >= 0.0f && got[i] < 360.0f) || std::fabs(Mathf::DeltaAngle(want[i], got[i])) > tol) {
      return ::testing::AssertionFailure() << "euler (" << got.x << ", " << got.y << ", " << got.z << ") vs ("
                                           << want.x << ", " << want.y << ", " << want.z << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

// --- AngleAxis / Euler on basis vectors ----------------------------------------------------

struct AxisCase {
  // One row says that turning `in` by `degrees` about `axis` must give `out`.
  float degrees;
  Vector3 axis, in, out;
};

TEST(QuatTest, AngleAxisRotatesBasisVectorsLeftHanded) {
  // The rows for quarter turns pin down the sign of rotation about each axis. A right-handed
  // convention would flip them: 90 about up would take forward to left instead of right.
  const std::vector<AxisCase> cases = {
      {90, Vec3::up, Vec3::forward, Vec3::right},  // turn right
      {90, Vec3::up, Vec3::right, Vec3::back},
      {-90, Vec3::up, Vec3::forward, Vec3::left},
      {180, Vec3::up, Vec3::forward, Vec3::back},
      {270, Vec3::up, Vec3::forward, Vec3::left},
      {90, Vec3::right, Vec3::forward, Vec3::down},  // nose down
      {90, Vec3::right, Vec3::up, Vec3::forward},
      {-90, Vec3::right, Vec3::forward, Vec3::up},
      {90, Vec3::forward, Vec3::right, Vec3::up},
      {90, Vec3::forward, Vec3::up, Vec3::left},
      {90, Vec3::forward, Vec3::forward, Vec3::forward},
      {90, Vector3(0, 5, 0), Vec3::forward, Vec3::right},  // axis is normalised
      {45, Vec3::up, Vec3::forward, Vector3(std::sqrt(0.5f), 0, std::sqrt(0.5f))},
      {0, Vec3::up, Vec3::right, Vec3::right},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.degrees << " deg");
    EXPECT_TRUE(VecNear(Quat::AngleAxis(c.degrees, c.axis) * c.in, c.out));
  }
}

struct EulerCase {
  Vector3 euler, in, out;
};

// Euler holds pitch in x, heading in y and roll in z. The order shows where two angles meet: for
// (90, 90, 0) pitch first takes forward to down, and heading leaves down alone. Heading first
// would take forward to right, which pitch about X would not move. For (30, 90, 0) pitch gives (0,
// -0.5, 0.866), and heading turns its z into x.
TEST(QuatTest, EulerAppliesRollThenPitchThenHeading) {
  const float s30 = 0.5f, c30 = std::sqrt(3.0f) / 2.0f, r2 = std::sqrt(0.5f);
  const std::vector<EulerCase> cases = {
      {{0, 90, 0}, Vec3::forward, Vec3::right},    {{0, -90, 0}, Vec3::forward, Vec3::left},
      {{90, 0, 0}, Vec3::forward, Vec3::down},     {{0, 0, 90}, Vec3::right, Vec3::up},
      {{90, 90, 0}, Vec3::forward, Vec3::down},    {{90, 90, 0}, Vec3::up, Vec3::right},
      {{0, 90, 90}, Vec3::right, Vec3::up},        {{0, 90, 90}, Vec3::up, Vec3::forward},
      {{30, 0, 0}, Vec3::forward, {0, -s30, c30}}, {{-30, 0, 0}, Vec3::forward, {0, s30, c30}},
      {{0, 45, 0}, Vec3::forward, {r2, 0, r2}},    {{30, 90, 0}, Vec3::forward, {c30, -s30, 0}},
      {{0, 180, 0}, Vec3::right, Vec3::left},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "Euler(" << c.euler.x << ", " << c.euler.y << ", " << c.euler.z << ")");
    EXPECT_TRUE(VecNear(Quat::Euler(c.euler) * c.in, c.out));
    EXPECT_TRUE(VecNear(Quat::Euler(c.euler.x, c.euler.y, c.euler.z) * c.in, c.out));
  }
  // In a product the rightmost rotation acts on the vector first, so roll stands last and heading
  // first.
  EXPECT_TRUE(SameRotation(
      Quat::Euler(10, 20, 30),
      Quat::AngleAxis(20, Vec3::up) * Quat::AngleAxis(10, Vec3::right) * Quat::AngleAxis(30, Vec3::forward)));
}

// --- Euler → quaternion → Euler -----------------------------------------------------------

struct RoundTripCase {
  // `expected` is the triple read back, which can differ from `in` and still describe the same
  // rotation.
  Vector3 in, expected;
};

// Read-back angles lie in [0, 360), with pitch within 90 degrees of level. So -30 comes back as
// 330 and 730 as 10, while pitch 120 becomes 180 - 120 = 60 with heading and roll both turned by
// 180.
TEST(QuatTest, EulerRoundTripReadsBackIn0To360) {
  const std::vector<RoundTripCase> cases = {
      {{0, 0, 0}, {0, 0, 0}},
      {{0, 90, 0}, {0, 90, 0}},
      {{0, 180, 0}, {0, 180, 0}},
      {{0, 270, 0}, {0, 270, 0}},
      {{0, -90, 0}, {0, 270, 0}},
      {{0, 360, 0}, {0, 0, 0}},
      {{0, 730, 0}, {0, 10, 0}},
      {{30, 0, 0}, {30, 0, 0}},
      {{-30, 0, 0}, {330, 0, 0}},
      {{-89, 0, 0}, {271, 0, 0}},
      {{0, 0, 90}, {0, 0, 90}},
      {{0, 0, 180}, {0, 0, 180}},
      {{0, 0, 270}, {0, 0, 270}},
      {{0, 0, -45}, {0, 0, 315}},
      {{10, 20, 30}, {10, 20, 30}},
      {{45, 90, 180}, {45, 90, 180}},
      {{-60, -120, 30}, {300, 240, 30}},
      {{80, 350, -170}, {80, 350, 190}},
      {{300, 200, 100}, {300, 200, 100}},
      // Pitch beyond ±90 reads back as the equivalent canonical triple.
      {{180, 0, 0}, {0, 180, 180}},
      {{120, 0, 0}, {60, 180, 180}},
      {{0, 180, 180}, {0, 180, 180}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Euler(" << c.in.x << ", " << c.in.y << ", " << c.in.z << ")");
    const Quaternion q = Quat::Euler(c.in);
    const Vector3 back = Quat::EulerAngles(q);
    EXPECT_TRUE(EulerNear(back, c.expected));
    // Guards the changed triples: whatever numbers come back must still build the rotation they
    // were read from.
    EXPECT_TRUE(SameRotation(Quat::Euler(back), q));
  }
}

// Compared without tolerance, so an unrotated object may not read back as a tiny angle or as just
// under 360.
TEST(QuatTest, EulerAnglesOfIdentityIsExactlyZero) {
  const Vector3 e = Quat::EulerAngles(Quat::identity);
  EXPECT_EQ(e.x, 0.0f);
  EXPECT_EQ(e.y, 0.0f);
  EXPECT_EQ(e.z, 0.0f);
}

// Heading has to agree with the y of EulerAngles exactly, so callers can swap one for the other
// without results drifting. A change to the arithmetic of one has to be made in the other as well.
TEST(QuatTest, HeadingIsEulerAnglesYToTheBit) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> angle(-400, 400);
  // The special inputs come first: the identity, the zero quaternion, one of length 2, both poles
  // and a pitch just short of one.
  std::vector<Quaternion> qs = {
      Quat::identity,         Quaternion(0, 0, 0, 0),    Quaternion(2, 0, 0, 0),
      Quat::Euler(90, 30, 0), Quat::Euler(-90, 200, 40), Quat::Euler(89.999f, 10, 5)};
  for (int i = 0; i < 2000; ++i) qs.push_back(Quat::Euler(angle(rng), angle(rng), angle(rng)));
  // Exact poles with random heading and roll, scaled by 1.5 so that the special pole handling also
  // meets quaternions that are not of unit length.
  for (int i = 0; i < 200; ++i)
    qs.push_back(Quat::Euler(i % 2 ? 90.0f : -90.0f, angle(rng), angle(rng)) * 1.5f);
  for (const Quaternion& q : qs) {
    SCOPED_TRACE(::testing::Message() << q.w << " " << q.x << " " << q.y << " " << q.z);
    // NaN does not equal itself, so this also demands a real number for every input, the zero
    // quaternion included.
    EXPECT_EQ(Quat::Heading(q), Quat::EulerAngles(q).y);
  }
}

// At pitch 90 or -90, heading and roll turn about the same vertical axis, so only their
// combination can be recovered. It is all put in heading and roll reads 0: (90, 30, 20) gives 30 -
// 20 = 10, (-90, 30, 20) gives 30 + 20 = 50, and (90, 0, 90) gives -90, read as 270.
TEST(QuatTest, GimbalLockPitch90PutsTheTurnInHeading) {
  const std::vector<RoundTripCase> cases = {
      {{90, 0, 0}, {90, 0, 0}},       {{90, 30, 0}, {90, 30, 0}},
      {{90, 30, 20}, {90, 10, 0}},    // pitch +90: heading and roll combine as y - z
      {{-90, 30, 20}, {270, 50, 0}},  // pitch -90: as y + z
      {{270, 45, 0}, {270, 45, 0}},   {{90, 0, 90}, {90, 270, 0}},
      {{-90, 180, 0}, {270, 180, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Euler(" << c.in.x << ", " << c.in.y << ", " << c.in.z << ")");
    const Quaternion q = Quat::Euler(c.in);
    const Vector3 back = Quat::EulerAngles(q);
    // The tolerance is ten times wider than elsewhere, because near the pole small rounding errors
    // in the quaternion grow into larger angle errors.
    EXPECT_TRUE(EulerNear(back, c.expected, 1e-2f));
    EXPECT_TRUE(SameRotation(Quat::Euler(back), q));
  }
  // Stable for every heading at the pole, not just a lucky few.
  for (float y = 0; y < 360; y += 7.5f) {
    SCOPED_TRACE(y);
    EXPECT_TRUE(EulerNear(Quat::EulerAngles(Quat::Euler(90, y, 0)), {90, y, 0}, 1e-2f));
    EXPECT_TRUE(EulerNear(Quat::EulerAngles(Quat::Euler(-90, y, 0)), {270, y, 0}, 1e-2f));
  }
  // Just off the pole the rotation still survives the round trip.
  for (float x : {89.99f, 89.999f, 89.9999f, -89.9999f}) {
    SCOPED_TRACE(x);
    // Only the rotation is compared, not the triple: this close to the pole heading and roll can
    // hardly be told apart, and either split of the turn is acceptable.
    const Quaternion q = Quat::Euler(x, 40, 15);
    EXPECT_TRUE(SameRotation(Quat::Euler(Quat::EulerAngles(q)), q));
  }
}

// --- LookRotation, FromToRotation, Slerp ---------------------------------------------------

TEST(QuatTest, LookRotationHeadings) {
  struct Case {
    Vector3 dir, euler;
  };
  // Directions need not have unit length, as (1, 0, 1) shows. Straight up and down are the hard
  // rows, since there the default up vector gives no sideways axis.
  const std::vector<Case> cases = {
      {Vec3::forward, {0, 0, 0}}, {Vec3::right, {0, 90, 0}},
      {Vec3::back, {0, 180, 0}},  {Vec3::left, {0, 270, 0}},
      {{1, 0, 1}, {0, 45, 0}},    {{0, -1, 1}, {45, 0, 0}},  // looking down is positive pitch
      {Vec3::down, {90, 0, 0}},                              // parallel to up: stable, heading 0
      {Vec3::up, {270, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dir.x << ", " << c.dir.y << ", " << c.dir.z);
    const Quaternion q = Quat::LookRotation(c.dir);
    EXPECT_TRUE(EulerNear(Quat::EulerAngles(q), c.euler, 1e-2f));
    EXPECT_TRUE(VecNear(q * Vec3::forward, Vec3::Normalized(c.dir)));
  }
  // A zero vector has no direction; the result is no rotation rather than NaN.
  EXPECT_TRUE(SameRotation(Quat::LookRotation(Vec3::zero), Quat::identity));
  // Looking ahead with +X as up is a pure roll. A roll of 90 takes up to left, so getting it to
  // right needs -90, which reads back as 270.
  const Quaternion rolled = Quat::LookRotation(Vec3::forward, Vec3::right);
  EXPECT_TRUE(VecNear(rolled * Vec3::up, Vec3::right));
  EXPECT_TRUE(EulerNear(Quat::EulerAngles(rolled), {0, 0, 270}));
  // Up not perpendicular to forward: forward is kept exactly, up is the closest perpendicular.
  const Quaternion tilted = Quat::LookRotation(Vec3::forward, {0, 1, 1});
  EXPECT_TRUE(VecNear(tilted * Vec3::forward, Vec3::forward));
  // Taking the part along forward out of (0, 1, 1) leaves (0, 1, 0).
  EXPECT_TRUE(VecNear(tilted * Vec3::up, Vec3::up));
}

TEST(QuatTest, FromToSlerpAngleRotateTowards) {
  EXPECT_TRUE(VecNear(Quat::FromToRotation(Vec3::forward, Vec3::right) * Vec3::forward, Vec3::right));
  // Opposite vectors have a zero cross product, so they do not determine an axis. Any half turn
  // that reaches the target is accepted; the axis is not checked.
  EXPECT_TRUE(VecNear(Quat::FromToRotation(Vec3::forward, Vec3::back) * Vec3::forward, Vec3::back));
  // Lengths 2 and 3 must not matter, only the directions.
  EXPECT_TRUE(VecNear(Quat::FromToRotation({0, 2, 0}, {3, 0, 0}) * Vec3::up, Vec3::right));

  const Quaternion a = Quat::identity, b = Quat::AngleAxis(90, Vec3::up);
  EXPECT_NEAR(Quat::Angle(a, b), 90.0f, 1e-3f);
  EXPECT_NEAR(Quat::Angle(b, a), 90.0f, 1e-3f);
  EXPECT_NEAR(Quat::Angle(a, Quat::AngleAxis(270, Vec3::up)), 90.0f, 1e-3f);  // short way
  // The cosine of half of 0.01 degrees differs from 1 by about 4e-9, less than a float can show.
  // An angle taken from acos of a float dot product would come out as 0 and miss this tolerance.
  EXPECT_NEAR(Quat::Angle(a, Quat::AngleAxis(0.01f, Vec3::up)), 0.01f, 1e-4f);
  EXPECT_TRUE(SameRotation(Quat::Slerp(a, b, 0.5f), Quat::AngleAxis(45, Vec3::up)));
  EXPECT_TRUE(SameRotation(Quat::Slerp(a, b, 2.0f), b));  // clamped
  // Twice the way to 90 degrees carries on to 180, where the clamped version above stops at the
  // target.
  EXPECT_TRUE(SameRotation(Quat::SlerpUnclamped(a, b, 2.0f), Quat::AngleAxis(180, Vec3::up)));
  // Halfway between two rotations Lerp and Slerp agree by symmetry. Lerp must normalise for this
  // to pass: the plain average of these two has length 0.92.
  EXPECT_TRUE(SameRotation(Quat::Lerp(a, b, 0.5f), Quat::AngleAxis(45, Vec3::up)));
  // Short way: 270° about up is 90° the other way.
  EXPECT_TRUE(
      SameRotation(Quat::Slerp(a, Quat::AngleAxis(270, Vec3::up), 0.5f), Quat::AngleAxis(-45, Vec3::up)));
  // The last argument is a limit in degrees, not a fraction. A step larger than the remaining
  // angle, like the 500 below, ends on the target instead of passing it.
  EXPECT_TRUE(SameRotation(Quat::RotateTowards(a, b, 30), Quat::AngleAxis(30, Vec3::up)));
  EXPECT_TRUE(SameRotation(Quat::RotateTowards(a, b, 500), b));
  EXPECT_TRUE(SameRotation(Quat::Inverse(b) * b, Quat::identity));

  float deg = 0;
  Vector3 axis;
  Quat::ToAngleAxis(Quat::AngleAxis(60, Vec3::right), deg, axis);
  EXPECT_NEAR(deg, 60.0f, 1e-3f);
  EXPECT_TRUE(VecNear(axis, Vec3::right));
}

TEST(MathTest, TRSComposesScaleRotationTranslation) {
  // The point (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and moved to (3, 2, 3). Moving
  // before turning would give another point. The fourth component must be 1, or the translation
  // would drop out.
  const Matrix4 m = TRS({1, 2, 3}, Quat::AngleAxis(90, Vec3::up), {2, 2, 2});
  const Vector4 p = m * Vector4(0, 0, 1, 1);  // forward, scaled 2, turned right, moved
  EXPECT_TRUE(VecNear(Vector3(p), {3, 2, 3}));
  const Vector4 back = glm::inverse(m) * p;
  EXPECT_TRUE(VecNear(Vector3(back), Vec3::forward));
}

// --- Vec3 ----------------------------------------------------------------------------------

TEST(Vec3Test, Basics) {
  EXPECT_TRUE(VecNear(Vec3::Normalized({0, 3, 4}), {0, 0.6f, 0.8f}));
  // A vector this short counts as having no direction and gives exactly zero instead of being
  // blown up to unit length.
  EXPECT_EQ(Vec3::Normalized({1e-6f, 0, 0}), Vec3::zero);
  EXPECT_EQ(Vec3::Normalized(Vec3::zero), Vec3::zero);
  EXPECT_FLOAT_EQ(Vec3::Magnitude({0, 3, 4}), 5.0f);
  EXPECT_FLOAT_EQ(Vec3::Distance({1, 1, 1}, {1, 4, 5}), 5.0f);
  // The formula is the usual one: (0, 1, 0) x (0, 0, 1) = (1, 0, 0). Swapping the arguments flips
  // the sign.
  EXPECT_TRUE(VecNear(Vec3::Cross(Vec3::up, Vec3::forward), Vec3::right));
  EXPECT_NEAR(Vec3::Angle(Vec3::forward, Vec3::right), 90.0f, 1e-4f);
  EXPECT_NEAR(Vec3::Angle(Vec3::forward, Vec3::back), 180.0f, 1e-4f);
  // The sign is that of the turn about the third argument, positive for up when going from forward
  // to right, matching AngleAxis.
  EXPECT_NEAR(Vec3::SignedAngle(Vec3::forward, Vec3::right, Vec3::up), 90.0f, 1e-4f);
  EXPECT_NEAR(Vec3::SignedAngle(Vec3::forward, Vec3::left, Vec3::up), -90.0f, 1e-4f);
  EXPECT_TRUE(VecNear(Vec3::Lerp(Vec3::zero, {10, 0, 0}, 2.0f), {10, 0, 0}));
  EXPECT_TRUE(VecNear(Vec3::LerpUnclamped(Vec3::zero, {10, 0, 0}, 2.0f), {20, 0, 0}));
  // Length is interpolated as well as direction: halfway between lengths 1 and 3 the result is 2
  // long, at 45 degrees.
  EXPECT_TRUE(VecNear(Vec3::Slerp(Vec3::forward, Vec3::right * 3.0f, 0.5f),
                      Vector3(std::sqrt(0.5f), 0, std::sqrt(0.5f)) * 2.0f));
  // Opposite directions leave the plane of the turn open, so only the length is checked. A plain
  // average would collapse to zero.
  EXPECT_NEAR(Vec3::Magnitude(Vec3::Slerp(Vec3::forward, Vec3::back, 0.5f)), 1.0f, 1e-5f);
  EXPECT_TRUE(VecNear(Vec3::MoveTowards(Vec3::zero, {10, 0, 0}, 3), {3, 0, 0}));
  EXPECT_TRUE(VecNear(Vec3::MoveTowards(Vec3::zero, {10, 0, 0}, 30), {10, 0, 0}));
  EXPECT_TRUE(VecNear(Vec3::Project({3, 4, 0}, {2, 0, 0}), {3, 0, 0}));
  EXPECT_TRUE(VecNear(Vec3::ProjectOnPlane({3, 4, 0}, Vec3::up), {3, 0, 0}));
  EXPECT_TRUE(VecNear(Vec3::Reflect({1, -1, 0}, Vec3::up), {1, 1, 0}));
  EXPECT_TRUE(VecNear(Vec3::ClampMagnitude({0, 3, 4}, 1), {0, 0.6f, 0.8f}));
  // A vector of length 0.5 is already under the limit and must not be stretched to it.
  EXPECT_TRUE(VecNear(Vec3::ClampMagnitude({0, 0.3f, 0.4f}, 1), {0, 0.3f, 0.4f}));
  EXPECT_TRUE(VecNear(Vec3::Scale({1, 2, 3}, {4, 5, 6}), {4, 10, 18}));
}

// The velocity is passed by reference and carries over from step to step, so the caller has to
// keep it between calls. The 600 steps cover 10 s, many times the smoothing time of 0.3 s.
TEST(Vec3Test, SmoothDampReachesTargetWithoutOvershoot) {
  Vector3 cur = Vec3::zero, vel = Vec3::zero;
  const Vector3 target{10, -5, 2};
  for (int i = 0; i < 600; ++i) {
    cur = Vec3::SmoothDamp(cur, target, vel, 0.3f, 1.0f / 60.0f);
    // The motion starts at the origin, so the target is also the direction of travel. The product
    // turns negative once the point has passed the target; the small slack is for rounding.
    EXPECT_GE(Vec3::Dot(target - cur, target), -1e-4f);
  }
  EXPECT_TRUE(VecNear(cur, target, 1e-3f));
}

// --- Mathf ---------------------------------------------------------------------------------

TEST(MathfTest, DeltaAngleAndLerpAngleWrapAround) {
  struct Case {
    float a, b, delta;
  };
  // The result is the shortest signed turn from a to b, in (-180, 180]. A half turn comes out as
  // +180, also for 0 to -540, and 190 as -170.
  const std::vector<Case> cases = {{350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {0, 190, -170},  {720, 0, 0},
                                   {-10, 10, 20}, {0, -540, 180}, {90, 90, 0},   {1080, 1170, 90}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " -> " << c.b);
    EXPECT_NEAR(Mathf::DeltaAngle(c.a, c.b), c.delta, 1e-3f);
  }
  // LerpAngle adds part of the short turn to its first argument and does not wrap the sum: halfway
  // from 350 to 10 is 360, a quarter of the way 355 and the whole way 370. DeltaAngle is used here
  // so that 360 and 0 both pass.
  EXPECT_NEAR(Mathf::DeltaAngle(0, Mathf::LerpAngle(350, 10, 0.5f)), 0.0f, 1e-3f);
  EXPECT_NEAR(Mathf::LerpAngle(350, 10, 0.25f), 355.0f, 1e-3f);
  EXPECT_NEAR(Mathf::LerpAngle(10, 350, 0.5f), 0.0f, 1e-3f);
  EXPECT_NEAR(Mathf::LerpAngle(350, 10, 2.0f), 370.0f, 1e-3f);  // t clamped to 1
  EXPECT_NEAR(Mathf::MoveTowardsAngle(350, 10, 5), 355.0f, 1e-3f);
  // The step of 50 is more than the 20 degrees left, so it stops at the target, which may be
  // written as 10 or 370.
  EXPECT_NEAR(Mathf::DeltaAngle(0, Mathf::MoveTowardsAngle(350, 10, 50)), 10.0f, 1e-3f);
}

TEST(MathfTest, ScalarHelpers) {
  EXPECT_FLOAT_EQ(Mathf::Clamp(5.0f, 0.0f, 1.0f), 1.0f);
  EXPECT_EQ(Mathf::Clamp(-5, 0, 3), 0);
  EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, 1.5f), 10.0f);
  EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(0, 10, 1.5f), 15.0f);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 15), 0.5f);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 30), 1.0f);
  // An empty range would divide by zero; it gives 0 instead.
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 10, 30), 0.0f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3.0f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 30), 10.0f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(10, 0, 3), 7.0f);
  EXPECT_FLOAT_EQ(Mathf::Repeat(370, 360), 10.0f);
  // Repeat goes by floor, not by remainder: -10 becomes 350, where fmod would give -10.
  EXPECT_FLOAT_EQ(Mathf::Repeat(-10, 360), 350.0f);
  EXPECT_FLOAT_EQ(Mathf::Repeat(720, 360), 0.0f);
  // Adding 360 to -1e-8 rounds to exactly 360 in float, which is outside the half-open range. The
  // result has to be held below the length.
  EXPECT_LT(Mathf::Repeat(-1e-8f, 360), 360.0f);
  EXPECT_GE(Mathf::Repeat(-1e-8f, 360), 0.0f);
  EXPECT_FLOAT_EQ(Mathf::PingPong(1.5f, 2), 1.5f);
  // PingPong runs up to the length and back, with a period of twice that: 3 folds to 4 - 3 = 1,
  // and 5 is 1 into the next period.
  EXPECT_FLOAT_EQ(Mathf::PingPong(3, 2), 1.0f);
  EXPECT_FLOAT_EQ(Mathf::PingPong(5, 2), 1.0f);
  EXPECT_FLOAT_EQ(Mathf::PingPong(4, 2), 0.0f);
  // Zero counts as positive, so multiplying by Sign does not wipe out a value.
  EXPECT_FLOAT_EQ(Mathf::Sign(0), 1.0f);
  EXPECT_FLOAT_EQ(Mathf::Sign(-2), -1.0f);
  // The two values are neighbouring floats, 1.2e-7 apart.
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
  EXPECT_EQ(Mathf::FloorToInt(-1.5f), -2);
  EXPECT_EQ(Mathf::CeilToInt(-1.5f), -1);
  EXPECT_EQ(Mathf::FloorToInt(1e20f), 2147483647);  // saturates rather than overflowing
}

// Ties go to the even neighbour, so 0.5 and 2.5 round down while 1.5 and 3.5 round up. The last
// row is 2^23 + 1, where floats have no fraction left: adding 0.5 and taking the floor would give
// 8388610.
TEST(MathfTest, RoundHalvesToEven) {
  struct Case {
    float in, out;
  };
  const std::vector<Case> cases = {{0.5f, 0},
                                   {1.5f, 2},
                                   {2.5f, 2},
                                   {3.5f, 4},
                                   {-0.5f, 0},
                                   {-1.5f, -2},
                                   {-2.5f, -2},
                                   {-3.5f, -4},
                                   {0.4f, 0},
                                   {0.6f, 1},
                                   {-0.6f, -1},
                                   {1.49999f, 1},
                                   {2.50001f, 3},
                                   {7, 7},
                                   {-7, -7},
                                   {0, 0},
                                   {8388609.0f, 8388609.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(Mathf::Round(c.in), c.out);
    EXPECT_EQ(Mathf::RoundToInt(c.in), static_cast<int>(c.out));
  }
}

// Runs each case for 2000 steps and checks every single step, so a brief overshoot that settles
// later still fails. ASSERT stops at the first bad step instead of logging thousands.
TEST(MathfTest, SmoothDampReachesTargetAndNeverOvershoots) {
  struct Case {
    float from, to, startVelocity, smoothTime, dt, maxSpeed;
  };
  const std::vector<Case> cases = {
      {0, 10, 0, 0.3f, 1.0f / 60, Mathf::Infinity},
      {10, -4, 0, 0.1f, 1.0f / 30, Mathf::Infinity},
      {0, 10, 500, 0.3f, 1.0f / 60, Mathf::Infinity},  // flung at the target
      {0, 10, 0, 0.3f, 0.5f, Mathf::Infinity},         // huge frames
      {0, 100, 0, 0.5f, 1.0f / 60, 20},                // speed-limited
      {0, 10, 0, 0.0f, 1.0f / 60, Mathf::Infinity},    // smoothTime clamped to 1e-4
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to << " v0 " << c.startVelocity);
    float cur = c.from, vel = c.startVelocity;
    // Multiplying by the direction lets one set of checks serve both rising and falling cases.
    const float dir = c.to > c.from ? 1.0f : -1.0f;
    for (int i = 0; i < 2000; ++i) {
      const float prev = cur;
      cur = Mathf::SmoothDamp(cur, c.to, vel, c.smoothTime, c.dt, c.maxSpeed);
      // No tolerance here: the value may land on the target but not go past it, even with a
      // starting velocity of 500 or frames of 0.5 s.
      ASSERT_LE((cur - c.to) * dir, 0.0f) << "overshoot at step " << i;
      // Only a start from rest has to move steadily towards the target; the check is left out when
      // a velocity is given from outside.
      if (c.startVelocity == 0) {
        ASSERT_GE((cur - prev) * dir, 0.0f) << "went backwards at step " << i;
      }
      if (c.maxSpeed < Mathf::Infinity) {
        // At 20 units per second and 60 steps per second a step may cover a third of a unit, plus
        // 1 percent for rounding.
        ASSERT_LE(std::fabs(cur - prev), c.maxSpeed * c.dt * 1.01f) << "too fast at step " << i;
      }
    }
    EXPECT_NEAR(cur, c.to, 1e-3f);
  }
  float vel = 0;
  // A zero time step must not put NaN into the velocity through a division by dt, because the next
  // call would carry it on.
  EXPECT_FLOAT_EQ(Mathf::SmoothDamp(3, 7, vel, 0.3f, 0.0f), 3.0f);  // no time, no motion
  EXPECT_FLOAT_EQ(vel, 0.0f);
}

// From 350 to 10 is 20 degrees upwards, so the value climbs to about 370 and is not wrapped on the
// way. A jump from 360 to 0 would fail the check in the loop.
TEST(MathfTest, SmoothDampAngleTakesTheShortWay) {
  float cur = 350, vel = 0;
  for (int i = 0; i < 600; ++i) {
    const float prev = cur;
    cur = Mathf::SmoothDampAngle(cur, 10, vel, 0.2f, 1.0f / 60);
    ASSERT_GE(cur, prev);  // upward through 360, never down through 180
  }
  EXPECT_NEAR(Mathf::DeltaAngle(cur, 10), 0.0f, 1e-3f);
}

TEST(MathfTest, PerlinNoiseInRangeDeterministicAndHalfOnLattice) {
  // Started the wrong way round, so the first sample replaces both.
  float lo = 1, hi = 0;
  for (int i = 0; i < 200; ++i) {
    for (int j = 0; j < 200; ++j) {
      // The step sizes are not whole numbers, so the samples fall between lattice points; x also
      // runs from negative to positive.
      const float x = i * 0.173f - 17.0f, y = j * 0.219f + 3.0f;
      const float n = Mathf::PerlinNoise(x, y);
      ASSERT_GE(n, 0.0f);
      ASSERT_LE(n, 1.0f);
      ASSERT_EQ(n, Mathf::PerlinNoise(x, y));
      lo = std::min(lo, n);
      hi = std::max(hi, n);
    }
  }
  EXPECT_LT(lo, 0.3f);  // it actually varies
  EXPECT_GT(hi, 0.7f);
  // Gradient noise is zero at whole coordinates, and the shift into the range 0 to 1 turns that
  // into 0.5. Negative x checks that cells are found by floor and not by cutting off the fraction.
  for (int i = -5; i <= 5; ++i) EXPECT_FLOAT_EQ(Mathf::PerlinNoise(i, 2 * i + 1), 0.5f);
  // Continuous: a small step changes the value a little.
  EXPECT_NEAR(Mathf::PerlinNoise(1.3f, 2.7f), Mathf::PerlinNoise(1.301f, 2.7f), 0.01f);
}

// The fraction is held to 0..1, so 3 gives the second colour and -1 the first. Alpha is mixed like
// the other channels, and black and white are both opaque, so the mix stays at 1.
TEST(ColorTest, LerpClamps) {
  EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 3.0f), Color::White());
  EXPECT_EQ(Color::Lerp(Color::Clear(), Color::Red(), -1.0f), Color::Clear());
}

}  // namespace
}  // namespace rl
