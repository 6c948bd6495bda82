// The race scenes as shipped: every reference the race flow leans on is set once a scene is loaded,
// the player's bike and five opponents line up on the grid, and a race with the built-in rider goes
// from the intro through the countdown to the results screen.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "RaceHarness.h"
#include "audio_settings/RaceSoundManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransformData.h"
#include "platform/ui/Text.h"
#include "race/CameraManager.h"
#include "race/RaceGlobalData.h"
#include "race/RaceManager.h"
#include "race/RaceUI.h"
#include "racing/Statistics.h"
#include "racing/bike/BikeCamera.h"
#include "racing/bike/BikeControl.h"

using namespace redline::race;

using namespace redline::racing;

namespace {

using wholegame::HarnessOptions;
using wholegame::RaceHarness;

// These strings serve both as test parameters and as scene names: they go to LoadScene unchanged
// and are compared with the text SceneForLevel gives, so they must match it exactly.
const char* const kScenes[] = {"GameScene1", "GameScene2", "GameScene3", "GameScene4"};

// Names of the handles that are unset, from a table of (name, is set).
std::string Missing(const std::vector<std::pair<const char*, bool>>& refs) {
  // An empty result means all handles are set, which is why callers compare with "". Otherwise one
  // failure names all the culprits at once: {a unset, b set, c unset} gives "a, c", the separator
  // being added only once something is in the string.
  std::string out;
  for (const auto& [name, set] : refs)
    if (!set) out += std::string(out.empty() ? "" : ", ") + name;
  return out;
}

// The fixture holds no state. Its parameter is a bare const char*, so a test that compares it by
// text has to put a std::string on one side.
class SceneWiring : public ::testing::TestWithParam<const char*> {};

TEST_P(SceneWiring, LoadsWithEveryGameplayReferenceSet) {
  RaceHarness h(HarnessOptions{.seed = 3});
  h.SetCareer(0, 0, 0);
  ASSERT_TRUE(h.LoadScene(GetParam()));
  EXPECT_TRUE(h.sceneHasRace()) << "the scene needed the harness's stand-in race";

  Zelvo::RaceManager* race = h.race();
  RaceGlobalData* d = h.director();
  Zelvo::RaceUI* ui = Zelvo::RaceUI::instance.get();
  Zelvo::CameraManager* cams = Zelvo::CameraManager::instance.get();
  // Fatal on purpose: the four pointers are dereferenced throughout the rest of the test, so a
  // missing singleton has to end it here.
  ASSERT_TRUE(race && d && ui && cams);

  // Counts the filled slots rather than taking the list's size, so an empty entry cannot pass for
  // a template. Five opponents and the player's bike make the field of six.
  int opponentTemplates = 0;
  for (const auto& o : race->opponentCars) opponentTemplates += o ? 1 : 0;
  EXPECT_EQ(opponentTemplates, 5);
  EXPECT_EQ(Missing({{"pathContainer", bool(race->pathContainer)},
                     {"spawnpointContainer", bool(race->spawnpointContainer)},
                     {"checkpointContainer", bool(race->checkpointContainer)},
                     {"playerCar", bool(race->playerCar)},
                     {"racerName", bool(race->racerName)},
                     {"playerPointer", bool(race->playerPointer)},
                     {"opponentPointer", bool(race->opponentPointer)}}),
            "");
  EXPECT_FALSE(race->raceRewards.empty());

  EXPECT_EQ(Missing({{"RaceUIPnl", bool(d->RaceUIPnl)},
                     {"_raceUI", bool(d->_raceUI)},
                     {"CinmaticEffecctCam", bool(d->CinmaticEffecctCam)},
                     {"PlayerCam", bool(d->PlayerCam)},
                     {"NextButton", bool(d->NextButton)},
                     {"MissionFail", bool(d->MissionFail)},
                     {"MissionComplete", bool(d->MissionComplete)},
                     {"DoubleRewardButtonl", bool(d->DoubleRewardButtonl)},
                     {"LeftButton", bool(d->LeftButton)},
                     {"RightButton", bool(d->RightButton)},
                     {"ButtonsBreak", bool(d->ButtonsBreak)},
                     {"GyroBreak", bool(d->GyroBreak)},
                     {"ButtonControle", bool(d->ButtonControle)},
                     {"GyroControl", bool(d->GyroControl)},
                     {"sound1", bool(d->sound1)},
                     {"Sound2", bool(d->Sound2)},
                     {"CutSceneSound", bool(d->CutSceneSound)},
                     {"cutsceneImage", bool(d->cutsceneImage)},
                     {"CutsceneCamera", bool(d->CutsceneCamera)},
                     {"skipButton", bool(d->skipButton)},
                     {"CutSceneObjects", bool(d->CutSceneObjects)},
                     {"totalReward", bool(d->totalReward)},
                     {"gameplay", bool(d->gameplay)},
                     {"Particals", bool(d->Particals)},
                     {"SignBoardImage", bool(d->SignBoardImage)},
                     {"RedImg", bool(d->RedImg)},
                     {"YellowImg", bool(d->YellowImg)},
                     {"GreenImg", bool(d->GreenImg)}}),
            "");

  const Zelvo::RacingUI& r = ui->racingUI;
  // A row adds 1 only when all its labels are set, so a row with a name but no position adds 0.
  // Six rows with one such gap total 5 and fail.
  int standingRows = 0;
  for (const auto& row : r.inRaceStandings) standingRows += row.position && row.name ? 1 : 0;
  int resultRows = 0;
  for (const auto& row : ui->raceResults)
    resultRows += row.position && row.name && row.vehicleName && row.bestLapTime && row.totalTime ? 1 : 0;
  EXPECT_EQ(standingRows, 6);
  EXPECT_EQ(resultRows, 6);
  // One table covers handles from the race UI, its racing panel and the camera manager; the
  // "camera." prefix tells the last group apart in a failure message.
  EXPECT_EQ(Missing({{"racePanel", bool(ui->racePanel)},
                     {"pausePanel", bool(ui->pausePanel)},
                     {"rank", bool(r.rank)},
                     {"lap", bool(r.lap)},
                     {"currentLapTime", bool(r.currentLapTime)},
                     {"previousLapTime", bool(r.previousLapTime)},
                     {"bestLapTime", bool(r.bestLapTime)},
                     {"totalTime", bool(r.totalTime)},
                     {"countdown", bool(r.countdown)},
                     {"raceInfo", bool(r.raceInfo)},
                     {"finishedText", bool(r.finishedText)},
                     {"wrongwayText", bool(r.wrongwayText)},
                     {"wrongwayImage", bool(r.wrongwayImage)},
                     {"failRacePanel", bool(ui->failRacePanel)},
                     {"raceCompletePanel", bool(ui->raceCompletePanel)},
                     {"rewardCurrency", bool(ui->rewardTexts.rewardCurrency)},
                     {"camera.playerCamera", bool(cams->playerCamera)},
                     {"camera.startingGridCamera", bool(cams->startingGridCamera)},
                     {"camera.minimapCamera", bool(cams->minimapCamera)}}),
            "");

  // The chase camera drives the gauges; the on-screen controls reach its hooks.
  BikeCamera* chase = d->PlayerCam->GetComponent<BikeCamera>();
  ASSERT_NE(chase, nullptr);
  EXPECT_EQ(Missing({{"tachometerNeedle", bool(chase->BikeUI.tachometerNeedle)},
                     {"barShiftGUI", bool(chase->BikeUI.barShiftGUI)},
                     {"speedText", bool(chase->BikeUI.speedText)},
                     {"GearText", bool(chase->BikeUI.GearText)}}),
            "");
  // Loops over the addresses of the handles, so nothing is copied and (*control)-> goes through
  // the director's own handle.
  for (const auto* control : {&d->LeftButton, &d->RightButton, &d->ButtonsBreak, &d->GyroBreak}) {
    const rl::EventTrigger* trigger = (*control)->GetComponent<rl::EventTrigger>();
    ASSERT_NE(trigger, nullptr) << (*control)->name();
    // With no triggers the loops below would run zero times and pass without checking anything.
    ASSERT_FALSE(trigger->triggers.empty());
    for (const auto& entry : trigger->triggers)
      for (const auto& call : entry.callback.bindings) {
        // Compares object identity, not names: the call must land on the very object that carries
        // the chase camera, so the same operation wired to some other object fails.
        EXPECT_TRUE(call.target.get() == &chase->gameObject()) << (*control)->name();
        // The call is stored as an operation name, so a renamed or misspelt hook shows up as a
        // null result from Resolve.
        EXPECT_NE(call.Resolve(), nullptr) << (*control)->name() << ": " << call.operation;
      }
  }
  for (const auto* button : {&d->NextButton, &d->skipButton, &d->DoubleRewardButtonl}) {
    const rl::Button* b = (*button)->GetComponent<rl::Button>();
    ASSERT_NE(b, nullptr) << (*button)->name();
    // This has to stop the test when the list is empty, because front() on an empty vector is
    // undefined behaviour.
    ASSERT_FALSE(b->onClick.bindings.empty()) << (*button)->name();
    EXPECT_NE(b->onClick.bindings.front().Resolve(), nullptr) << (*button)->name();
  }

  // The race's sounds were found (synthesised by the build).
  Zelvo::SoundManager* sounds = Zelvo::SoundManager::instance.get();
  ASSERT_NE(sounds, nullptr);
  // Takes just the entries that have a sound, so a name listed without its clip counts as absent
  // in the search that follows.
  std::vector<std::string> named;
  for (const auto& s : sounds->additionalGameSounds)
    if (s.sound) named.push_back(s.soundName);
  for (const char* countdown : {"3", "2", "1", "GO"})
    EXPECT_NE(std::find(named.begin(), named.end(), countdown), named.end()) << countdown;
  int music = 0;
  for (const auto& clip : sounds->backgroundMusic) music += clip ? 1 : 0;
  EXPECT_EQ(music, 3);
  EXPECT_TRUE(sounds->defaultSounds.checkpointSound);
}

// The level is found by stepping up from 8 until its scene matches the parameter: for GameScene3
// it passes 8 and 9 and stops at 10. The search has no upper bound, so each scene in kScenes must
// belong to some level from 8 up. Wrapping one side in std::string makes this a comparison of text
// rather than of pointers.
TEST_P(SceneWiring, PlayerAndFiveOpponentsLineUpOnTheGrid) {
  // Career levels 8 to 11 race a full field of six, on GameScene1 to GameScene4.
  int level = 8;
  while (std::string(RaceGlobalData::SceneForLevel(level)) != GetParam()) ++level;
  RaceHarness h(HarnessOptions{.seed = 5});
  h.SetCareer(level, level, 0);
  ASSERT_TRUE(h.LoadLevel(level));
  // Three frames pass before the grid is read. The race must still be unstarted by then, as the
  // checks on activeControl and raceStarted require.
  h.RunFrames(3);
  Zelvo::RaceManager* race = h.race();
  ASSERT_TRUE(race);
  ASSERT_EQ(race->spawnpoints.size(), 6u);

  std::vector<Zelvo::Statistics*> racers = h.world().FindObjectsOfType<Zelvo::Statistics>();
  int players = 0;
  for (Zelvo::Statistics* s : racers) {
    if (s->gameObject().CompareTag("Player")) ++players;
    // Starts far above any real distance so that the first slot replaces it. The smallest distance
    // over the six slots is kept, and it must be under 1.5 units.
    float nearest = 1e9f;
    for (const auto& slot : race->spawnpoints)
      nearest = std::min(nearest, rl::Vec3::Distance(slot->position(), s->transform().position()));
    EXPECT_LT(nearest, 1.5f) << s->gameObject().name() << " is not on a grid slot";
  }
  // Six racers with exactly one tagged "Player" leaves five opponents; neither count proves that
  // alone.
  EXPECT_EQ(racers.size(), 6u);
  EXPECT_EQ(players, 1);
  // Still held on the grid: the spawned bike is frozen and wired into the director.
  RaceGlobalData* d = h.director();
  // Must come before the cast below, which is unchecked: it relies on the handle being set and on
  // the object really being a BikeControl.
  ASSERT_TRUE(d->BikePlayer);
  EXPECT_FALSE(static_cast<BikeControl*>(d->BikePlayer.get())->activeControl);
  EXPECT_TRUE(d->_bikeanaimation);
  EXPECT_FALSE(race->raceStarted);
  // The garage bike brings no speed label of its own: the gauges keep the race screen's.
  BikeCamera* chase = d->PlayerCam->GetComponent<BikeCamera>();
  ASSERT_NE(chase, nullptr);
  EXPECT_TRUE(chase->BikeUI.speedText) << "the speed figure lost its label when the bike spawned";
}

// The gauges are located from the chase camera's own handles, so the rectangles measured belong to
// the labels the camera really drives. The panel is the speed label's parent; the dial and boost
// areas are the parents of the needle and the shift bar.
TEST_P(SceneWiring, RaceScreenGaugesSitInTheirPanelWithoutCoveringEachOther) {
  RaceHarness h(HarnessOptions{.seed = 3});
  h.SetCareer(0, 0, 0);
  ASSERT_TRUE(h.LoadScene(GetParam()));
  ASSERT_TRUE(h.RunToGreen(60, /*skipIntro=*/true));  // the race screen shows from the countdown on
  h.RunFrames(2);
  BikeCamera* chase = h.director()->PlayerCam->GetComponent<BikeCamera>();
  ASSERT_TRUE(chase && chase->BikeUI.speedText && chase->BikeUI.tachometerNeedle &&
              chase->BikeUI.barShiftGUI && chase->BikeUI.GearText);
  rl::Transform& speed = chase->BikeUI.speedText->transform();
  rl::Transform* panel = speed.parent();
  rl::Transform* dial = chase->BikeUI.tachometerNeedle->transform().parent();
  rl::Transform* boost = chase->BikeUI.barShiftGUI->transform().parent();
  ASSERT_TRUE(panel && dial && boost);
  // The unit label is looked up by name under the speed label's parent, so renaming it or moving
  // it out of that panel ends the test here.
  rl::Transform* unit = panel->Find("Kmh");
  ASSERT_NE(unit, nullptr);
  // Uses EXPECT because gtest's ASSERT macros return void and cannot be used in a lambda that
  // returns a value. Without a component it hands back a default Rect, and the test carries on to
  // report the other parts.
  auto rectOf = [](rl::Transform& t) {
    const rl::RectTransformData* rt = t.gameObject().GetComponent<rl::RectTransformData>();
    EXPECT_TRUE(rt && rt->laidOut()) << t.name();
    return rt ? rt->ScreenRect() : rl::Rect{};
  };
  // The comparisons are strict, so parts that share just an edge do not count as covering each
  // other: spans 0 to 10 and 10 to 20 fail 10 < 10 and are accepted.
  auto overlap = [](const rl::Rect& a, const rl::Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
  };
  const rl::Rect box = rectOf(*panel);
  const std::pair<const char*, rl::Rect> parts[] = {{"dial", rectOf(*dial)},
                                                    {"speed", rectOf(speed)},
                                                    {"unit", rectOf(*unit)},
                                                    {"gear", rectOf(chase->BikeUI.GearText->transform())},
                                                    {"boost", rectOf(*boost)}};
  for (const auto& [name, r] : parts) {
    // A collapsed rectangle could lie inside the panel and clear of its neighbours, so the area is
    // checked as well.
    EXPECT_GT(r.width * r.height, 0.0f) << name;
    // The rectangles are axis-aligned, so two opposite corners inside the panel mean the whole
    // part is inside.
    EXPECT_TRUE(box.Contains(r.xMin(), r.yMin()) && box.Contains(r.xMax(), r.yMax()))
        << name << " leaves the panel";
  }
  // Starting j at i + 1 tests each pair once and never a part against itself: five parts give ten
  // pairs.
  for (size_t i = 0; i < std::size(parts); ++i)
    for (size_t j = i + 1; j < std::size(parts); ++j)
      EXPECT_FALSE(overlap(parts[i].second, parts[j].second))
          << parts[i].first << " covers " << parts[j].first;
}

// Runs the three parameterised tests above once per scene, twelve runs in all, so a scene added to
// kScenes is covered without further changes.
INSTANTIATE_TEST_SUITE_P(RaceScenes, SceneWiring, ::testing::ValuesIn(kScenes));

// The intro plays by itself (no skip), the countdown gives "GO!", the built-in rider finishes and
// the results panel shows the table and the reward.
TEST(RaceWiring, AutopilotRaceOnHarbourRingReachesTheResults) {
  // Created before the harness so that it is already capturing while the race loads and runs; the
  // checks at the end of the test search what it collected.
  rl::LogCapture log;
  RaceHarness h(HarnessOptions{.seed = 7, .frameTime = 1.0 / 30.0, .belowTrackEvery = 30});
  h.SetCareer(8, 8, 0);  // a full field of six
  ASSERT_TRUE(h.LoadLevel(8));
  ASSERT_EQ(h.activeScene(), "GameScene1");
  // With skipIntro false the cutscene has to end by itself, and the two camera checks that follow
  // confirm the switch to the gameplay camera.
  ASSERT_TRUE(h.RunToGreen(60, /*skipIntro=*/false));
  RaceGlobalData* d = h.director();
  EXPECT_FALSE(d->CutsceneCamera->activeSelf()) << "the intro handed over";
  EXPECT_TRUE(d->PlayerCam->activeSelf());
  // Green light, finish and results are fatal steps in that order, since each stage starts from
  // where the one before left the race.
  ASSERT_TRUE(h.RunToFinish(400)) << "the player did not finish";
  ASSERT_TRUE(h.RunToResults(30));
  h.RunFrames(2);  // the results table fills in the next frame

  // Read after the finish, so rank and time are the final ones. For a 2 km lap, the 60 second
  // floor below means an average under about 33 m/s, or 120 km/h.
  const wholegame::RacerState me = h.Player();
  EXPECT_TRUE(me.finished);
  EXPECT_GE(me.rank, 1);
  EXPECT_LE(me.rank, 6);
  // A whole lap of a 2 km circuit, not a crossing of the line at the start.
  EXPECT_GT(me.totalTime, 60.0f);
  Zelvo::RaceUI* ui = Zelvo::RaceUI::instance.get();
  ASSERT_TRUE(ui && ui->raceCompletePanel);
  EXPECT_TRUE(ui->raceCompletePanel->activeInHierarchy());
  EXPECT_EQ(h.Racers().size(), 6u);
  for (const auto& row : ui->raceResults) EXPECT_FALSE(row.name->text.empty());
  // Winning is the sole way to complete the mission: rank 1 expects MissionComplete to be showing,
  // while rank 2, though finished, expects MissionFail.
  EXPECT_TRUE((me.rank == 1 ? d->MissionComplete : d->MissionFail)->activeSelf());
  EXPECT_FALSE(h.faults().any()) << h.faults().Summary();

  EXPECT_TRUE(log.Contains("GO!"));
  EXPECT_TRUE(log.Contains("Reward Currency : "));
}

}  // namespace
