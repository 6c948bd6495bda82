/*
 * Turns a press on the steering choice into three effects: a click sound, a swap of the two marks
 * and a stored preference. The marks and the sound are reached through handles that are tested at
 * each use, so an unset one is skipped and the choice is still stored.
 */
#include "audio_settings/Setting_Manager.h"

#include "audio_settings/SoundXYZ.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

namespace {

void Show(const rl::Handle<rl::GameObject>& go, bool visible) {
  if (rl::GameObject* o = go.get()) o->SetActive(visible);
}

}  // namespace

void Setting_Manager::Awake() {
  // A later instance does not take over while the first one's handle still tests true.
  if (!setting_Manager) setting_Manager = this;
}

void Setting_Manager::ControlBtn(int control) {
  // Played directly, at whatever volume the sound-effects switch left it.
  if (SoundXYZ* menu = SoundXYZ::_soundhandler.get())
    if (rl::AudioSource* click = menu->GarrageBackSound.get()) click->Play();

  rl::PrefStore& prefs = rl::PrefStore::Instance();
  // Other values fall through both branches, leaving marks and store as they were.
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

void Setting_Manager::setscreen(int /*n*/) {}

RL_COMPONENT(Setting_Manager) {
  f.Field("TiltImgae", &Setting_Manager::TiltImgae);
  f.Field("ButtonImage", &Setting_Manager::ButtonImage);
  f.Operation("ControlBtn", &Setting_Manager::ControlBtn);
  f.Operation("setscreen", &Setting_Manager::setscreen);
}
