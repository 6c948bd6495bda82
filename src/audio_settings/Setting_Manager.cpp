/*
 * Keeps the steering and quality marks in step with the preference store. A press plays the click,
 * writes the new value and moves the marks, while setscreen rebuilds the same marks from the store
 * alone. The marks are therefore only a view, and the stored values decide what is shown next
 * time.
 */
#include "audio_settings/Setting_Manager.h"

#include "audio_settings/SoundXYZ.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

namespace redline::audio_settings {

namespace {

void Show(const rl::Handle<rl::GameObject>& go, bool visible) {
  if (rl::GameObject* o = go.get()) o->SetActive(visible);
}

// Played directly, at whatever volume the sound-effects switch left it.
void Click() {
  if (SoundXYZ* menu = SoundXYZ::_soundhandler.get())
    if (rl::AudioSource* click = menu->GarrageBackSound.get()) click->Play();
}

void ShowSteering(const Setting_Manager& s, int control) {
  Show(s.TiltImgae, control == 1);
  Show(s.ButtonImage, control != 1);
}

// Marks count from 0 and tiers from 1, so tier 2 shows QualityMarks[1] and hides the rest; an
// empty list does nothing.
void ShowQuality(const Setting_Manager& s, int tier) {
  for (size_t i = 0; i < s.QualityMarks.size(); ++i) Show(s.QualityMarks[i], int(i) + 1 == tier);
}

}  // namespace

void Setting_Manager::Awake() {
  if (!setting_Manager) setting_Manager = this;
}

void Setting_Manager::ControlBtn(int control) {
  Click();
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  if (control == 1) {
    Show(TiltImgae, true);
    Show(ButtonImage, false);
    prefs.SetInt(rl::keys::ControlsType, 1);
  } else if (control == 0) {
    prefs.SetInt(rl::keys::ControlsType, 0);
    Show(ButtonImage, true);
    Show(TiltImgae, false);
  }
}

void Setting_Manager::QualityBtn(int tier) {
  Click();
  // Tested after the click, so a number outside 1 to 4 is still heard but leaves the store and
  // marks alone.
  if (tier < 1 || tier > 4) return;
  // Stored before Apply runs, since Apply is not handed the tier.
  rl::PrefStore::Instance().SetInt(rl::keys::QualityLevel, tier);
  ShowQuality(*this, tier);
  if (QualitySetting* quality = Quality.get()) quality->Apply();
}

// For example 2 stays 2, while 0 and 7 both become 4.
int Setting_Manager::ShownTier(int stored) noexcept { return stored >= 1 && stored <= 3 ? stored : 4; }

void Setting_Manager::setscreen(int /*n*/) {
  const rl::PrefStore& prefs = rl::PrefStore::Instance();
  // Any non-zero value is folded to 1 because ShowSteering takes only exactly 1 as tilt; a stored
  // 2 would otherwise show the buttons mark.
  ShowSteering(*this, prefs.GetInt(rl::keys::ControlsType, 0) != 0 ? 1 : 0);
  ShowQuality(*this, ShownTier(prefs.GetInt(rl::keys::QualityLevel, 0)));
}

RL_COMPONENT(Setting_Manager) {
  f.Field("TiltImgae", &Setting_Manager::TiltImgae);
  f.Field("ButtonImage", &Setting_Manager::ButtonImage);
  f.Field("QualityMarks", &Setting_Manager::QualityMarks);
  f.Field("Quality", &Setting_Manager::Quality);
  f.Operation("ControlBtn", &Setting_Manager::ControlBtn);
  f.Operation("QualityBtn", &Setting_Manager::QualityBtn);
  f.Operation("setscreen", &Setting_Manager::setscreen);
}

}  // namespace redline::audio_settings
