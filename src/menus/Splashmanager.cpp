/*
 * Waits kLoadDelay after Start, then loads the menu scene in the background while Update shows the
 * progress; until loading_ is set, Update does nothing.
 */
#include "menus/Splashmanager.h"

#include <string>

#include "platform/data/SceneManager.h"

namespace redline::menus {

void Splashmanager::Start() {
  Invoke("LoadGameScene", kLoadDelay, [this] { LoadGameScene(); });
}

void Splashmanager::LoadGameScene() {
  if (LoadingoBJ) LoadingoBJ->SetActive(true);
  loading_ = rl::SceneManager::LoadSceneAsync(kMenuSceneIndex);
  // Fills the bar and label at once, without waiting for the next frame.
  Update();
}

void Splashmanager::Update() {
  if (!loading_) return;
  const float progress = loading_->isDone() ? 1.0f : loading_->progress();
  if (rl::Image* fill = LoadingFill.get()) fill->fillAmount = progress;
  // Adding 0.5 rounds to the nearest whole percent: 0.456 gives 46, not 45.
  if (rl::Text* text = LoadingText.get())
    text->text = "LOADING " + std::to_string(int(progress * 100 + 0.5f)) + "%";
}

RL_COMPONENT(Splashmanager) {
  f.Field("LoadingoBJ", &Splashmanager::LoadingoBJ);
  f.Field("LoadingFill", &Splashmanager::LoadingFill);
  f.Field("LoadingText", &Splashmanager::LoadingText);
  f.Operation("LoadGameScene", &Splashmanager::LoadGameScene);
}

}  // namespace redline::menus
