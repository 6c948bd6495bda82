/*
 * Runs a state machine over a shared controller and turns its current state into bone rotations.
 * Parameters are looked up by name and stored per Animator; UpdateStateMachine reads them to pick
 * transitions and SamplePose reads them to blend motions. UpdateStateMachine has to come first,
 * since WritePose does nothing until a state is entered, and SolveIK has to follow WritePose,
 * which overwrites the rotation of each bone found. State time decides only when exit times are
 * reached: a state's pose depends on its blend parameter, not on how long it has run.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/TwoBoneIK.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace rl {

using PT = AnimatorControllerParameterType;

// A crossfade in progress and the IK listeners are not taken over: the copy starts in the source's
// current state, at the same state time.
Animator::Animator(const Animator& o)
    : Component(o),
      runtimeAnimatorController(o.runtimeAnimatorController),
      avatar(o.avatar),
      speed(o.speed),
      paramsFor_(o.paramsFor_),
      params_(o.params_),
      current_(o.current_),
      stateTime_(o.stateTime_),
      goals_(o.goals_),
      hints_(o.hints_),
      lookAtPosition_(o.lookAtPosition_),
      lookAtWeight_(o.lookAtWeight_),
      lookBody_(o.lookBody_),
      lookHead_(o.lookHead_),
      lookEyes_(o.lookEyes_),
      lookClamp_(o.lookClamp_) {}  // the copy finds its own bones

// ---------------- parameters ----------------

void Animator::EnsureParams() {
  // Swapping the controller is noticed here, at the next use. Values set under the old one are
  // lost and current_ becomes -1, so the next UpdateStateMachine enters the new default state.
  if (paramsFor_ == runtimeAnimatorController) return;
  paramsFor_ = runtimeAnimatorController;
  params_.clear();
  current_ = previous_ = -1;
  if (!paramsFor_) return;
  for (const auto& p : paramsFor_->parameters)
    params_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
}

// Returns the index shared by params_ and the controller's parameters, or -1, which makes setters
// do nothing and getters return zero or false. A Trigger also passes where a Bool is asked for, so
// SetBool and GetBool work on triggers; the reverse is refused.
int Animator::Param(std::string_view name, PT type) const {
  const_cast<Animator*>(this)->EnsureParams();
  const int i = paramsFor_ ? paramsFor_->FindParameter(StringToHash(name)) : -1;
  const bool typeOk = i >= 0 && (paramsFor_->parameters[size_t(i)].type == type ||
                                 (type == PT::Bool && paramsFor_->parameters[size_t(i)].type == PT::Trigger));
  if (!typeOk) {
    // Logged once per name for this Animator, because game code may ask for the same parameter
    // every frame.
    if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
      warned_.emplace_back(name);
      Log("Animator on " + gameObject().name() + ": parameter '" + std::string(name) +
          (i < 0 ? "' does not exist." : "' has another type."));
    }
    return -1;
  }
  return i;
}

void Animator::SetFloat(std::string_view name, float v) {
  if (int i = Param(name, PT::Float); i >= 0) params_[size_t(i)].f = v;
}
void Animator::SetInteger(std::string_view name, int v) {
  if (int i = Param(name, PT::Int); i >= 0) params_[size_t(i)].i = v;
}
void Animator::SetBool(std::string_view name, bool v) {
  if (int i = Param(name, PT::Bool); i >= 0) params_[size_t(i)].b = v;
}
void Animator::SetTrigger(std::string_view name) {
  if (int i = Param(name, PT::Trigger); i >= 0) params_[size_t(i)].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
  if (int i = Param(name, PT::Trigger); i >= 0) params_[size_t(i)].b = false;
}
float Animator::GetFloat(std::string_view name) const {
  const int i = Param(name, PT::Float);
  return i >= 0 ? params_[size_t(i)].f : 0.0f;
}
int Animator::GetInteger(std::string_view name) const {
  const int i = Param(name, PT::Int);
  return i >= 0 ? params_[size_t(i)].i : 0;
}
bool Animator::GetBool(std::string_view name) const {
  const int i = Param(name, PT::Bool);
  return i >= 0 && params_[size_t(i)].b;
}

// ---------------- states ----------------

const AnimatorState* Animator::currentState() const noexcept {
  if (!paramsFor_ || current_ < 0 || current_ >= int(paramsFor_->states.size())) return nullptr;
  return &paramsFor_->states[size_t(current_)];
}

void Animator::Enter(int state, double time) {
  current_ = state;
  stateTime_ = time;
}

// Cuts to the state and drops any running fade. normalizedTime is a fraction of the state's
// length: 0.5 in a 2-second state starts at 1 second. An unknown name leaves the current state
// running.
void Animator::Play(std::string_view stateName, float normalizedTime) {
  EnsureParams();
  const int s = paramsFor_ ? paramsFor_->FindState(StringToHash(stateName)) : -1;
  if (s < 0) {
    Log("Animator on " + gameObject().name() + ": no state '" + std::string(stateName) + "'");
    return;
  }
  previous_ = -1;
  Enter(s, double(normalizedTime) * paramsFor_->states[size_t(s)].length);
}

void Animator::Play(int idOrHash, float normalizedTime) {
  EnsureParams();
  // The number is tried as a state id first and as a name hash only when no id matches, so an id
  // wins if both would fit.
  int s = paramsFor_ ? paramsFor_->FindStateById(idOrHash) : -1;
  if (s < 0 && paramsFor_) s = paramsFor_->FindState(idOrHash);
  if (s < 0) {
    Log("Animator on " + gameObject().name() + ": no state " + std::to_string(idOrHash));
    return;
  }
  previous_ = -1;
  Enter(s, double(normalizedTime) * paramsFor_->states[size_t(s)].length);
}

void Animator::CrossFade(std::string_view stateName, float duration) {
  EnsureParams();
  const int s = paramsFor_ ? paramsFor_->FindState(StringToHash(stateName)) : -1;
  if (s < 0) {
    Log("Animator on " + gameObject().name() + ": no state '" + std::string(stateName) + "'");
    return;
  }
  if (duration <= 0 || current_ < 0) {
    previous_ = -1;
    Enter(s, 0);
    return;
  }
  // The outgoing state becomes the fade's source. If a fade was already running, its older source
  // is dropped at once, as only one previous state is kept.
  previous_ = current_;
  previousTime_ = stateTime_;
  fadeTime_ = 0;
  fadeDuration_ = duration;
  Enter(s, 0);
}

// All conditions must hold, and an empty list holds, which lets a transition depend on its exit
// time alone. Bools and triggers are both read from b; Ints are compared as floats.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    const ParamValue& v = params_[size_t(c.parameter)];
    const PT type = paramsFor_->parameters[size_t(c.parameter)].type;
    const float x = type == PT::Int ? float(v.i) : v.f;
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::If:
        ok = v.b;
        break;
      case AnimatorConditionMode::IfNot:
        ok = !v.b;
        break;
      case AnimatorConditionMode::Greater:
        ok = x > c.threshold;
        break;
      case AnimatorConditionMode::Less:
        ok = x < c.threshold;
        break;
      case AnimatorConditionMode::Equals:
        ok = x == c.threshold;
        break;
      case AnimatorConditionMode::NotEqual:
        ok = x != c.threshold;
        break;
    }
    if (!ok) return false;
  }
  return true;
}

void Animator::UpdateStateMachine(double dt) {
  EnsureParams();
  if (!paramsFor_ || paramsFor_->states.empty()) return;
  if (current_ < 0) Enter(std::clamp(paramsFor_->defaultState, 0, int(paramsFor_->states.size()) - 1), 0);
  // The state's own speed scales only its state time; fades follow the Animator's speed. With dt
  // 0.1, speed 2 and state speed 0.5, the state advances 0.1 and a fade 0.2.
  const double step = dt * double(speed);
  stateTime_ += step * double(paramsFor_->states[size_t(current_)].speed);
  if (previous_ >= 0) {
    previousTime_ += step;
    fadeTime_ += step;
    if (fadeTime_ >= fadeDuration_) previous_ = -1;
  }
  // Triggers set during a fade are not consumed here, so they stay set and can still fire once it
  // ends.
  if (previous_ >= 0) return;  // no new transition while one is running
  // List order is priority: the first transition that passes is taken and the loop stops, so at
  // most one starts per call.
  for (const AnimatorTransition& t : paramsFor_->transitions) {
    if (t.from >= 0 && t.from != current_) continue;
    // A negative from means any state. Without this check, such a transition would re-enter its
    // own target on each update while its conditions held.
    if (t.from < 0 && t.to == current_) continue;
    // State time is not wrapped at the state's length. With exitTime 0.75 and length 2 the
    // transition opens at 1.5 seconds and stays open until the state is left or restarted.
    if (t.hasExitTime && stateTime_ < double(t.exitTime * paramsFor_->states[size_t(current_)].length))
      continue;
    // Triggers are cleared only after the whole transition has passed, so one that fails on
    // another condition keeps its trigger for a later update.
    if (!ConditionsHold(t)) continue;
    for (const AnimatorCondition& c : t.conditions)
      if (paramsFor_->parameters[size_t(c.parameter)].type == PT::Trigger)
        params_[size_t(c.parameter)].b = false;
    if (t.duration > 0) {
      previous_ = current_;
      previousTime_ = stateTime_;
      fadeTime_ = 0;
      fadeDuration_ = t.duration;
    }
    Enter(t.to, 0);
    break;
  }
}

// ---------------- rig and pose ----------------

namespace {
// Depth-first search below root, not including root itself, which is why Rebind tests its own
// transform separately. With duplicate names the first one met wins.
Transform* FindDeep(Transform& root, const std::string& name) {
  for (Transform* c : root.children()) {
    if (c->name() == name) return c;
    if (Transform* t = FindDeep(*c, name)) return t;
  }
  return nullptr;
}
}  // namespace

// Takes the rotations the bones have right now as the bind pose, so it must run while the rig
// stands in that pose; after WritePose it would record an animated one.
void Animator::Rebind() {
  bound_ = true;
  const Quaternion rootRot = transform().rotation();
  const Vector3 forward = rootRot * Vec3::forward;
  for (int i = 0; i < kHumanBoneCount; ++i) {
    const std::string& name = avatar.boneNames[size_t(i)];
    Transform* t =
        name.empty() ? nullptr : (transform().name() == name ? &transform() : FindDeep(transform(), name));
    bones_[size_t(i)] = t;
    if (t) {
      bind_[size_t(i)] = t->localRotation();
      // The character's forward direction in the bone's own axes. LookAt multiplies it by the
      // bone's current rotation to learn where the bone faces, whatever way its axes point.
      boneForward_[size_t(i)] = Quat::Inverse(t->rotation()) * forward;
    }
  }
}

void Animator::EnsureBound() {
  if (!bound_) Rebind();
}

Transform* Animator::GetBoneTransform(HumanBodyBones bone) {
  EnsureBound();
  const int i = int(bone);
  return i >= 0 && i < kHumanBoneCount ? bones_[size_t(i)].get() : nullptr;
}

bool Animator::isHuman() {
  return GetBoneTransform(HumanBodyBones::Hips) && GetBoneTransform(HumanBodyBones::Spine) &&
         GetBoneTransform(HumanBodyBones::Head);
}

void Animator::SamplePose(int state, std::vector<Quaternion>& out) const {
  // Starting from the bind pose returns bones that the state doesn't name to rest, instead of
  // leaving them as another state set them.
  out.assign(bind_.begin(), bind_.end());
  const AnimatorState& s = paramsFor_->states[size_t(state)];
  auto apply = [&](const Pose& p, float w) {
    for (const BonePose& bp : p) {
      Quaternion& q = out[size_t(bp.bone)];
      q = w >= 1 ? bp.localRotation : Quat::Slerp(q, bp.localRotation, w);
    }
  };
  apply(s.pose, 1);
  if (s.blendParameter < 0 || s.motions.empty()) return;
  const float x = params_[size_t(s.blendParameter)].f;
  const auto& m = s.motions;
  if (x <= m.front().threshold || m.size() == 1) {
    apply(m.front().pose, 1);
    return;
  }
  if (x >= m.back().threshold) {
    apply(m.back().pose, 1);
    return;
  }
  // Finds the first motion whose threshold reaches x; thresholds must ascend. For x = 3 between
  // thresholds 2 and 6, t is (3 - 2) / 4 = 0.25. The checks above guarantee that k stays in range.
  size_t k = 1;
  while (k < m.size() && m[k].threshold < x) ++k;
  const float t = (x - m[k - 1].threshold) / std::max(1e-6f, m[k].threshold - m[k - 1].threshold);
  // Each bone either motion names goes from its lower-motion rotation to its upper-motion one.
  blendScratch_ = out;
  // The scratch copy was made before this call, so it holds the state's base pose plus the upper
  // motion. A bone named by only one motion therefore blends with the base pose.
  apply(m[k - 1].pose, 1);
  for (const BonePose& bp : m[k].pose) blendScratch_[size_t(bp.bone)] = bp.localRotation;
  for (size_t i = 0; i < out.size(); ++i)
    if (out[i] != blendScratch_[i]) out[i] = Quat::Slerp(out[i], blendScratch_[i], t);
}

void Animator::WritePose() {
  EnsureBound();
  EnsureParams();
  if (!paramsFor_ || current_ < 0) return;
  SamplePose(current_, poseA_);
  if (previous_ >= 0) {
    SamplePose(previous_, poseB_);
    // Share of the new state: 0.1 seconds into a 0.25-second fade gives 0.4, so the pose is still
    // nearer the previous state's.
    const float t = fadeDuration_ > 0 ? float(std::clamp(fadeTime_ / fadeDuration_, 0.0, 1.0)) : 1.0f;
    for (size_t i = 0; i < poseA_.size(); ++i) poseA_[i] = Quat::Slerp(poseB_[i], poseA_[i], t);
  }
  for (int i = 0; i < kHumanBoneCount; ++i)
    if (Transform* t = bones_[size_t(i)].get()) t->set_localRotation(poseA_[size_t(i)]);
}

// ---------------- IK ----------------

void Animator::SetIKPosition(AvatarIKGoal g, const Vector3& p) { goals_[size_t(g)].position = p; }
void Animator::SetIKRotation(AvatarIKGoal g, const Quaternion& q) { goals_[size_t(g)].rotation = q; }
void Animator::SetIKPositionWeight(AvatarIKGoal g, float w) {
  goals_[size_t(g)].positionWeight = Mathf::Clamp01(w);
}
void Animator::SetIKRotationWeight(AvatarIKGoal g, float w) {
  goals_[size_t(g)].rotationWeight = Mathf::Clamp01(w);
}
void Animator::SetIKHintPosition(AvatarIKHint h, const Vector3& p) { hints_[size_t(h)].position = p; }
void Animator::SetIKHintPositionWeight(AvatarIKHint h, float w) {
  hints_[size_t(h)].weight = Mathf::Clamp01(w);
}
void Animator::SetLookAtPosition(const Vector3& p) { lookAtPosition_ = p; }
void Animator::SetLookAtWeight(float weight, float body, float head, float eyes, float clamp) {
  lookAtWeight_ = Mathf::Clamp01(weight);
  lookBody_ = Mathf::Clamp01(body);
  lookHead_ = Mathf::Clamp01(head);
  lookEyes_ = Mathf::Clamp01(eyes);
  lookClamp_ = Mathf::Clamp01(clamp);
}

void Animator::AddIKListener(Component& c) {
  Handle<Component> h(&c);
  if (std::find(listeners_.begin(), listeners_.end(), h) == listeners_.end()) listeners_.push_back(h);
}

void Animator::RemoveIKListener(Component& c) {
  // Handles whose component is gone are removed in the same pass.
  std::erase_if(listeners_, [&](const Handle<Component>& h) { return !h || h.get() == &c; });
}

void Animator::LookAt() {
  if (lookAtWeight_ <= 0) return;
  // A clamp of 0 allows the full 180 degrees, 0.5 allows 90, and 1 allows no turn at all.
  const float maxAngle = 180.0f * (1.0f - lookClamp_);
  auto turn = [&](HumanBodyBones bone, float amount) {
    Transform* t = bones_[size_t(bone)].get();
    if (!t || amount <= 0) return;
    const Vector3 facing = t->rotation() * boneForward_[size_t(bone)];
    const Vector3 to = lookAtPosition_ - t->position();
    if (glm::length(to) < 1e-5f || glm::length(facing) < 1e-5f) return;
    const Quaternion full = Quat::RotateTowards(Quat::identity, Quat::FromToRotation(facing, to), maxAngle);
    // The turn is in world space, so it multiplies from the left. The limit applies before the
    // weight: a 120-degree turn limited to 90 at amount 0.4 gives 36 degrees.
    t->set_rotation(Quat::Slerp(Quat::identity, full, amount) * t->rotation());
  };
  auto first = [&](std::initializer_list<HumanBodyBones> list) {
    for (HumanBodyBones b : list)
      if (bones_[size_t(b)]) return b;
    return HumanBodyBones::LastBone;
  };
  const HumanBodyBones body =
      first({HumanBodyBones::UpperChest, HumanBodyBones::Chest, HumanBodyBones::Spine});
  // Body before head before eyes: turning a bone carries its children along, and each later turn
  // measures what is left from the new facing.
  if (body != HumanBodyBones::LastBone) turn(body, lookAtWeight_ * lookBody_);
  const HumanBodyBones head = first({HumanBodyBones::Head, HumanBodyBones::Neck});
  if (head != HumanBodyBones::LastBone) turn(head, lookAtWeight_ * lookHead_);
  turn(HumanBodyBones::LeftEye, lookAtWeight_ * lookEyes_);
  turn(HumanBodyBones::RightEye, lookAtWeight_ * lookEyes_);
}

void Animator::SolveIK() {
  EnsureBound();
  // Runs before the limbs because turning the chest moves the arms below it, which would pull
  // solved hands off their goals.
  LookAt();
  using B = HumanBodyBones;
  // Rows are indexed by the AvatarIKGoal value, so their order must match that enum.
  static constexpr B kChains[4][3] = {{B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot},
                                      {B::RightUpperLeg, B::RightLowerLeg, B::RightFoot},
                                      {B::LeftUpperArm, B::LeftLowerArm, B::LeftHand},
                                      {B::RightUpperArm, B::RightLowerArm, B::RightHand}};
  // Hints are in knee, knee, elbow, elbow order: the same limbs.
  for (size_t g = 0; g < 4; ++g) {
    const Goal& goal = goals_[g];
    if (goal.positionWeight <= 0 && goal.rotationWeight <= 0) continue;
    Transform* upper = bones_[size_t(kChains[g][0])].get();
    Transform* lower = bones_[size_t(kChains[g][1])].get();
    Transform* end = bones_[size_t(kChains[g][2])].get();
    if (!end) continue;
    if (goal.positionWeight > 0 && upper && lower) {
      // The weight moves the target, not the solved result: at 0.5 the limb reaches for the point
      // halfway between its animated position and the goal.
      const Vector3 target = Vec3::LerpUnclamped(end->position(), goal.position, goal.positionWeight);
      const Vector3 mid = lower->position();
      const Vector3 hint =
          hints_[g].weight > 0 ? Vec3::LerpUnclamped(mid, hints_[g].position, hints_[g].weight) : mid;
      SolveTwoBoneIK(*upper, *lower, *end, target, hint);
    }
    // Set after the position solve, since turning the upper bones also turns the hand or foot. It
    // needs only the end bone, so it works without the rest of the chain.
    if (goal.rotationWeight > 0)
      end->set_rotation(Quat::Slerp(end->rotation(), goal.rotation, goal.rotationWeight));
  }
}

}  // namespace rl
