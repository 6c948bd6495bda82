// Physics: the simulation service of a World and the queries game code asks of it.
//
// PhysicsSystem is an rl::System owning one Bullet world (single precision). Physics::Install
// creates it on a World (or returns the one already there); colliders, bodies, wheels and joints
// install it themselves when they first enable, so a World with physics components always has
// one. It ends with the World. Each fixed step (OnFixedStep, 0.02 s, after components'
// FixedUpdate) it:
//   1. registers what was enabled since the last step and applies changed fields,
//   2. moves static colliders and kinematic bodies to their Transforms, teleports dynamic bodies
//      whose Transform was set,
//   3. runs every WheelCollider (ray cast, suspension, tyre forces),
//   4. performs exactly one Bullet step of dt (stepSimulation(dt, 0)),
//   5. writes dynamic bodies back to their Transforms,
//   6. sends trigger and collision callbacks (to the components of each collider's object and of
//      its Rigidbody's object, disabled components included, inactive objects never).
// Frames with no fixed step move interpolated bodies' Transforms between the last two poses.
//
// The Physics functions act on the current World's system (installing it if needed). Units:
// metres, m/s², world frame. Layer masks: bit i selects layer i (see LayerMask.h); queries
// default to every layer except "Ignore Raycast". The collision matrix and gravity belong to the
// World's system.
//
//   rl::Physics::Install(world);
//   rl::RaycastHit hit;
//   if (rl::Physics::Raycast(pos, rl::Vec3::down, hit, 2.0f)) surface = hit.collider->material().name;
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/World.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/PhysicsFwd.h"

namespace rl {

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 0, 0};  // facing the ray's origin
  float distance = 0;       // metres along the ray (for a sphere cast: to the sphere's centre)
  Handle<Collider> collider;
  Handle<Rigidbody> rigidbody;  // null for a static collider
  Handle<Transform> transform;  // the collider's object
  Handle<GameObject> gameObject;
};

// One ray of Physics::RaycastBatch (world frame, metres; direction need not be normalised).
struct BatchRay {
  Vector3 origin{0, 0, 0};
  Vector3 direction{0, 0, 0};
  float maxDistance = 0;
  bool hit = false;   // set by the batch
  RaycastHit result;  // the closest hit, when `hit`
};

namespace Physics {
inline constexpr int AllLayers = ~0;
inline constexpr int IgnoreRaycastLayer = 1 << 2;
inline constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;

PhysicsSystem& Install(World& world);

Vector3 gravity();  // default (0, -9.81, 0)
void set_gravity(const Vector3& g);
// Whether queries hit triggers when they pass QueryTriggerInteraction::UseGlobal (default true).
bool queriesHitTriggers();
void set_queriesHitTriggers(bool hit);

// Closest hit along the ray within maxDistance; direction need not be normalised.
bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
             float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Mathf::Infinity,
             int layerMask = DefaultRaycastLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// Every collider the ray crosses, nearest first (one hit per collision object).
std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                   float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// Casts every ray of `rays` as Raycast would, one after another, with a single broadphase pass
// for the whole bundle (rays close together: a racer's sensors). Nothing runs between the rays,
// so they all see the colliders as they are at the call. With `passThrough` (the root of a
// hierarchy), the colliders of that hierarchy are not seen at all, as a racer's sensors look past
// its own body: a hit is the first collider of anything else, its distance from the ray's origin.
void RaycastBatch(std::span<BatchRay> rays, const Transform* passThrough = nullptr,
                  int layerMask = DefaultRaycastLayers,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// A sphere of `radius` swept from origin along direction; the first collider it touches.
bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

// The collision matrix: colliders on layers a and b pass through each other while ignored.
void IgnoreLayerCollision(int a, int b, bool ignore = true);
bool GetIgnoreLayerCollision(int a, int b);
// Two bodies that pass through each other while ignored: no contacts between their colliders (nor
// their triggers), neither stops the other's sweep, and the wheels of one never roll on the other.
// Forgotten when either body is disabled or destroyed. A body not yet enabled is refused (logged).
void IgnoreCollision(Rigidbody& a, Rigidbody& b, bool ignore = true);
bool GetIgnoreCollision(const Rigidbody& a, const Rigidbody& b);
}  // namespace Physics

class PhysicsSystem : public System {
 public:
  explicit PhysicsSystem(World& world);
  ~PhysicsSystem() override;

  void OnFrameBegin() override;
  void OnFixedStep(float dt) override;
  void OnObjectDestroyed(GameObject& go) override;
  void OnSceneUnloaded() override;
  // The new scene's shapes, and the height maps of its large meshes, are built now, behind the
  // load, not in its first frame.
  void OnSceneLoaded() override;

  Vector3 gravity() const noexcept { return gravity_; }
  void set_gravity(const Vector3& g);
  bool queriesHitTriggers = true;

  bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance,
               int layerMask, QueryTriggerInteraction triggers);
  void RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                  QueryTriggerInteraction triggers, std::vector<RaycastHit>& out);
  bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit* hit,
                  float maxDistance, int layerMask, QueryTriggerInteraction triggers);
  void RaycastBatch(std::span<BatchRay> rays, const Transform* passThrough, int layerMask,
                    QueryTriggerInteraction triggers);
  void IgnoreLayerCollision(int a, int b, bool ignore);
  bool GetIgnoreLayerCollision(int a, int b) const;
  void IgnoreCollision(Rigidbody& a, Rigidbody& b, bool ignore);
  bool GetIgnoreCollision(const Rigidbody& a, const Rigidbody& b) const;

  // Counts for tests and diagnostics.
  int bodyCount() const noexcept;
  int colliderCount() const noexcept;
  int heightMapCount() const noexcept;  // large meshes whose height map is built

  // ---- used by the physics components (registration in OnEnable/OnDisable) ----
  void Register(Rigidbody& rb);
  void Unregister(Rigidbody& rb);
  void Register(Collider& c);
  void Unregister(Collider& c);
  void Register(Joint& j);
  void Unregister(Joint& j);

  struct Impl;
  Impl& impl() noexcept { return *impl_; }

 private:
  World& world_;
  Vector3 gravity_{0, -9.81f, 0};
  std::unique_ptr<Impl> impl_;
};

}  // namespace rl
