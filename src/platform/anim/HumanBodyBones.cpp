/*
 * Translates between humanoid roles and their names through one constant table indexed by the
 * role's number. Pose parsing uses the name-to-role direction to validate bone keys, and the
 * default avatar copies the same table, so a rig whose objects carry the role names needs no
 * mapping of its own. The functions here keep no state and change nothing shared.
 */
#include "platform/anim/HumanBodyBones.h"

namespace rl {

namespace {
// Must stay in the exact order of HumanBodyBones, since the position is the only link between the
// two: LeftFoot is 5 and sits sixth here, and UpperChest is 54 and sits last. A surplus entry
// fails to compile, but a forgotten one does not: the later names would shift by one role and the
// last slot would be left empty.
constexpr std::string_view kNames[kHumanBoneCount] = {"Hips",
                                                      "LeftUpperLeg",
                                                      "RightUpperLeg",
                                                      "LeftLowerLeg",
                                                      "RightLowerLeg",
                                                      "LeftFoot",
                                                      "RightFoot",
                                                      "Spine",
                                                      "Chest",
                                                      "Neck",
                                                      "Head",
                                                      "LeftShoulder",
                                                      "RightShoulder",
                                                      "LeftUpperArm",
                                                      "RightUpperArm",
                                                      "LeftLowerArm",
                                                      "RightLowerArm",
                                                      "LeftHand",
                                                      "RightHand",
                                                      "LeftToes",
                                                      "RightToes",
                                                      "LeftEye",
                                                      "RightEye",
                                                      "Jaw",
                                                      "LeftThumbProximal",
                                                      "LeftThumbIntermediate",
                                                      "LeftThumbDistal",
                                                      "LeftIndexProximal",
                                                      "LeftIndexIntermediate",
                                                      "LeftIndexDistal",
                                                      "LeftMiddleProximal",
                                                      "LeftMiddleIntermediate",
                                                      "LeftMiddleDistal",
                                                      "LeftRingProximal",
                                                      "LeftRingIntermediate",
                                                      "LeftRingDistal",
                                                      "LeftLittleProximal",
                                                      "LeftLittleIntermediate",
                                                      "LeftLittleDistal",
                                                      "RightThumbProximal",
                                                      "RightThumbIntermediate",
                                                      "RightThumbDistal",
                                                      "RightIndexProximal",
                                                      "RightIndexIntermediate",
                                                      "RightIndexDistal",
                                                      "RightMiddleProximal",
                                                      "RightMiddleIntermediate",
                                                      "RightMiddleDistal",
                                                      "RightRingProximal",
                                                      "RightRingIntermediate",
                                                      "RightRingDistal",
                                                      "RightLittleProximal",
                                                      "RightLittleIntermediate",
                                                      "RightLittleDistal",
                                                      "UpperChest"};
}  // namespace

// The returned view points at a string literal, so it stays valid for the whole run. Both ends of
// the range are tested because the enum can hold any int through a cast; LastBone is 55, equal to
// the count, and so falls outside the table.
std::string_view HumanBoneName(HumanBodyBones bone) noexcept {
  const int i = int(bone);
  return i >= 0 && i < kHumanBoneCount ? kNames[i] : std::string_view{};
}

// A linear scan with exact, case-sensitive comparison: "leftFoot" does not match "LeftFoot".
// LastBone stands for "not found", so callers must test for it before using the result as an
// index; ParsePose turns it into a load error.
HumanBodyBones HumanBoneFromName(std::string_view name) noexcept {
  for (int i = 0; i < kHumanBoneCount; ++i)
    if (kNames[i] == name) return HumanBodyBones(i);
  return HumanBodyBones::LastBone;
}

Avatar Avatar::Humanoid() {
  Avatar a;
  // Each name is copied into a string the avatar owns, so Set can later replace a single entry
  // without touching the shared table or another avatar.
  for (int i = 0; i < kHumanBoneCount; ++i) a.boneNames[size_t(i)] = std::string(kNames[i]);
  return a;
}

}  // namespace rl
