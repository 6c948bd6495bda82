/*
 * Plays a race scene's sound effects and background music. Awake loads the clips that the scene
 * names by file, and Start begins the music if it is set to Immediate. StartMusic creates a
 * separate source and keeps it in `bgmAudio`; from then on Update watches that source and moves to
 * another track when it stops. Effects go through the AudioSource on this object or through
 * short-lived objects placed in the world, so they do not disturb the music.
 */
#include "audio_settings/RaceSoundManager.h"

#include "platform/audio/AudioListener.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

namespace Zelvo {

namespace {

// A clip set in code wins; otherwise the file the scene named, if any.
void LoadInto(std::shared_ptr<rl::AudioClip>& clip, const rl::AssetRef& file) {
  if (!clip && file) clip = rl::AudioClip::Load(file.FullPath());
}

}  // namespace

void SoundManager::Awake() {
  // The latest manager to wake takes over the handle, unlike the ad wrapper, where the first one
  // keeps it.
  instance = this;
  audioSource = GetComponent<rl::AudioSource>();

  LoadInto(defaultSounds.countdownSound, defaultSounds.countdownSoundFile);
  LoadInto(defaultSounds.startRaceSound, defaultSounds.startRaceSoundFile);
  LoadInto(defaultSounds.checkpointSound, defaultSounds.checkpointSoundFile);
  LoadInto(defaultSounds.speedTrapSound, defaultSounds.speedTrapSoundFile);
  for (AdditionalGameSounds& entry : additionalGameSounds) LoadInto(entry.sound, entry.soundFile);
  // The playlist from files only when code has not given one (a copy keeps the original's).
  if (backgroundMusic.empty())
    for (const rl::AssetRef& file : backgroundMusicFiles)
      if (file)
        if (auto clip = rl::AudioClip::Load(file.FullPath())) backgroundMusic.push_back(std::move(clip));

  SetVolume();
}

void SoundManager::Start() {
  // The other two settings start nothing here. `bgmAudio` then stays unset and Update returns
  // early until something calls StartMusic.
  if (musicStart == MusicStart::Immediate) StartMusic();
}

void SoundManager::Update() {
  rl::AudioSource* music = bgmAudio.get();
  if (!music) return;
  if (!music->isPlaying() && !backgroundMusic.empty()) {
    if (playMode == PlayMode::Random) {
      NewRandomTrack();
    } else {
      trackIndex = trackIndex + 1;
      // Wraps to the first track: with three tracks, index 2 becomes 3 and then 0. The negative
      // test covers a trackIndex the scene set below -1.
      if (trackIndex >= int(backgroundMusic.size()) || trackIndex < 0) trackIndex = 0;
      PlayMusicTrack(trackIndex);
    }
  }
  // Written each frame, so a change to musicVolume is heard while a track is playing.
  music->volume = musicVolume;
}

void SoundManager::PlayDefaultSound(std::shared_ptr<rl::AudioClip> clip) {
  rl::AudioSource* source = audioSource.get();
  if (!source) return;
  // The blend belongs to the source, not to a single shot, so it has to be set before each play:
  // PlaySound may have left it at 1.
  source->spatialBlend = 0;
  if (clip) source->PlayOneShot(std::move(clip));
}

void SoundManager::PlaySound(const std::string& name, bool sound2D) {
  rl::AudioSource* source = audioSource.get();
  if (!source) return;
  source->spatialBlend = sound2D ? 0.0f : 1.0f;
  // Every entry of that name plays, overlapping; an entry with no clip is skipped.
  for (const AdditionalGameSounds& entry : additionalGameSounds)
    if (entry.soundName == name && entry.sound) source->PlayOneShot(entry.sound);
}

void SoundManager::PlaySoundAtLocation(const std::string& name, const rl::Vector3& location) {
  // The sounds below play at the given point and do not need this source, so they are heard even
  // when it is missing.
  if (rl::AudioSource* source = audioSource.get()) source->spatialBlend = 1;
  for (const AdditionalGameSounds& entry : additionalGameSounds)
    if (entry.soundName == name && entry.sound) rl::AudioSource::PlayClipAtPoint(entry.sound, location, 1.0f);
}

// Plays a clip on a temporary object, which allows a volume and minimum distance of its own
// without altering the shared source.
void SoundManager::PlayClip(std::shared_ptr<rl::AudioClip> clip, const rl::Vector3& position, float volume,
                            float minDistance) {
  rl::GameObject& go = world().CreateObject("One shot audio");
  go.transform().set_position(position);
  auto& source = go.AddComponent<rl::AudioSource>();
  // Playback must wait for Play() below, when the clip, volume and distance are in place.
  source.playOnAwake = false;
  source.spatialBlend = 1;
  source.clip = clip;
  source.volume = volume;
  source.minDistance = minDistance;
  source.Play();
  // The object lives exactly as long as the clip. The clip is copied into the source above, not
  // moved, because its length is still needed here; a null clip gives a delay of 0.
  world().Destroy(go, clip ? clip->length() : 0.0f);
}

// Each call creates a new object and points `bgmAudio` at it, and Update follows only the latest
// one. An empty playlist creates nothing.
void SoundManager::StartMusic() {
  if (backgroundMusic.empty()) return;
  rl::GameObject& go = world().CreateObject("Background Music");
  auto& source = go.AddComponent<rl::AudioSource>();
  source.playOnAwake = false;
  bgmAudio = &source;
  // One track loops for the whole scene; several follow one another (see Update).
  source.loop = backgroundMusic.size() == 1;
  source.spatialBlend = 0;
  if (playMode == PlayMode::Order)
    PlayMusicTrack(0);
  else
    PlayMusicTrack(rl::Random::Range(0, int(backgroundMusic.size())));
}

void SoundManager::PlayMusicTrack(int index) {
  rl::AudioSource* music = bgmAudio.get();
  // An index outside the playlist is ignored and the current track plays on, which matters because
  // this is also a bindable operation.
  if (!music || index < 0 || index >= int(backgroundMusic.size())) return;
  music->clip = backgroundMusic[size_t(index)];
  music->Play();
  // Recorded only once a track has been started, so NewRandomTrack compares with the track last
  // played and not with a rejected index.
  lastIndex = index;
}

void SoundManager::NewRandomTrack() {
  const int count = int(backgroundMusic.size());
  if (count == 0) return;
  // With a single track there is nothing else to draw: drawing "another" would never end.
  int r = rl::Random::Range(0, count);
  // Draws again until the track differs from the last one: with three tracks and lastIndex 1, a
  // draw of 1 is discarded and 0 or 2 is kept.
  if (count > 1)
    while (r == lastIndex) r = rl::Random::Range(0, count);
  PlayMusicTrack(r);
}

void SoundManager::SetVolume() {
  const rl::PrefStore& prefs = rl::PrefStore::Instance();
  // The listener's volume is static, so this sets the level for the whole game and not just for
  // this manager. With nothing stored it is full volume.
  rl::AudioListener::volume =
      prefs.HasKey(rl::keys::MasterVolume) ? prefs.GetFloat(rl::keys::MasterVolume, 1.0f) : 1.0f;
}

// ---- registration ----

RL_ENUM(MusicStart) {
  e.Value("Immediate", MusicStart::Immediate);
  e.Value("BeforeCountdown", MusicStart::BeforeCountdown);
  e.Value("AfterCountdown", MusicStart::AfterCountdown);
}

RL_ENUM(PlayMode) {
  e.Value("Order", PlayMode::Order);
  e.Value("Random", PlayMode::Random);
}

// Scene files name the sound files under the clips' own field names.
RL_RECORD(DefaultSounds) {
  f.Field("countdownSound", &DefaultSounds::countdownSoundFile);
  f.Field("startRaceSound", &DefaultSounds::startRaceSoundFile);
  f.Field("checkpointSound", &DefaultSounds::checkpointSoundFile);
  f.Field("speedTrapSound", &DefaultSounds::speedTrapSoundFile);
}

RL_RECORD(AdditionalGameSounds) {
  f.Field("soundName", &AdditionalGameSounds::soundName);
  f.Field("sound", &AdditionalGameSounds::soundFile);
}

void RegisterRaceSoundManager(rl::TypeRegistry& registry) {
  // Registered with its namespace in the name, because the switch widget is registered as plain
  // "SoundManager".
  registry.Component<SoundManager>("Zelvo.SoundManager", [](rl::FieldBuilder<SoundManager>& f) {
    f.Field("defaultSounds", &SoundManager::defaultSounds);
    f.Field("additionalGameSounds", &SoundManager::additionalGameSounds);
    f.Field("musicStart", &SoundManager::musicStart);
    f.Field("playMode", &SoundManager::playMode);
    f.Field("musicVolume", &SoundManager::musicVolume);
    // Fills the list of files, not the clips; Awake loads the clips from it.
    f.Field("backgroundMusic", &SoundManager::backgroundMusicFiles);
    f.Field("trackIndex", &SoundManager::trackIndex);
    f.Field("lastIndex", &SoundManager::lastIndex);
    // A bound call takes one argument: "PlaySound" plays the named sound in 2-D.
    f.Operation("PlaySound", &SoundManager::PlaySound2D);
    f.Operation("StartMusic", &SoundManager::StartMusic);
    f.Operation("PlayMusicTrack", &SoundManager::PlayMusicTrack);
    f.Operation("NewRandomTrack", &SoundManager::NewRandomTrack);
    f.Operation("SetVolume", &SoundManager::SetVolume);
  });
}

}  // namespace Zelvo
