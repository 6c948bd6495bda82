// AudioSource: plays clips from its object. Added with AddComponent<AudioSource>() or by the scene
// loader, ended with its object; disabling it (or its object) stops it. Positions are its object's
// world position in metres.
//
// The playback state is kept here, the same with or without an output device, so game logic and
// tests behave alike headless: a non-looping clip stops once clip length / pitch seconds have
// played; a looping one wraps round. Playback time runs in UNSCALED game time (the world's capped
// real frame time, as a sound card plays on while timeScale is 0) and stands still while the
// source is paused or AudioListener::pause holds it. The AudioSystem advances it at the start of
// each frame and hands it to the device after animation.
//
// Settings (public fields, as the scene files set them):
//   clip           what Play() plays
//   loop           wrap round at the end instead of stopping
//   volume         0…1 (clamped when used)
//   pitch          playback speed 0…3 (clamped when used; 1 = as recorded; 0 holds the sound)
//   spatialBlend   0 = heard the same everywhere (2-D) … 1 = positioned and attenuated (3-D)
//   minDistance    metres within which a 3-D sound is at full volume
//   maxDistance    metres beyond which it gets no quieter (gain minDistance / distance between)
//   playOnAwake    Play() when the source becomes enabled
//   mute           silent, but keeps playing and its time runs
//   ignoreListenerPause  keeps playing while AudioListener::pause is true (menu sounds)
//
// isPlaying is true while the clip or any one-shot plays (false while paused). PlayOneShot sounds
// overlap each other and the clip; Stop and Pause act on them too.
//
//   auto& s = go.AddComponent<rl::AudioSource>();
//   s.clip = clip; s.loop = true; s.spatialBlend = 1; s.Play();
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace rl {

class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  bool loop = false;
  float volume = 1.0f;
  float pitch = 1.0f;
  float spatialBlend = 0.0f;
  float minDistance = 1.0f;
  float maxDistance = 500.0f;
  bool playOnAwake = true;
  bool mute = false;
  bool ignoreListenerPause = false;

  AudioSource() = default;
  // A copy (Instantiate) copies the settings, not what is playing.
  AudioSource(const AudioSource& o);
  ~AudioSource() override;

  // Plays `clip` from the start (restarting it if it was playing or paused). No clip: nothing.
  // A disabled source cannot play (logs "Can not play a disabled audio source").
  void Play();
  void Stop();   // the clip and every one-shot; time goes back to 0
  void Pause();  // holds the clip and the one-shots where they are
  void UnPause();
  // Plays `oneShot` once over whatever else plays, at volume × volumeScale. Null logs.
  void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);

  bool isPlaying() const noexcept;
  bool isPaused() const noexcept { return run_.paused; }
  // Position in the clip being played, seconds (0 when stopped). Setting it seeks (clamped).
  float time() const noexcept { return float(run_.time); }
  void set_time(float seconds);
  int playingOneShots() const noexcept { return int(run_.oneShots.size()); }

  // Plays `clip` at a world position from a temporary object ("One shot audio", fully 3-D) that
  // destroys itself once the clip has played. Returns its source; null without a clip or world.
  static Handle<AudioSource> PlayClipAtPoint(std::shared_ptr<AudioClip> clip, const Vector3& position,
                                             float volume = 1.0f);

  // Gain heard by a listener at `listenerPosition` before the master volume: volume (0 when
  // muted) times the distance attenuation blended in by spatialBlend.
  float GainAt(const Vector3& listenerPosition) const noexcept;

  void OnEnable() override;
  void OnDisable() override;
  bool WantsUpdate() const override { return false; }

  // ---- used by the AudioSystem ----
  struct OneShot {
    std::shared_ptr<AudioClip> clip;
    float volumeScale = 1;
    double elapsed = 0;
    int voice = -1;
    bool voicePaused = false;
  };
  struct Runtime {
    std::shared_ptr<AudioClip> playing;  // the clip Play() started (kept if `clip` changes)
    bool registered = false;             // enabled: known to the audio system
    bool active = false;                 // the clip is playing or paused
    bool paused = false;
    bool destroyWhenDone = false;
    bool destroyRequested = false;
    double time = 0;
    uint32_t serial = 0;  // bumped on every start or seek
    int voice = -1;
    uint32_t voiceSerial = 0;
    bool voicePaused = false;
    std::vector<OneShot> oneShots;
  };
  // Advances playback by `seconds` of unscaled time (already zero while the listener pauses it).
  void Advance(double seconds);
  Runtime& runtime() noexcept { return run_; }
  const Runtime& runtime() const noexcept { return run_; }
  // True while AudioListener::pause holds this source.
  bool heldByListenerPause() const noexcept;

 private:
  void ReleaseVoices() noexcept;
  Runtime run_;
};

}  // namespace rl
