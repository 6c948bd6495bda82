// Humanoid bone roles, IK goals and the avatar map from roles to the rig's bone objects.
//
// An Avatar names, for each role, the child object (searched anywhere below the Animator's object)
// that plays it; by default each bone object is named after its role ("Hips", "LeftUpperArm", …),
// which is how the game's procedural riders are built. Plain data: copied freely.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace rl {

enum class HumanBodyBones : int {
  Hips,
  LeftUpperLeg,
  RightUpperLeg,
  LeftLowerLeg,
  RightLowerLeg,
  LeftFoot,
  RightFoot,
  Spine,
  Chest,
  Neck,
  Head,
  LeftShoulder,
  RightShoulder,
  LeftUpperArm,
  RightUpperArm,
  LeftLowerArm,
  RightLowerArm,
  LeftHand,
  RightHand,
  LeftToes,
  RightToes,
  LeftEye,
  RightEye,
  Jaw,
  LeftThumbProximal,
  LeftThumbIntermediate,
  LeftThumbDistal,
  LeftIndexProximal,
  LeftIndexIntermediate,
  LeftIndexDistal,
  LeftMiddleProximal,
  LeftMiddleIntermediate,
  LeftMiddleDistal,
  LeftRingProximal,
  LeftRingIntermediate,
  LeftRingDistal,
  LeftLittleProximal,
  LeftLittleIntermediate,
  LeftLittleDistal,
  RightThumbProximal,
  RightThumbIntermediate,
  RightThumbDistal,
  RightIndexProximal,
  RightIndexIntermediate,
  RightIndexDistal,
  RightMiddleProximal,
  RightMiddleIntermediate,
  RightMiddleDistal,
  RightRingProximal,
  RightRingIntermediate,
  RightRingDistal,
  RightLittleProximal,
  RightLittleIntermediate,
  RightLittleDistal,
  UpperChest,
  LastBone
};
inline constexpr int kHumanBoneCount = int(HumanBodyBones::LastBone);

// IK goals, in this order: the feet, then the hands.
enum class AvatarIKGoal : int { LeftFoot, RightFoot, LeftHand, RightHand };
// Bend hints for the middle joints of the four limbs.
enum class AvatarIKHint : int { LeftKnee, RightKnee, LeftElbow, RightElbow };

// The role's name ("LeftUpperArm"); empty for LastBone.
std::string_view HumanBoneName(HumanBodyBones bone) noexcept;
// The role named `name`, or LastBone.
HumanBodyBones HumanBoneFromName(std::string_view name) noexcept;

struct Avatar {
  std::array<std::string, kHumanBoneCount> boneNames;  // empty: the rig has no such bone

  // Every role mapped to an object of the same name.
  static Avatar Humanoid();
  void Set(HumanBodyBones bone, std::string objectName) { boneNames[size_t(bone)] = std::move(objectName); }
};

}  // namespace rl
