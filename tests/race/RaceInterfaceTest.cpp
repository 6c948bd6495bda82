// The race message line and its queue, the in-race standings, name tags, pointers and the race
// camera manager.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RaceFixture.h"
#include "platform/audio/AudioListener.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "platform/ui/WorldText.h"
#include "race/RacerName.h"
#include "race/RacerPointer.h"

namespace race_test {
namespace {

using Zelvo::RaceManager;
using Zelvo::RaceState;
using Zelvo::Statistics;

// ---- messages ----

class Messages : public RaceScene {
 protected:
  // The text line is wired into racingUI before the first frame runs, so the UI already has it
  // when that frame updates.
  void SetUp() override {
    RaceScene::SetUp();
    ui = &world.CreateObject("RaceUI").AddComponent<Zelvo::RaceUI>();
    line = &world.CreateObject("RaceInfo").AddComponent<rl::Text>();
    ui->racingUI.raceInfo = line;
    world.RunFrames(1, 0.01);
  }
  // `from` counts seconds from the start of the Watch call, not from the start of the scene.
  struct Shown {
    std::string text;
    double from;
    rl::Color colour;
  };
  // Every text the line shows during `seconds`, with the game time it appeared and its colour.
  std::vector<Shown> Watch(double seconds, double dt = 0.01) {
    // Changes are found by comparing the line after each frame, so `from` is only as exact as one
    // `dt`. The same text twice in a row counts as one unless the line goes blank in between.
    std::vector<Shown> out;
    // Starting from the current text keeps a message that is already up out of the result.
    std::string last = line->text;
    const double t0 = world.clock().time;
    // The loop counts the frame steps it asks for, not the game clock, so it also ends when the
    // time scale is 0.
    for (double t = 0; t < seconds; t += dt) {
      world.Frame(dt);
      if (line->text != last) {
        last = line->text;
        // A blank line is remembered in `last` but not recorded, which lets the same message count
        // again after a gap.
        if (!last.empty()) out.push_back({last, world.clock().time - t0, line->color});
      }
    }
    return out;
  }
  Zelvo::RaceUI* ui = nullptr;
  rl::Text* line = nullptr;
};

// The first message holds for 2 s and fades for 0.5 s. The second is sent at 0.5 s and has to wait
// in raceInfos until 2.5 s.
TEST_F(Messages, ASecondMessageWaitsForTheFadeThenShowsTwoSecondsInWhite) {
  ui->ShowRaceInfo("Final Lap!", 2, rl::Color::Red());
  EXPECT_EQ(line->text, "Final Lap!");
  EXPECT_EQ(line->color, rl::Color::Red());
  world.RunSeconds(0.5, 0.01);
  ui->ShowRaceInfo("New best time!", 2, rl::Color::Yellow());
  EXPECT_EQ(line->text, "Final Lap!");
  EXPECT_EQ(ui->raceInfos, std::vector<std::string>{"New best time!"});
  world.RunSeconds(1.75, 0.01);  // 2.25 s: half-way through the fade
  EXPECT_NEAR(line->color.a, 0.5f, 0.05f);
  const std::vector<Shown> shown = Watch(3);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "New best time!");
  EXPECT_NEAR(shown[0].from, 0.25, 0.03);  // 2.5 s after the first appeared
  // The queue holds bare strings, so the yellow passed with the waiting message is not kept and it
  // comes up in white.
  EXPECT_EQ(shown[0].colour, rl::Color::White());
  EXPECT_TRUE(ui->raceInfos.empty());
  // The second message came up 0.25 s into the 3 s watch, so it has had 2.75 s by now; the extra
  // 0.1 s is slack beyond its 2.5 s.
  world.RunSeconds(0.1, 0.01);
  EXPECT_EQ(line->text, "");  // 2 s + the half-second fade
}

// "one" is asked for 1 s, the others for 5 s. The gap of 2.5 s between the waiting messages shows
// that their own 5 s is dropped along with their colour.
TEST_F(Messages, WaitingMessagesAreShownLastInFirstOut) {
  ui->ShowRaceInfo("one", 1, rl::Color::White());
  for (const char* m : {"two", "three", "four"}) ui->ShowRaceInfo(m, 5, rl::Color::Green());
  // "one" is already on the line, so it is not reported. With about 1.5 s for it and 2.5 s for
  // each of the other three, the queue is through at about 9 s, inside the 10 s watched.
  const std::vector<Shown> shown = Watch(10);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].text, "four");
  EXPECT_EQ(shown[1].text, "three");
  EXPECT_EQ(shown[2].text, "two");
  EXPECT_NEAR(shown[1].from - shown[0].from, 2.5, 0.05);  // each waits 2 s and fades 0.5 s
}

TEST_F(Messages, HeldOnScreenWhilePaused) {
  ui->ShowRaceInfo("Final Lap!", 2, rl::Color::White());
  world.clock().timeScale = 0;
  // Frames still run for 10 s, but at time scale 0 game time stands still, so neither the hold nor
  // the fade may advance. A message timed by frames or real time would be long gone.
  world.RunSeconds(10, 0.01);
  EXPECT_EQ(line->text, "Final Lap!");
  EXPECT_EQ(line->color.a, 1);
}

// Two calls are needed: the first could be taken as shown at once, while the second would land in
// the queue if the missing line were not checked first.
TEST_F(Messages, WithoutAMessageLineNothingIsQueued) {
  ui->racingUI.raceInfo = nullptr;
  ui->ShowRaceInfo("Final Lap!", 2, rl::Color::White());
  ui->ShowRaceInfo("New best time!", 2, rl::Color::White());
  EXPECT_TRUE(ui->raceInfos.empty());
}

// ---- standings ----

class Standings : public RaceScene {
 protected:
  void SetUp() override {
    RaceScene::SetUp();
    rl::GameObject& rankGo = world.CreateObject("Ranks");
    ranks = &rankGo.AddComponent<Zelvo::RankManager>();
    ui = &world.CreateObject("RaceUI").AddComponent<Zelvo::RaceUI>();
    // Eight rows for six racers leave two spare ones, which the tests expect to stay hidden.
    for (int i = 0; i < 8; ++i) {
      rl::GameObject& row = world.CreateObject("Row" + std::to_string(i));
      holders.push_back(&row);
      Zelvo::RacerInfoUI info;
      // Both texts hang under the row object, so switching the row off hides the number and the
      // name together.
      info.position = world.CreateObject("Pos", &row.transform()).AddComponent<rl::Text>();
      info.name = world.CreateObject("Name", &row.transform()).AddComponent<rl::Text>();
      ui->racingUI.inRaceStandings.push_back(info);
    }
    ui->racingUI.playerColor = rl::Color::Yellow();
    ui->racingUI.normalColor = rl::Color::White();
    world.RunFrames(1, 0.02);
    // Left active, the rank manager could overwrite the hand-written table on a later frame.
    rankGo.SetActive(false);  // the test writes the table itself
    for (int i = 0; i < 6; ++i) {
      rl::GameObject& go = world.CreateObject("Racer" + std::to_string(i));
      Statistics& s = go.AddComponent<Statistics>();
      s.racerDetails.racerName = "R" + std::to_string(i);
      racers.push_back(&s);
    }
    ranks->totalRacers = 6;
    ranks->racerRanks.assign(6, {});
    // The table is filled in reverse: racerRanks[0] holds R5 and racerRanks[5] holds R0. Race
    // order therefore differs from creation order, and code that lists racers as they were created
    // would fail.
    for (int i = 0; i < 6; ++i)
      ranks->racerRanks[size_t(i)].racer = racers[size_t(5 - i)]->gameObject().handle();
  }
  Zelvo::RankManager* ranks = nullptr;
  Zelvo::RaceUI* ui = nullptr;
  std::vector<rl::GameObject*> holders;
  std::vector<Statistics*> racers;
};

TEST_F(Standings, RowsForTheRacersReadOneToSixAndTheRestStayHidden) {
  // The rows are already off after the frame in SetUp, before any refresh has been asked for.
  for (rl::GameObject* h : holders) EXPECT_FALSE(h->activeSelf());
  ui->RefreshInRaceStandings();
  for (size_t i = 0; i < holders.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(holders[i]->activeSelf(), i < 6);
    // The number is checked on the hidden rows too: rows 6 and 7 read "7" and "8" although nobody
    // fills them.
    EXPECT_EQ(ui->racingUI.inRaceStandings[i].position->text, std::to_string(i + 1));
  }
}

TEST_F(Standings, NamesInRaceOrderWithThePlayerInItsColour) {
  ui->player = racers[3];  // third in the table (racerRanks[2])
  ui->RefreshInRaceStandings();
  // The refresh sets up the rows and their numbers; this call fills in names and colours from the
  // current table.
  ui->ShowInRaceStandings();
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const Zelvo::RacerInfoUI& row = ui->racingUI.inRaceStandings[i];
    EXPECT_EQ(row.name->text, "R" + std::to_string(5 - i));
    // racers[3] sits at index 5 - 3 = 2, so only the third row takes the player's colour, on both
    // its texts.
    const rl::Color want = i == 2 ? rl::Color::Yellow() : rl::Color::White();
    EXPECT_EQ(row.name->color, want);
    EXPECT_EQ(row.position->color, want);
    EXPECT_EQ(row.position->text, std::to_string(i + 1));
  }
  // The order changes: names move, positions stay.
  std::swap(ranks->racerRanks[0], ranks->racerRanks[2]);
  ui->ShowInRaceStandings();
  EXPECT_EQ(ui->racingUI.inRaceStandings[0].name->text, "R3");
  EXPECT_EQ(ui->racingUI.inRaceStandings[0].name->color, rl::Color::Yellow());
  // This row was yellow before the swap, so the update has to write the normal colour back and not
  // just paint the player's new row.
  EXPECT_EQ(ui->racingUI.inRaceStandings[2].name->color, rl::Color::White());
}

TEST_F(Standings, AGoneRacerEndsTheUpdate) {
  // racers[2] sits at index 5 - 2 = 3. Destroying it leaves a dead handle in the middle of the
  // table, with living racers on both sides.
  world.DestroyImmediate(racers[2]->gameObject());  // racerRanks[3]
  ui->ShowInRaceStandings();
  EXPECT_EQ(ui->racingUI.inRaceStandings[2].name->text, "R3");
  EXPECT_EQ(ui->racingUI.inRaceStandings[3].name->text, "");
  // R1 in this row still exists, yet its name stays blank: the update stops at the dead entry
  // instead of skipping over it.
  EXPECT_EQ(ui->racingUI.inRaceStandings[4].name->text, "");
}

// ---- name tags ----

class NameTags : public RaceScene {
 protected:
  void SetUp() override {
    RaceScene::SetUp();
    race = &world.CreateObject("RaceManager").AddComponent<RaceManager>();
    // The player stays at the origin without rotation, so an opponent's z is its distance ahead,
    // and a negative z puts it behind.
    rl::GameObject& p = world.CreateObject("Player");
    p.set_tag("Player");
    player = &p.AddComponent<Statistics>();
    // Rank 3 makes rank 2 the one place directly ahead, with rank 1 ahead but not next.
    player->rank = 3;
    world.RunFrames(1, 0.02);
    // Tags show only while the race is running, so without this switch the tests would find them
    // hidden whatever the rank or distance.
    race->SwitchRaceState(RaceState::Racing);
  }
  // An opponent at `position` in rank `rank` with a tag in `mode`.
  Zelvo::RacerName& Opponent(rl::Vector3 position, int rank,
                             Zelvo::DisplayMode mode = Zelvo::DisplayMode::OnlyRankAhead) {
    rl::GameObject& go = world.CreateObject("Opponent");
    go.transform().set_position(position);
    Statistics& s = go.AddComponent<Statistics>();
    s.rank = rank;
    s.racerDetails.racerName = "Rival" + std::to_string(rank);
    // The tag starts as an object of its own, not as a child of the opponent, so a test can check
    // that it gets attached to its target.
    rl::GameObject& tagGo = world.CreateObject("Tag");
    Zelvo::RacerName& tag = tagGo.AddComponent<Zelvo::RacerName>();
    tag.displayMode = mode;
    tag.racerPosition = world.CreateObject("Position", &tagGo.transform()).AddComponent<rl::WorldText>();
    tag.racerName = world.CreateObject("Name", &tagGo.transform()).AddComponent<rl::WorldText>();
    tag.racerDistance = world.CreateObject("Distance", &tagGo.transform()).AddComponent<rl::WorldText>();
    tag.target = go.transform();
    // Initialize comes last, once the target and the three texts are in place.
    tag.Initialize();
    return tag;
  }
  // True only if each child of the tag is active. A false result therefore means that at least one
  // part is hidden, not that the whole tag is.
  static bool Shown(const Zelvo::RacerName& tag) {
    bool all = true;
    for (rl::Transform* c : tag.transform().children()) all = all && c->gameObject().activeSelf();
    return all;
  }
  RaceManager* race = nullptr;
  Statistics* player = nullptr;
};

// Each of the other three breaks one condition: the leader has rank 1 instead of 2, `far` is 40
// away, and `beside` is close with the right rank but half a unit behind the player.
TEST_F(NameTags, OnlyTheRacerDirectlyAheadAndWithinReachShowsItsTag) {
  Zelvo::RacerName& ahead = Opponent({0, 0, 20}, 2);
  Zelvo::RacerName& leader = Opponent({0, 0, 25}, 1);
  Zelvo::RacerName& far = Opponent({0, 0, 40}, 2);
  Zelvo::RacerName& beside = Opponent({2, 0, -0.5f}, 2);
  world.RunFrames(1, 0.02);
  EXPECT_TRUE(Shown(ahead));
  EXPECT_EQ(ahead.racerPosition->text, "2");
  EXPECT_EQ(ahead.racerName->text, "Rival2");
  EXPECT_EQ(ahead.racerDistance->text, "20M");
  EXPECT_TRUE(ahead.transform().IsChildOf(*ahead.target));
  EXPECT_FALSE(Shown(leader));
  EXPECT_FALSE(Shown(far));
  EXPECT_FALSE(Shown(beside));
}

// This mode drops the rank condition: rank 1 shows at 25 although the player is third. Being ahead
// still counts, so the rival 10 behind stays hidden.
TEST_F(NameTags, AlwaysDisplayShowsAnyNearRacerAhead) {
  Zelvo::RacerName& leader = Opponent({0, 0, 25}, 1, Zelvo::DisplayMode::AlwaysDisplay);
  Zelvo::RacerName& behind = Opponent({0, 0, -10}, 4, Zelvo::DisplayMode::AlwaysDisplay);
  world.RunFrames(1, 0.02);
  EXPECT_TRUE(Shown(leader));
  EXPECT_EQ(leader.racerDistance->text, "25M");
  EXPECT_FALSE(Shown(behind));
}

TEST_F(NameTags, EveryTagHidesOnceTheRaceIsNoLongerRunning) {
  Zelvo::RacerName& ahead = Opponent({0, 0, 20}, 2);
  Zelvo::RacerName& always = Opponent({0, 0, 10}, 1, Zelvo::DisplayMode::AlwaysDisplay);
  world.RunFrames(1, 0.02);
  // Both tags must be up first, or the checks after the finish would pass without anything having
  // changed.
  ASSERT_TRUE(Shown(ahead));
  ASSERT_TRUE(Shown(always));
  race->SwitchRaceState(RaceState::Complete);
  world.RunFrames(1, 0.02);
  EXPECT_FALSE(Shown(ahead));
  EXPECT_FALSE(Shown(always));
}

TEST_F(NameTags, PointerFollowsInThePlaneAtItsStartHeight) {
  rl::GameObject& racer = world.CreateObject("Racer");
  racer.transform().SetPositionAndRotation({1, 2, 3}, rl::Quat::Euler(10, 90, 5));
  rl::GameObject& pointerGo = world.CreateObject("Pointer");
  // The object is inactive while the component is added, so the target is set before the pointer
  // wakes and takes its height.
  pointerGo.SetActive(false);
  Zelvo::RacerPointer& pointer = pointerGo.AddComponent<Zelvo::RacerPointer>();
  pointer.target = racer.transform();
  pointerGo.SetActive(true);
  world.RunFrames(1, 0.02);
  // 27 is 25 more than the racer's starting y of 2.
  EXPECT_FLOAT_EQ(pointer.wantedHeight, 27);
  // The racer climbs from y 2 to 8. A pointer that kept its distance above the racer would now be
  // at 33, not 27.
  racer.transform().set_position({10, 8, -4});
  world.RunFrames(1, 0.02);
  const rl::Vector3 p = pointerGo.transform().position();
  EXPECT_FLOAT_EQ(p.x, 10);
  EXPECT_FLOAT_EQ(p.y, 27);
  EXPECT_FLOAT_EQ(p.z, -4);
  const rl::Quaternion q = pointerGo.transform().rotation();
  // The racer is pitched by 10 and rolled by 5 degrees. Zero x and z parts in the quaternion mean
  // that the pointer takes on neither and turns about the vertical axis only.
  EXPECT_NEAR(q.x, 0, 1e-3);
  EXPECT_NEAR(q.z, 0, 1e-3);
}

// ---- race camera manager ----

class Cameras : public RaceScene {
 protected:
  // Each camera gets a listener of its own, which gives the manager surplus ones to remove.
  rl::Camera& CameraWithListener(const char* name, rl::Vector3 at) {
    rl::GameObject& go = world.CreateObject(name);
    go.transform().set_position(at);
    go.AddComponent<rl::AudioListener>();
    return go.AddComponent<rl::Camera>();
  }
  // `setup` fills in the camera fields while the object is inactive, so the manager finds them set
  // when it is switched on. The frame that follows lets it update once before the test looks.
  template <class F>
  Zelvo::CameraManager& Manager(F&& setup) {
    rl::GameObject& go = world.CreateObject("CameraManager");
    go.SetActive(false);
    Zelvo::CameraManager& cm = go.AddComponent<Zelvo::CameraManager>();
    setup(cm);
    go.SetActive(true);
    world.RunFrames(1, 0.02);
    return cm;
  }
};

TEST_F(Cameras, OneListenerRemainsAndRidesThePlayerCameraFromTheCountdown) {
  rl::Camera& grid = CameraWithListener("GridCam", {0, 5, -10});
  rl::Camera& chase = CameraWithListener("ChaseCam", {3, 2, 1});
  Zelvo::CameraManager& cm = Manager([&](Zelvo::CameraManager& m) {
    m.startingGridCamera = grid;
    m.playerCamera = chase;
  });
  const auto listeners = world.FindObjectsOfType<rl::AudioListener>(true);
  ASSERT_EQ(listeners.size(), 1u);
  EXPECT_EQ(listeners[0], cm.audioListener.get());
  // The survivor sits on an object of its own and not on one of the cameras, so it can be moved
  // from camera to camera.
  EXPECT_EQ(listeners[0]->gameObject().name(), "AudioListener");
  // Until the countdown the scene's own camera states stand.
  EXPECT_TRUE(grid.enabled());
  EXPECT_TRUE(chase.enabled());

  RaceManager& rm = world.CreateObject("RaceManager").AddComponent<RaceManager>();
  // No frame runs between this call and the checks, so the change to Racing and the camera switch
  // both happen inside it.
  world.CreateObject("RaceUI").AddComponent<Zelvo::RaceUI>().StartCountDown(1);
  EXPECT_EQ(rm._raceState, RaceState::Racing);
  EXPECT_TRUE(chase.enabled());
  EXPECT_FALSE(grid.enabled());
  const rl::Transform& ears = cm.audioListener->transform();
  EXPECT_EQ(ears.parent(), &chase.transform());
  const rl::Vector3 p = ears.position();
  // The listener has to land on the chase camera itself, not merely become its child and keep an
  // offset.
  EXPECT_NEAR(rl::Vec3::Distance(p, {3, 2, 1}), 0, 1e-4);
}

TEST_F(Cameras, TheSameCameraInTwoFieldsIsListedOnce) {
  rl::Camera& cam = CameraWithListener("Cam", {0, 0, 0});
  Zelvo::CameraManager& cm = Manager([&](Zelvo::CameraManager& m) {
    m.playerCamera = cam;
    m.cinematicCamera = cam;
  });
  // One camera fills two roles here, but the list must hold it once.
  EXPECT_EQ(cm.cameraList.size(), 1u);
  cm.ActivateStartingGridCamera();  // unset: every listed camera goes dark
  EXPECT_FALSE(cam.enabled());
}

TEST_F(Cameras, MinimapRendersOnlyWhileRacing) {
  rl::Camera& minimap = world.CreateObject("Minimap").AddComponent<rl::Camera>();
  Manager([&](Zelvo::CameraManager& m) { m.minimapCamera = minimap; });
  RaceManager& rm = world.CreateObject("RaceManager").AddComponent<RaceManager>();
  world.RunFrames(1, 0.02);
  EXPECT_FALSE(minimap.enabled());  // starting grid
  rm.SwitchRaceState(RaceState::Racing);
  world.RunFrames(1, 0.02);
  EXPECT_TRUE(minimap.enabled());
  // PauseRace is a toggle: the first call pauses and the second resumes. A frame runs before each
  // check so that the manager can react to the new state.
  rm.PauseRace();
  world.RunFrames(1, 0.02);
  EXPECT_FALSE(minimap.enabled());
  rm.PauseRace();
  world.RunFrames(1, 0.02);
  EXPECT_TRUE(minimap.enabled());
}

}  // namespace
}  // namespace race_test
