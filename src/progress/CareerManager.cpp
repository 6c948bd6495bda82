/*
 * Runs the career board from two numbers: InProgressLevel, the frontier read in Awake, and
 * CurrentLevel, the chosen tile. Start paints all tiles through SetPrgress; after that LevelButton
 * moves only the highlight and lets ShowPlayable update the play button and the notice.
 * SelectLevel stores the choice and starts the race scene's load. Levels count from 0 in code and
 * in the store, and from 1 in the text of the notice.
 */
#include "progress/CareerManager.h"

#include <string>

#include "audio_settings/SoundXYZ.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/data/SceneManager.h"
#include "platform/prefs/Career.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

using namespace redline::audio_settings;

namespace redline::progress {

namespace {

void PlaySound(const char* name) {
  // Without a sound handler the button still works, silently.
  if (SoundXYZ::_soundhandler) SoundXYZ::_soundhandler->PlayButtonSound(name);
}

}  // namespace

// Must run before SetPrgress, which paints from both levels; values set on these fields earlier
// are overwritten here.
void CareerManager::Awake() {
  rl::Time::set_timeScale(1);
  InProgressLevel = rl::career::UnlockedLevel(rl::PrefStore::Instance());
  // The board opens on the frontier level.
  CurrentLevel = InProgressLevel;
}

void CareerManager::Start() { SetPrgress(); }

void CareerManager::SetActive(const std::vector<rl::Handle<rl::GameObject>>& list, int index, bool active) {
  // Indexes outside the list are ignored, so callers may pass any level, and the image lists may
  // be shorter than the board or empty.
  if (index < 0 || index >= int(list.size())) return;
  if (rl::GameObject* go = list[size_t(index)].get()) go->SetActive(active);
}

void CareerManager::SetPrgress() {
  for (int i = 0; i < int(ProgressText.size()); ++i) {
    rl::Text* label = ProgressText[size_t(i)].get();
    if (!label) continue;
    // With the frontier at 2, tiles 0 and 1 read "UnLocked", tile 2 "In Progress" and tile 3
    // onwards "Locked".
    label->text = i == InProgressLevel ? "In Progress" : i > InProgressLevel ? "Locked" : "UnLocked";
  }
  // Only tiles up to and including the frontier are switched; those beyond it keep the images the
  // scene gave them.
  for (int i = 0; i <= InProgressLevel; ++i) {
    SetActive(DisabledImages, i, false);
    SetActive(UnlockImage, i, true);
  }
  ShowPlayable(CurrentLevel);
  SetActive(GlowImage, CurrentLevel, true);
}

void CareerManager::LevelButton(int n) {
  PlaySound("CrossButtonSound");
  // The old highlight has to go out before CurrentLevel is overwritten, as that is the only record
  // of which tile is lit. Tapping the same tile again turns it off and back on.
  SetActive(GlowImage, CurrentLevel, false);
  CurrentLevel = n;
  prevLevel = n;
  SetActive(GlowImage, n, true);
  // A locked tile can be chosen and highlighted, but not started.
  ShowPlayable(n);
  rl::Log(std::to_string(n));
}

void CareerManager::ShowPlayable(int level) {
  const bool playable = level <= InProgressLevel;
  if (SelectButton) SelectButton->interactable = playable;
  if (rl::Text* notice = LockedText.get()) {
    notice->text = playable ? std::string() : LockedReason(level, InProgressLevel);
    notice->gameObject().SetActive(!playable);
  }
}

// Expects a level beyond the frontier. With frontier 2, level 3 gives "LEVEL 4 IS LOCKED: WIN
// LEVEL 3 TO UNLOCK IT", and level 5 gives "LEVEL 6 IS LOCKED: WIN LEVELS 3 TO 5 FIRST". The end
// of that range is plain `level`, because the level before it is shown as that number.
std::string CareerManager::LockedReason(int level, int frontier) {
  // Levels are shown to the player from 1; only a win on the frontier level opens the next one.
  const std::string shown = std::to_string(level + 1), toWin = std::to_string(frontier + 1);
  if (level == frontier + 1) return "LEVEL " + shown + " IS LOCKED: WIN LEVEL " + toWin + " TO UNLOCK IT";
  return "LEVEL " + shown + " IS LOCKED: WIN LEVELS " + toWin + " TO " + std::to_string(level) + " FIRST";
}

std::string_view CareerManager::SceneForLevel(int level) noexcept {
  // The views point at string literals, so a returned name stays valid for the whole run.
  static constexpr std::string_view kScenes[4] = {"GameScene1", "GameScene2", "GameScene3", "GameScene4"};
  if (level < 0 || level >= kLevelCount) return {};
  return kScenes[level % 4];
}

void CareerManager::SelectLevel() {
  rl::Time::set_timeScale(1);
  if (LoadingScreen) LoadingScreen->SetActive(true);
  PlaySound("Button");
  // Levels 2 and 6 both race in "GameScene3", so the scene name alone cannot tell them apart; the
  // stored number does, and it is written before the load begins.
  rl::PrefStore::Instance().SetInt(rl::keys::CurrentLevel, CurrentLevel);
  rl::Log("Current Lelvel :  " + std::to_string(CurrentLevel));
  const std::string_view scene = SceneForLevel(CurrentLevel);
  if (scene.empty()) return;  // no race for that level; the loading screen stays
  if (CurrentLevel % 4 == 1) rl::Log(std::to_string(CurrentLevel));
  loading_ = rl::SceneManager::LoadSceneAsync(scene);
}

void CareerManager::FreeMode() { rl::Log("FreeMode .........Load"); }

RL_COMPONENT(CareerManager) {
  f.Field("DisabledImages", &CareerManager::DisabledImages);
  f.Field("ProgressText", &CareerManager::ProgressText);
  f.Field("GlowImage", &CareerManager::GlowImage);
  f.Field("UnlockImage", &CareerManager::UnlockImage);
  f.Field("SelectButton", &CareerManager::SelectButton);
  f.Field("CurrentLevel", &CareerManager::CurrentLevel);
  f.Field("InProgressLevel", &CareerManager::InProgressLevel);
  f.Field("LoadingScreen", &CareerManager::LoadingScreen);
  f.Field("firstPlaying", &CareerManager::firstPlaying);
  f.Field("prevLevel", &CareerManager::prevLevel);
  f.Field("LockedText", &CareerManager::LockedText);
  f.Operation("SetPrgress", &CareerManager::SetPrgress);
  f.Operation("LevelButton", &CareerManager::LevelButton);
  f.Operation("SelectLevel", &CareerManager::SelectLevel);
  f.Operation("FreeMode", &CareerManager::FreeMode);
}

}  // namespace redline::progress
