/*
 * Sets up a quick-play race once, in Awake, and afterwards answers button operations. The stored
 * choices are copied into members first, then ActiveLevel passes them to DisplayLevel, which
 * switches on the level and stands the bike at its start point. DisplayLevel takes the bike from
 * the member, so the copying has to come first. The button methods keep no state of their own:
 * they change the time scale, load scenes or switch one object, and one panel's methods leave the
 * other panels as they are.
 */
#include "menus/MainMenuController.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Time.h"
#include "platform/data/SceneManager.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

namespace keys = rl::keys;

namespace redline::menus {

namespace {

// Turns a bad index and an empty handle into the same null, so callers need one check for both.
rl::GameObject* At(const std::vector<rl::Handle<rl::GameObject>>& list, int index) {
  if (index < 0 || index >= int(list.size())) return nullptr;
  return list[size_t(index)].get();
}

// Acts on the object that carries the canvas, not on the canvas component alone; an unset handle
// is skipped.
void ShowCanvas(const rl::Handle<rl::Canvas>& canvas, bool shown) {
  if (rl::Canvas* c = canvas.get()) c->gameObject().SetActive(shown);
}

}  // namespace

void MainMenuController::Awake() {
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  // Each choice falls back to 0 when nothing is stored, so a first run gets bike 0, environment 0
  // and level 0.
  bike = prefs.GetInt(keys::selectedBike, 0);
  Environ = prefs.GetInt(keys::selectedEnvironment, 0);
  level = prefs.GetInt(keys::selectedLevel, 0);
  Control = prefs.GetInt(keys::Control, 0);
  rl::Log("cONTROL :" + std::to_string(Control));
  ActiveLevel(Environ, level, bike, player);
}

void MainMenuController::ActiveLevel(int environment, int levelIndex, int bikeIndex, int rider) {
  // Set-up goes on for environment 0 only; with another number no world or level is switched on
  // and no bike is placed.
  if (environment != 0) return;
  if (rl::GameObject* world = At(Environments, 0)) world->SetActive(true);
  DisplayLevel(levelIndex, bikeIndex, rider);
}

void MainMenuController::DisplayLevel(int L, int /*B*/, int /*R*/) {
  // Level numbers run from 0 to 4 whatever the length of Levels; At still guards against a shorter
  // list.
  if (L < 0 || L > 4) return;
  if (rl::GameObject* levelObject = At(Levels, L)) levelObject->SetActive(true);
  // Level 0 needs only its own object: no bike is moved or switched on for it.
  if (L == 0) return;
  // The member is used here, not the unnamed second parameter; in the call from Awake both hold
  // the same value.
  rl::GameObject* chosen = At(Bikes, bike);
  rl::GameObject* start = At(LevelTransform, L);
  // Without a bike or a start point nothing is moved and the bike is not switched on; only a
  // missing bike is logged.
  if (!chosen || !start) {
    if (!chosen) rl::Log("Quick play: no bike " + std::to_string(bike) + " to place");
    return;
  }
  // Level 1 takes the position only and keeps the bike's own heading; levels 2 to 4 take both.
  chosen->transform().set_position(start->transform().position());
  // Turned to the start point's heading. (A blend by this frame's time, done once, left the bike
  // facing wherever the load's frame time stopped it: on a fast device, not turned at all.)
  if (L >= 2) chosen->transform().set_rotation(start->transform().rotation());
  // Switched on last, so the bike already stands at its start point when it becomes active.
  chosen->SetActive(true);
}

// The scale belongs to the game's clock, not to this component; ReleaseGame, ReStartGame and
// LoadMenuScene each set it back to 1.
void MainMenuController::PauseGame() { rl::Time::set_timeScale(0); }
void MainMenuController::ReleaseGame() { rl::Time::set_timeScale(1); }
// This and Buttoncontrol change only what is visible; Control and the stored choice keep their
// values.
void MainMenuController::DeviceControl() {
  if (rl::GameObject* buttons = ControlButtons.get()) buttons->SetActive(false);
}
void MainMenuController::Buttoncontrol() {
  if (rl::GameObject* buttons = ControlButtons.get()) buttons->SetActive(true);
}

void MainMenuController::ReStartGame() {
  rl::SceneManager::LoadScene("Completeplayer");
  // A restart can come from a paused race at scale 0, so the scale is put back here instead of
  // being carried into the new run.
  rl::Time::set_timeScale(1);
}

void MainMenuController::LoadMenuScene() {
  rl::SceneManager::LoadScene("MainMenu");
  rl::Time::set_timeScale(1);
}

// Each pair from here on acts on one canvas, so a button that swaps two panels has to call two
// operations, such as DisableSetting and EnablePausepanel.
void MainMenuController::EnableControlPanel() { ShowCanvas(ControlCanvas, true); }
void MainMenuController::DisableControlPanel() { ShowCanvas(ControlCanvas, false); }
void MainMenuController::EnableSetting() { ShowCanvas(SettingCanvas, true); }
void MainMenuController::DisableSetting() { ShowCanvas(SettingCanvas, false); }
void MainMenuController::Enablegameplay() { ShowCanvas(GamePlayCanvas, true); }
void MainMenuController::DisablegamePlay() { ShowCanvas(GamePlayCanvas, false); }
void MainMenuController::EnablePausepanel() { ShowCanvas(PauseCanvas, true); }
void MainMenuController::Disablepausepanel() { ShowCanvas(PauseCanvas, false); }
void MainMenuController::EnableBrakingpanel() { ShowCanvas(BrakingCanvas, true); }
void MainMenuController::DisableBrakingpanel() { ShowCanvas(BrakingCanvas, false); }
void MainMenuController::EnableTorquepanel() { ShowCanvas(TorqueCanvas, true); }
void MainMenuController::DisableTorquepanel() { ShowCanvas(TorqueCanvas, false); }
void MainMenuController::EnableHandlingpanel() { ShowCanvas(HandlingCanvas, true); }
void MainMenuController::DisableHandlingpanel() { ShowCanvas(HandlingCanvas, false); }
void MainMenuController::EnableSpeedpanel() { ShowCanvas(SpeedCanvas, true); }
void MainMenuController::DisableSpeedpanel() { ShowCanvas(SpeedCanvas, false); }
void MainMenuController::EnableBikeUpgradepanel() { ShowCanvas(BikeUpgradeCanvas, true); }
void MainMenuController::DisableBikeUpgradepanel() { ShowCanvas(BikeUpgradeCanvas, false); }
void MainMenuController::EnableStore() { ShowCanvas(StoreCanvas, true); }
void MainMenuController::DisableStore() { ShowCanvas(StoreCanvas, false); }

// The strings are the names under which fields and operations are registered, so renaming a C++
// member need not change them, while changing a string breaks whatever looks it up.
RL_COMPONENT(MainMenuController) {
  f.Field("SettingCanvas", &MainMenuController::SettingCanvas);
  f.Field("GamePlayCanvas", &MainMenuController::GamePlayCanvas);
  f.Field("PauseCanvas", &MainMenuController::PauseCanvas);
  f.Field("StoreCanvas", &MainMenuController::StoreCanvas);
  f.Field("ControlButtons", &MainMenuController::ControlButtons);
  f.Field("BikeUpgradeCanvas", &MainMenuController::BikeUpgradeCanvas);
  f.Field("BrakingCanvas", &MainMenuController::BrakingCanvas);
  f.Field("TorqueCanvas", &MainMenuController::TorqueCanvas);
  f.Field("HandlingCanvas", &MainMenuController::HandlingCanvas);
  f.Field("SpeedCanvas", &MainMenuController::SpeedCanvas);
  f.Field("ControlCanvas", &MainMenuController::ControlCanvas);
  f.Field("SelectedBike", &MainMenuController::SelectedBike);
  f.Field("SelectedPlayer", &MainMenuController::SelectedPlayer);
  f.Field("SelectedEnvironment", &MainMenuController::SelectedEnvironment);
  f.Field("SelectedLevel", &MainMenuController::SelectedLevel);
  f.Field("bike", &MainMenuController::bike);
  f.Field("player", &MainMenuController::player);
  f.Field("Environ", &MainMenuController::Environ);
  f.Field("level", &MainMenuController::level);
  f.Field("Control", &MainMenuController::Control);
  f.Field("Players", &MainMenuController::Players);
  f.Field("Bikes", &MainMenuController::Bikes);
  f.Field("Environments", &MainMenuController::Environments);
  f.Field("Levels", &MainMenuController::Levels);
  f.Field("LevelTransform", &MainMenuController::LevelTransform);
  f.Field("setting", &MainMenuController::setting);
  f.Operation("PauseGame", &MainMenuController::PauseGame);
  f.Operation("ReleaseGame", &MainMenuController::ReleaseGame);
  f.Operation("DeviceControl", &MainMenuController::DeviceControl);
  f.Operation("Buttoncontrol", &MainMenuController::Buttoncontrol);
  f.Operation("ReStartGame", &MainMenuController::ReStartGame);
  f.Operation("LoadMenuScene", &MainMenuController::LoadMenuScene);
  f.Operation("EnableControlPanel", &MainMenuController::EnableControlPanel);
  f.Operation("DisableControlPanel", &MainMenuController::DisableControlPanel);
  f.Operation("EnableSetting", &MainMenuController::EnableSetting);
  f.Operation("DisableSetting", &MainMenuController::DisableSetting);
  f.Operation("Enablegameplay", &MainMenuController::Enablegameplay);
  f.Operation("DisablegamePlay", &MainMenuController::DisablegamePlay);
  f.Operation("EnablePausepanel", &MainMenuController::EnablePausepanel);
  f.Operation("Disablepausepanel", &MainMenuController::Disablepausepanel);
  f.Operation("EnableBrakingpanel", &MainMenuController::EnableBrakingpanel);
  f.Operation("DisableBrakingpanel", &MainMenuController::DisableBrakingpanel);
  f.Operation("EnableTorquepanel", &MainMenuController::EnableTorquepanel);
  f.Operation("DisableTorquepanel", &MainMenuController::DisableTorquepanel);
  f.Operation("EnableHandlingpanel", &MainMenuController::EnableHandlingpanel);
  f.Operation("DisableHandlingpanel", &MainMenuController::DisableHandlingpanel);
  f.Operation("EnableSpeedpanel", &MainMenuController::EnableSpeedpanel);
  f.Operation("DisableSpeedpanel", &MainMenuController::DisableSpeedpanel);
  f.Operation("EnableBikeUpgradepanel", &MainMenuController::EnableBikeUpgradepanel);
  f.Operation("DisableBikeUpgradepanel", &MainMenuController::DisableBikeUpgradepanel);
  f.Operation("EnableStore", &MainMenuController::EnableStore);
  f.Operation("DisableStore", &MainMenuController::DisableStore);
}

}  // namespace redline::menus
