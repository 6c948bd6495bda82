/*
 * Gives the two marks opposite states from the stored steering choice on each enable; a missing
 * key reads as 0 and shows the buttons mark, and an unset mark is skipped.
 */
#include "audio_settings/SteeringMarks.h"

#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

namespace redline::audio_settings {

void SteeringMarks::OnEnable() {
  const bool tilt = rl::PrefStore::Instance().GetInt(rl::keys::ControlsType, 0) != 0;
  if (rl::GameObject* mark = tiltMark.get()) mark->SetActive(tilt);
  if (rl::GameObject* mark = buttonsMark.get()) mark->SetActive(!tilt);
}

RL_COMPONENT(SteeringMarks) {
  f.Field("tiltMark", &SteeringMarks::tiltMark);
  f.Field("buttonsMark", &SteeringMarks::buttonsMark);
}

}  // namespace redline::audio_settings
