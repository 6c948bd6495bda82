/*
 * Checks the top speed an opponent draws for the current career level, in two layers. The table
 * tests call DrawTopSpeed directly and hold thousands of draws against the expected range of each
 * level. The component tests store a level in the preferences, build bikes that carry the handler
 * and run one frame, because the draw and the values the controller derives from it (gears,
 * limiter, nitro speed) all appear in that first frame.
 */
#include <cmath>
#include <set>

#include "OpponentFixture.h"
#include "platform/prefs/Keys.h"
#include "racing/opponents/EnemySpeedHandler.h"

using namespace redline::race;

using namespace redline::racing;

namespace opponents_test {
namespace {

// Expected result of one level. A row with `draws` false promises that the fallback passed in
// comes back unchanged, and its bounds are then not read.
struct LevelCase {
  int level;
  float lower, upper;  // upper excluded for integer draws, included for real draws
  bool integer;
  // Rows that leave this out draw from their range; {19, 0, 0, true, false} turns it off.
  bool draws = true;
};

// Every career level, and values outside the career.
const LevelCase kLevels[] = {
    {0, 50, 65, false},      {1, 50, 70, false},      {2, 50, 70, true},         {3, 50, 70, true},
    {4, 60, 80, true},       {5, 60, 80, true},       {6, 70, 90, true},         {7, 80, 100, true},
    {8, 90, 110, true},      {9, 100, 120, true},     {10, 110, 130, true},      {11, 120, 140, true},
    {12, 130, 150, true},    {13, 140, 160, true},    {14, 150, 170, true},      {15, 160, 180, true},
    {16, 170, 190, true},    {17, 180, 200, true},    {18, 190, 210, true},      {19, 0, 0, true, false},
    {20, 150, 180, true},    {21, 150, 180, true},    {22, 160, 200, true},      {23, 170, 200, true},
    {24, 180, 220, true},    {25, 150, 170, true},    {26, 160, 180, true},      {27, 180, 200, true},
    {28, 210, 230, true},    {29, 230, 240, true},    {30, 240, 260, true},      {31, 250, 270, true},
    {32, 260, 280, true},    {33, 200, 250, true},    {34, 220, 270, true},      {35, 230, 280, true},
    {36, 240, 290, true},    {37, 250, 300, true},    {38, 260, 300, true},      {39, 270, 300, true},
    {-1, 0, 0, true, false}, {40, 0, 0, true, false}, {1000, 0, 0, true, false},
};

TEST(EnemySpeedTable, EveryLevelDrawsInsideItsRange) {
  // A fixed seed repeats the same draws in each run, so the check that all whole values come up
  // cannot fail now and then.
  rl::Random::InitState(99);
  for (const LevelCase& k : kLevels) {
    // A new capture per level keeps the 2000 lines of level 0 out of the counts for the later
    // levels.
    rl::LogCapture log;
    std::set<float> seen;
    bool fractional = false;
    for (int i = 0; i < 2000; ++i) {
      // 123.5 cannot be mistaken for a draw: integer rows give whole numbers, and the two real
      // rows end at 65 and 70.
      const float v = EnemySpeedHandler::DrawTopSpeed(k.level, 123.5f);
      if (!k.draws) {
        ASSERT_EQ(v, 123.5f) << "level " << k.level << " keeps the scene's top speed";
        continue;
      }
      ASSERT_GE(v, k.lower) << "level " << k.level;
      if (k.integer) {
        ASSERT_LT(v, k.upper) << "level " << k.level;
        ASSERT_EQ(v, std::floor(v)) << "level " << k.level;
      } else {
        ASSERT_LE(v, k.upper) << "level " << k.level;
      }
      fractional |= v != std::floor(v);
      seen.insert(v);
    }
    if (!k.draws) {
      EXPECT_TRUE(log.Lines().empty()) << "level " << k.level;
      continue;
    }
    if (k.integer) {
      // Every whole value of the range comes up, the upper bound never.
      EXPECT_EQ(seen.size(), size_t(k.upper - k.lower)) << "level " << k.level;
      EXPECT_EQ(*seen.begin(), k.lower);
      // For level 2, with 50 to 70, the set holds 20 values and ends at 69.
      EXPECT_EQ(*seen.rbegin(), k.upper - 1);
    } else {
      EXPECT_TRUE(fractional) << "level " << k.level << " draws real numbers";
      // Whole numbers between 50 and 65 could give 16 different values at most, so passing 1000
      // needs a real-valued draw.
      EXPECT_GT(seen.size(), 1000u);
    }
    // Only level 0 logs, once per draw.
    EXPECT_EQ(log.Count("Setting Speed Of Player "), k.level == 0 ? 2000 : 0) << "level " << k.level;
  }
}

TEST(EnemySpeedTable, LevelZeroLogsTheDrawnValue) {
  rl::Random::InitState(5);
  rl::LogCapture log;
  const float v = EnemySpeedHandler::DrawTopSpeed(0, 150);
  char expected[64];
  std::snprintf(expected, sizeof expected, "Setting Speed Of Player %.7g", double(v));
  // Stops the test here if nothing was logged, since the next line indexes the first entry.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0], expected);
}

class EnemySpeedTest : public OpponentWorld {};

// The drawn top speed is in place before the controller derives its gears, cached top speed and
// nitro top speed, whichever of the two components starts first.
TEST_F(EnemySpeedTest, DrawLandsBeforeTheControllerDerivesFromIt) {
  rl::PrefStore::Instance().SetInt(rl::keys::CurrentLevel, 29);
  world.CreateObject("Director").AddComponent<RaceGlobalData>();
  Ground();
  for (bool handlerFirst : {true, false}) {
    Bike b = AddBike(handlerFirst ? "HandlerFirst" : "ControllerFirst", {handlerFirst ? 0.0f : 5.0f, 0, 0}, 0,
                     [&](rl::GameObject& go) {
                       // Here the handler is added while AddBike is still building the bike; the
                       // other pass adds it after AddBike has returned.
                       if (handlerFirst) go.AddComponent<EnemySpeedHandler>();
                     });
    if (!handlerFirst) b.root->AddComponent<EnemySpeedHandler>();
    Step(1);
    const Zelvo::Motorbike_Controller& c = *b.controller;
    SCOPED_TRACE(handlerFirst ? "handler first" : "controller first");
    EXPECT_GE(c.topSpeed, 230);
    EXPECT_LT(c.topSpeed, 240);
    EXPECT_EQ(c.topspeedCache, c.topSpeed);
    EXPECT_EQ(c.speedLimit, c.topSpeed);
    EXPECT_EQ(c.nitroTopSpeed, c.topSpeed + 20);
    ASSERT_EQ(c.gearSpeeds.size(), 6u);
    EXPECT_EQ(c.gearSpeeds[1], c.topSpeed / 6);
    // With a draw of 234 the first gear ends at 39 and the last at 294.
    EXPECT_EQ(c.gearSpeeds[5], c.topSpeed + 60);
    EXPECT_EQ(b.root->GetComponent<EnemySpeedHandler>()->_motorbike_Controller.get(), b.controller);
  }
}

TEST_F(EnemySpeedTest, LevelWithoutRangeKeepsTheSceneTopSpeed) {
  rl::PrefStore::Instance().SetInt(rl::keys::CurrentLevel, 19);
  Ground();
  Bike b =
      AddBike("Opponent", {0, 0, 0}, 0, [](rl::GameObject& go) { go.AddComponent<EnemySpeedHandler>(); });
  // Set before the first frame, and different from the default 150, so 193 in the last gear (133 +
  // 60) proves the scene's own value was used.
  b.controller->topSpeed = 133;
  Step(1);
  EXPECT_EQ(b.controller->topSpeed, 133);
  EXPECT_EQ(b.controller->gearSpeeds.back(), 193);
}

TEST_F(EnemySpeedTest, EachOpponentDrawsOnItsOwn) {
  rl::PrefStore::Instance().SetInt(rl::keys::CurrentLevel, 37);
  Ground();
  std::set<float> speeds;
  for (int i = 0; i < 6; ++i) {
    Bike b = AddBike("Opponent" + std::to_string(i), {float(i) * 4, 0, 0}, 0,
                     [](rl::GameObject& go) { go.AddComponent<EnemySpeedHandler>(); });
    Step(1);
    speeds.insert(b.controller->topSpeed);
  }
  // Six draws from 50 whole values may repeat by chance, so only six equal speeds count as a
  // failure.
  EXPECT_GT(speeds.size(), 1u);
}

}  // namespace
}  // namespace opponents_test
