// A small humanoid rig for animation tests: bones named after their roles, metres, T-pose.
#pragma once

#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace rl::test {

inline GameObject& Bone(World& w, const char* name, GameObject& parent, Vector3 local) {
  GameObject& go = w.CreateObject(name, &parent.transform());
  go.transform().set_localPosition(local);
  return go;
}

// Root "Rider" at the origin facing +Z; hands 0.8 m to each side at 1.5 m, feet on the ground.
inline GameObject& MakeRider(World& w) {
  GameObject& root = w.CreateObject("Rider");
  GameObject& hips = Bone(w, "Hips", root, {0, 1, 0});
  GameObject& spine = Bone(w, "Spine", hips, {0, 0.2f, 0});
  GameObject& chest = Bone(w, "Chest", spine, {0, 0.2f, 0});
  GameObject& neck = Bone(w, "Neck", chest, {0, 0.1f, 0});
  Bone(w, "Head", neck, {0, 0.1f, 0});
  for (float side : {-1.0f, 1.0f}) {
    const bool left = side < 0;
    GameObject& ua = Bone(w, left ? "LeftUpperArm" : "RightUpperArm", chest, {0.2f * side, 0.1f, 0});
    GameObject& la = Bone(w, left ? "LeftLowerArm" : "RightLowerArm", ua, {0.3f * side, 0, 0});
    GameObject& hand = Bone(w, left ? "LeftHand" : "RightHand", la, {0.3f * side, 0, 0});
    Bone(w, left ? "LeftIndexProximal" : "RightIndexProximal", hand, {0.05f * side, 0, 0});
    GameObject& ul = Bone(w, left ? "LeftUpperLeg" : "RightUpperLeg", hips, {0.1f * side, 0, 0});
    GameObject& ll = Bone(w, left ? "LeftLowerLeg" : "RightLowerLeg", ul, {0, -0.45f, 0});
    Bone(w, left ? "LeftFoot" : "RightFoot", ll, {0, -0.45f, 0.02f});
  }
  return root;
}

}  // namespace rl::test
