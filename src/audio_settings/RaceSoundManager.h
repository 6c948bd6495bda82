// Zelvo::SoundManager: the race scene's sound manager. One per race scene, on an object that also
// carries an rl::AudioSource (used for the effects); reachable through `instance`, which always
// names the newest one created. Plays the named effects ("3", "2", "1", "GO" of the countdown),
// the race's default sounds (checkpoint, speed trap), positional one-shot clips (crashes) and a
// background-music playlist in order or at random, and applies the stored master volume to the
// listener.
//
// Clips: the code-facing members are rl::AudioClip pointers; a scene file names the sound files
// under the same field names ("countdownSound": "audio/count.wav"), and the manager loads them when
// it is created (a clip already set in code is kept). Positions are world metres; volumes 0…1.
//
//   auto& sm = go.AddComponent<Zelvo::SoundManager>();   // after the AudioSource
//   Zelvo::SoundManager::instance->PlaySound("GO", true);
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/data/Reflection.h"

namespace Zelvo {

enum class MusicStart { Immediate = 0, BeforeCountdown = 1, AfterCountdown = 2 };
enum class PlayMode { Order = 0, Random = 1 };

// The race's standard clips.
struct DefaultSounds {
  std::shared_ptr<rl::AudioClip> countdownSound;
  std::shared_ptr<rl::AudioClip> startRaceSound;
  std::shared_ptr<rl::AudioClip> checkpointSound;
  std::shared_ptr<rl::AudioClip> speedTrapSound;
  // The same clips as files, as scene files give them (loaded into the members above).
  rl::AssetRef countdownSoundFile, startRaceSoundFile, checkpointSoundFile, speedTrapSoundFile;
};

// A clip with a name to play it by ("3", "2", "1", "GO" …).
struct AdditionalGameSounds {
  std::string soundName;
  std::shared_ptr<rl::AudioClip> sound;
  rl::AssetRef soundFile;  // the clip as a file, as scene files give it
};

class SoundManager : public rl::Component {
 public:
  static inline rl::Handle<SoundManager> instance;

  rl::Handle<rl::AudioSource> audioSource;
  DefaultSounds defaultSounds;
  std::vector<AdditionalGameSounds> additionalGameSounds;
  MusicStart musicStart = MusicStart::Immediate;
  PlayMode playMode = PlayMode::Order;
  float musicVolume = 0.25f;
  std::vector<std::shared_ptr<rl::AudioClip>> backgroundMusic;
  std::vector<rl::AssetRef> backgroundMusicFiles;  // the playlist as files (appended on creation)
  rl::Handle<rl::AudioSource> bgmAudio;
  int trackIndex = 0;
  int lastIndex = 0;

  // Creation: registers as `instance`, takes the object's audio source, loads the clip files and
  // applies the master volume.
  void Awake() override;
  // Start-up: starts the music at once when `musicStart` is Immediate.
  void Start() override;
  // Every frame while the music object exists: next track when one ended, then the music volume.
  void Update() override;

  // Plays a clip once, without spatial placement, on the manager's source.
  void PlayDefaultSound(std::shared_ptr<rl::AudioClip> clip);
  // Plays every named entry called `name` once on the manager's source; 2-D when sound2D.
  void PlaySound(const std::string& name, bool sound2D);
  // Plays every named entry called `name` once as a free-standing 3-D sound at `location`.
  void PlaySoundAtLocation(const std::string& name, const rl::Vector3& location);
  // A temporary "One shot audio" object at `position` plays the clip and ends with it.
  void PlayClip(std::shared_ptr<rl::AudioClip> clip, const rl::Vector3& position, float volume,
                float minDistance);
  // Creates the "Background Music" object and plays the first track (order) or a random one.
  void StartMusic();
  void PlayMusicTrack(int index);
  // Plays a random track other than the one last started.
  void NewRandomTrack();
  // Listener volume = stored "MasterVolume", or 1 when that key is absent.
  void SetVolume();

  // The one-argument form a button or the race flow's registry link binds: plays `name` in 2-D.
  void PlaySound2D(const std::string& name) { PlaySound(name, true); }
};

RL_DECLARE_REGISTRATION(MusicStart);
RL_DECLARE_REGISTRATION(PlayMode);
RL_DECLARE_REGISTRATION(DefaultSounds);
RL_DECLARE_REGISTRATION(AdditionalGameSounds);
// Registers the manager as "Zelvo.SoundManager" (the switch widget owns the plain name).
void RegisterRaceSoundManager(rl::TypeRegistry& registry);

}  // namespace Zelvo
