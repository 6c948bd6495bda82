/*
 * Turns seconds into clock text and runs a count-down in which Update starts a one-second
 * coroutine step whenever `clock` shows none is running.
 */
#include "racing/TimeCounter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

namespace redline::racing {

namespace {
void AppendTwoDigits(std::string& out, long long v) {
  char buf[32];
  // The sign stays outside the zero padding: -5 gives "-05", where a plain %02lld would give "-5".
  std::snprintf(buf, sizeof buf, v < 0 ? "-%02lld" : "%02lld", std::llabs(v));
  out += buf;
}
}  // namespace

std::string TimeCounter::ClockText(float seconds) {
  if (!std::isfinite(seconds)) seconds = 0;
  // Keeps the casts to long long below within range for huge inputs.
  seconds = std::fmax(-1e12f, std::fmin(seconds, 1e12f));
  std::string out;
  AppendTwoDigits(out, static_cast<long long>(std::floor(seconds / 60.0f)));
  out += ':';
  AppendTwoDigits(out, static_cast<long long>(std::floor(std::fmod(seconds, 60.0f))));
  return out;
}

void TimeCounter::Start() {
  if (TotalLapText) {
    std::string laps = "/";  // appended, not "/" + …: g++ 12 raises a false -Wrestrict on that form
    laps += std::to_string(Total_Lap);
    TotalLapText->text = laps;
  }
  if (BesttimeText) BesttimeText->text = ClockText(rl::PrefStore::Instance().GetFloat(rl::keys::BestTime, 0));
}

void TimeCounter::Update() {
  if (timeLeft > 0 && !clock) {
    clock = true;
    StartCoroutine(CountDownStep());
  }
  if (timeLeft == 0) rl::Log("GAME OVER");
}

rl::Coroutine TimeCounter::CountDownStep() {
  // Taken off before the wait, so a start of 3 shows 00:02, 00:01, then 00:00.
  timeLeft -= 1;
  if (text) text->text = ClockText(timeLeft);
  co_await rl::WaitForSeconds(1);
  // Lets Update start the next step.
  clock = false;
}

}  // namespace redline::racing
