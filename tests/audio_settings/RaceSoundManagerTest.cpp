/*
 * Runs the race scene's sound manager in a simulated world, advancing it frame by frame and
 * reading the result from its audio sources. Named sounds and default sounds go through the effect
 * source on the manager's own object, positioned sounds through temporary objects, and music
 * through a separate object created when music starts. The manager is built inactive, given its
 * fields and then activated, because creation reads those fields. The tests also share
 * process-wide state: the listener's volume and pause flag, the preference store, the random seed
 * and the manager's static instance.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AudioSettingsFixture.h"
#include "audio_settings/RaceSoundManager.h"
#include "platform/core/Log.h"
#include "platform/prefs/Keys.h"

namespace audiotest {
namespace {

using Zelvo::MusicStart;
using Zelvo::PlayMode;

struct RaceSound : AudioWorld {
  // The race sound manager on an object that carries its effect source, set up before creation.
  Zelvo::SoundManager& Manager(std::vector<std::shared_ptr<rl::AudioClip>> playlist = {},
                               PlayMode mode = PlayMode::Order, MusicStart start = MusicStart::Immediate) {
    rl::GameObject& go = world.CreateObject("SoundManager");
    go.SetActive(false);  // fields first, then creation
    // The source must not start by itself, or it would disturb what the tests read from it.
    go.AddComponent<rl::AudioSource>().playOnAwake = false;
    auto& sm = go.AddComponent<Zelvo::SoundManager>();
    sm.backgroundMusic = std::move(playlist);
    sm.playMode = mode;
    sm.musicStart = start;
    // Activation triggers creation, so playlist, mode and start must already be in place here.
    go.SetActive(true);
    return sm;
  }

  // Names of the tracks started, in order, while running `seconds` of frames.
  std::vector<std::string> TracksOver(Zelvo::SoundManager& sm, double seconds) {
    // A start is recognised by a change of clip or of run serial. The serial catches the same clip
    // being started again, which comparing clip pointers alone would miss. Sampling happens once
    // per frame, so a track shorter than a frame could slip through.
    std::vector<std::string> started;
    const rl::AudioClip* last = nullptr;
    uint32_t lastSerial = 0;
    for (double t = 0; t < seconds; t += kDt) {
      world.Frame(kDt);
      rl::AudioSource* music = sm.bgmAudio.get();
      // Before the music object exists the frame still counts towards the time, but nothing is
      // recorded.
      if (!music) continue;
      const auto& run = music->runtime();
      if (run.playing.get() != last || run.serial != lastSerial) {
        // A change to no clip at all is recorded as "?", so an unexpected gap shows up in the list
        // instead of vanishing.
        started.push_back(run.playing ? run.playing->name() : "?");
        last = run.playing.get();
        lastSerial = run.serial;
      }
    }
    return started;
  }

  int MusicObjects() const {
    int n = 0;
    // Each comparison adds 0 or 1. A count above one would mean that a track change had created a
    // second object instead of reusing the first.
    for (rl::GameObject* go : world.AllObjects()) n += go->name() == "Background Music";
    return n;
  }
};

// ---- countdown and named sounds ----

TEST_F(RaceSound, EachCountdownNamePlaysItsOwnClipOnce) {
  auto& sm = Manager();
  for (const char* name : {"3", "2", "1", "GO"}) sm.additionalGameSounds.push_back({name, Clip(name), {}});
  rl::AudioSource& source = *sm.audioSource;
  for (const char* name : {"3", "2", "1", "GO"}) {
    // Clears the previous name's one-shot, so the count of one below belongs to this name alone.
    source.Stop();
    sm.PlaySound(name, true);
    ASSERT_EQ(source.playingOneShots(), 1) << name;
    EXPECT_EQ(source.runtime().oneShots[0].clip->name(), name);
    EXPECT_EQ(source.spatialBlend, 0.0f);
  }
}

TEST_F(RaceSound, EveryEntryOfANamePlaysAtOnceAndUnknownNamesPlayNothing) {
  auto& sm = Manager();
  // The two "GO" entries are separated by another name, so a lookup that stopped at the first
  // match, or covered only neighbouring entries, would fail.
  sm.additionalGameSounds = {{"GO", Clip("go-a"), {}}, {"3", Clip("three"), {}}, {"GO", Clip("go-b"), {}}};
  rl::AudioSource& source = *sm.audioSource;

  sm.PlaySound("GO", true);
  ASSERT_EQ(source.playingOneShots(), 2);
  EXPECT_EQ(source.runtime().oneShots[0].clip->name(), "go-a");
  EXPECT_EQ(source.runtime().oneShots[1].clip->name(), "go-b");
  EXPECT_EQ(source.spatialBlend, 0.0f);

  source.Stop();
  // Matching is exact: different case, a trailing space, an empty name and a name without an entry
  // all miss.
  for (const char* miss : {"go", "GO ", "", "4"}) sm.PlaySound(miss, true);
  EXPECT_EQ(source.playingOneShots(), 0);

  sm.PlaySound("3", false);  // positioned
  EXPECT_EQ(source.spatialBlend, 1.0f);
  EXPECT_EQ(source.playingOneShots(), 1);
}

TEST_F(RaceSound, TheRaceFlowsBoundPlaySoundTakesTheNameAndPlaysIn2D) {
  Zelvo::RegisterRaceSoundManager(rl::TypeRegistry::Instance());
  auto& sm = Manager();
  sm.additionalGameSounds = {{"GO", Clip("go"), {}}};
  // Starts from the 3D value, so the 0 checked at the end must have been written by the call.
  sm.audioSource->spatialBlend = 1;
  const rl::ComponentType* type = rl::TypeRegistry::Instance().Find("Zelvo.SoundManager");
  ASSERT_NE(type, nullptr);
  const rl::OperationInfo* op = type->FindOperation("PlaySound");
  ASSERT_NE(op, nullptr);
  // The event passes only the name. The 2D choice, which direct callers make with the second
  // argument, has to come from the binding.
  op->call(sm, rl::EventArg::String("GO"));
  EXPECT_EQ(sm.audioSource->playingOneShots(), 1);
  EXPECT_EQ(sm.audioSource->spatialBlend, 0.0f);
}

TEST_F(RaceSound, DefaultSoundPlaysWithoutPlacement) {
  auto& sm = Manager();
  sm.defaultSounds.checkpointSound = Clip("checkpoint");
  sm.audioSource->spatialBlend = 1;
  sm.PlayDefaultSound(sm.defaultSounds.checkpointSound);
  ASSERT_EQ(sm.audioSource->playingOneShots(), 1);
  EXPECT_EQ(sm.audioSource->runtime().oneShots[0].clip->name(), "checkpoint");
  EXPECT_EQ(sm.audioSource->spatialBlend, 0.0f);
}

TEST_F(RaceSound, CrashClipPlaysFromATemporaryObjectThatEndsWithTheClip) {
  auto& sm = Manager();
  // The arguments after the clip are position, volume and minimum distance. The clip lasts 0.3 s,
  // which sets the two waits below.
  sm.PlayClip(Clip("crash", 0.3), {4, 0, 7}, 0.7f, 3.0f);
  rl::GameObject* shot = world.Find("One shot audio");
  ASSERT_NE(shot, nullptr);
  auto* source = shot->GetComponent<rl::AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(shot->transform().position(), rl::Vector3(4, 0, 7));
  EXPECT_EQ(source->spatialBlend, 1.0f);
  EXPECT_FLOAT_EQ(source->volume, 0.7f);
  EXPECT_FLOAT_EQ(source->minDistance, 3.0f);
  EXPECT_TRUE(source->isPlaying());
  Seconds(0.2);
  EXPECT_NE(world.Find("One shot audio"), nullptr);
  // 0.2 s and 0.3 s make 0.5 s, past the clip's 0.3 s, so the temporary object must be gone; at
  // 0.2 s it still had to exist.
  Seconds(0.3);
  EXPECT_EQ(world.Find("One shot audio"), nullptr);
}

TEST_F(RaceSound, SoundAtLocationPlaysEachEntryThereIn3D) {
  auto& sm = Manager();
  sm.additionalGameSounds = {{"Horn", Clip("horn"), {}}, {"Horn", Clip("horn2"), {}}};
  sm.PlaySoundAtLocation("Horn", {1, 2, 3});
  int at = 0;
  // Counts only sources that stand at the requested point, are playing and are fully 3D, so the
  // manager's own source is not mistaken for one of the two.
  for (rl::GameObject* go : world.AllObjects())
    if (auto* s = go->GetComponent<rl::AudioSource>();
        s && go->transform().position() == rl::Vector3(1, 2, 3))
      at += s->isPlaying() && s->spatialBlend == 1.0f;
  EXPECT_EQ(at, 2);
  EXPECT_EQ(sm.audioSource->spatialBlend, 1.0f);
}

// ---- music playlist ----

TEST_F(RaceSound, OrderModePlaysTheTracksInTurnAndWraps) {
  auto& sm = Manager({Clip("t0"), Clip("t1"), Clip("t2")});
  // The fifth start needs four finished tracks, so four default clip lengths must fit into 2.2 s,
  // at most 0.55 s each.
  const auto tracks = TracksOver(sm, 2.2);
  ASSERT_GE(tracks.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(tracks.begin(), tracks.begin() + 5),
            (std::vector<std::string>{"t0", "t1", "t2", "t0", "t1"}));
  // A looping source would never finish its track, and the playlist would stand still.
  EXPECT_FALSE(sm.bgmAudio->loop);
  EXPECT_EQ(sm.bgmAudio->spatialBlend, 0.0f);
  EXPECT_EQ(MusicObjects(), 1);
}

TEST_F(RaceSound, RandomModeNeverRepeatsATrackAndTwoTracksAlternate) {
  {
    // With two tracks, never repeating the last one leaves only strict alternation. Leaving this
    // block ends the reference but does not destroy the manager; TracksOver reads only the manager
    // it is given.
    auto& sm = Manager({Clip("a"), Clip("b")}, PlayMode::Random);
    const auto tracks = TracksOver(sm, 6.0);
    ASSERT_GE(tracks.size(), 10u);
    for (size_t i = 1; i < tracks.size(); ++i) EXPECT_NE(tracks[i], tracks[i - 1]) << "at " << i;
  }
  // A fixed seed makes the check that every track turns up give the same answer on each run.
  rl::Random::InitState(99);
  auto& sm = Manager({Clip("x"), Clip("y"), Clip("z")}, PlayMode::Random);
  const auto tracks = TracksOver(sm, 15.0);
  ASSERT_GE(tracks.size(), 25u);
  int seen[3] = {};
  for (size_t i = 0; i < tracks.size(); ++i) {
    if (i > 0) {
      EXPECT_NE(tracks[i], tracks[i - 1]) << "at " << i;
    }
    // Maps "x", "y" and "z" to 0, 1 and 2 by their first letter, so clip names here must stay
    // within those three.
    ++seen[tracks[i][0] - 'x'];
  }
  for (int n : seen) EXPECT_GT(n, 0);
}

TEST_F(RaceSound, RandomModeIsRepeatableWithTheSameSeed) {
  std::vector<std::string> first;
  for (int run = 0; run < 2; ++run) {
    // Seeding comes before creation, so that any pick made while the manager starts falls under
    // the seed too.
    rl::Random::InitState(7);
    auto& sm = Manager({Clip("p"), Clip("q"), Clip("r"), Clip("s")}, PlayMode::Random);
    const auto tracks = TracksOver(sm, 5.0);
    if (run == 0) {
      first = tracks;
    } else {
      EXPECT_EQ(tracks, first);
    }
    world.Destroy(sm.gameObject());
    // Music lives on its own object and must be removed separately. The manager is still read
    // after its own Destroy, so this relies on the removal waiting for the frame below.
    if (sm.bgmAudio) world.Destroy(sm.bgmAudio->gameObject());
    Frames(1);
  }
}

TEST_F(RaceSound, OneTrackLoopsForTheWholeScene) {
  auto& sm = Manager({Clip("only", 0.3)}, PlayMode::Random);
  // Three seconds are ten lengths of the 0.3 s clip, yet only one start may be recorded: the
  // source loops and is not started again by the manager. Random mode has no other track to choose
  // here.
  const auto tracks = TracksOver(sm, 3.0);
  EXPECT_EQ(tracks, std::vector<std::string>{"only"});
  EXPECT_TRUE(sm.bgmAudio->loop);
  EXPECT_TRUE(sm.bgmAudio->isPlaying());
}

TEST_F(RaceSound, NoPlaylistMeansNoMusicObject) {
  auto& sm = Manager({});
  Frames(5);
  // An explicit request must cope with an empty playlist as well as the automatic start does.
  sm.StartMusic();
  Frames(2);
  EXPECT_FALSE(sm.bgmAudio);
  EXPECT_EQ(MusicObjects(), 0);
}

TEST_F(RaceSound, MusicWaitsForTheRaceWhenItStartsAtTheCountdown) {
  for (MusicStart start : {MusicStart::BeforeCountdown, MusicStart::AfterCountdown}) {
    auto& sm = Manager({Clip("t0")}, PlayMode::Order, start);
    // Several frames pass to show that neither of these modes starts music without the StartMusic
    // call.
    Frames(3);
    EXPECT_FALSE(sm.bgmAudio);
    sm.StartMusic();  // the race manager at the countdown or at "GO!"
    ASSERT_TRUE(sm.bgmAudio);
    EXPECT_TRUE(sm.bgmAudio->isPlaying());
    world.Destroy(sm.gameObject());
    world.Destroy(sm.bgmAudio->gameObject());
    Frames(1);
  }
}

TEST_F(RaceSound, MusicVolumeFollowsTheFieldEveryFrameAndSilentMusicKeepsPlaying) {
  auto& sm = Manager({Clip("t0", 10)});
  EXPECT_FLOAT_EQ(sm.musicVolume, 0.25f);
  Frames(1);
  EXPECT_FLOAT_EQ(sm.bgmAudio->volume, 0.25f);
  // Silence is a volume, not a stop: the playback position has to keep advancing, so that raising
  // the volume resumes mid-track.
  sm.musicVolume = 0;
  Frames(1);
  EXPECT_FLOAT_EQ(sm.bgmAudio->volume, 0.0f);
  const float before = sm.bgmAudio->time();
  Frames(4);
  EXPECT_TRUE(sm.bgmAudio->isPlaying());
  EXPECT_GT(sm.bgmAudio->time(), before);
  sm.musicVolume = 1;
  Frames(1);
  EXPECT_FLOAT_EQ(sm.bgmAudio->volume, 1.0f);
}

TEST_F(RaceSound, MusicHeldByAPausedListenerIsNotSkipped) {
  auto& sm = Manager({Clip("t0", 0.5), Clip("t1", 0.5)});
  Frames(2);
  rl::AudioListener::pause = true;  // a paused race
  // Two seconds are four lengths of the 0.5 s clips. A manager that took the held source for a
  // finished one would have moved to the next track by now.
  Seconds(2.0);
  EXPECT_EQ(sm.lastIndex, 0);
  EXPECT_EQ(sm.trackIndex, 0);
}

// ---- master volume ----

TEST_F(RaceSound, MasterVolumeComesFromTheStoreOrIsFull) {
  struct Case {
    bool stored;
    float value;
    float expected;
  };
  // The last case keeps a stored 0 apart from a missing key: the first means silence, the second
  // full volume.
  for (const Case& c : {Case{false, 0, 1.0f}, Case{true, 0.6f, 0.6f}, Case{true, 0.0f, 0.0f}}) {
    // A fresh store drops the value left by the previous case.
    rl::PrefStore::Instance() = rl::PrefStore();
    if (c.stored) prefs().SetFloat(rl::keys::MasterVolume, c.value);
    // 0.3 matches none of the expected values, so a pass proves that the volume was written.
    rl::AudioListener::volume = 0.3f;
    auto& sm = Manager();  // creation applies it
    EXPECT_FLOAT_EQ(rl::AudioListener::volume, c.expected) << "stored " << c.stored;
    rl::AudioListener::volume = 0.3f;
    sm.SetVolume();  // leaving a pause applies it again
    EXPECT_FLOAT_EQ(rl::AudioListener::volume, c.expected);
  }
}

TEST_F(RaceSound, TheNewestManagerIsTheInstance) {
  auto& first = Manager();
  EXPECT_EQ(Zelvo::SoundManager::instance.get(), &first);
  auto& second = Manager();
  EXPECT_EQ(Zelvo::SoundManager::instance.get(), &second);
  // Manager() never assigns audioSource; creation finds it on the manager's own object.
  EXPECT_EQ(second.audioSource.get(), second.GetComponent<rl::AudioSource>());
}

}  // namespace
}  // namespace audiotest
