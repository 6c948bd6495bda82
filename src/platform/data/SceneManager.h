// SceneManager: the build list, loading scenes by name or build index, at once or in the
// background, and the active scene.
//
// The build list is assets/scenes/index.json ({"scenes": ["Splash", "MainMenu", "GameScene1", ...]});
// scene N is scenes/<name>.json. A load first reads and checks the whole file (SceneFile::Parse);
// only a file without faults replaces the scene: World::UnloadScene ends every object not kept
// across loads (World::DontDestroyOnLoad; loaded templates stay too), the new scene's objects and
// components are created anew, then the level time restarts (Time::timeSinceLevelLoad). A file
// with faults logs one line per fault and the current scene keeps running.
//
// A load requested while the World runs a frame (input dispatch, a button handler, a hook, a timed
// call, a coroutine, whichever system runs first) is carried out at the end of that frame, after
// its deferred destruction; one requested while input is dispatched between frames
// (World::EventScope) when that dispatch ends; otherwise (start-up, tests between frames) at once.
// LoadSceneAsync reads and checks the file on a worker thread, then creates the objects on the main thread at
// the end of the first frame after it is ready; its AsyncOperation reports progress for a loading bar.
//
// One SceneManager per World, as a System: the app calls SceneManager::Install(world) before the
// first frame (it adds itself on first use otherwise). The static functions act on the current
// World. Main thread only.
//
//   rl::SceneManager::Install(world);
//   rl::SceneManager::LoadScene("MainMenu");
//   auto op = rl::SceneManager::LoadSceneAsync(2);   // op->progress() 0…1, op->isDone()
//   rl::SceneManager::GetActiveScene().name;          // "GameScene1"
#pragma once

#include <atomic>
#include <deque>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/World.h"
#include "platform/data/SceneFile.h"

namespace rl {

struct Scene {
  std::string name;     // "" before the first load
  int buildIndex = -1;  // position in the build list
  bool IsValid() const noexcept { return buildIndex >= 0; }
};

// The state of one background load. Shared by the caller and the SceneManager.
class AsyncOperation {
 public:
  // 0 at the request, rising while the file is read and checked, 0.9 once the scene is ready to
  // switch to, 1 when the new scene is active.
  float progress() const noexcept { return progress_.load(); }
  bool isDone() const noexcept { return done_; }
  // The file had faults (logged); the scene did not change. isDone() is true as well.
  bool failed() const noexcept { return failed_; }
  // False holds a ready scene at 0.9 until set back to true (a loading screen waiting for a tap).
  bool allowSceneActivation = true;

 private:
  friend class SceneManager;
  std::atomic<float> progress_{0};
  bool done_ = false;
  bool failed_ = false;
};

class SceneManager : public System {
 public:
  ~SceneManager() override;

  // Adds the SceneManager (and the Resources cache) to the world; returns the existing one if any.
  static SceneManager& Install(World& world);

  // Loads a scene of the build list. False when no such scene is listed or, for a load carried
  // out at once, when its file has faults. True for a load deferred to the end of the frame.
  static bool LoadScene(std::string_view name);
  static bool LoadScene(int buildIndex);
  // Starts a background load; null when no such scene is listed.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
  // Loads the active scene again (its components start afresh).
  static bool ReloadScene();
  static Scene GetActiveScene();
  static int sceneCountInBuildSettings();
  // The build list as read now from assets/scenes/index.json.
  static std::vector<std::string> BuildList();
  // Deterministic runs (tests, recorded headless races): each frame waits for a background read
  // still under way, so a load always completes in the first frame after its request, however
  // fast the machine is. Off by default: a frame never waits for the disk.
  static void set_waitForLoads(bool wait);

  void OnFrameBegin() override;

 private:
  struct Target {
    std::string name;
    int index = -1;
  };
  struct Job {
    Target target;
    std::shared_ptr<AsyncOperation> op;
    std::future<ParseResult> result;
    ParseResult ready;
    bool isReady = false;
    bool scheduled = false;
  };

  explicit SceneManager(World& world) : world_(world) {}
  static SceneManager& Current();
  bool Find(std::string_view name, int index, Target& out) const;
  bool Request(const Target& t);
  bool LoadNow(const Target& t);
  void Activate(const Target& t, const SceneDescription& scene);
  std::shared_ptr<AsyncOperation> StartAsync(const Target& t);

  World& world_;
  Scene active_;
  bool waitForLoads_ = false;
  bool pendingScheduled_ = false;
  Target pending_;
  std::deque<Job> jobs_;
};

}  // namespace rl
