/*
 * Maps a career level to a top speed through a fixed table and writes the drawn value into the
 * motorbike controller on the same object. Start and the controller both enter through ApplyOnce,
 * whose flag lets the first caller draw and turns later ones away. SpeedSeup has no such flag and
 * does nothing until ApplyOnce has filled in the controller handle.
 */
#include "racing/opponents/EnemySpeedHandler.h"

#include <array>
#include <cstdio>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/prefs/Career.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"
#include "race/RaceGlobalData.h"
#include "racing/opponents/Motorbike_Controller.h"

using namespace redline::race;

namespace redline::racing {

namespace {

// Top-speed ranges of the 40 career levels. Level 19 has none.
struct LevelRange {
  short lower, upper;
  // Chooses the integer or the real overload of Random::Range: {50, 70, true} yields whole speeds
  // from 50 to 69, {50, 70, false} any real value from 50 to 70.
  bool integerDraw;
};
constexpr LevelRange kNone{0, 0, true};
constexpr std::array<LevelRange, 40> kLevelRanges{{
    {50, 65, false},  {50, 70, false},  {50, 70, true},   {50, 70, true},   {60, 80, true},    // 0-4
    {60, 80, true},   {70, 90, true},   {80, 100, true},  {90, 110, true},  {100, 120, true},  // 5-9
    {110, 130, true}, {120, 140, true}, {130, 150, true}, {140, 160, true}, {150, 170, true},  // 10-14
    {160, 180, true}, {170, 190, true}, {180, 200, true}, {190, 210, true}, kNone,             // 15-19
    {150, 180, true}, {150, 180, true}, {160, 200, true}, {170, 200, true}, {180, 220, true},  // 20-24
    {150, 170, true}, {160, 180, true}, {180, 200, true}, {210, 230, true}, {230, 240, true},  // 25-29
    {240, 260, true}, {250, 270, true}, {260, 280, true}, {200, 250, true}, {220, 270, true},  // 30-34
    {230, 280, true}, {240, 290, true}, {250, 300, true}, {260, 300, true}, {270, 300, true},  // 35-39
}};

// The director's level when it carries one; otherwise the stored level it reads itself.
template <class Director>
int LevelOf(const Director* director) {
  // Tested at compile time: for a Director type without a CurrentLevel convertible to int this
  // branch is dropped, and the stored level is used.
  if constexpr (requires(const Director& d) { int(d.CurrentLevel); }) {
    if (director) return int(director->CurrentLevel);
  }
  return rl::career::CurrentLevel(rl::PrefStore::Instance());
}

// General format, up to seven significant digits ("57.25", "60").
std::string GeneralText(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", double(v));
  return buf;
}

}  // namespace

EnemySpeedRange EnemySpeedHandler::RangeForLevel(int level) noexcept {
  if (level < 0 || level >= int(kLevelRanges.size())) return {};
  const LevelRange& r = kLevelRanges[size_t(level)];
  // A pair of zeros is the table's mark for "no range", so a real range must not be 0 to 0.
  if (r.lower == 0 && r.upper == 0) return {};
  return {true, float(r.lower), float(r.upper), r.integerDraw};
}

float EnemySpeedHandler::DrawTopSpeed(int level, float current) {
  const EnemySpeedRange range = RangeForLevel(level);
  if (!range.draws) return current;
  const float value = range.integerDraw ? float(rl::Random::Range(int(range.lower), int(range.upper)))
                                        : rl::Random::Range(range.lower, range.upper);
  if (level == 0) rl::Log("Setting Speed Of Player " + GeneralText(value));
  return value;
}

int EnemySpeedHandler::CurrentLevel() { return LevelOf(RaceGlobalData::_racesStartUp.get()); }

void EnemySpeedHandler::Start() { ApplyOnce(); }

void EnemySpeedHandler::ApplyOnce() {
  if (applied_) return;
  // Set before the lookup, so an object without a controller uses up its one attempt too.
  applied_ = true;
  _motorbike_Controller = GetComponent<Zelvo::Motorbike_Controller>();
  SpeedSeup();
}

void EnemySpeedHandler::SpeedSeup() {
  Zelvo::Motorbike_Controller* bike = _motorbike_Controller.get();
  if (!bike) return;
  // Passing the present topSpeed as the fallback leaves it unchanged on a level that has no range.
  bike->topSpeed = DrawTopSpeed(CurrentLevel(), bike->topSpeed);
}

}  // namespace redline::racing
