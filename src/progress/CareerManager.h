// CareerManager: the menu's career level board. One on the career screen of the menu scene,
// created by the scene and ended with it.
//
// Reads the career frontier ("UnlockedLevel") once, when it is created, and shows one tile per
// level: "UnLocked" before the frontier, "In Progress" on it, "Locked" after it. The tapped tile is
// highlighted; the play button is interactive only for a level that is not beyond the frontier.
// Selecting stores the level under "CurrentLevel" and loads its race scene in the background
// behind the loading screen: level L races in "GameScene1" … "GameScene4" by L mod 4.
//
//   board->LevelButton(6);   // highlight tile 6
//   board->SelectLevel();    // "CurrentLevel" = 6, loads "GameScene3"
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/data/Reflection.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace rl {
class AsyncOperation;
}

namespace redline::progress {

class CareerManager : public rl::Component {
 public:
  static constexpr int kLevelCount = 40;

  std::vector<rl::Handle<rl::GameObject>> DisabledImages;
  std::vector<rl::Handle<rl::Text>> ProgressText;
  std::vector<rl::Handle<rl::GameObject>> GlowImage;
  std::vector<rl::Handle<rl::GameObject>> UnlockImage;
  rl::Handle<rl::Button> SelectButton;
  int CurrentLevel = 0;
  int InProgressLevel = 0;
  rl::Handle<rl::GameObject> LoadingScreen;
  bool firstPlaying = true;
  int prevLevel = 0;
  // Shown while the chosen level is beyond the frontier, saying why it cannot be raced and what
  // unlocks it (may be left unset).
  rl::Handle<rl::Text> LockedText;

  // Reads the frontier; runs when the component is created with its scene.
  void Awake() override;
  void Start() override;
  bool WantsUpdate() const override { return false; }

  void SetPrgress();
  void LevelButton(int n);
  void SelectLevel();
  void FreeMode();

  // The race scene of a level ("GameScene1" … "GameScene4"), or empty outside 0…39.
  static std::string_view SceneForLevel(int level) noexcept;
  // What LockedText says for a chosen level `level` beyond the frontier `frontier` (0-based).
  static std::string LockedReason(int level, int frontier);

  // The background load started by SelectLevel (null before it, or when nothing was loaded).
  const std::shared_ptr<rl::AsyncOperation>& loading() const noexcept { return loading_; }

 private:
  static void SetActive(const std::vector<rl::Handle<rl::GameObject>>& list, int index, bool active);
  // The play button and the locked notice for the chosen level.
  void ShowPlayable(int level);
  std::shared_ptr<rl::AsyncOperation> loading_;
};

RL_DECLARE_REGISTRATION(CareerManager);

}  // namespace redline::progress
