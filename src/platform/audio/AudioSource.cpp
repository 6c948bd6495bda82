/*
 * Keeps the logical playback state of a source and moves it on by frame time, without asking the
 * device what has finished. Play and set_time change only run_ and bump its serial; the render
 * pass of AudioSystem compares serials to know when to restart a voice, and stores the voice ids
 * in run_. Advance ends clips and one-shots that have played out and gives their voices back.
 * OnEnable has to register the source before Play or PlayOneShot will accept a sound.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace rl {

namespace {
constexpr double kEndSlack = 1e-9;  // summed frame times may fall a hair short of the length
double EffectivePitch(float pitch) noexcept { return std::clamp(double(pitch), 0.0, 3.0); }
}  // namespace

// run_ stays at its defaults, so the copy has no voice and is unregistered until its own OnEnable.
// Shared voice ids would let one source stop the other's sound.
AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      clip(o.clip),
      loop(o.loop),
      volume(o.volume),
      pitch(o.pitch),
      spatialBlend(o.spatialBlend),
      minDistance(o.minDistance),
      maxDistance(o.maxDistance),
      playOnAwake(o.playOnAwake),
      mute(o.mute),
      ignoreListenerPause(o.ignoreListenerPause) {}

AudioSource::~AudioSource() {
  ReleaseVoices();
  auto& list = audio_detail::registry().sources;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void AudioSource::OnEnable() {
  auto& list = audio_detail::registry().sources;
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
  // Set before Play(), which refuses an unregistered source.
  run_.registered = true;
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  Stop();
  run_.registered = false;
  auto& list = audio_detail::registry().sources;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

namespace {
bool CanPlay(const AudioSource& s) {
  if (s.runtime().registered) return true;
  Log("Can not play a disabled audio source (" + s.name() + ")");
  return false;
}
}  // namespace

void AudioSource::Play() {
  if (!clip || !CanPlay(*this)) return;
  run_.playing = clip;
  run_.active = true;
  run_.paused = false;
  run_.time = 0;
  // A new serial makes the next render restart the voice, even if the same clip is already on it.
  ++run_.serial;
}

void AudioSource::Stop() {
  // Comes before oneShots is cleared, because the voice ids to give back are stored in its
  // entries.
  ReleaseVoices();
  run_.active = false;
  run_.paused = false;
  run_.time = 0;
  run_.playing.reset();
  run_.oneShots.clear();
}

void AudioSource::Pause() {
  if (run_.active || !run_.oneShots.empty()) run_.paused = true;
}

void AudioSource::UnPause() { run_.paused = false; }

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
  if (!oneShot) {
    Log("PlayOneShot was called with a null AudioClip (" + name() + ")");
    return;
  }
  if (!CanPlay(*this) || oneShot->samples() == 0) return;
  if (run_.oneShots.capacity() == 0) run_.oneShots.reserve(8);
  run_.oneShots.push_back({std::move(oneShot), volumeScale, 0.0, -1, false});
  // One flag covers the whole source, so this also resumes a paused clip and earlier one-shots.
  run_.paused = false;
}

bool AudioSource::isPlaying() const noexcept {
  return !run_.paused && (run_.active || !run_.oneShots.empty());
}

void AudioSource::set_time(float seconds) {
  if (!run_.playing) return;
  double len = run_.playing->lengthAsDouble();
  double t = std::isfinite(seconds) ? double(seconds) : 0.0;
  // Seeking to 12 s in a 10 s clip lands 1e-9 s before the end, and the next unpaused Advance then
  // ends or wraps it.
  run_.time = std::clamp(t, 0.0, std::max(0.0, len - kEndSlack));
  ++run_.serial;
}

bool AudioSource::heldByListenerPause() const noexcept {
  return AudioListener::pause && !ignoreListenerPause;
}

void AudioSource::Advance(double seconds) {
  if (run_.paused || seconds <= 0) return;
  // Clip time rather than frame time: a 0.02 s frame at pitch 1.5 plays 0.03 s of the clip.
  const double played = seconds * EffectivePitch(pitch);
  if (run_.active) {
    const double len = run_.playing ? run_.playing->lengthAsDouble() : 0.0;
    run_.time += played;
    if (len <= 0) {
      run_.active = false;
      run_.time = 0;
    } else if (run_.time + kEndSlack >= len) {
      if (loop) {
        // Keeps the overshoot: a 2 s clip at 1.99 s that plays 0.03 s more goes on from 0.02 s.
        // The serial stays the same, as the device voice loops by itself.
        run_.time = std::fmod(run_.time, len);
        if (len - run_.time <= kEndSlack) run_.time = 0;
      } else {
        // Released here because OnRender skips inactive clips and would not stop the voice.
        audio_detail::ReleaseVoice(run_.voice);
        run_.voice = -1;
        run_.active = false;
        run_.time = 0;
        run_.playing.reset();
      }
    }
  }
  if (!run_.oneShots.empty()) {
    // remove_if applies this exactly once to each entry, so the elapsed time is added once per
    // call.
    auto done = [&](OneShot& s) {
      s.elapsed += played;
      if (s.elapsed + kEndSlack < s.clip->lengthAsDouble()) return false;
      audio_detail::ReleaseVoice(s.voice);
      return true;
    };
    run_.oneShots.erase(std::remove_if(run_.oneShots.begin(), run_.oneShots.end(), done),
                        run_.oneShots.end());
  }
  if (run_.destroyWhenDone && !run_.destroyRequested && !run_.active && run_.oneShots.empty()) {
    run_.destroyRequested = true;
    world().Destroy(gameObject());
  }
}

// With volume 0.8, minDistance 1, spatialBlend 0.5 and a listener 4 m away, attenuation is 0.25,
// the blend gives 0.625 and the result is 0.5.
float AudioSource::GainAt(const Vector3& listenerPosition) const noexcept {
  if (mute) return 0;
  const float base = Mathf::Clamp01(volume);
  const float blend = Mathf::Clamp01(spatialBlend);
  if (blend <= 0) return base;
  // The floor prevents 0 / 0 when the listener is at the source; raising maxD to at least minD
  // keeps the clamp bounds in order.
  const float minD = std::max(minDistance, 1e-4f);
  const float maxD = std::max(maxDistance, minD);
  const float d = Vec3::Distance(listenerPosition, transform().position());
  const float attenuation = minD / std::clamp(d, minD, maxD);
  return base * Mathf::LerpUnclamped(1.0f, attenuation, blend);
}

Handle<AudioSource> AudioSource::PlayClipAtPoint(std::shared_ptr<AudioClip> clip, const Vector3& position,
                                                 float volume) {
  World* w = World::Current();
  if (!clip || !w) {
    Log("AudioSource.PlayClipAtPoint: no clip to play");
    return nullptr;
  }
  GameObject& go = w->CreateObject("One shot audio");
  go.transform().set_position(position);
  auto& s = go.AddComponent<AudioSource>();
  s.clip = std::move(clip);
  s.spatialBlend = 1;
  s.volume = volume;
  // Advance destroys the object once nothing is left to play, so calling Stop() on the returned
  // source ends it too while it stays enabled.
  s.run_.destroyWhenDone = true;
  s.Play();
  return Handle<AudioSource>(s);
}

void AudioSource::ReleaseVoices() noexcept {
  audio_detail::ReleaseVoice(run_.voice);
  run_.voice = -1;
  for (auto& s : run_.oneShots) {
    audio_detail::ReleaseVoice(s.voice);
    s.voice = -1;
  }
}

}  // namespace rl
