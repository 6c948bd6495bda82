// Math: vectors, rotations and the scalar helpers the game's components lean on.
//
// Conventions (the whole game uses them): left-handed, Y up, +Z forward, +X right, metres.
// A positive rotation about +Y turns +Z towards +X (so atan2(x, z) > 0 means "to the right").
// Euler angles are degrees, x = pitch, y = heading (yaw), z = roll, applied in the order Z, X, Y
// (roll first, then pitch, then heading): Euler(x, y, z) = AngleAxis(y, up) * AngleAxis(x, right)
// * AngleAxis(z, forward). Reading Euler angles back returns each angle in 0…360.
// Vectors and quaternions are GLM types; quaternion * vector rotates the vector.
#pragma once

#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace rl {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;  // glm::quat(w, x, y, z)
using Matrix4 = glm::mat4;

// Colour with components 0…1 (r, g, b, a).
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  static constexpr Color Yellow() { return {1, 0.92f, 0.016f, 1}; }
  static Color Lerp(const Color& a, const Color& b, float t);  // t clamped to 0…1
};

// An axis-aligned rectangle: position of its lower corner and its size (pixels, or 0…1 for a
// camera's normalised viewport).
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  float xMin() const noexcept { return x; }
  float yMin() const noexcept { return y; }
  float xMax() const noexcept { return x + width; }
  float yMax() const noexcept { return y + height; }
  // Edges count as inside.
  bool Contains(float px, float py) const noexcept {
    return px >= x && px <= x + width && py >= y && py <= y + height;
  }
  bool Contains(const Vector2& p) const noexcept { return Contains(p.x, p.y); }
  // The two share pixels (rectangles that only touch along an edge do not).
  bool Overlaps(const Rect& o) const noexcept {
    return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
  }
  bool operator==(const Rect&) const = default;
};

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Epsilon = 1.17549435e-38f;
inline constexpr float Infinity = __builtin_huge_valf();

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }  // t clamped to 0…1
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
float InverseLerp(float a, float b, float v);   // clamped to 0…1; 0 when a == b
float LerpAngle(float a, float b, float t);     // degrees, the short way round
float DeltaAngle(float current, float target);  // degrees in -180…180
float MoveTowards(float current, float target, float maxDelta);
float MoveTowardsAngle(float current, float target, float maxDelta);
float Repeat(float t, float length);  // 0 <= result < length
float PingPong(float t, float length);
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }  // 1 for v >= 0, -1 otherwise
bool Approximately(float a, float b);
// Rounding halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2), as the game's displays expect.
float Round(float v);
int RoundToInt(float v);
int FloorToInt(float v);
int CeilToInt(float v);
// Critically damped spring towards target; velocity is carried between calls.
// smoothTime in seconds (clamped to >= 0.0001), deltaTime in seconds; maxSpeed per second.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = Infinity);
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                      float maxSpeed = Infinity);
// Two-dimensional Perlin noise, values in 0…1 (0.5 on integer lattice points).
float PerlinNoise(float x, float y);
}  // namespace Mathf

namespace Vec3 {
inline constexpr Vector3 zero{0, 0, 0};
inline constexpr Vector3 one{1, 1, 1};
inline constexpr Vector3 up{0, 1, 0};
inline constexpr Vector3 down{0, -1, 0};
inline constexpr Vector3 forward{0, 0, 1};
inline constexpr Vector3 back{0, 0, -1};
inline constexpr Vector3 right{1, 0, 0};
inline constexpr Vector3 left{-1, 0, 0};

// The small ones are defined here: the hot loops of physics and the riders call them millions of
// times a race.
inline float SqrMagnitude(const Vector3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
inline float Magnitude(const Vector3& v) { return std::sqrt(SqrMagnitude(v)); }
// Zero vector for very short input (< 1e-5).
inline Vector3 Normalized(const Vector3& v) {
  const float m = Magnitude(v);
  if (!(m >= 1e-5f)) return zero;
  return v / m;
}
inline float Distance(const Vector3& a, const Vector3& b) { return Magnitude(a - b); }
inline float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3 Cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {  // t clamped
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}
Vector3 Slerp(const Vector3& a, const Vector3& b, float t);
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta);
Vector3 Project(const Vector3& v, const Vector3& onNormal);
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
Vector3 Reflect(const Vector3& dir, const Vector3& normal);
Vector3 ClampMagnitude(const Vector3& v, float maxLength);
float Angle(const Vector3& from, const Vector3& to);                             // degrees 0…180
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);  // degrees
inline Vector3 Scale(const Vector3& a, const Vector3& b) {
  return {a.x * b.x, a.y * b.y, a.z * b.z};
}  // component-wise
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float deltaTime, float maxSpeed = Mathf::Infinity);
}  // namespace Vec3

namespace Quat {
inline const Quaternion identity{1, 0, 0, 0};

Quaternion Euler(float x, float y, float z);  // degrees, order Z, X, Y (see above)
Quaternion Euler(const Vector3& degrees);
Vector3 EulerAngles(const Quaternion& q);  // degrees, each in 0…360
float Heading(const Quaternion& q);        // EulerAngles(q).y alone, at a third of the cost
Quaternion AngleAxis(float degrees, const Vector3& axis);
void ToAngleAxis(const Quaternion& q, float& degrees, Vector3& axis);
// Rotation whose forward (+Z) is `forward` and whose up is as close to `up` as possible.
// A zero forward gives identity; forward parallel to up picks a stable right axis.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vec3::up);
Quaternion FromToRotation(const Vector3& from, const Vector3& to);
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);  // t clamped, short way
Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);  // normalised, short way
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
Quaternion Inverse(const Quaternion& q);
inline float Dot(const Quaternion& a, const Quaternion& b) {
  return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Quaternion Normalize(const Quaternion& q) {
  const float n = std::sqrt(Dot(q, q));
  if (n < 1e-12f) return identity;
  return Quaternion(q.w / n, q.x / n, q.y / n, q.z / n);
}
float Angle(const Quaternion& a, const Quaternion& b);  // degrees 0…180
}  // namespace Quat

// Position, rotation and scale composed as a matrix (T * R * S), and its inverse.
Matrix4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);

}  // namespace rl
