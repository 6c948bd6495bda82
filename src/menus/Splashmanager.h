// Splashmanager: the splash scene's boot step. One in the splash scene (build index 0), created by
// the scene and ended with it. Two seconds of game time after it starts it shows the loading
// indicator and loads the menu scene (build index 1) in the background; the splash stays on screen
// until the engine switches to the loaded scene.
#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/data/Reflection.h"

namespace rl {
class AsyncOperation;
}

class Splashmanager : public rl::Component {
 public:
  rl::Handle<rl::GameObject> LoadingoBJ;  // inactive until the menu starts loading

  // Seconds of game time between the splash starting and the menu starting to load.
  static constexpr float kLoadDelay = 2.0f;
  // Build index of the menu scene.
  static constexpr int kMenuSceneIndex = 1;

  void Start() override;
  bool WantsUpdate() const override { return false; }

  void LoadGameScene();

  // The background load started by LoadGameScene (null before it).
  const std::shared_ptr<rl::AsyncOperation>& loading() const noexcept { return loading_; }

 private:
  std::shared_ptr<rl::AsyncOperation> loading_;
};

RL_DECLARE_REGISTRATION(Splashmanager);
