// The race's rules at the finish line, on the real race scenes with real frames: the place a
// racer is given is the order in which racers crossed the line, and the line closes a lap only for
// a racer that rode the lap (not one crossing it backwards, nor one put back onto it).
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RaceHarness.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "race/RaceManager.h"
#include "racing/ProgressTracker.h"
#include "racing/Statistics.h"
#include "racing/WaypointCircuit.h"
#include "racing/opponents/OpponentControl.h"

namespace wholegame {
namespace {

using Zelvo::Statistics;

std::vector<Statistics*> Field(RaceHarness& h) { return h.world().FindObjectsOfType<Statistics>(); }

Statistics* PlayerStats(RaceHarness& h) {
  for (Statistics* s : Field(h))
    if (s->gameObject().CompareTag("Player")) return s;
  return nullptr;
}

Zelvo::WaypointCircuit& Route(RaceHarness& h) {
  return *h.world().FindObjectOfType<Zelvo::WaypointCircuit>();
}

float RouteLength(RaceHarness& h) { return Route(h).distances.back(); }

// Puts a racer on the route `before` metres short of the line, `aside` metres to the right of the
// centre line, facing along the route and moving along it at `speed` m/s.
void PutBeforeTheLine(RaceHarness& h, Statistics& racer, float before, float aside, float speed) {
  Zelvo::WaypointCircuit& route = Route(h);
  const Zelvo::RoutePoint at = route.GetRoutePoint(RouteLength(h) - before);
  const rl::Vector3 right = rl::Vec3::Normalized(rl::Vec3::Cross(rl::Vec3::up, at.direction));
  rl::Transform& t = racer.transform();
  t.SetPositionAndRotation(at.position + right * aside + rl::Vector3(0, 0.5f, 0),
                           rl::Quat::LookRotation(at.direction));
  if (rl::Rigidbody* body = racer.GetComponent<rl::Rigidbody>()) {
    body->set_velocity(at.direction * speed);
    body->set_angularVelocity(rl::Vec3::zero);
  }
}

// Racers in the order they finished, as seen after every frame.
struct Arrivals {
  std::vector<const Statistics*> order;
  void Watch(RaceHarness& h) {
    for (const Statistics* s : Field(h))
      if (s->finishedRace && std::find(order.begin(), order.end(), s) == order.end()) order.push_back(s);
  }
  int PlaceOf(const Statistics* s) const {
    const auto it = std::find(order.begin(), order.end(), s);
    return it == order.end() ? 0 : int(it - order.begin()) + 1;
  }
};

TEST(FinishLine, ThePlaceIsTheOrderInWhichRacersCrossedTheLine) {
  // Two rivals cross the line a few tenths of a second before the player, just after the ranking
  // last wrote the places (it writes them twice a second) with both of them behind the player.
  rl::LogCapture log(false);
  RaceHarness h({.seed = 16});
  h.SetCareer(10, 10, 0);
  ASSERT_TRUE(h.LoadLevel(10));
  ASSERT_TRUE(h.RunToGreen());
  Statistics* player = PlayerStats(h);
  ASSERT_NE(player, nullptr);
  const float lap = RouteLength(h);
  ASSERT_TRUE(h.RunUntil(
      [&] { return player->GetComponent<Zelvo::ProgressTracker>()->progressDistance > lap - 150; }, 300));

  // The two rivals the ranking puts last; one is marked so the next write of the places shows.
  std::vector<Statistics*> rivals;
  for (Statistics* s : Field(h))
    if (s != player) rivals.push_back(s);
  ASSERT_GE(rivals.size(), 3u);
  std::sort(rivals.begin(), rivals.end(),
            [](const Statistics* a, const Statistics* b) { return a->rank > b->rank; });
  rivals.resize(2);
  constexpr int kUnranked = 99;
  const int last = rivals[0]->rank;
  rivals[0]->rank = kUnranked;
  ASSERT_TRUE(h.RunUntil([&] { return rivals[0]->rank != kUnranked; }, 1.0));
  ASSERT_EQ(rivals[0]->rank, last);
  const int ranked = player->rank;
  ASSERT_LT(ranked, rivals[1]->rank);

  // All three ride the last metres abreast, the rivals ahead: 0.1 to 0.35 s to the line.
  PutBeforeTheLine(h, *rivals[0], 4, 2.5f, 35);
  PutBeforeTheLine(h, *rivals[1], 7, -2.5f, 35);
  PutBeforeTheLine(h, *player, 12, 0, 35);
  Arrivals arrivals;
  h.onFrame = [&] { arrivals.Watch(h); };
  ASSERT_TRUE(h.RunUntil([&] { return player->finishedRace; }, 3));
  h.onFrame = nullptr;

  for (const Statistics* rival : rivals) {
    ASSERT_GT(arrivals.PlaceOf(rival), 0) << "a rival did not cross first";
    ASSERT_LT(arrivals.PlaceOf(rival), arrivals.PlaceOf(player));
    EXPECT_EQ(rival->rank, arrivals.PlaceOf(rival));
  }
  const int place = arrivals.PlaceOf(player);
  // The race ended with the player in its place of arrival, as it stood in the frame it crossed.
  ASSERT_TRUE(h.race()->raceCompleted);
  EXPECT_EQ(h.Player().finishRank, place) << "ranked " << ranked << " before the last metres";
  EXPECT_EQ(player->rank, place);
  // The ranking's later writes keep the order of arrival.
  h.RunFrames(90);
  EXPECT_EQ(player->rank, place);
}

TEST(FinishLine, CrossingItBackwardsClosesNoLap) {
  // A rider who turned round on the grid and rode back over the line has not ridden the lap.
  rl::LogCapture log(false);
  RaceHarness h({.seed = 3, .autopilot = false});
  h.SetCareer(0, 0, 0);
  ASSERT_TRUE(h.LoadLevel(0));
  ASSERT_TRUE(h.RunToGreen());
  h.RunFrames(240);  // the field rides away
  Statistics* player = PlayerStats(h);
  ASSERT_NE(player, nullptr);
  const rl::Transform* line =
      h.world().FindWithTag("FinishLine") ? &h.world().FindWithTag("FinishLine")->transform() : nullptr;
  ASSERT_NE(line, nullptr);
  auto pastTheLine = [&] {
    return rl::Vec3::Dot(player->transform().position() - line->position(), line->forward());
  };
  ASSERT_GT(pastTheLine(), 0) << "the grid stands past the line";

  rl::Transform& bike = player->transform();
  bike.set_rotation(rl::Quat::Euler(0, rl::Quat::Heading(line->rotation()) + 180, 0));
  rl::Input::SimulateKeyDown(rl::KeyCode::UpArrow);
  const bool crossed = h.RunUntil([&] { return pastTheLine() < -15; }, 20);
  rl::Input::SimulateKeyUp(rl::KeyCode::UpArrow);
  h.RunFrames(60);
  ASSERT_TRUE(crossed) << "the bike never rode back over the line";

  EXPECT_EQ(player->lap, 1);
  EXPECT_FALSE(player->finishedRace);
  EXPECT_FALSE(h.race()->raceCompleted);
}

TEST(FinishLine, ARivalPutBackOntoTheLineAtTheStartHasNotFinished) {
  // The rival in the rear slot has passed no node yet: its way back is node 0, on the line.
  rl::LogCapture log(false);
  RaceHarness h({.seed = 5});
  h.SetCareer(12, 12, 0);
  ASSERT_TRUE(h.LoadLevel(12));
  ASSERT_TRUE(h.RunToGreen());
  Zelvo::RaceManager& race = *h.race();
  const rl::Transform* rear = race.spawnpoints[size_t(race.totalRacers - 1)].get();
  ASSERT_NE(rear, nullptr);
  Statistics* rival = nullptr;
  for (Statistics* s : Field(h))
    if (!rival || rl::Vec3::Distance(s->transform().position(), rear->position()) <
                      rl::Vec3::Distance(rival->transform().position(), rear->position()))
      rival = s;
  ASSERT_NE(rival, nullptr);
  ASSERT_FALSE(rival->gameObject().CompareTag("Player"));
  ASSERT_EQ(rival->lastPassedNode.get(), rival->path.front().get());

  // Its stuck recovery puts it back on the node it last passed.
  rival->GetComponent<Zelvo::OpponentControl>()->RespawnRacer();
  h.RunFrames(120);
  EXPECT_LT(rl::Vec3::Distance(rival->transform().position(), rival->path.front()->position()), 40.0f);
  EXPECT_FALSE(rival->finishedRace);
  EXPECT_EQ(rival->lap, 1);

  // It finishes after riding the lap, like everyone else.
  ASSERT_TRUE(h.RunUntil([&] { return rival->finishedRace; }, 600));
  EXPECT_GT(rival->totalTimeCounter, RouteLength(h) / 60.0f);
}

}  // namespace
}  // namespace wholegame
