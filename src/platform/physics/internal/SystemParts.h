// Private to src/platform/physics: what the PhysicsSystem's source files hand each other beyond
// PhysicsWorld.h. The process-wide state is explained where it is defined, in PhysicsSystem.cpp.
#pragma once

#include "platform/physics/MeshCollider.h"
#include "platform/physics/internal/PhysicsWorld.h"

namespace rl::detail {

// The Impl whose step is running (null between steps).
extern PhysicsSystem::Impl* g_stepping;

// ---- ground contacts (PhysicsGround.cpp) ----

// The dispatcher's near callback: pairs proven clear of a large mesh are passed over, ground is
// met from above, anything else as Bullet meets it.
void GuardedNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                         const btDispatcherInfo& info);
// True when nearly all of a mesh's area (scaled, in its own frame) faces up.
bool FacesUp(const CollisionMesh& mesh, const Vector3& scale);
// True when `mesh` has a height map that proves the world box lies clear above all its triangles.
bool ClearAboveMesh(const btCollisionObject* mesh, const btVector3& lo, const btVector3& hi, float clearance);

// ---- contacts (PhysicsContacts.cpp) ----

// Bullet's gContactAddedCallback: the combined friction and bounce of a new contact point.
bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                  const btCollisionObjectWrapper* w1, int, int index1);

}  // namespace rl::detail
