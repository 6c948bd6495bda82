/*
 * Turns scene requests into a replaced World scene, either synchronously or through a queue of
 * background jobs. Both routes look the target up in the build list, except a reload, which reuses
 * the stored target, and both meet in Activate, reached only with a description that has no
 * faults. Synchronous requests pass through Request, which runs LoadNow at once or parks the
 * target in pending_. Background requests have a worker parse the file, while OnFrameBegin
 * collects results from the front of jobs_ and schedules the switch. Workers touch only copied
 * paths and the atomic progress value; everything else belongs to the main thread.
 */
#include "platform/data/SceneManager.h"

#include <chrono>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/data/Resources.h"
#include "platform/data/SceneDescription.h"

namespace rl {

namespace {
std::string SceneLabel(const std::string& name) { return "scenes/" + name + ".json"; }
}  // namespace

// The valid() test skips jobs whose result OnFrameBegin has already taken: get() leaves the future
// without a state, and waiting on such a future is undefined.
SceneManager::~SceneManager() {
  // Let background readers finish before the World goes (they hold no World state).
  for (Job& j : jobs_)
    if (j.result.valid()) j.result.wait();
}

SceneManager& SceneManager::Install(World& world) {
  Resources::Install(world);
  if (auto* s = world.GetSystem<SceneManager>()) return *s;
  auto s = std::unique_ptr<SceneManager>(new SceneManager(world));
  SceneManager& ref = *s;
  world.AddSystemRaw(std::move(s));
  return ref;
}

SceneManager& SceneManager::Current() {
  World* w = World::Current();
  return Install(*w);
}

std::vector<std::string> SceneManager::BuildList() {
  std::vector<std::string> names, errors;
  ReadBuildList(Resources::assetsRoot(), names, errors);
  for (const std::string& e : errors) Log(e);
  return names;
}

int SceneManager::sceneCountInBuildSettings() { return int(BuildList().size()); }

// A non-negative index selects by position and ignores name; -1 selects by name, where the first
// match wins. With three scenes listed, index 2 succeeds and index 3 is logged and refused.
bool SceneManager::Find(std::string_view name, int index, Target& out) const {
  std::vector<std::string> list = BuildList();
  if (index >= 0) {
    if (index >= int(list.size())) {
      Log("SceneManager: no scene with build index " + std::to_string(index) + " (the build list has " +
          std::to_string(list.size()) + ")");
      return false;
    }
    out = {list[size_t(index)], index};
    return true;
  }
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == name) {
      out = {list[i], int(i)};
      return true;
    }
  Log("SceneManager: scene '" + std::string(name) + "' is not in the build list (scenes/index.json)");
  return false;
}

bool SceneManager::LoadScene(std::string_view name) {
  SceneManager& m = Current();
  Target t;
  return m.Find(name, -1, t) && m.Request(t);
}

bool SceneManager::LoadScene(int buildIndex) {
  SceneManager& m = Current();
  Target t;
  // Find would take a negative index as a search by name, here for an empty one, so it is refused
  // first.
  if (buildIndex < 0) {
    Log("SceneManager: no scene with build index " + std::to_string(buildIndex));
    return false;
  }
  return m.Find({}, buildIndex, t) && m.Request(t);
}

bool SceneManager::ReloadScene() {
  SceneManager& m = Current();
  if (!m.active_.IsValid()) {
    Log("SceneManager: no active scene to reload");
    return false;
  }
  // Uses the stored name and index without consulting the build list again.
  return m.Request({m.active_.name, m.active_.buildIndex});
}

Scene SceneManager::GetActiveScene() {
  World* w = World::Current();
  if (!w) return {};
  // Looks the system up instead of calling Current(), so a mere query never installs a manager.
  if (auto* m = w->GetSystem<SceneManager>()) return m->active_;
  return {};
}

bool SceneManager::Request(const Target& t) {
  // Asked for inside a frame (an input handler, a button's event, Update, a timed call, a
  // coroutine) or while input is dispatched: the objects of the current scene are still in use
  // (the button whose event list is running), so the load waits for the end of that work.
  if (!world_.deferringWork()) return LoadNow(t);
  // The last request wins; it runs after the frame's deferred destruction.
  pending_ = t;
  // One callback serves all requests of a frame: asking for A and then B schedules once,
  // overwrites pending_ and returns true both times.
  if (!pendingScheduled_) {
    pendingScheduled_ = true;
    world_.RunAtEndOfFrame([this] {
      pendingScheduled_ = false;
      LoadNow(pending_);
    });
  }
  return true;
}

bool SceneManager::LoadNow(const Target& t) {
  ParseResult r = SceneFile::ParseFile(Resources::assetsRoot() / "scenes" / (t.name + ".json"),
                                       SceneLabel(t.name), SceneFile::Kind::Scene, Resources::assetsRoot());
  for (const std::string& e : r.errors) Log(e);
  if (!r.ok()) {
    Log("SceneManager: scene '" + t.name + "' not loaded; '" + active_.name + "' keeps running");
    return false;
  }
  Activate(t, *r.description);
  return true;
}

// The old scene must be unloaded before Build, or the new objects would be in the world when it is
// cleared. active_ changes last, so GetActiveScene still names the old scene during Build and
// SceneLoaded.
void SceneManager::Activate(const Target& t, const SceneDescription& scene) {
  world_.UnloadScene();
  SceneFile::Build(scene, world_);
  world_.SceneLoaded();
  active_ = Scene{t.name, t.index};
  world_.ResetLevelTime();
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  SceneManager& m = Current();
  Target t;
  if (!m.Find(name, -1, t)) return nullptr;
  return m.StartAsync(t);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  SceneManager& m = Current();
  Target t;
  if (buildIndex < 0 || !m.Find({}, buildIndex, t)) return nullptr;
  return m.StartAsync(t);
}

std::shared_ptr<AsyncOperation> SceneManager::StartAsync(const Target& t) {
  auto op = std::make_shared<AsyncOperation>();
  Job job;
  job.target = t;
  job.op = op;
  std::filesystem::path root = Resources::assetsRoot();
  std::string name = t.name;
  AsyncOperation* progress = op.get();  // the job keeps op alive while the worker runs
  job.result = std::async(std::launch::async, [root, name, progress]() {
    progress->progress_ = 0.1f;
    std::string text;
    std::filesystem::path file = root / "scenes" / (name + ".json");
    // InsideFolder also returns true for a missing file, which the open below then reports.
    if (!InsideFolder(file, root)) {
      ParseResult r;
      r.errors.push_back(SceneLabel(name) + ": links to a file outside the assets folder");
      return r;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      ParseResult r;
      r.errors.push_back(SceneLabel(name) + ": file not found (" + file.string() + ")");
      return r;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    progress->progress_ = 0.3f;
    ParseResult r = SceneFile::Parse(text, SceneLabel(name), SceneFile::Kind::Scene, root);
    progress->progress_ = 0.8f;  // 0.9 is set by the main thread once it holds the result
    return r;
  });
  jobs_.push_back(std::move(job));
  return op;
}

void SceneManager::OnFrameBegin() {
  // Background loads finish in the order they were requested.
  while (!jobs_.empty()) {
    Job& j = jobs_.front();
    if (!j.isReady) {
      if (!waitForLoads_ && j.result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
      // get() works only once, so the result is kept in the job and isReady guards later frames,
      // when a finished scene may still be held back.
      j.ready = j.result.get();
      j.isReady = true;
      j.op->progress_ = 0.9f;
      if (!j.ready.ok()) {
        for (const std::string& e : j.ready.errors) Log(e);
        Log("SceneManager: scene '" + j.target.name + "' not loaded; '" + active_.name + "' keeps running");
        j.op->failed_ = true;
        j.op->done_ = true;
        jobs_.pop_front();
        continue;
      }
    }
    // A held job stays at the front and blocks those behind it, even finished ones. The scheduled
    // flag prevents a second callback for the same job.
    if (!j.op->allowSceneActivation || j.scheduled) return;
    j.scheduled = true;
    world_.RunAtEndOfFrame([this] {
      // New jobs join at the back, so the front is still the scheduled one. Moving it out before
      // the pop keeps its description alive through Activate.
      Job done = std::move(jobs_.front());
      jobs_.pop_front();
      Activate(done.target, *done.ready.description);
      done.op->progress_ = 1.0f;
      done.op->done_ = true;
    });
    return;
  }
}

void SceneManager::set_waitForLoads(bool wait) { Current().waitForLoads_ = wait; }

}  // namespace rl
