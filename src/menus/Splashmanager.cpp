/*
 * Starts a named timer, then shows the indicator if one is set and keeps the handle of the
 * asynchronous scene load.
 */
#include "menus/Splashmanager.h"

#include "platform/data/SceneManager.h"

void Splashmanager::Start() { Invoke("LoadGameScene", kLoadDelay, [this] { LoadGameScene(); }); }

void Splashmanager::LoadGameScene() {
  if (LoadingoBJ) LoadingoBJ->SetActive(true);
  loading_ = rl::SceneManager::LoadSceneAsync(kMenuSceneIndex);
}

RL_COMPONENT(Splashmanager) {
  f.Field("LoadingoBJ", &Splashmanager::LoadingoBJ);
  f.Operation("LoadGameScene", &Splashmanager::LoadGameScene);
}
