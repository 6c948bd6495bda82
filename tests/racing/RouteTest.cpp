// The route curve and the progress tracker that follows a racer along it.
#include <cmath>

#include <gtest/gtest.h>

#include "RacingFixture.h"
#include "racing/ProgressTracker.h"
#include "racing/Statistics.h"

namespace racing_test {
namespace {

using rl::Vector3;
using Zelvo::ProgressTracker;
using Zelvo::Statistics;
using Zelvo::WaypointCircuit;

// A 10 m square: distances 0, 10, 20, 30, 40.
class SquareRoute : public RaceWorld {
 protected:
  WaypointCircuit& Square() { return AddCircuit({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}); }
};

TEST_F(SquareRoute, CachesPointsAndCumulativeDistancesOfTheClosedRing) {
  WaypointCircuit& c = Square();
  EXPECT_EQ(c.numPoints, 4);
  ASSERT_EQ(c.distances.size(), 5u);
  ASSERT_EQ(c.points.size(), 5u);
  EXPECT_FLOAT_EQ(c.distances[0], 0);
  EXPECT_FLOAT_EQ(c.distances[2], 20);
  EXPECT_FLOAT_EQ(c.distances[4], 40);
  ExpectVec(c.points[4], {0, 0, 0});  // the last entry repeats waypoint 0
  EXPECT_EQ(c.Length, 0);             // filled by the first lookup
  c.GetRoutePosition(1);
  EXPECT_FLOAT_EQ(c.Length, 40);
}

struct RouteCase {
  float dist;
  Vector3 expected;
};

class RoutePositions : public SquareRoute, public ::testing::WithParamInterface<RouteCase> {};

// Values worked out by hand from the uniform Catmull-Rom formula.
TEST_P(RoutePositions, MatchHandComputedCatmullRom) {
  WaypointCircuit& c = Square();
  ExpectVec(c.GetRoutePosition(GetParam().dist), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Distances, RoutePositions,
    ::testing::Values(RouteCase{0, {0, 0, 0}},                    // the start
                      RouteCase{40, {0, 0, 0}},                   // one length: waypoint 0 again
                      RouteCase{80, {0, 0, 0}},                   // two lengths
                      RouteCase{-40, {0, 0, 0}},                  // minus one length
                      RouteCase{10, {10, 0, 0}},                  // on waypoint 1
                      RouteCase{5, {5, 0, -1.25f}},               // halfway along the first side, bulging out
                      RouteCase{12.5f, {10.9375f, 0, 2.03125f}},  // a quarter along the second side
                      RouteCase{-5, {-1.25f, 0, 5}},              // wraps to 35, halfway along the last side
                      RouteCase{45, {5, 0, -1.25f}}));            // one lap on from 5

TEST_F(SquareRoute, LookupKeepsItsControlPointsAndFactor) {
  WaypointCircuit& c = Square();
  c.GetRoutePosition(12.5f);
  EXPECT_EQ(c.p0n, 0);
  EXPECT_EQ(c.p1n, 1);
  EXPECT_EQ(c.p2n, 2);
  EXPECT_EQ(c.p3n, 3);
  EXPECT_FLOAT_EQ(c.i, 0.25f);
  ExpectVec(c.P3, {0, 0, 10});
}

// A lookup starts from the entry the previous one found: in any order, and on a ring with two
// waypoints in one place (equal distances), each gives what the same lookup on a fresh ring gives,
// to the bit, with the same control points.
TEST_F(RaceWorld, LookupsInAnyOrderGiveWhatAFreshRingGives) {
  const std::initializer_list<Vector3> ring = {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
  WaypointCircuit& walked = AddCircuit(ring);
  for (const float dist : {0.0f, 10.0f, 9.99f, 10.0f, 10.01f, 35.0f, 5.0f, 40.0f, 20.0f, 19.99f, -5.0f,
                           39.99f, 0.0f, 30.0f, 30.01f, 29.99f, 1e-6f, 85.0f}) {
    WaypointCircuit& fresh = AddCircuit(ring);
    const Vector3 expected = fresh.GetRoutePosition(dist), got = walked.GetRoutePosition(dist);
    EXPECT_EQ(got.x, expected.x) << dist;
    EXPECT_EQ(got.y, expected.y) << dist;
    EXPECT_EQ(got.z, expected.z) << dist;
    EXPECT_EQ(walked.p0n, fresh.p0n) << dist;
    EXPECT_EQ(walked.p1n, fresh.p1n) << dist;
    EXPECT_EQ(walked.p2n, fresh.p2n) << dist;
    EXPECT_EQ(walked.p3n, fresh.p3n) << dist;
    EXPECT_EQ(walked.i, fresh.i) << dist;
  }
}

TEST_F(SquareRoute, RoutePointDirectionIsTheUnitTangent) {
  WaypointCircuit& c = Square();
  // At waypoint 1 the curve's tangent is (P2 - P0) / 2 = (10, 0, 10) / 2.
  Zelvo::RoutePoint rp = c.GetRoutePoint(10);
  ExpectVec(rp.position, {10, 0, 0});
  EXPECT_NEAR(rl::Vec3::Magnitude(rp.direction), 1.0f, 1e-5f);
  ExpectVec(rp.direction, {std::sqrt(0.5f), 0, std::sqrt(0.5f)}, 0.02f);
}

TEST_F(RaceWorld, RingsTooSmallOrWithoutLengthNeverFailALookup) {
  WaypointCircuit& single = AddCircuit({{3, 0, 4}});
  EXPECT_EQ(single.numPoints, 1);
  EXPECT_TRUE(single.points.empty());
  ExpectVec(single.GetRoutePosition(12), {0, 0, 0});

  WaypointCircuit& empty = AddCircuit({});
  ExpectVec(empty.GetRoutePoint(-3).position, {0, 0, 0});

  // Two waypoints in one place: a route of length 0 stays on that place.
  WaypointCircuit& still = AddCircuit({{2, 0, 2}, {2, 0, 2}});
  const Vector3 p = still.GetRoutePosition(7);
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
  ExpectVec(p, {2, 0, 2});
}

// ---- progress tracker ----

// A 25 m square (length 100) and one racer with statistics and a tracker.
class Tracker : public RaceWorld {
 protected:
  void SetUp() override {
    RaceWorld::SetUp();
    race = &AddRaceManager();
    race->totalLaps = 1;
    circuit = &AddCircuit({{0, 0, 0}, {25, 0, 0}, {25, 0, 25}, {0, 0, 25}});
    rl::GameObject& bike = world.CreateObject("Bike");
    stats = &bike.AddComponent<Statistics>();
    stats->racerDetails.racerName = "Ada";
    tracker = &bike.AddComponent<ProgressTracker>();
  }
  // Puts the racer `along` metres ahead of the route point at `progress` (negative: behind it).
  void PlaceRacer(float progress, float along) {
    tracker->progressDistance = progress;
    Zelvo::RoutePoint rp = circuit->GetRoutePoint(progress);
    tracker->transform().set_position(rp.position + rp.direction * along);
    tracker->lastPosition = tracker->transform().position();
  }

  Zelvo::RaceManager* race = nullptr;
  WaypointCircuit* circuit = nullptr;
  Statistics* stats = nullptr;
  ProgressTracker* tracker = nullptr;
};

TEST_F(Tracker, CreatesTheMarkerAndSharesItWithTheStatistics) {
  ASSERT_TRUE(tracker->target);
  EXPECT_EQ(tracker->target->name(), "pt");
  EXPECT_TRUE(stats->target == tracker->target);
  EXPECT_TRUE(tracker->circuit == rl::Handle<WaypointCircuit>(circuit));
  world.RunFrames(1, 0.02);
  EXPECT_EQ(tracker->target->name(), "Ada Progress Tracker");
}

TEST_F(Tracker, MarkerGoesWithTheTracker) {
  rl::Handle<rl::Transform> marker = tracker->target;
  world.Destroy(tracker->gameObject());
  world.RunFrames(1, 0.02);
  EXPECT_FALSE(marker);
}

struct HalfDistanceCase {
  const char* name;
  float along;     // racer's offset along the route direction from the progress point
  float expected;  // change of progressDistance in one frame
};

class HalfDistanceRule : public Tracker, public ::testing::WithParamInterface<HalfDistanceCase> {};

TEST_P(HalfDistanceRule, MovesProgressByHalfTheGap) {
  PlaceRacer(30, GetParam().along);
  world.RunFrames(1, 0.02);
  EXPECT_NEAR(tracker->progressDistance, 30 + GetParam().expected, 1e-3f) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Offsets, HalfDistanceRule,
                         ::testing::Values(HalfDistanceCase{"on the route", 0, 0},
                                           HalfDistanceCase{"3 m ahead", 3, 1.5f},
                                           HalfDistanceCase{"4 m behind", -4, 0},
                                           HalfDistanceCase{"8 m behind", -8, -4}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

TEST_F(Tracker, RacerStandingOnTheRouteKeepsItsProgressFrameAfterFrame) {
  PlaceRacer(30, 0);
  world.RunFrames(30, 0.02);
  EXPECT_NEAR(tracker->progressDistance, 30, 1e-3f);
}

TEST_F(Tracker, MarkerLooksAheadByOffsetAndSpeed) {
  PlaceRacer(0, 0);  // the route start is the origin, so the first frame measures no speed
  world.RunFrames(1, 0.02);
  EXPECT_FLOAT_EQ(tracker->speed, 0);
  ExpectVec(tracker->target->position(), circuit->GetRoutePosition(20));
  // Moving 0.2 m per 0.02 s frame (10 m/s): speed blends towards 10 by the frame time.
  tracker->transform().set_position(tracker->transform().position() + rl::Vector3(0.2f, 0, 0));
  world.RunFrames(1, 0.02);
  EXPECT_NEAR(tracker->speed, 0.2f, 1e-4f);
}

TEST_F(Tracker, DoesNothingWithoutARaceManager) {
  world.Destroy(race->gameObject());
  world.RunFrames(1, 0.02);
  PlaceRacer(30, 3);
  world.RunFrames(3, 0.02);
  EXPECT_FLOAT_EQ(tracker->progressDistance, 30);
  EXPECT_FLOAT_EQ(tracker->raceCompletion, 0);
}

// A racer that starts out along an 800 m lap (a 200 m square) is tracked from where it stands at its
// first frame; one just before the line is not taken for one at the end of the lap (it catches up
// from 0 as every grid does).
struct StartCase {
  const char* name;
  float along;      // metres along the route where the racer starts
  float expected;   // progressDistance after the first frame
  float tolerance;  // metres
};

class TrackerStart : public RaceWorld, public ::testing::WithParamInterface<StartCase> {};

TEST_P(TrackerStart, StartsFromWhereTheRacerStands) {
  AddRaceManager().totalLaps = 1;
  WaypointCircuit& route = AddCircuit({{0, 0, 0}, {200, 0, 0}, {200, 0, 200}, {0, 0, 200}});
  rl::GameObject& bike = world.CreateObject("Bike");
  bike.AddComponent<Statistics>();
  ProgressTracker& tracker = bike.AddComponent<ProgressTracker>();
  bike.transform().set_position(route.GetRoutePosition(GetParam().along));
  tracker.lastPosition = bike.transform().position();
  world.RunFrames(1, 0.02);
  EXPECT_NEAR(tracker.progressDistance, GetParam().expected, GetParam().tolerance) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Starts, TrackerStart,
                         ::testing::Values(StartCase{"half a lap on", 500, 500, 1},
                                           StartCase{"40 m before the line", 760, 0, 50}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

struct RoundingCase {
  float progress;  // of a 100 m one-lap race, so the completion equals the progress
  float expected;
};

class CompletionRounding : public Tracker, public ::testing::WithParamInterface<RoundingCase> {};

TEST_P(CompletionRounding, RoundsToTwoDecimalsHalvesToEven) {
  PlaceRacer(GetParam().progress, -2);  // 2 m behind the progress point: progress stays put
  world.RunFrames(1, 0.02);
  ASSERT_FLOAT_EQ(tracker->progressDistance, GetParam().progress);
  EXPECT_FLOAT_EQ(tracker->raceCompletion, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Halves, CompletionRounding,
                         ::testing::Values(RoundingCase{0.125f, 0.12f}, RoundingCase{0.375f, 0.38f},
                                           RoundingCase{0.625f, 0.62f}, RoundingCase{1.125f, 1.12f},
                                           RoundingCase{50.0f, 50.0f}));

TEST_F(Tracker, CompletionCoversEveryLap) {
  race->totalLaps = 4;
  PlaceRacer(50, -2);
  world.RunFrames(1, 0.02);
  EXPECT_FLOAT_EQ(tracker->raceCompletion, 12.5f);
}

TEST_F(Tracker, FinishedReadsHundredAndKnockedOutStaysFrozen) {
  PlaceRacer(40, -2);
  world.RunFrames(1, 0.02);
  EXPECT_FLOAT_EQ(tracker->raceCompletion, 40);

  stats->knockedOut = true;
  PlaceRacer(60, -2);
  world.RunFrames(1, 0.02);
  EXPECT_FLOAT_EQ(tracker->raceCompletion, 40);

  stats->knockedOut = false;
  stats->finishedRace = true;
  world.RunFrames(1, 0.02);
  EXPECT_FLOAT_EQ(tracker->raceCompletion, 100);
}

}  // namespace
}  // namespace racing_test
