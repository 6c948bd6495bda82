// What the shipped race scenes show and count while a race runs, headless with the built-in rider:
// the minimap follows the rider and shows only once the intro is over; the checkpoint gates count
// the player's bike through them and hide once passed; the count-down clock runs.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RaceHarness.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "race/CameraManager.h"
#include "race/RaceManager.h"
#include "racing/CheckPoints.h"
#include "racing/TimeCounter.h"

using namespace redline::racing;

namespace wholegame {
namespace {

rl::GameObject& PlayerBike(RaceHarness& h) { return *h.world().FindWithTag("Player"); }

TEST(RaceScene, TheMinimapFollowsTheRiderOnceTheIntroIsOver) {
  rl::LogCapture log(false);
  RaceHarness h({.seed = 11});
  h.SetCareer(1, 1, 0);
  ASSERT_TRUE(h.LoadLevel(1));
  h.RunFrames(30);  // the intro's fly-by
  EXPECT_EQ(log.Count("MiniMapCamera: no object tagged Player found"), 0);
  ASSERT_TRUE(Zelvo::CameraManager::instance);
  rl::Camera* minimap = Zelvo::CameraManager::instance->minimapCamera.get();
  ASSERT_NE(minimap, nullptr);
  EXPECT_FALSE(minimap->enabled()) << "the minimap shows over the intro";

  ASSERT_TRUE(h.RunToGreen());
  EXPECT_TRUE(minimap->enabled());
  h.RunFrames(600);  // ten seconds of racing
  const rl::Vector3 rider = PlayerBike(h).transform().position();
  const rl::Vector3 lens = minimap->transform().position();
  EXPECT_NEAR(lens.x, rider.x, 0.5f);
  EXPECT_NEAR(lens.z, rider.z, 0.5f);
  EXPECT_GT(lens.y, rider.y + 50) << "the map looks down from high up";

  // Gone at the finish, before the results.
  ASSERT_TRUE(h.RunToFinish());
  h.RunFrames(2);
  EXPECT_EQ(h.race()->_raceState, Zelvo::RaceState::Racing);
  EXPECT_FALSE(minimap->enabled()) << "the minimap shows over the finish";
}

TEST(RaceScene, GatesCountThePlayersBikeThroughThemAndTheClockRuns) {
  rl::LogCapture log(false);
  RaceHarness h({.seed = 12});
  h.SetCareer(2, 2, 0);
  ASSERT_TRUE(h.LoadLevel(2));
  ASSERT_TRUE(h.RunToGreen());
  CheckPoints* ring = PlayerBike(h).GetComponent<CheckPoints>();
  ASSERT_NE(ring, nullptr) << "the gates' ring rides on the player's bike";
  const std::vector<rl::Handle<rl::GameObject>> gates = ring->CheckPointsArray;
  ASSERT_GE(gates.size(), 2u);
  TimeCounter* clock = h.world().FindObjectOfType<TimeCounter>();
  ASSERT_NE(clock, nullptr);
  ASSERT_TRUE(clock->text && clock->TotalLapText);
  EXPECT_EQ(clock->TotalLapText->text, "/1");
  const float left = clock->timeLeft;
  h.RunFrames(600);
  EXPECT_NEAR(clock->timeLeft, left - 10, 1.01f);
  EXPECT_EQ(clock->text->text, TimeCounter::ClockText(clock->timeLeft));

  // Every gate passed hides until the ring comes round to it again.
  std::vector<bool> hidden(gates.size(), false);
  h.onFrame = [&] {
    for (size_t k = 0; k < gates.size(); ++k)
      if (gates[k] && !gates[k]->activeSelf()) hidden[k] = true;
  };
  ASSERT_TRUE(h.RunToFinish());
  h.onFrame = nullptr;
  EXPECT_EQ(ring->Count, int(gates.size()));
  EXPECT_EQ(log.Count("Player pass checkPoint"), int(gates.size()));
  EXPECT_GT(log.Count("Collider trigered"), int(gates.size()));
  for (size_t k = 0; k < gates.size(); ++k) EXPECT_TRUE(hidden[k]) << "gate " << k + 1 << " never hid";
  EXPECT_EQ(ring->Index, 0);
  EXPECT_TRUE(gates[0]->activeSelf()) << "the first gate is due again";
}

// A text of the race screen reads over the track when it has an outline or sits on a dark plate
// (its own object's or an element's it lies in, up to the canvas).
bool ReadsOverTheTrack(const rl::Text& text) {
  if (text.outlineColor.a >= 0.5f && text.outlineWidth > 0) return true;
  for (const rl::Transform* t = &text.transform(); t && !t->gameObject().GetComponent<rl::Canvas>();
       t = t->parent())
    if (const rl::Image* plate = t->gameObject().GetComponent<rl::Image>())
      if (plate->color.a >= 0.5f && plate->color.r + plate->color.g + plate->color.b < 1.0f) return true;
  return false;
}

TEST(RaceScene, EveryRaceTextReadsOverSandAndKerbs) {
  rl::LogCapture log(false);
  RaceHarness h({.seed = 13});
  h.SetCareer(1, 1, 0);
  ASSERT_TRUE(h.LoadLevel(1));
  rl::GameObject* panel = h.world().Find("RacePanel");
  ASSERT_NE(panel, nullptr);
  std::vector<const rl::Text*> texts;
  for (const rl::Text* t : h.world().FindObjectsOfType<rl::Text>(true))
    for (const rl::Transform* up = &t->transform(); up; up = up->parent())
      if (up == &panel->transform() || up->gameObject().name() == "Countdown") {
        texts.push_back(t);
        break;
      }
  ASSERT_GE(texts.size(), 20u);  // positions, times, standings, messages, gauges, the clock
  for (const rl::Text* t : texts)
    EXPECT_TRUE(ReadsOverTheTrack(*t)) << t->gameObject().name() << " (" << t->text << ")";
}

}  // namespace
}  // namespace wholegame
