/*
 * Keeps a list of live particles on the CPU and turns it into one camera-facing quad mesh for the
 * renderer. Each Update runs Simulate, which ages and moves particles, then emits new ones through
 * Emit and EmitOne. When the system is visible, the render device calls drawPrepare, which
 * rebuilds the quads from the current list. Positions and velocities are stored in the space named
 * by main.simulationSpace, so emission, gravity and quad building must agree on it.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/Time.h"

namespace rl {

namespace {
uint32_t g_seedCounter = 0;
constexpr float kGravity = 9.81f;
}  // namespace

void ParticleSystem::Awake() {
  // The multiplier is odd, so systems get different seeds until the 32-bit counter wraps.
  autoSeed_ = 0x9E3779B9u * ++g_seedCounter;
  mesh_->name = "Particles";
  JoinRenderer();
  if (main.playOnAwake) Play();
}

void ParticleSystem::OnDestroy() { LeaveRenderer(); }
ParticleSystem::~ParticleSystem() { LeaveRenderer(); }

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

const std::shared_ptr<Material>& ParticleSystem::drawMaterial() const {
  static const std::shared_ptr<Material> builtIn =
      Material::Create(MaterialShader::Particle, Color::White(), "Particle");
  return material ? material : builtIn;
}

void ParticleSystem::Play() {
  // Calling Play while already playing does not restart the duration.
  if (!playing_) loopTime_ = 0;
  playing_ = true;
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  // Drops the pending fraction of a particle so that a later Play starts from zero.
  emitCarry_ = 0;
  if (clear) Clear();
}

void ParticleSystem::Clear() { particles_.clear(); }

float ParticleSystem::NextFloat() {
  // xorshift64*: cheap and private to this system. Seeded on the first draw, so a seed set right
  // after AddComponent (Awake has run by then) still counts.
  if (rng_ == 0) rng_ = (uint64_t(randomSeed ? randomSeed : autoSeed_) << 1) | 1;
  // Seeding sets the low bit because xorshift can never leave a zero state; zero therefore only
  // means not seeded yet.
  rng_ ^= rng_ >> 12;
  rng_ ^= rng_ << 25;
  rng_ ^= rng_ >> 27;
  // Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and never
  // rounds up to 1.
  return float((rng_ * 2685821657736338717ull) >> 40) / float(1 << 24);
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
  // At the cap new particles are dropped, not queued; a negative maximum counts as 0.
  if (int(particles_.size()) >= std::max(0, main.maxParticles)) return;
  Vector3 dir, pos;
  if (shape.shapeType == ParticleSystemShapeType::Sphere) {
    // Uniform direction, start point inside the sphere along it.
    const float z = NextFloat() * 2 - 1, a = NextFloat() * 2 * Mathf::PI;
    const float r = std::sqrt(std::max(0.0f, 1 - z * z));
    dir = {r * std::cos(a), r * std::sin(a), z};
    // The cube root spreads points evenly by volume: a draw of 0.125 gives half the radius, which
    // encloses an eighth of the sphere.
    pos = dir * (shape.radius * std::cbrt(NextFloat()));
  } else {
    // A point on the base disc; the direction leans out with the point, up to the cone angle.
    const float a = NextFloat() * 2 * Mathf::PI, d = std::sqrt(NextFloat());
    const Vector2 disc(std::cos(a) * d, std::sin(a) * d);
    pos = {disc.x * shape.radius, disc.y * shape.radius, 0};
    // Clamped below 90 degrees, where the tangent blows up. A point on the rim leans by the full
    // angle, one at the centre not at all.
    const float tilt = std::tan(Mathf::Clamp(shape.angle, 0.0f, 89.0f) * Mathf::Deg2Rad);
    dir = glm::normalize(Vector3(disc.x * tilt, disc.y * tilt, 1));
  }
  Particle p;
  if (main.simulationSpace == ParticleSystemSimulationSpace::World) {
    p.position = transform().TransformPoint(pos);
    p.velocity = transform().TransformDirection(dir) * main.startSpeed;
  } else {
    p.position = pos;
    p.velocity = dir * main.startSpeed;
  }
  p.color = main.startColor;
  p.size = main.startSize;
  p.age = 0;
  // Kept above zero because BuildQuads divides age by lifetime.
  p.lifetime = std::max(0.001f, main.startLifetime);
  particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  // Age and move what is out, then emit, so a new particle starts at the emitter.
  Vector3 g(0, -kGravity * main.gravityModifier, 0);
  // Local velocities are in the object's frame, so gravity is turned into it to keep pulling down
  // in the world.
  if (main.simulationSpace == ParticleSystemSimulationSpace::Local)
    g = transform().InverseTransformDirection(g);
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last particle fills the gap and i stays put so that it is processed too; list order is
      // not kept.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity += g * dt;
    p.position += p.velocity * dt;
    ++i;
  }
  if (playing_) {
    loopTime_ += dt;
    if (!main.loop && loopTime_ > main.duration) {
      playing_ = false;
    } else if (emission.enabled && emission.rateOverTime > 0) {
      // Carries fractions between steps: at 10 per second and 0.016 s steps, the seventh step
      // reaches 1.12, emits one and keeps 0.12.
      emitCarry_ += emission.rateOverTime * dt;
      const int n = int(emitCarry_);
      emitCarry_ -= float(n);
      Emit(n);
    }
  }
}

void ParticleSystem::BuildQuads(const Vector3& cameraRight, const Vector3& cameraUp) {
  Mesh& m = *mesh_;
  const size_t n = particles_.size();
  m.vertices.resize(n * 4);
  m.colors.resize(n * 4);
  m.uv.resize(n * 4);
  m.triangles.resize(n * 6);
  // One flat frame for every quad: facing the camera.
  const Vector3 normal = glm::normalize(glm::cross(cameraUp, cameraRight));  // towards the camera
  m.normals.assign(n * 4, normal);
  m.tangents.assign(n * 4, Vector4(cameraRight, 1));
  const bool local = main.simulationSpace == ParticleSystemSimulationSpace::Local;
  // drawTransform is null, so vertices must be in world space. Only the centre goes through the
  // matrix; the object's scale does not resize the quads.
  const Matrix4 toWorld = local ? transform().localToWorldMatrix() : Matrix4(1);
  Vector3 mn(Mathf::Infinity), mx(-Mathf::Infinity);
  for (size_t i = 0; i < n; ++i) {
    const Particle& p = particles_[i];
    const float t = Mathf::Clamp01(p.age / p.lifetime);
    // With size 0.5 and end multiplier 1.5, a particle at half its life gets 0.5 * 0.5 * 1.25 =
    // 0.3125.
    const float half = 0.5f * p.size * Mathf::LerpUnclamped(1.0f, main.endSizeMultiplier, t);
    const Vector3 c = local ? Vector3(toWorld * Vector4(p.position, 1)) : p.position;
    const Vector3 r = cameraRight * half, u = cameraUp * half;
    const size_t v = i * 4;
    m.vertices[v + 0] = c - r - u;
    m.vertices[v + 1] = c - r + u;
    m.vertices[v + 2] = c + r + u;
    m.vertices[v + 3] = c + r - u;
    Color col = p.color;
    col.a *= Mathf::LerpUnclamped(1.0f, main.endAlphaMultiplier, t);
    m.colors[v + 0] = m.colors[v + 1] = m.colors[v + 2] = m.colors[v + 3] = col;
    m.uv[v + 0] = {0, 0};
    m.uv[v + 1] = {0, 1};
    m.uv[v + 2] = {1, 1};
    m.uv[v + 3] = {1, 0};
    const uint32_t b = uint32_t(v);
    uint32_t* tri = &m.triangles[i * 6];
    tri[0] = b;
    tri[1] = b + 1;
    tri[2] = b + 2;
    tri[3] = b;
    tri[4] = b + 2;
    tri[5] = b + 3;
    mn = glm::min(mn, c - Vector3(half));
    mx = glm::max(mx, c + Vector3(half));
  }
  // With no particles the limits are still infinite, so the previous bounds are left alone.
  if (n > 0) m.bounds.SetMinMax(mn, mx);
  m.MarkChanged();
}

}  // namespace rl
