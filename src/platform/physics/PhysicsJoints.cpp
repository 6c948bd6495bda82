// Joints: Bullet constraints built from the joint components, their groups, and the pull back
// onto their anchors after a step.
#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/internal/SystemParts.h"

namespace rl {

using namespace detail;

namespace {

constexpr int kJointIterations = 30;  // solver passes for islands that hold joints (others: 10)

btMatrix3x3 BasisFrom(const btVector3& first, const btVector3& hint, int firstAxis) {
  // An orthonormal basis whose column `firstAxis` is `first` and whose next column is as close
  // to `hint` as possible.
  btVector3 a = first.normalized();
  btVector3 h = hint - a * a.dot(hint);
  if (h.length2() < 1e-8f) {
    btVector3 alt = std::fabs(a.x()) < 0.9f ? btVector3(1, 0, 0) : btVector3(0, 1, 0);
    h = alt - a * a.dot(alt);
  }
  h.normalize();
  btVector3 c = a.cross(h);
  btVector3 cols[3];
  cols[firstAxis] = a;
  cols[(firstAxis + 1) % 3] = h;
  cols[(firstAxis + 2) % 3] = c;
  return btMatrix3x3(cols[0].x(), cols[1].x(), cols[2].x(), cols[0].y(), cols[1].y(), cols[2].y(),
                     cols[0].z(), cols[1].z(), cols[2].z());
}

}  // namespace

// ---- joints ----

void PhysicsSystem::Impl::RemoveJoint(JointRec& j) {
  if (j.constraint) {
    dynamics.removeConstraint(j.constraint.get());
    j.constraint.reset();
  }
  j.a = j.b = nullptr;
  jointsDirty = true;
}

void PhysicsSystem::Impl::BuildJoints() {
  if (!jointsDirty) return;
  jointsDirty = false;
  for (auto& jp : joints) {
    JointRec& j = *jp;
    if (j.constraint) continue;
    Joint& joint = *j.comp;
    BodyRec* a = BodyOfComponent(joint.GetComponent<Rigidbody>());
    // A connected body that was set and has since been destroyed leaves the joint unlinked (it
    // does not fall back to the world: a limb whose parent is gone must not hang in the air).
    const bool wantsBody = joint.connectedBody.id().gen != 0;
    BodyRec* b = wantsBody ? BodyOfComponent(joint.connectedBody.get()) : nullptr;
    if (!a || !a->inWorld || (wantsBody && (!b || !b->inWorld)) || a == b) continue;
    Transform& t = joint.transform();
    btVector3 anchorW = ToBt(t.TransformPoint(joint.anchor));
    btVector3 axisW = ToBt(Vec3::Normalized(t.TransformDirection(joint.axis)));
    if (axisW.length2() < 1e-6f) axisW = btVector3(1, 0, 0);
    const btTransform& wa = a->body->getWorldTransform();
    btTransform wb = b ? b->body->getWorldTransform() : btTransform::getIdentity();
    btMatrix3x3 basisW;
    if (auto* cj = dynamic_cast<CharacterJoint*>(&joint)) {
      btVector3 swingW = ToBt(t.TransformDirection(cj->swingAxis));
      basisW = BasisFrom(axisW, swingW, 0);  // twist about X, first swing about Y
    } else {
      basisW = BasisFrom(axisW, btVector3(0, 1, 0), 2);  // hinge about Z
    }
    btTransform frameW(basisW, anchorW);
    btTransform frameA = wa.inverse() * frameW;
    btTransform frameB = wb.inverse() * frameW;
    btRigidBody& ra = *a->body;
    btRigidBody& rb = b ? *b->body : btTypedConstraint::getFixedBody();
    if (auto* cj = dynamic_cast<CharacterJoint*>(&joint)) {
      float lo = cj->lowTwistLimit.limit * Mathf::Deg2Rad, hi = cj->highTwistLimit.limit * Mathf::Deg2Rad;
      if (lo > hi) std::swap(lo, hi);
      float mid = 0.5f * (lo + hi), span = std::max(0.5f * (hi - lo), 1e-3f);
      // Bullet's twist range is symmetric about the frames' agreement, and measures the turn of
      // A (this body) relative to B: turning B's frame by +mid centres it on lo…hi.
      frameB.setBasis(frameB.getBasis() * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), mid)));
      auto c = std::make_unique<btConeTwistConstraint>(ra, rb, frameA, frameB);
      c->setLimit(std::max(cj->swing1Limit.limit, 0.1f) * Mathf::Deg2Rad,
                  std::max(cj->swing2Limit.limit, 0.1f) * Mathf::Deg2Rad, span);
      j.constraint = std::move(c);
    } else if (auto* hj = dynamic_cast<HingeJoint*>(&joint)) {
      auto c = std::make_unique<btHingeConstraint>(ra, rb, frameA, frameB);
      if (hj->useLimits) {
        // Bullet's defaults (bias 0.3 on the stop ERP, full bounce) let a pushed hinge rest
        // degrees past its stop; a firm stop without bounce holds it within a degree.
        c->setLimit(hj->limits.min * Mathf::Deg2Rad, hj->limits.max * Mathf::Deg2Rad, 0.9f, 1.0f, 0.0f);
        c->setParam(BT_CONSTRAINT_STOP_ERP, 0.5f);
      }
      j.constraint = std::move(c);
    } else {
      continue;
    }
    // A ragdoll's chain of light limbs needs more solver passes than loose bodies do; only the
    // islands holding joints pay for them.
    j.constraint->setOverrideNumSolverIterations(kJointIterations);
    j.a = a;
    j.b = b;
    j.pivotA = frameA.getOrigin();
    j.pivotB = frameB.getOrigin();
    dynamics.addConstraint(j.constraint.get(), !joint.enableCollision);
    ra.activate(true);
    if (b) rb.activate(true);
  }
  BuildGroups();
}

void PhysicsSystem::Impl::BuildGroups() {
  // Union-find over the bodies the linked joints join; a group exists only where a joint does.
  groups.clear();
  const int n = int(bodies.size());
  std::vector<int>& up = groupScratch;
  up.assign(size_t(2 * n), -1);
  for (int i = 0; i < n; ++i) {
    up[size_t(i)] = i;
    bodies[size_t(i)]->group = i;  // its index, for the joints below
  }
  auto find = [&](int i) {
    while (up[size_t(i)] != i) i = up[size_t(i)] = up[size_t(up[size_t(i)])];
    return i;
  };
  for (auto& j : joints)
    if (j->constraint && j->b) {
      int ra = find(j->a->group), rb = find(j->b->group);
      if (ra != rb) up[size_t(ra)] = rb;
    }
  int* slot = up.data() + n;  // group of each root
  for (auto& j : joints) {
    if (!j->constraint) continue;
    int root = find(j->a->group);
    if (slot[root] < 0) {
      slot[root] = int(groups.size());
      groups.emplace_back();
    }
    if (!j->b) groups[size_t(slot[root])].anchored = true;
  }
  for (int i = 0; i < n; ++i) bodies[size_t(i)]->group = slot[find(i)];

  // Projection order: breadth first from the world, then from each group's root (a kinematic
  // body, else the heaviest).
  projections.clear();
  if (groups.empty()) return;
  std::vector<int>& seen = groupScratch;  // the union-find is no longer needed
  seen.assign(size_t(n), 0);
  std::vector<int>& queue = queueScratch;
  queue.clear();
  auto index = [&](const BodyRec* b) {
    for (int i = 0; i < n; ++i)
      if (bodies[size_t(i)].get() == b) return i;
    return -1;
  };
  auto spread = [&]() {
    for (size_t q = 0; q < queue.size(); ++q) {
      BodyRec* from = bodies[size_t(queue[q])].get();
      for (auto& j : joints) {
        if (!j->constraint || !j->b || (j->a != from && j->b != from)) continue;
        const bool fromA = j->a == from;
        BodyRec* to = fromA ? j->b : j->a;
        const int k = index(to);
        if (k < 0 || seen[size_t(k)]) continue;
        seen[size_t(k)] = 1;
        queue.push_back(k);
        projections.push_back({to, from, fromA ? j->pivotB : j->pivotA, fromA ? j->pivotA : j->pivotB});
      }
    }
  };
  for (auto& j : joints)
    if (j->constraint && !j->b) {
      const int k = index(j->a);
      if (k < 0 || seen[size_t(k)]) continue;
      seen[size_t(k)] = 1;
      queue.push_back(k);
      projections.push_back({j->a, nullptr, j->pivotA, j->pivotB});
    }
  spread();
  for (int g = 0; g < int(groups.size()); ++g) {
    int root = -1;
    for (int i = 0; i < n; ++i) {
      const BodyRec& b = *bodies[size_t(i)];
      if (b.group != g || seen[size_t(i)]) continue;
      auto weight = [](const BodyRec& x) { return x.kinematic() ? 1e30f : x.comp->mass; };
      if (root < 0 || weight(b) > weight(*bodies[size_t(root)])) root = i;
    }
    if (root < 0) continue;
    seen[size_t(root)] = 1;
    queue.clear();
    queue.push_back(root);
    spread();
  }
}

void PhysicsSystem::Impl::ProjectJoints() {
  // The solver leaves joints a little apart after a hard impact (a ragdoll landing on a limb);
  // a joint more than kJointSlack apart moves its outer body back onto the anchor.
  constexpr float kJointSlack = 0.005f;
  for (const Projection& p : projections) {
    BodyRec& c = *p.child;
    if (c.kinematic()) continue;
    btRigidBody& body = *c.body;
    const btVector3 target = p.parent ? p.parent->body->getWorldTransform() * p.parentPivot : p.parentPivot;
    const btVector3 d = target - body.getWorldTransform() * p.childPivot;
    if (d.length2() <= kJointSlack * kJointSlack) continue;
    btTransform t = body.getWorldTransform();
    t.setOrigin(t.getOrigin() + d);
    body.setWorldTransform(t);
    body.setInterpolationWorldTransform(t);
    body.activate(true);
  }
}

}  // namespace rl
