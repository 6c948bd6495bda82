// Splashmanager: the splash scene's boot step. One in the splash scene (build index 0), created by
// the scene and ended with it. Two seconds of game time after it starts it shows the loading
// indicator and loads the menu scene (build index 1) in the background; the splash stays on screen
// until the engine switches to the loaded scene. While the menu loads, the indicator's bar
// (`LoadingFill`, a filled image) and its text follow the load's progress.
#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/data/Reflection.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace rl {
class AsyncOperation;
}

namespace redline::menus {

class Splashmanager : public rl::Component {
 public:
  rl::Handle<rl::GameObject> LoadingoBJ;  // inactive until the menu starts loading
  rl::Handle<rl::Image> LoadingFill;      // its bar, filled 0…1 with the load (may be left unset)
  rl::Handle<rl::Text> LoadingText;       // "LOADING 40%" (may be left unset)

  // Seconds of game time between the splash starting and the menu starting to load.
  static constexpr float kLoadDelay = 2.0f;
  // Build index of the menu scene.
  static constexpr int kMenuSceneIndex = 1;

  void Start() override;
  void Update() override;

  void LoadGameScene();

  // The background load started by LoadGameScene (null before it).
  const std::shared_ptr<rl::AsyncOperation>& loading() const noexcept { return loading_; }

 private:
  std::shared_ptr<rl::AsyncOperation> loading_;
};

RL_DECLARE_REGISTRATION(Splashmanager);

}  // namespace redline::menus
