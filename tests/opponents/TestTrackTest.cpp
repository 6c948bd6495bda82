// Six opponents on a closed test track, with nothing but their own AI.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "OpponentFixture.h"
#include "racing/ProgressTracker.h"
#include "racing/Statistics.h"
#include "racing/WaypointCircuit.h"
#include "racing/opponents/OpponentControl.h"

namespace opponents_test {
namespace {

using Zelvo::AiDifficulty;
using Zelvo::AiState;

// Runs opponent bikes round an oval of two straights and two half-circle bends and judges them by
// their progress along it. BuildTrack lays the ground, the race manager and the waypoints;
// AddRacer then places bikes by their distance behind the start line, and StartRace releases them.
// The tests advance the world one 0.02 s frame at a time and sample each racer's tracker, AI state
// and layers after each frame, since overtaking or a respawn may be over long before the run ends.
// A Racer holds plain pointers to components owned by the fixture's world.
struct Racer {
  Bike bike;
  Zelvo::OpponentControl* ai = nullptr;
  Zelvo::ProgressTracker* tracker = nullptr;
  Zelvo::Statistics* stats = nullptr;
};

class TestTrack : public OpponentWorld {
 protected:
  static constexpr float kStraight = 120;  // metres
  static constexpr float kRadius = 40;

  // A point on the oval at distance s from the start line (the middle of the +Z straight at x = 0).
  static rl::Vector3 OvalPoint(float s, rl::Vector3* direction = nullptr) {
    // The half-straight shift puts s = 0 in the middle of the first straight: 0 + 60 gives z = 60
    // - 60 = 0. Repeat wraps the sum into one lap of about 491.3 m, so negative distances work
    // too: s = -4 gives z = -4, just behind the line.
    const float half = kStraight / 2, arc = rl::Mathf::PI * kRadius;
    const float length = 2 * kStraight + 2 * arc;
    s = rl::Mathf::Repeat(s + half, length);
    rl::Vector3 p, d;
    if (s < kStraight) {  // up the right-hand straight (x = +R), heading +Z
      p = {kRadius, 0, s - half};
      d = {0, 0, 1};
    } else if (s < kStraight + arc) {  // far bend, turning left round (0, 0, +half)
      // Distance along the bend divided by the radius is the angle in radians, running from 0 to
      // PI. At 0 the point is (40, 0, 60), where the straight ended; at PI it is (-40, 0, 60) with
      // direction -Z, where the next straight begins.
      const float a = (s - kStraight) / kRadius;
      p = {kRadius * std::cos(a), 0, half + kRadius * std::sin(a)};
      d = {-std::sin(a), 0, std::cos(a)};
    } else if (s < 2 * kStraight + arc) {  // back down the left straight, heading -Z
      p = {-kRadius, 0, half - (s - kStraight - arc)};
      d = {0, 0, -1};
    } else {
      // Mirror of the far bend: it starts at (-40, 0, -60) heading -Z and ends at (40, 0, -60)
      // heading +Z, which closes the loop.
      const float a = (s - 2 * kStraight - arc) / kRadius;
      p = {-kRadius * std::cos(a), 0, -half - kRadius * std::sin(a)};
      d = {std::sin(a), 0, -std::cos(a)};
    }
    if (direction) *direction = d;
    return p;
  }
  // Must stay equal to the length computed inside OvalPoint, or the evenly spaced waypoints would
  // no longer close the lap.
  static float OvalLength() { return 2 * kStraight + 2 * rl::Mathf::PI * kRadius; }

  void BuildTrack() {
    Ground();
    race = &world.CreateObject("RaceManager").AddComponent<Zelvo::RaceManager>();
    race->totalLaps = 1;
    rl::GameObject& route = world.CreateObject("Route");
    route.SetActive(false);  // the waypoints are placed before the circuit caches them
    circuit = &route.AddComponent<Zelvo::WaypointCircuit>();
    // About 491.3 / 8 = 61.4, cut to 61 waypoints. Spreading them over the full length makes the
    // spacing about 8.05 m, so the gap from the last back to the first matches the others.
    const int count = int(OvalLength() / 8);
    for (int k = 0; k < count; ++k) {
      rl::GameObject& wp = world.CreateObject("Waypoint" + std::to_string(k), &route.transform());
      wp.transform().set_position(OvalPoint(OvalLength() * float(k) / float(count)) +
                                  rl::Vector3(0, 0.5f, 0));
      circuit->waypointList.items.emplace_back(wp.transform());
    }
    route.SetActive(true);
    race->pathContainer = &route.transform();
  }

  // distanceBehind is measured back from the start line and lateral is metres to the right of the
  // direction of travel, so a negative value places the bike to the left.
  Racer AddRacer(int index, float distanceBehind, float lateral, float topSpeed) {
    rl::Vector3 dir;
    const rl::Vector3 p = OvalPoint(-distanceBehind, &dir);
    // Up cross forward points right: for heading +Z it is +X, so a lateral of 1.5 puts the bike at
    // x = 41.5.
    const rl::Vector3 right = rl::Vec3::Cross(rl::Vec3::up, dir);
    // Taking x before z measures the angle from +Z, as a yaw about the up axis: direction (0, 0,
    // 1) gives 0 degrees and (-1, 0, 0) gives -90.
    const float heading = std::atan2(dir.x, dir.z) * rl::Mathf::Rad2Deg;
    Racer r;
    r.bike = AddBike("Opponent" + std::to_string(index), p + right * lateral, heading);
    r.bike.controller->_speedUnit = Zelvo::SpeedUnit::KPH;
    r.bike.controller->topSpeed = topSpeed;
    r.stats = &r.bike.root->AddComponent<Zelvo::Statistics>();
    r.stats->racerDetails.racerName = "Opponent" + std::to_string(index);
    r.tracker = &r.bike.root->AddComponent<Zelvo::ProgressTracker>();
    r.ai = &r.bike.root->AddComponent<Zelvo::OpponentControl>();
    r.ai->difficulty = AiDifficulty::Hard;
    return r;
  }

  // Call it after all racers are added, because only the bikes in the vector are made
  // controllable. One frame runs first, while the race is still off.
  void StartRace(std::vector<Racer>& racers) {
    Step(1);
    race->raceStarted = true;
    for (Racer& r : racers) r.bike.controller->controllable = true;
  }

  Zelvo::RaceManager* race = nullptr;
  Zelvo::WaypointCircuit* circuit = nullptr;
};

TEST_F(TestTrack, SixHardOpponentsFinishALapAndOvertakeEachOther) {
  BuildTrack();
  std::vector<Racer> racers;
  // The slowest bikes start at the front, so the field has to pass them.
  const float speeds[] = {55, 60, 65, 70, 75, 80};
  // Racers stand 5 m apart on alternating sides, from 4 m behind the line (55 km/h, right) to 29 m
  // behind it (80 km/h, left). All of them fit on the 60 m of straight before the line.
  for (int i = 0; i < 6; ++i)
    racers.push_back(AddRacer(i, 4.0f + 5.0f * float(i), i % 2 ? -1.5f : 1.5f, speeds[i]));
  StartRace(racers);

  // The lap is measured by the circuit's own length where it has one; the oval formula is a
  // fallback.
  const float length = circuit->Length > 0 ? circuit->Length : OvalLength();
  // -1 means not finished yet. The loop below counts exactly this value to decide when to stop, so
  // nothing else may be stored before a racer finishes.
  std::vector<float> finishTime(racers.size(), -1);
  std::vector<bool> overtook(racers.size(), false);
  std::vector<int> startOrder, order;
  // Returns racer indices with the furthest along first, so comparing two results shows whether
  // any positions changed.
  auto ranking = [&] {
    std::vector<int> idx(racers.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = int(i);
    std::sort(idx.begin(), idx.end(), [&](int a, int b) {
      return racers[size_t(a)].tracker->progressDistance > racers[size_t(b)].tracker->progressDistance;
    });
    return idx;
  };
  float t = 0;
  int rankChanges = 0;
  bool respawned = false;
  while (t < 120 && std::count(finishTime.begin(), finishTime.end(), -1.0f) > 0) {
    Step(1);
    t += 0.02f;
    for (const Racer& racer : racers) respawned |= OutOfTheWay(*racer.bike.root);
    // The reference order is taken on the first frame past 3 s, not on the grid. The final
    // comparison sets it against the order on the last frame of the loop.
    if (startOrder.empty() && t > 3) order = startOrder = ranking();
    if (!startOrder.empty()) {
      const std::vector<int> now = ranking();
      // Counts frames on which the order differs from the frame before, so several swaps within
      // one frame count once.
      if (now != order) ++rankChanges;
      order = now;
    }
    for (size_t i = 0; i < racers.size(); ++i) {
      if (racers[i].ai->aiState == AiState::Overtaking) overtook[i] = true;
      if (finishTime[i] < 0 && racers[i].tracker->progressDistance >= length) finishTime[i] = t;
      // The y of the up vector is the cosine of the tilt, so 0.5 allows a lean of just under 60
      // degrees. Checking each frame also catches a bike that falls and is later set upright.
      const rl::Vector3 up = racers[i].bike.root->transform().up();
      ASSERT_GT(up.y, 0.5f) << "racer " << i << " fell over at " << t;
    }
  }
  for (size_t i = 0; i < racers.size(); ++i) {
    EXPECT_GT(finishTime[i], 0) << "racer " << i << " reached " << racers[i].tracker->progressDistance
                                << " of " << length;
    std::printf("racer %zu (top %.0f km/h): lap in %.1f s, overtook %d\n", i, speeds[i], finishTime[i],
                int(overtook[i]));
  }
  EXPECT_GT(std::count(overtook.begin(), overtook.end(), true), 0);
  EXPECT_GT(rankChanges, 0);
  EXPECT_NE(order, startOrder);  // the finishing order is not the grid order
  EXPECT_FALSE(respawned) << "nobody needed a respawn on an open track";
}

TEST_F(TestTrack, BlockedOpponentRecoversAndCarriesOn) {
  BuildTrack();
  std::vector<Racer> racers;
  racers.push_back(AddRacer(0, 2, 0, 60));
  // A wall straight across the racing line 6 m ahead, with gaps at the sides.
  rl::Vector3 dir;
  const rl::Vector3 p = OvalPoint(4, &dir);
  // The box is not rotated, which works because the track runs along +Z here: its 7 m side lies
  // across the line, from x = 36.5 to 43.5, and its 0.5 m side along it. Centred at height 1, it
  // stands on the ground.
  Box("Wall", p + rl::Vector3(0, 1, 0), {7, 2, 0.5f});
  StartRace(racers);
  Racer& r = racers[0];
  bool reversed = false, apart = false;
  int respawns = 0;
  float t = 0;
  while (t < 90 && r.tracker->progressDistance < 100) {
    Step(1);
    t += 0.02f;
    reversed |= r.ai->reverse;
    const bool now = OutOfTheWay(*r.bike.root);
    // Adds one only on the frame where the parts move to the ignoring layer. A respawn that keeps
    // them there for many frames is therefore counted once.
    respawns += now && !apart;
    apart = now;
  }
  // Either way of getting free is accepted; the distance check that follows is what proves the
  // bike carried on.
  EXPECT_TRUE(reversed || respawns > 0) << "it neither backed up nor was respawned";
  EXPECT_GE(r.tracker->progressDistance, 100) << "stuck at " << r.tracker->progressDistance;
  std::printf("blocked racer: reversed %d, respawns %d, 100 m after %.1f s\n", int(reversed), respawns, t);
}

}  // namespace
}  // namespace opponents_test
