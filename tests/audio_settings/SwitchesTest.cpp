/*
 * Checks how the sound and music switches, the menu's sound handler, the race's sound manager and
 * a small background music component keep to the same stored settings. A switch click stores 0 or
 * 1, swaps the two marks and passes the change to whichever of the menu handler and race manager
 * is present. The stored values and the static mute flag outlive a scene, which is how a choice
 * made in the menu reaches the race and the other way round. ONButton turns a setting off and
 * OFFButton turns it on, and the mark shown carries the name of the button to press next's
 * opposite: OFF while the setting is on.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "AudioSettingsFixture.h"
#include "audio_settings/BackGroundSound.h"
#include "audio_settings/RaceSoundManager.h"
#include "audio_settings/SoundManager.h"
#include "audio_settings/SoundXYZ.h"
#include "platform/core/Log.h"
#include "platform/prefs/Keys.h"

using namespace redline::audio_settings;

namespace audiotest {
namespace {

// Key numbers passed to ONButton and OFFButton to say which setting was clicked. Any other number
// only swaps the marks.
constexpr int kSound = 1;
constexpr int kMusic = 2;

struct Switches : AudioWorld {
  // The menu's sound handler with its seven sources, created once its fields are set.
  SoundXYZ& Menu() {
    rl::GameObject& go = world.CreateObject("SoundXYZ");
    // Kept inactive until every source is assigned, because activation creates the handler and it
    // needs them from then on.
    go.SetActive(false);
    auto& h = go.AddComponent<SoundXYZ>();
    h.BackGroundMusic = &Source("MenuMusic", Clip("menu-music", 30));
    h.BackGroundMusic->loop = true;
    h.Button = &Source("Button");
    h.BackButtonSound = &Source("BackButtonSound");
    h.GarrageBackSound = &Source("GarrageBackSound");
    h.BuySuccessSound = &Source("BuySuccessSound");
    h.NotEnoughCoinsSound = &Source("NotEnoughCoinsSound");
    h.CrossButtonSound = &Source("CrossButtonSound");
    go.SetActive(true);
    return h;
  }

  // The order must match the name list in the PlayButtonSound test, which pairs names and sources
  // by index. Background music is left out because it follows the music setting, not the mute
  // flag.
  std::array<rl::AudioSource*, 6> Interface(const SoundXYZ& h) {
    return {h.Button.get(),          h.BackButtonSound.get(),     h.GarrageBackSound.get(),
            h.BuySuccessSound.get(), h.NotEnoughCoinsSound.get(), h.CrossButtonSound.get()};
  }

  // A switch widget with its two marks, created once its fields are set.
  SoundManager& Switch(bool isMusic) {
    rl::GameObject& go = world.CreateObject(isMusic ? "MusicSwitch" : "SoundSwitch");
    go.SetActive(false);
    auto& w = go.AddComponent<SoundManager>();
    w.isMusic = isMusic;
    w.ON = &world.CreateObject("ON");
    w.OFF = &world.CreateObject("OFF");
    // Creation reads the stored setting and shows one of the marks, so isMusic, ON and OFF have to
    // be set before this.
    go.SetActive(true);
    return w;
  }

  // The race scene's sound manager with music playing.
  Zelvo::SoundManager& RaceSound() {
    rl::GameObject& go = world.CreateObject("RaceSound");
    go.SetActive(false);
    go.AddComponent<rl::AudioSource>().playOnAwake = false;
    auto& sm = go.AddComponent<Zelvo::SoundManager>();
    // A single 30 s track outlasts these tests, so no track change interferes.
    sm.backgroundMusic = {Clip("race-music", 30)};
    go.SetActive(true);
    return sm;
  }

  static bool Shown(const rl::Handle<rl::GameObject>& go) { return go->activeSelf(); }
};

TEST_F(Switches, FirstRunPlaysMenuSoundsShowsOnAndStoresOne) {
  rl::LogCapture log;
  SoundXYZ& menu = Menu();
  SoundManager& sound = Switch(false);
  SoundManager& music = Switch(true);
  Frames(1);  // the handler starts
  EXPECT_TRUE(menu.BackGroundMusic->isPlaying());
  for (rl::AudioSource* s : Interface(menu)) EXPECT_FLOAT_EQ(s->volume, 1.0f) << s->name();
  EXPECT_FALSE(SoundXYZ::IsSoundMuted);
  for (SoundManager* w : {&sound, &music}) {
    // With a setting on, the OFF mark is the visible one.
    EXPECT_TRUE(Shown(w->OFF));
    EXPECT_FALSE(Shown(w->ON));
  }
  // The fallback of -1 tells a stored 1 apart from a key that was never written.
  EXPECT_EQ(prefs().GetInt(rl::keys::SoundSetting, -1), 1);
  EXPECT_EQ(prefs().GetInt(rl::keys::MusicSetting, -1), 1);
  EXPECT_EQ(sound.Soundsetting, 1);
  EXPECT_EQ(music.MusicSetting, 1);
}

TEST_F(Switches, WidgetsApplyTheStoredValueWhenCreated) {
  struct Case {
    bool isMusic;
    int stored;
    bool onShown;
  };
  for (const Case& c :
       {Case{false, 0, true}, Case{false, 1, false}, Case{true, 0, true}, Case{true, 7, false}}) {
    // Stored before the widget exists, and no frame runs afterwards, so the checks see only what
    // creation itself does. The stored 7, for example, hides ON and is written back as 1.
    prefs().SetInt(c.isMusic ? rl::keys::MusicSetting : rl::keys::SoundSetting, c.stored);
    SoundManager& w = Switch(c.isMusic);
    EXPECT_EQ(Shown(w.ON), c.onShown) << c.isMusic << " " << c.stored;
    EXPECT_EQ(Shown(w.OFF), !c.onShown);
    // A non-zero value is stored again as 1, zero as 0.
    EXPECT_EQ(prefs().GetInt(c.isMusic ? rl::keys::MusicSetting : rl::keys::SoundSetting, -1),
              c.onShown ? 0 : 1);
  }
}

TEST_F(Switches, SoundOffInTheMenuMutesInterfaceSoundsButNotMusicAndTheNextRaceSeesIt) {
  SoundXYZ& menu = Menu();
  SoundManager& sound = Switch(false);
  Frames(1);
  // Capturing starts after the setup frame, so the log line checked below comes from the click.
  rl::LogCapture log;
  sound.ONButton(kSound);
  EXPECT_TRUE(log.Contains("Sound Clicked"));
  EXPECT_TRUE(SoundXYZ::IsSoundMuted);
  for (rl::AudioSource* s : Interface(menu)) EXPECT_FLOAT_EQ(s->volume, 0.0f) << s->name();
  // The sound switch leaves menu music alone; only the music switch controls it.
  EXPECT_FLOAT_EQ(menu.BackGroundMusic->volume, 1.0f);
  EXPECT_TRUE(menu.BackGroundMusic->isPlaying());
  EXPECT_EQ(prefs().GetInt(rl::keys::SoundSetting, -1), 0);
  EXPECT_TRUE(Shown(sound.ON));
  EXPECT_FALSE(Shown(sound.OFF));

  // A muted interface sound still plays, at volume 0.
  menu.PlayButtonSound("Button");
  EXPECT_TRUE(menu.Button->isPlaying());

  world.UnloadScene();  // into a race
  // The handler's static handle reads as empty once its scene is gone, while the plain static flag
  // keeps its value.
  EXPECT_FALSE(SoundXYZ::_soundhandler);
  EXPECT_TRUE(SoundXYZ::IsSoundMuted);
  Switch(false);  // the race's switch reads 0 and keeps the flag
  EXPECT_TRUE(SoundXYZ::IsSoundMuted);
}

TEST_F(Switches, MusicOffInARaceSilencesRaceMusicAndTheNextMenuStartsSilent) {
  Zelvo::SoundManager& race = RaceSound();
  SoundManager& music = Switch(true);
  Frames(2);
  ASSERT_TRUE(race.bgmAudio);
  rl::LogCapture log;
  music.ONButton(kMusic);
  EXPECT_TRUE(log.Contains("Music Clicked"));
  // The click changes the manager's field at once. The source's volume follows only in the next
  // frame, hence the Frames(1) before it is checked.
  EXPECT_FLOAT_EQ(race.musicVolume, 0.0f);
  EXPECT_EQ(prefs().GetInt(rl::keys::MusicSetting, -1), 0);
  Frames(1);
  EXPECT_FLOAT_EQ(race.bgmAudio->volume, 0.0f);
  // Race music turned off plays on at volume 0, whereas the menu handler below does not play its
  // music at all.
  EXPECT_TRUE(race.bgmAudio->isPlaying());

  world.UnloadScene();  // back to the menu
  SoundXYZ& menu = Menu();
  Switch(true);
  Frames(2);
  EXPECT_FALSE(menu.BackGroundMusic->isPlaying());
}

TEST_F(Switches, MusicOnInARaceAppliesTheMasterVolumeThenFullMusicAndUnpauses) {
  prefs().SetInt(rl::keys::MusicSetting, 0);
  prefs().SetFloat(rl::keys::MasterVolume, 0.4f);
  Zelvo::SoundManager& race = RaceSound();
  SoundManager& music = Switch(true);
  Frames(1);
  // Creating the switch with a stored 0 has already silenced the race music, so the click below
  // has something to undo.
  EXPECT_FLOAT_EQ(race.musicVolume, 0.0f);
  // Differs from the stored 0.4, so the check after the click proves that the master volume was
  // applied again.
  rl::AudioListener::volume = 0.9f;
  rl::AudioListener::pause = true;
  music.OFFButton(kMusic);
  EXPECT_FLOAT_EQ(rl::AudioListener::volume, 0.4f);
  // Switching music on sets full volume, not the manager's initial 0.25.
  EXPECT_FLOAT_EQ(race.musicVolume, 1.0f);
  EXPECT_FALSE(rl::AudioListener::pause);
  EXPECT_EQ(prefs().GetInt(rl::keys::MusicSetting, -1), 1);
  EXPECT_TRUE(Shown(music.OFF));
  EXPECT_FALSE(Shown(music.ON));
}

TEST_F(Switches, SoundOnInARaceClearsTheFlagAndUnpauses) {
  SoundXYZ::IsSoundMuted = true;
  SoundManager& sound = Switch(false);  // stored value absent: on
  EXPECT_FALSE(SoundXYZ::IsSoundMuted);
  // Set again because creating the switch has just cleared it; now the button has to do the
  // clearing.
  SoundXYZ::IsSoundMuted = true;
  rl::AudioListener::pause = true;
  sound.OFFButton(kSound);
  EXPECT_FALSE(SoundXYZ::IsSoundMuted);
  EXPECT_FALSE(rl::AudioListener::pause);
}

TEST_F(Switches, AHandlerFromAnUnloadedMenuCountsAsAbsent) {
  SoundXYZ& menu = Menu();
  Frames(1);
  rl::AudioSource* menuMusic = menu.BackGroundMusic.get();
  ASSERT_TRUE(menuMusic->isPlaying());
  // From here the menu reference and the raw source pointer must not be used, since their objects
  // are unloaded.
  world.UnloadScene();
  Zelvo::SoundManager& race = RaceSound();
  SoundManager& music = Switch(true);
  SoundManager& sound = Switch(false);
  Frames(1);
  // The clicks have to see that the old handler is gone, leave it alone and still reach the race
  // manager and the mute flag.
  music.ONButton(kMusic);
  sound.ONButton(kSound);
  EXPECT_FLOAT_EQ(race.musicVolume, 0.0f);
  EXPECT_TRUE(SoundXYZ::IsSoundMuted);
}

TEST_F(Switches, OtherKeyNumbersOnlySwapTheMarks) {
  SoundManager& w = Switch(false);
  rl::LogCapture log;
  SoundXYZ::IsSoundMuted = false;
  w.ONButton(3);
  EXPECT_TRUE(Shown(w.ON));
  EXPECT_FALSE(Shown(w.OFF));
  // The 1 was stored when the switch was created; the click with key 3 did not replace it with 0.
  EXPECT_EQ(prefs().GetInt(rl::keys::SoundSetting, -1), 1);
  EXPECT_FALSE(prefs().HasKey(rl::keys::MusicSetting));
  EXPECT_FALSE(SoundXYZ::IsSoundMuted);
  EXPECT_FALSE(log.Contains("Clicked"));
  w.OFFButton(0);
  EXPECT_FALSE(Shown(w.ON));
  EXPECT_TRUE(Shown(w.OFF));
  EXPECT_FALSE(prefs().HasKey(rl::keys::MusicSetting));
}

TEST_F(Switches, TheSecondCheckHalfASecondLaterAppliesWhatWasStoredMeanwhile) {
  // Creation makes the first check, with nothing stored yet, so the setting counts as on.
  SoundManager& w = Switch(false);
  EXPECT_FALSE(Shown(w.ON));
  Seconds(0.2);
  // Written directly to the store, without a click, so only a later check by the widget can notice
  // it.
  prefs().SetInt(rl::keys::SoundSetting, 0);
  EXPECT_FALSE(SoundXYZ::IsSoundMuted);
  Seconds(0.2);
  EXPECT_FALSE(SoundXYZ::IsSoundMuted);  // not yet
  // The waits add up to 0.6 s, past the second check at 0.5 s; at 0.4 s the change was still
  // unseen.
  Seconds(0.2);
  EXPECT_TRUE(SoundXYZ::IsSoundMuted);
  EXPECT_TRUE(Shown(w.ON));
  Seconds(2);
  prefs().SetInt(rl::keys::SoundSetting, 1);
  // Three more seconds bring no third check, so the newly stored 1 has no effect on the flag.
  Seconds(1);
  EXPECT_TRUE(SoundXYZ::IsSoundMuted);  // checked twice only
}

TEST_F(Switches, MenuMusicIsNotRestartedByTheChecks) {
  SoundXYZ& menu = Menu();
  Switch(true);
  Seconds(1.0);  // the handler's start and both checks have run
  // A restart by the second check at 0.5 s would leave the position near 0.5 s, well below 0.9 s.
  EXPECT_GT(menu.BackGroundMusic->time(), 0.9f);
}

TEST_F(Switches, PlayButtonSoundPlaysTheSourceNamedExactly) {
  SoundXYZ& menu = Menu();
  Frames(1);
  const std::array<const char*, 6> names{"Button",          "BackButtonSound",     "GarrageBackSound",
                                         "BuySuccessSound", "NotEnoughCoinsSound", "CrossButtonSound"};
  for (size_t i = 0; i < names.size(); ++i) {
    // Silences the source of the previous round, so that exactly one may be playing afterwards.
    for (rl::AudioSource* s : Interface(menu)) s->Stop();
    menu.PlayButtonSound(names[i]);
    const auto sources = Interface(menu);
    for (size_t j = 0; j < sources.size(); ++j) EXPECT_EQ(sources[j]->isPlaying(), i == j) << names[i];
  }
  for (rl::AudioSource* s : Interface(menu)) s->Stop();
  // The match is exact, and the menu music cannot be started by its name although it is one of the
  // handler's sources.
  for (const char* miss : {"", "button", "Button ", "BackGroundMusic"}) menu.PlayButtonSound(miss);
  for (rl::AudioSource* s : Interface(menu)) EXPECT_FALSE(s->isPlaying());
}

TEST_F(Switches, HandlerStartAppliesStoredSettingsAndUnpausesTheListener) {
  prefs().SetInt(rl::keys::SoundSetting, 0);
  prefs().SetInt(rl::keys::MusicSetting, 0);
  rl::AudioListener::pause = true;
  SoundXYZ& menu = Menu();
  // Started before the handler's first frame, so its start has to stop music that is already
  // running.
  menu.BackGroundMusic->Play();
  Frames(1);
  EXPECT_FALSE(rl::AudioListener::pause);
  EXPECT_TRUE(SoundXYZ::IsSoundMuted);
  EXPECT_FALSE(menu.BackGroundMusic->isPlaying());
  for (rl::AudioSource* s : Interface(menu)) EXPECT_FLOAT_EQ(s->volume, 0.0f);
  // Acts on the source directly: no frame is needed, and the stored 0 does not hold it back.
  menu.UnmuteMusic();
  EXPECT_TRUE(menu.BackGroundMusic->isPlaying());
  menu.MuteMusic();
  EXPECT_FALSE(menu.BackGroundMusic->isPlaying());
}

TEST_F(Switches, TheFirstHandlerStaysRegistered) {
  SoundXYZ& first = Menu();
  Menu();
  // The first handler wins here, unlike the race manager, whose newest one becomes the instance.
  EXPECT_EQ(SoundXYZ::_soundhandler.get(), &first);
}

// ---- BackGroundSound ----

struct BackGround : AudioWorld {
  BackGroundSound& Make(rl::AudioSource& music) {
    rl::GameObject& go = world.CreateObject("BackGroundSound");
    auto& b = go.AddComponent<BackGroundSound>();
    // Set on an already active object, which suffices because the tests run no frame until this is
    // done.
    b.audio = &music;
    return b;
  }
};

TEST_F(BackGround, FollowsTheStoredMusicSettingWithMissingMeaningOff) {
  rl::AudioSource& music = Source("Music", Clip("m", 30));
  music.Play();
  BackGroundSound& b = Make(music);
  rl::LogCapture log;
  Frames(1);
  EXPECT_FALSE(music.isPlaying());  // nothing stored: off here
  // A missing key reads as 0 here, while the switches treat it as on.
  EXPECT_EQ(b.play, 0);
  EXPECT_TRUE(log.Contains("Play:0"));

  prefs().SetInt(rl::keys::MusicSetting, 1);
  Frames(1);
  EXPECT_TRUE(music.isPlaying());
  EXPECT_TRUE(log.Contains("Play:1"));
  Seconds(1);
  // A restart in each frame would keep the position near zero, far from the 0.9 s required.
  EXPECT_GT(music.time(), 0.9f);  // one play request per frame does not restart it

  prefs().SetInt(rl::keys::MusicSetting, 5);
  Frames(1);
  EXPECT_TRUE(music.isPlaying());  // other values leave it as it is
  // With 5 still stored, the stopped source must stay stopped; the check before showed that a
  // playing one keeps playing.
  music.Stop();
  Frames(1);
  EXPECT_FALSE(music.isPlaying());

  prefs().SetInt(rl::keys::MusicSetting, 0);
  // Started by hand so that the stored 0 has something to stop.
  music.Play();
  Frames(1);
  EXPECT_FALSE(music.isPlaying());
}

}  // namespace
}  // namespace audiotest
