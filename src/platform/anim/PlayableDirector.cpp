/*
 * Plays a timeline by moving one clock and, for each new time, firing the cues passed and writing
 * the sampled tracks to their targets. Play, Pause, Resume and Stop change the state, and Update
 * advances time only while playing. Cue progress is kept apart from the sampled values: Apply can
 * be repeated for the same time, while FireCues works on the interval since the last call.
 * Reaching the end holds, wraps or stops, depending on the extrapolation mode.
 */
#include "platform/anim/PlayableDirector.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"

namespace rl {

namespace {

constexpr double kEndEpsilon = 1e-9;  // summed frame times land a hair short of round ends

// Needs at least one key and keys sorted by time; times outside the range take the first or last
// value. With keys at 1 and 3, t = 1.5 picks that pair and mixes with f = 0.25.
template <class T, class Mix>
T Sample(const std::vector<TimelineKey<T>>& keys, double t, Mix mix) {
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // The two returns above leave t strictly inside the range, so the iterator is neither begin nor
  // end and the key before it exists.
  auto it = std::upper_bound(keys.begin(), keys.end(), t,
                             [](double x, const TimelineKey<T>& k) { return x < k.time; });
  const auto& b = *it;
  const auto& a = *(it - 1);
  const double span = b.time - a.time;
  const float f = span > 0 ? float((t - a.time) / span) : 1.0f;
  return mix(a.value, b.value, f);
}

}  // namespace

// Key tracks are measured by their last key, so they must be sorted; clips and cues are scanned in
// full and may be in any order. An empty timeline gives 0 and reaches its end on the first Update.
double PlayableDirector::EffectiveDuration() const {
  if (duration > 0) return duration;
  double end = 0;
  for (const auto& tr : transformTracks) {
    if (!tr.position.empty()) end = std::max(end, tr.position.back().time);
    if (!tr.rotation.empty()) end = std::max(end, tr.rotation.back().time);
  }
  for (const auto& f : floatTracks)
    if (!f.keys.empty()) end = std::max(end, f.keys.back().time);
  for (const auto& a : activationTracks)
    for (const auto& c : a.clips) end = std::max(end, c.end);
  for (const auto& c : cueTracks)
    for (const auto& q : c.cues) end = std::max(end, q.time);
  return end;
}

void PlayableDirector::Start() {
  if (playOnAwake && state_ == PlayState::Stopped) Play();
}

void PlayableDirector::Play() {
  if (state_ == PlayState::Playing) return;
  if (state_ == PlayState::Stopped) {
    // Recorded before Apply below can switch the targets, so that Revert restores the state from
    // before playback. Playing on from a pause keeps the earlier record.
    for (auto& a : activationTracks) a.activeBeforePlay = a.target && a.target->activeSelf();
    cuesFromStart_ = true;
    lastCueTime_ = time_;
  }
  // Set before any cue fires, so a cue that calls Play returns at once.
  state_ = PlayState::Playing;
  FireCues(lastCueTime_, time_, cuesFromStart_);
  cuesFromStart_ = false;
  lastCueTime_ = time_;
  Apply(time_);
}

void PlayableDirector::Pause() {
  if (state_ == PlayState::Playing) state_ = PlayState::Paused;
}

void PlayableDirector::Resume() {
  if (state_ == PlayState::Paused) state_ = PlayState::Playing;
}

void PlayableDirector::Stop() {
  if (state_ == PlayState::Stopped) return;
  // Changed first, so a nested Stop does nothing and listeners already see the director stopped at
  // time 0.
  state_ = PlayState::Stopped;
  time_ = 0;
  lastCueTime_ = 0;
  for (auto& a : activationTracks) {
    if (!a.target) continue;
    switch (a.postPlayback) {
      case ActivationTrack::PostPlayback::LeaveAsIs:
        break;
      case ActivationTrack::PostPlayback::Active:
        a.target->SetActive(true);
        break;
      case ActivationTrack::PostPlayback::Inactive:
        a.target->SetActive(false);
        break;
      case ActivationTrack::PostPlayback::Revert:
        a.target->SetActive(a.activeBeforePlay);
        break;
    }
  }
  // Copy: a listener may add or remove listeners, or destroy us.
  auto listeners = stopped;
  for (auto& fn : listeners)
    if (fn) fn(*this);
}

void PlayableDirector::OnDisable() { Stop(); }

void PlayableDirector::Evaluate() { Apply(time_); }

void PlayableDirector::Update() {
  if (state_ != PlayState::Playing) return;
  const double end = EffectiveDuration();
  const double before = time_;
  time_ += world().clock().deltaTime;
  // With end 2, a sum of 1.9999999999 already counts as the end.
  if (time_ + kEndEpsilon < end) {
    FireCues(before, time_, false);
    lastCueTime_ = time_;
    Apply(time_);
    return;
  }
  FireCues(before, end, false);
  switch (extrapolationMode) {
    case DirectorWrapMode::Hold:
      // The state stays Playing, so later frames come back here; their cue interval is empty and
      // only the pose is written again.
      time_ = end;
      lastCueTime_ = end;
      Apply(end);
      break;
    case DirectorWrapMode::Loop:
      // With end 2, a step from 1.95 to 2.05 fires the cues up to 2, wraps to 0.05 and fires those
      // from 0 to 0.05, including one at exactly 0. An end of 0 is kept away from fmod, which
      // would give NaN.
      time_ = end > 0 ? std::fmod(time_, end) : 0;
      FireCues(0, time_, true);
      lastCueTime_ = time_;
      Apply(time_);
      break;
    case DirectorWrapMode::None:
      // Must precede Stop, whose post-playback switching would otherwise be overwritten by the
      // clips.
      Apply(end);
      Stop();
      break;
  }
}

void PlayableDirector::FireCues(double from, double to, bool includeFrom) {
  for (const auto& track : cueTracks)
    for (const auto& cue : track.cues)
      if ((includeFrom ? cue.time >= from - kEndEpsilon : cue.time > from + kEndEpsilon) &&
          cue.time <= to + kEndEpsilon && cue.fire)
        cue.fire();
}

void PlayableDirector::Apply(double t) {
  for (const auto& tr : transformTracks) {
    Transform* target = tr.target.get();
    if (!target) continue;
    if (!tr.position.empty()) {
      const Vector3 p = Sample(tr.position, t, [](const Vector3& a, const Vector3& b, float f) {
        return Vec3::LerpUnclamped(a, b, f);
      });
      tr.local ? target->set_localPosition(p) : target->set_position(p);
    }
    if (!tr.rotation.empty()) {
      const Quaternion q = Sample(tr.rotation, t, [](const Quaternion& a, const Quaternion& b, float f) {
        return Quat::Slerp(a, b, f);
      });
      tr.local ? target->set_localRotation(q) : target->set_rotation(q);
    }
  }
  for (const auto& f : floatTracks)
    if (f.setter && !f.keys.empty())
      f.setter(Sample(f.keys, t, [](float a, float b, float k) { return Mathf::LerpUnclamped(a, b, k); }));
  for (const auto& a : activationTracks) {
    if (!a.target) continue;
    bool on = false;
    // The end is exclusive: a clip from 1 to 2 is off at t = 2, and a track without clips keeps
    // its target off.
    for (const auto& c : a.clips) on |= t >= c.start && t < c.end;
    if (a.target->activeSelf() != on) a.target->SetActive(on);
  }
}

}  // namespace rl
