/*
 * Sets the two effects once, at scene start, from the active scene's name and the stored quality
 * tier; an effect that is not set is skipped.
 */
#include "audio_settings/Posthandler.h"

#include "platform/data/SceneManager.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

namespace redline::audio_settings {

namespace {

void Enable(const rl::Handle<rl::MobilePostProcessing>& effect, bool on) {
  if (rl::MobilePostProcessing* e = effect.get()) e->set_enabled(on);
}

}  // namespace

void Posthandler::Start() {
  const bool track03 = rl::SceneManager::GetActiveScene().name == "Track03";
  Enable(_post3, track03);
  Enable(_post2, !track03);
  // Must come last, as it overrides the scene's choice: in Track03 on tier 1, `_post3` goes on and
  // then off again.
  if (rl::PrefStore::Instance().GetInt(rl::keys::QualityLevel, 0) == 1) {
    Enable(_post3, false);
    Enable(_post2, false);
  }
}

RL_COMPONENT(Posthandler) {
  f.Field("_post3", &Posthandler::_post3);
  f.Field("_post2", &Posthandler::_post2);
}

}  // namespace redline::audio_settings
