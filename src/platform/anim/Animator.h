// Animator: plays an AnimatorController on a humanoid rig and carries its IK goals.
//
// Added to the root object of a character; its bones are objects below it, found by the avatar's
// names (Rebind, done on first use). Each frame, after LateUpdate, the AnimationSystem (which must
// be in the World) runs every enabled Animator on an active object:
//   1. parameters and the state machine advance by the scaled frame time × speed, and the current
//      pose (cross-faded during a transition) is written to the bones' local rotations;
//   2. OnAnimatorIK(0) is called on the enabled components of the Animator's object and on the
//      components registered with AddIKListener — they set goals here;
//   3. the goals are solved: look-at first (chest, then head and eyes), then the four limbs
//      (two-bone IK towards the goal position, then the end bone towards the goal rotation);
//   4. OnAfterAnimation on the same components.
// A disabled Animator does none of this (the bones keep whatever they have).
//
// IK goal values (world positions in metres, world rotations, weights 0…1) persist until set
// again: a goal whose weights are never set stays at weight 0 and leaves the pose alone.
// Parameters unknown to the controller are ignored with one log line per name.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/anim/HumanBodyBones.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace rl {

class Animator : public Component {
 public:
  std::shared_ptr<const AnimatorController> runtimeAnimatorController;
  Avatar avatar = Avatar::Humanoid();
  float speed = 1;

  Animator() = default;
  Animator(const Animator& o);
  bool WantsUpdate() const override { return false; }

  // ---- parameters ----
  static int StringToHash(std::string_view name) noexcept { return AnimatorStringToHash(name); }
  void SetFloat(std::string_view name, float value);
  void SetInteger(std::string_view name, int value);
  void SetBool(std::string_view name, bool value);
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  float GetFloat(std::string_view name) const;
  int GetInteger(std::string_view name) const;
  bool GetBool(std::string_view name) const;  // also reads a trigger's pending state

  // ---- states ----
  // Jumps to the state at once (no cross-fade), from normalizedTime × length seconds into it.
  void Play(std::string_view stateName, float normalizedTime = 0);
  // The state whose id is the number, or else whose name hash is it. Unknown: logged, no change.
  void Play(int stateIdOrHash, float normalizedTime = 0);
  void CrossFade(std::string_view stateName, float durationSeconds);
  const AnimatorState* currentState() const noexcept;
  bool IsInTransition() const noexcept { return previous_ >= 0; }
  float stateTime() const noexcept { return float(stateTime_); }  // seconds in the current state

  // ---- rig ----
  void Rebind();  // finds the bones again and records their bind rotations
  Transform* GetBoneTransform(HumanBodyBones bone);
  bool isHuman();  // the rig has hips, spine and head

  // ---- IK (set them from OnAnimatorIK) ----
  void SetIKPosition(AvatarIKGoal goal, const Vector3& worldPosition);
  void SetIKRotation(AvatarIKGoal goal, const Quaternion& worldRotation);
  void SetIKPositionWeight(AvatarIKGoal goal, float weight);
  void SetIKRotationWeight(AvatarIKGoal goal, float weight);
  Vector3 GetIKPosition(AvatarIKGoal goal) const { return goals_[int(goal)].position; }
  Quaternion GetIKRotation(AvatarIKGoal goal) const { return goals_[int(goal)].rotation; }
  float GetIKPositionWeight(AvatarIKGoal goal) const { return goals_[int(goal)].positionWeight; }
  float GetIKRotationWeight(AvatarIKGoal goal) const { return goals_[int(goal)].rotationWeight; }
  void SetIKHintPosition(AvatarIKHint hint, const Vector3& worldPosition);
  void SetIKHintPositionWeight(AvatarIKHint hint, float weight);
  void SetLookAtPosition(const Vector3& worldPosition);
  // clampWeight 0 lets the head turn freely, 0.5 up to 90°, 1 not at all.
  void SetLookAtWeight(float weight, float bodyWeight = 0, float headWeight = 1, float eyesWeight = 0,
                       float clampWeight = 0.5f);

  // Components elsewhere (a rider controller on the bike) that get this Animator's IK and
  // after-animation callbacks as well.
  void AddIKListener(Component& c);
  void RemoveIKListener(Component& c);

  // ---- driven by the AnimationSystem ----
  void UpdateStateMachine(double dt);
  void WritePose();
  void SolveIK();
  template <class F>
  void ForEachListener(F&& f);

 private:
  struct Goal {
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    float positionWeight = 0, rotationWeight = 0;
  };
  struct Hint {
    Vector3 position{0, 0, 0};
    float weight = 0;
  };
  struct ParamValue {
    float f = 0;
    int i = 0;
    bool b = false;
  };

  int Param(std::string_view name, AnimatorControllerParameterType type) const;
  void EnsureParams();
  void EnsureBound();
  bool ConditionsHold(const AnimatorTransition& t) const;
  void Enter(int state, double time);
  void SamplePose(int state, std::vector<Quaternion>& out) const;
  void LookAt();

  std::shared_ptr<const AnimatorController> paramsFor_;  // the controller `params_` belongs to
  mutable std::vector<ParamValue> params_;
  mutable std::vector<std::string> warned_;
  int current_ = -1, previous_ = -1;
  double stateTime_ = 0, previousTime_ = 0, fadeTime_ = 0, fadeDuration_ = 0;

  bool bound_ = false;
  std::array<Handle<Transform>, kHumanBoneCount> bones_{};
  std::array<Quaternion, kHumanBoneCount> bind_{};
  std::array<Vector3, kHumanBoneCount> boneForward_{};  // the character's forward in each bone's frame
  std::vector<Quaternion> poseA_, poseB_;               // scratch, one entry per role
  mutable std::vector<Quaternion> blendScratch_;

  std::array<Goal, 4> goals_{};
  std::array<Hint, 4> hints_{};
  Vector3 lookAtPosition_{0, 0, 0};
  float lookAtWeight_ = 0, lookBody_ = 0, lookHead_ = 1, lookEyes_ = 0, lookClamp_ = 0.5f;
  std::vector<Handle<Component>> listeners_;
};

template <class F>
void Animator::ForEachListener(F&& f) {
  for (const auto& c : gameObject().components())
    if (c.get() != this && c->isActiveAndEnabled()) f(*c);
  for (size_t i = 0; i < listeners_.size(); ++i)
    if (Component* c = listeners_[i].get(); c && c->isActiveAndEnabled() && &c->gameObject() != &gameObject())
      f(*c);
}

}  // namespace rl
