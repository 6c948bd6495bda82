// Math: see Math.h for the conventions (left-handed, Y up, +Z forward, +X right, degrees).
// Quaternion maths itself is handedness-free: a rotation by +θ about +Y maps +Z to +X, which in
// this convention means "turn right". Mathf::PerlinNoise lives in Noise.cpp.
#include "platform/core/Math.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace rl {

Color Color::Lerp(const Color& a, const Color& b, float t) {
  t = Mathf::Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

namespace {

// Float to int without undefined behaviour for NaN or out-of-range input.
int SaturatingToInt(float v) {
  // NaN fails both range tests below, so without this exit it would reach the cast, which is
  // undefined for it.
  if (std::isnan(v)) return 0;
  // INT_MAX has no exact float, so the test uses 2^31, the first float above it. The next float
  // down, 2147483520, still converts exactly.
  if (v >= 2147483648.0f) return INT_MAX;
  if (v <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(v);
}

// Wraps degrees into [0, 360); values a hair below 360 read as 0 so that round trips of 0 stay 0.
float WrapDegrees360(double deg) {
  // Within one turn of the range already (every angle from an arc tangent), fmod changes nothing.
  double r = deg >= -360.0 && deg < 360.0 ? deg : std::fmod(deg, 360.0);
  // fmod keeps the sign of its input, so -90 arrives here as -90 and becomes 270.
  if (r < 0) r += 360.0;
  // Rounding noise such as -0.00001 has just become 359.99999. It is snapped to 0, which also
  // stops the narrowing to float from rounding up to 360.
  if (r >= 360.0 - 1e-4) r = 0.0;
  return static_cast<float>(r);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
namespace Mathf {

float InverseLerp(float a, float b, float v) {
  // Guards the division. A reversed range works too: a = 10, b = 0, v = 2.5 gives -7.5 / -10 =
  // 0.75.
  if (a == b) return 0.0f;
  return Clamp01((v - a) / (b - a));
}

float Repeat(float t, float length) {
  if (!(length > 0.0f)) return 0.0f;
  float r = std::fmod(t, length);  // exact
  if (r < 0.0f) r += length;
  if (r >= length) r = 0.0f;  // -tiny + length rounding up to length
  return r;
}

float PingPong(float t, float length) {
  if (!(length > 0.0f)) return 0.0f;
  // One full cycle is up and down again, hence twice the length. With length 3 and t = 4, the
  // result is 3 - |4 - 3| = 2.
  t = Repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}

float DeltaAngle(float current, float target) {
  // Repeat first brings the difference into 0…360, then the upper half is shifted down. From 350
  // to 10 the difference is -340, which becomes 20. Exactly opposite angles give +180, not -180.
  float d = Repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

// The result is not wrapped: halfway from 350 to 10 is 360, not 0.
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowards(float current, float target, float maxDelta) {
  float d = target - current;
  // Landing exactly on the target prevents overshoot and jitter around it. A negative maxDelta
  // can't pass this test, so the value then moves away from the target.
  if (std::fabs(d) <= maxDelta) return target;
  return current + (d > 0.0f ? maxDelta : -maxDelta);
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
  float delta = DeltaAngle(current, target);
  // Within reach, target is returned as the caller wrote it. From 350 towards 10, a step of 30
  // returns 10, while a step of 5 returns 355.
  if (-maxDelta < delta && delta < maxDelta) return target;
  return MoveTowards(current, current + delta, maxDelta);
}

bool Approximately(float a, float b) {
  // The tolerance grows with the larger magnitude, about 1 at a million. The Epsilon term keeps it
  // above zero, so that 0 and 0 pass the strict comparison.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

float Round(float v) {
  // Infinity minus its own floor is NaN, which would fall through both comparisons into the
  // half-way case.
  if (!std::isfinite(v)) return v;
  float f = std::floor(v);
  float diff = v - f;  // exact for every float with a fractional part
  if (diff > 0.5f) return f + 1.0f;
  if (diff < 0.5f) return f;
  // Exactly half way: pick the even neighbour.
  float half = f * 0.5f;
  // Halving leaves a whole number only when f is even. For -2.5, f is -3 and half is -1.5, so f is
  // odd and the result is f + 1 = -2.
  bool fEven = std::floor(half) == half;
  float r = fEven ? f : f + 1.0f;
  return r == 0.0f ? 0.0f : r;  // -0.5 -> +0
}

// Rounding is done in float and only then narrowed, so NaN gives 0 and huge values stop at the int
// limits.
int RoundToInt(float v) { return SaturatingToInt(Round(v)); }
int FloorToInt(float v) { return SaturatingToInt(std::floor(v)); }
int CeilToInt(float v) { return SaturatingToInt(std::ceil(v)); }

// Game Programming Gems 4, chapter 1.10 (critically damped spring, exp() approximated).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
  // With no time elapsed the velocity is left as it was. This also keeps deltaTime from being a
  // zero divisor further down.
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float expo = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  const float originalTo = target;
  // Limiting the distance the spring sees limits its speed. With maxSpeed 10 and smoothTime 0.5 it
  // acts as if the target were at most 5 away; the default infinite maxSpeed leaves the distance
  // alone.
  const float maxChange = maxSpeed * smoothTime;
  change = Clamp(change, -maxChange, maxChange);
  // The spring aims at this nearer point when the distance was clamped; originalTo keeps the real
  // target for the overshoot test.
  target = current - change;
  const float temp = (velocity + omega * change) * deltaTime;
  // temp must be computed before this, since it needs the velocity from the start of the step.
  velocity = (velocity - omega * temp) * expo;
  float output = target + (change + temp) * expo;
  // Overshoot guard: never pass the original target.
  if ((originalTo - current > 0.0f) == (output > originalTo)) {
    output = originalTo;
    // output now equals originalTo, so this sets the velocity to zero and the next call starts
    // from rest.
    velocity = (output - originalTo) / deltaTime;
  }
  return output;
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                      float maxSpeed) {
  target = current + DeltaAngle(current, target);
  return SmoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

}  // namespace Mathf

// ---------------------------------------------------------------------------------------------
namespace Vec3 {

namespace {
// Any unit vector perpendicular to the unit vector n.
Vector3 AnyPerpendicular(const Vector3& n) {
  Vector3 p = Cross(n, right);
  // When n lies along X the first product vanishes; up is then far from parallel to n.
  if (SqrMagnitude(p) < 1e-6f) p = Cross(n, up);
  return Normalized(p);
}
}  // namespace

// Rotates the direction and interpolates the length.
Vector3 Slerp(const Vector3& a, const Vector3& b, float t) {
  t = Mathf::Clamp01(t);
  float la = Magnitude(a), lb = Magnitude(b);
  // A vector with almost no length has no direction to rotate, so the blend is a straight line.
  if (la < 1e-5f || lb < 1e-5f) return LerpUnclamped(a, b, t);
  Vector3 da = a / la, db = b / lb;
  float len = la + (lb - la) * t;
  // Both directions are unit length, so the cross product's length is the sine of the angle and
  // the dot product its cosine.
  Vector3 axis = Cross(da, db);
  float s = Magnitude(axis);
  float c = Dot(da, db);
  float angle = std::atan2(s, c);  // radians 0…π
  if (s < 1e-6f) {
    // Nearly equal directions give a cross product too small to yield a reliable axis, so blend
    // directly and restore the length.
    if (c > 0.0f) return Normalized(LerpUnclamped(da, db, t)) * len;
    axis = AnyPerpendicular(da);  // opposite: pick any stable axis
  } else {
    axis /= s;
  }
  // glm::angleAxis takes radians and a unit axis, unlike AngleAxis in this file, which takes
  // degrees and normalises the axis itself.
  Quaternion q = glm::angleAxis(angle * t, axis);
  return (q * da) * len;
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
  Vector3 d = target - current;
  float sq = SqrMagnitude(d);
  // The zero test protects the division below. The sign test is needed because squaring hides it:
  // a maxDelta of -2 would otherwise snap to targets within 2 units instead of moving away.
  if (sq == 0.0f || (maxDelta >= 0.0f && sq <= maxDelta * maxDelta)) return target;
  float dist = std::sqrt(sq);
  return current + d / dist * maxDelta;
}

Vector3 Project(const Vector3& v, const Vector3& onNormal) {
  float sq = SqrMagnitude(onNormal);
  if (sq < Mathf::Epsilon) return zero;
  // Dividing by the squared length means onNormal need not be a unit vector: (3, 4, 0) onto (2, 0,
  // 0) is 6 / 4 times the normal, (3, 0, 0).
  return onNormal * (Dot(v, onNormal) / sq);
}

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) { return v - Project(v, planeNormal); }

Vector3 Reflect(const Vector3& dir, const Vector3& normal) { return dir - 2.0f * Dot(normal, dir) * normal; }

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
  float sq = SqrMagnitude(v);
  // A zero vector can't get here, since its squared length is never greater than a square, so the
  // division is defined.
  if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
  return v;
}

float Angle(const Vector3& from, const Vector3& to) {
  float denom = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
  if (denom < 1e-15f) return 0.0f;
  // atan2 of |cross| and dot is accurate for small and near-180 angles alike.
  return std::atan2(Magnitude(Cross(from, to)), Dot(from, to)) * Mathf::Rad2Deg;
}

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
  float a = Angle(from, to);
  // Only the side on which axis lies matters, not its length. From forward to right the cross
  // product is +Y, so about up the angle is +90, a right turn.
  return Dot(axis, Cross(from, to)) < 0.0f ? -a : a;
}

Vector3 SmoothDamp(const Vector3& current, const Vector3& targetIn, Vector3& velocity, float smoothTime,
                   float deltaTime, float maxSpeed) {
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float expo = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vector3 change = current - targetIn;
  const Vector3 originalTo = targetIn;
  const float maxChange = maxSpeed * smoothTime;
  const float sq = SqrMagnitude(change);
  if (sq > maxChange * maxChange) change = change / std::sqrt(sq) * maxChange;
  const Vector3 target = current - change;
  const Vector3 temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * expo;
  Vector3 output = target + (change + temp) * expo;
  if (Dot(originalTo - current, output - originalTo) > 0.0f) {
    output = originalTo;
    velocity = zero;
  }
  return output;
}

}  // namespace Vec3

// ---------------------------------------------------------------------------------------------
namespace Quat {

namespace {
// AngleAxis about an axis already of unit length.
Quaternion AboutUnitAxis(float degrees, const Vector3& n) {
  float half = degrees * Mathf::Deg2Rad * 0.5f;
  float s = std::sin(half);
  return Quaternion(std::cos(half), n.x * s, n.y * s, n.z * s);
}
}  // namespace

Quaternion AngleAxis(float degrees, const Vector3& axis) {
  Vector3 n = Vec3::Normalized(axis);
  if (n == Vec3::zero) return identity;
  return AboutUnitAxis(degrees, n);
}

Quaternion Euler(float x, float y, float z) {
  // The three axes are of unit length already: normalising them gives them back to the bit.
  return AboutUnitAxis(y, Vec3::up) * AboutUnitAxis(x, Vec3::right) * AboutUnitAxis(z, Vec3::forward);
}

Quaternion Euler(const Vector3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

float Heading(const Quaternion& qIn) {
  // The heading of EulerAngles, step for step (the same value to the bit).
  glm::dquat q(qIn.w, qIn.x, qIn.y, qIn.z);
  double n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  if (!(n > 0.0)) return 0.0f;
  q = q / n;
  const double w = q.w, x = q.x, y = q.y, z = q.z;
  const glm::dvec3 fwd(2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y));
  const double cosPitch = std::sqrt(fwd.x * fwd.x + fwd.z * fwd.z);
  const double rad2deg = 180.0 / 3.14159265358979323846;
  if (cosPitch < 1e-4)
    return WrapDegrees360(std::atan2(-(2 * (x * z - w * y)), 1 - 2 * (y * y + z * z)) * rad2deg);
  return WrapDegrees360(std::atan2(fwd.x, fwd.z) * rad2deg);
}

Vector3 EulerAngles(const Quaternion& qIn) {
  // R = Ry(y) Rx(x) Rz(z). Its columns: right = R·X, up = R·Y, forward = R·Z, where
  //   forward = (sin y cos x, -sin x, cos y cos x), right.y = sin z cos x, up.y = cos z cos x.
  glm::dquat q(qIn.w, qIn.x, qIn.y, qIn.z);
  double n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  if (!(n > 0.0)) return Vec3::zero;
  q = q / n;
  const double w = q.w, x = q.x, y = q.y, z = q.z;
  const glm::dvec3 fwd(2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y));
  const glm::dvec3 rgt(1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y));
  const double upY = 1 - 2 * (x * x + z * z);
  const double cosPitch = std::sqrt(fwd.x * fwd.x + fwd.z * fwd.z);
  const double rad2deg = 180.0 / 3.14159265358979323846;
  double pitch = std::atan2(-fwd.y, cosPitch);
  double heading, roll;
  if (cosPitch < 1e-4) {
    // Gimbal lock: heading and roll turn about the same axis. Put it all in heading; the right
    // axis is then (cos h, 0, -sin h) for pitch +90 and -90 alike.
    heading = std::atan2(-rgt.z, rgt.x);
    roll = 0.0;
  } else {
    heading = std::atan2(fwd.x, fwd.z);
    roll = std::atan2(rgt.y, upY);
  }
  return {WrapDegrees360(pitch * rad2deg), WrapDegrees360(heading * rad2deg), WrapDegrees360(roll * rad2deg)};
}

void ToAngleAxis(const Quaternion& qIn, float& degrees, Vector3& axis) {
  Quaternion q = Normalize(qIn);
  float s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  // Almost no rotation means no usable axis. A fixed unit axis is returned so that callers never
  // receive a zero one.
  if (s < 1e-7f) {
    degrees = 0.0f;
    axis = Vec3::right;
    return;
  }
  // A negative w gives more than 180: with s = 0.7071 and w = -0.7071 the half angle is 135 and
  // the result 270.
  degrees = 2.0f * std::atan2(s, q.w) * Mathf::Rad2Deg;  // 0…360
  axis = Vector3(q.x, q.y, q.z) / s;
}

Quaternion LookRotation(const Vector3& forward, const Vector3& upIn) {
  Vector3 f = Vec3::Normalized(forward);
  if (f == Vec3::zero) return identity;
  Vector3 r = Vec3::Cross(upIn, f);
  // The requested up is parallel to forward or zero, so world up is tried before the vertical
  // case.
  if (Vec3::SqrMagnitude(r) < 1e-10f) r = Vec3::Cross(Vec3::up, f);
  if (Vec3::SqrMagnitude(r) < 1e-10f) {
    // Looking straight up or down: heading 0, so right is +X (up' points back or forward).
    r = Vec3::Cross(f.y > 0.0f ? Vec3::back : Vec3::forward, f);
  }
  r = Vec3::Normalized(r);
  // f and r are perpendicular unit vectors, so u needs no normalising, and the three axes form the
  // pure rotation that quat_cast expects.
  Vector3 u = Vec3::Cross(f, r);
  glm::mat3 m(r, u, f);  // columns
  return Normalize(glm::quat_cast(m));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
  Vector3 a = Vec3::Normalized(from), b = Vec3::Normalized(to);
  if (a == Vec3::zero || b == Vec3::zero) return identity;
  float d = Vec3::Dot(a, b);
  // Near opposite directions both w and the cross product go to zero. Any perpendicular axis gives
  // a valid half turn, whose w is cos 90 = 0.
  if (d < -0.999999f) {
    Vector3 axis = Vec3::Cross(Vec3::right, a);
    if (Vec3::SqrMagnitude(axis) < 1e-6f) axis = Vec3::Cross(Vec3::up, a);
    axis = Vec3::Normalized(axis);
    return Quaternion(0.0f, axis.x, axis.y, axis.z);
  }
  Vector3 c = Vec3::Cross(a, b);
  // 1 + cos and the cross product are the wanted quaternion scaled by twice the half-angle cosine,
  // so normalising finishes the job without trigonometry.
  return Normalize(Quaternion(1.0f + d, c.x, c.y, c.z));
}

Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& bIn, float t) {
  Quaternion b = bIn;
  float c = Dot(a, b);
  if (c < 0.0f) {
    b = -b;
    c = -c;
  }
  if (c > 0.9995f) {
    return Normalize(Quaternion(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                                a.z + (b.z - a.z) * t));
  }
  float theta = std::acos(std::min(c, 1.0f));
  float s = std::sin(theta);
  float wa = std::sin((1.0f - t) * theta) / s;
  float wb = std::sin(t * theta) / s;
  return Normalize(
      Quaternion(wa * a.w + wb * b.w, wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Lerp(const Quaternion& a, const Quaternion& bIn, float t) {
  t = Mathf::Clamp01(t);
  Quaternion b = Dot(a, bIn) < 0.0f ? -bIn : bIn;
  return Normalize(
      Quaternion(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t));
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  // With 90 degrees to go and a limit of 30, t is 1/3. Only the upper end is capped, so a negative
  // maxDegrees turns away from the target.
  return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

Quaternion Inverse(const Quaternion& q) {
  float n = Dot(q, q);
  if (n < Mathf::Epsilon) return identity;
  // Dividing by the squared length gives a true inverse even when q is not unit length.
  return Quaternion(q.w / n, -q.x / n, -q.y / n, -q.z / n);
}

float Angle(const Quaternion& a, const Quaternion& b) {
  // d is the rotation that leads from a to b. Taking the absolute value of its w treats d and -d
  // alike and keeps the result at 180 or below.
  Quaternion d = Inverse(Normalize(a)) * Normalize(b);
  float s = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  return 2.0f * std::atan2(s, std::fabs(d.w)) * Mathf::Rad2Deg;  // 0…180
}

}  // namespace Quat

Matrix4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
  // mat3_cast assumes a unit quaternion; any other length would leak into the matrix as extra
  // scale.
  glm::mat3 r = glm::mat3_cast(Quat::Normalize(rotation));
  Matrix4 m(1.0f);
  // Scaling the columns equals R * S, so scale acts along the object's own axes before rotation.
  // With x scale 2 and a 90 degree right turn, +X ends up at (0, 0, -2).
  m[0] = Vector4(r[0] * scale.x, 0.0f);
  m[1] = Vector4(r[1] * scale.y, 0.0f);
  m[2] = Vector4(r[2] * scale.z, 0.0f);
  m[3] = Vector4(position, 1.0f);
  return m;
}

}  // namespace rl
