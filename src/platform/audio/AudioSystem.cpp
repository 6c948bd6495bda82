/*
 * Mirrors the logical state of audio sources onto one OpenAL device shared by the process. Each
 * system that gets sound counts as a user: the first opens the device and fills a pool of voices,
 * the last closes it. At frame begin the sources' clocks advance; at render each playing clip or
 * one-shot is matched to a pool voice, which it keeps until released. Clips are uploaded on first
 * use, and a generation number tells whether their cached buffer ids belong to the current
 * opening.
 */
#include "platform/audio/AudioSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"

namespace rl {

namespace {

constexpr int kMaxVoices = 64;

struct Voice {
  ALuint source = 0;
  bool inUse = false;
};

// The one OpenAL device of the process, shared by every AudioSystem that wants sound.
struct Device {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::vector<Voice> voices;
  std::vector<ALuint> buffers;  // every buffer made, freed at close
  uint64_t generation = 0;      // which opening this is; clips remember it with their buffers
  int users = 0;
  bool warnedFull = false;
};

Device g_device;
// Starts at 1 because a closed device has generation 0.
uint64_t g_nextGeneration = 1;

bool DeviceOpen() noexcept { return g_device.context != nullptr; }

// The device's full name ("No Output" for the null driver); the plain specifier is only the
// library's name on OpenAL Soft.
std::string NameOf(ALCdevice* dev) {
  const ALCchar* name = nullptr;
  if (alcIsExtensionPresent(dev, "ALC_ENUMERATE_ALL_EXT"))
    name = alcGetString(dev, ALC_ALL_DEVICES_SPECIFIER);
  if (!name || !*name) name = alcGetString(dev, ALC_DEVICE_SPECIFIER);
  return name ? name : "";
}

// Has to run before alcOpenDevice, since OpenAL Soft reads the variable when it sets up its
// drivers.
void ChooseDriver() {
  if (std::getenv("ALSOFT_DRIVERS")) return;  // the player's choice
  const bool alsaCards = ::access("/dev/snd", F_OK) == 0;
  ::setenv("ALSOFT_DRIVERS", alsaCards ? "pulse,alsa,null" : "pulse,null", 0);
}

// True means the caller holds one use and owes one CloseDevice; on false no use is counted.
bool OpenDevice() {
  if (DeviceOpen()) {
    ++g_device.users;
    return true;
  }
  ChooseDriver();
  ALCdevice* dev = alcOpenDevice(nullptr);
  if (!dev) {
    Log("Audio: no output device could be opened; the game runs without sound");
    return false;
  }
  // The game mixes no effects (no reverb or echo), so its voices need no effect sends; each of the
  // library's voices would otherwise carry the state for two.
  const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
  ALCcontext* ctx = alcCreateContext(dev, attributes);
  if (!ctx || !alcMakeContextCurrent(ctx)) {
    if (ctx) alcDestroyContext(ctx);
    alcCloseDevice(dev);
    Log("Audio: the output device would not start; the game runs without sound");
    return false;
  }
  g_device.device = dev;
  g_device.context = ctx;
  g_device.generation = g_nextGeneration++;
  g_device.users = 1;
  g_device.warnedFull = false;
  // We attenuate ourselves (see AudioSource::GainAt); OpenAL only pans.
  alDistanceModel(AL_NONE);
  alDopplerFactor(0.0f);
  // OpenAL keeps an error until it is read, so this clears the way for the check after
  // alGenSources.
  alGetError();
  g_device.voices.reserve(kMaxVoices);
  for (int i = 0; i < kMaxVoices; ++i) {
    ALuint s = 0;
    alGenSources(1, &s);
    // The library may grant fewer sources than asked for; the pool then simply holds those it
    // gave.
    if (alGetError() != AL_NO_ERROR) break;
    // Positions are read relative to the listener, which is the form OnRender computes, so the
    // OpenAL listener itself is not moved.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
    g_device.voices.push_back({s, false});
  }
  Log("Audio: playing through " + NameOf(dev));
  return true;
}

void CloseDevice() {
  if (!DeviceOpen() || --g_device.users > 0) return;
  for (const Voice& v : g_device.voices) {
    alSourceStop(v.source);
    // OpenAL will not delete a buffer still attached to a source, so voices let go of theirs
    // before the buffers are deleted.
    alSourcei(v.source, AL_BUFFER, 0);
    alDeleteSources(1, &v.source);
  }
  if (!g_device.buffers.empty()) alDeleteBuffers(ALsizei(g_device.buffers.size()), g_device.buffers.data());
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(g_device.context);
  alcCloseDevice(g_device.device);
  g_device = Device{};  // clips holding this opening's buffer ids now see a stale generation
}

// Returns a pool index, or -1 when all are busy. The full pool is logged once per opening.
int AcquireVoice() noexcept {
  for (size_t i = 0; i < g_device.voices.size(); ++i)
    if (!g_device.voices[i].inUse) {
      g_device.voices[i].inUse = true;
      return int(i);
    }
  if (!g_device.warnedFull) {
    g_device.warnedFull = true;
    Log("Audio: all " + std::to_string(g_device.voices.size()) +
        " voices are busy; further sounds play silently");
  }
  return -1;
}

// OpenAL positions only mono buffers, so a stereo clip played in 3-D gets a second, mixed-down
// buffer next to its native one. Returns 0 on failure, which attaches no buffer and leaves the
// sound silent.
ALuint BufferFor(const AudioClip& clip, bool mono) {
  auto& b = clip.deviceBuffers();
  // Ids from an earlier opening are dropped without deleting them, because CloseDevice already
  // did.
  if (b.device != g_device.generation) b = {0, 0, g_device.generation};
  const bool useMono = mono && clip.channels() == 2;
  uint32_t& id = useMono ? b.mono : b.native;
  if (id) return id;
  const std::vector<int16_t>& pcm = useMono ? clip.monoData() : clip.data();
  ALuint buf = 0;
  alGenBuffers(1, &buf);
  const ALenum format = (useMono || clip.channels() == 1) ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
  alBufferData(buf, format, pcm.data(), ALsizei(pcm.size() * sizeof(int16_t)), clip.frequency());
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buf);
    return 0;
  }
  g_device.buffers.push_back(buf);
  id = buf;
  // The device holds its own copy; a clip read from a file reads its samples again if asked.
  clip.ReleaseSamples();
  return buf;
}

struct ListenerFrame {
  Vector3 position{0, 0, 0};
  Quaternion inverseRotation{1, 0, 0, 0};
};

// Starts, pauses, resumes and updates one voice.
void SyncVoice(int& voice, uint32_t& voiceSerial, bool& voicePaused, uint32_t serial, const AudioClip& clip,
               double offset, bool looping, bool held, float gain, float pitch, const Vector3& alPosition,
               bool mono) {
  if (voice < 0) {
    voice = AcquireVoice();
    // The caller tries again at the next render, so a sound that found no voice can still join in
    // later at its current offset.
    if (voice < 0) return;
    voiceSerial = serial - 1;  // forces a start below
  }
  const ALuint s = g_device.voices[size_t(voice)].source;
  // The offset is applied only on a start or seek. In between, the voice runs on the device's own
  // clock and just the settings below are refreshed.
  if (voiceSerial != serial) {
    voiceSerial = serial;
    // OpenAL rejects a new buffer on a source that is playing or paused.
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, ALint(BufferFor(clip, mono)));
    alSourcei(s, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    alSourcef(s, AL_SEC_OFFSET, float(offset));
    alSourcePlay(s);
    // The voice is now playing, so a held sound is paused again further down in this same call.
    voicePaused = false;
  }
  alSourcei(s, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
  alSourcef(s, AL_GAIN, gain);
  // OpenAL needs a pitch above zero, so 0 is sent as 0.01.
  alSourcef(s, AL_PITCH, std::max(pitch, 0.01f));
  alSource3f(s, AL_POSITION, alPosition.x, alPosition.y, alPosition.z);
  // Acts only on a change: alSourcePlay on a voice that is already playing would restart it from
  // the beginning.
  if (held && !voicePaused) {
    alSourcePause(s);
    voicePaused = true;
  } else if (!held && voicePaused) {
    alSourcePlay(s);
    voicePaused = false;
  }
}

}  // namespace

namespace audio_detail {

Registry& registry() noexcept {
  // Built on first use, so it does not depend on the order in which static objects are set up.
  static Registry r;
  return r;
}

void ReleaseVoice(int voice) noexcept {
  if (voice < 0 || !DeviceOpen() || size_t(voice) >= g_device.voices.size()) return;
  Voice& v = g_device.voices[size_t(voice)];
  alSourceStop(v.source);
  // Detached so that the clip's buffer can be deleted later.
  alSourcei(v.source, AL_BUFFER, 0);
  v.inUse = false;
}

void ReleaseClipBuffers(AudioClip& clip) noexcept {
  auto& b = clip.deviceBuffers();
  // After a reopening the same id may name another clip's buffer, so ids of an older generation
  // are left alone.
  if (!DeviceOpen() || b.device != g_device.generation) return;
  for (uint32_t id : {b.native, b.mono}) {
    if (!id) continue;
    ALuint buf = id;
    alDeleteBuffers(1, &buf);
    auto& list = g_device.buffers;
    // Forgotten here so that CloseDevice does not delete the same id again.
    list.erase(std::remove(list.begin(), list.end(), buf), list.end());
  }
  b = {};
}

}  // namespace audio_detail

AudioSystem::AudioSystem(World& world, bool headless) : world_(world) {
  order = 900;  // after the other systems' render work: positions are final
  // device_ records whether this system holds a use of the device, and so whether the destructor
  // has to give one back.
  if (!headless) device_ = OpenDevice();
}

AudioSystem::~AudioSystem() {
  if (!device_) return;
  // Sources of this world that are still registered give their voices back first.
  for (AudioSource* s : audio_detail::registry().sources) {
    if (&s->world() != &world_) continue;
    auto& r = s->runtime();
    audio_detail::ReleaseVoice(r.voice);
    // Without the reset, a later Stop() could release a voice that by then belongs to another
    // world's sound.
    r.voice = -1;
    for (auto& o : r.oneShots) {
      audio_detail::ReleaseVoice(o.voice);
      o.voice = -1;
    }
  }
  CloseDevice();
}

void AudioSystem::OnFrameBegin() {
  const double dt = world_.clock().unscaledDeltaTime;
  // Advance may call World::Destroy inside this loop, which relies on the registry staying
  // unchanged until the loop ends.
  for (AudioSource* s : audio_detail::registry().sources)
    if (&s->world() == &world_ && !s->heldByListenerPause()) s->Advance(dt);
}

void AudioSystem::OnRender() {
  if (!device_ || !DeviceOpen()) return;
  ListenerFrame lf;
  if (AudioListener* l = AudioListener::Active(world_)) {
    lf.position = l->transform().position();
    lf.inverseRotation = Quat::Inverse(l->transform().rotation());
  }
  alListenerf(AL_GAIN, Mathf::Clamp01(AudioListener::volume));

  for (AudioSource* s : audio_detail::registry().sources) {
    if (&s->world() != &world_) continue;
    auto& r = s->runtime();
    const bool held = r.paused || s->heldByListenerPause() || world_.appPaused();
    const float gain = s->GainAt(lf.position);
    const float pitch = std::clamp(s->pitch, 0.0f, 3.0f);
    const bool spatial = s->spatialBlend > 0;
    // A 2-D sound stays at the listener's own position, so it is not panned to a side.
    Vector3 alPos{0, 0, 0};
    if (spatial) {
      // Our frame is left-handed with +Z forward; OpenAL's listener looks down -Z.
      Vector3 local = lf.inverseRotation * (s->transform().position() - lf.position);
      // For an unturned listener at the origin, a source at (2, 0, 5) becomes (2, 0, -5), which is
      // ahead in OpenAL's view.
      alPos = {local.x, local.y, -local.z};
    }
    if (r.active && r.playing) {
      SyncVoice(r.voice, r.voiceSerial, r.voicePaused, r.serial, *r.playing, r.time, s->loop, held, gain,
                pitch, alPos, spatial);
    }
    for (auto& o : r.oneShots) {
      uint32_t serial = 1;
      // One-shots cannot seek, so their serial is fixed at 1: one that has a voice matches and is
      // only updated, one without is started.
      uint32_t voiceSerial = o.voice < 0 ? 0 : 1;
      SyncVoice(o.voice, voiceSerial, o.voicePaused, serial, *o.clip, o.elapsed, false, held,
                gain * std::max(0.0f, o.volumeScale), pitch, alPos, spatial);
    }
  }
}

std::string AudioSystem::deviceName() const {
  if (!device_ || !DeviceOpen()) return {};
  return NameOf(g_device.device);
}

// Counts the shared pool, including voices used by other worlds; 0 while the device is closed, as
// the pool is empty then.
int AudioSystem::voicesInUse() const noexcept {
  int n = 0;
  for (const Voice& v : g_device.voices) n += v.inUse;
  return n;
}

AudioSystem& InstallAudio(World& world, bool headless) {
  // An existing system is returned as it is, and headless is then ignored.
  if (AudioSystem* s = world.GetSystem<AudioSystem>()) return *s;
  return world.AddSystem<AudioSystem>(world, headless);
}

}  // namespace rl
