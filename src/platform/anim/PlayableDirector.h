// PlayableDirector: plays a timeline — keyframed tracks over `duration` seconds of scaled game
// time (the race intro: camera moves, actors shown and hidden, the intro sound).
//
// Added to an object and given its tracks in code or by the scene loader. Play() starts from the
// current time (from 0 after a stop) and evaluates at once; each Update advances by the frame's
// scaled time (so it stretches with the time scale and holds at 0). At the end, wrap mode None
// evaluates the last instant, stops (time back to 0) and calls the `stopped` listeners; Hold keeps
// showing the last instant and stays Playing; Loop starts over. Disabling the component or its
// object stops playback.
//
// Tracks (times in seconds from the timeline's start, positions in metres):
//   TransformTrack   a Transform's position and/or rotation (world, or local with `local`), linear
//                    between keys, the first/last key held outside them
//   FloatTrack       a value handed to `setter` (a camera's field of view in degrees)
//   ActivationTrack  an object active only inside its clips [start, end)
//   CueTrack         callbacks fired once as playback passes their time (an audio cue)
// duration 0 means "the end of the last key, clip or cue".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace rl {

enum class PlayState { Stopped, Playing, Paused };
enum class DirectorWrapMode { Hold, Loop, None };

template <class T>
struct TimelineKey {
  double time = 0;
  T value{};
};

struct TransformTrack {
  Handle<Transform> target;
  bool local = false;
  std::vector<TimelineKey<Vector3>> position;
  std::vector<TimelineKey<Quaternion>> rotation;
};

struct FloatTrack {
  std::string name;  // for diagnostics ("FieldOfView")
  std::function<void(float)> setter;
  std::vector<TimelineKey<float>> keys;
};

struct ActivationClip {
  double start = 0, end = 0;
};

struct ActivationTrack {
  enum class PostPlayback { LeaveAsIs, Active, Inactive, Revert };
  Handle<GameObject> target;
  std::vector<ActivationClip> clips;
  PostPlayback postPlayback = PostPlayback::LeaveAsIs;
  bool activeBeforePlay = false;  // recorded by Play for Revert
};

struct TimelineCue {
  double time = 0;
  std::function<void()> fire;
};

struct CueTrack {
  std::string name;
  std::vector<TimelineCue> cues;
};

class PlayableDirector : public Component {
 public:
  double duration = 0;
  bool playOnAwake = false;
  DirectorWrapMode extrapolationMode = DirectorWrapMode::None;
  std::vector<TransformTrack> transformTracks;
  std::vector<FloatTrack> floatTracks;
  std::vector<ActivationTrack> activationTracks;
  std::vector<CueTrack> cueTracks;
  std::vector<std::function<void(PlayableDirector&)>> stopped;

  void Start() override;
  void Update() override;
  void OnDisable() override;

  void Play();
  void Pause();
  void Resume();
  void Stop();
  // Shows the tracks at `time` (without firing cues) — for scrubbing or after set_time.
  void Evaluate();

  double time() const noexcept { return time_; }
  void set_time(double t) noexcept { time_ = t < 0 ? 0 : t; }
  PlayState state() const noexcept { return state_; }
  // duration, or the end of the last key when it is 0.
  double EffectiveDuration() const;

 private:
  void Apply(double t);
  void FireCues(double from, double to, bool includeFrom);
  double time_ = 0;
  double lastCueTime_ = 0;
  bool cuesFromStart_ = true;
  PlayState state_ = PlayState::Stopped;
};

}  // namespace rl
