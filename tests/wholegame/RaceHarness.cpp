#include "RaceHarness.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "ads/AnalyticsCall.h"
#include "ads/KavoAds.h"
#include "audio_settings/Setting_Manager.h"
#include "audio_settings/SoundXYZ.h"
#include "game/GameSetup.h"
#include "platform/ads/AdsLayer.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/data/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "presentation/DevBike.h"
#include "race/CameraManager.h"
#include "race/DataLoader.h"
#include "race/RaceGlobalData.h"
#include "race/RaceUI.h"
#include "racing/ProgressTracker.h"
#include "racing/RankManager.h"
#include "racing/Statistics.h"
#include "racing/WaypointCircuit.h"
#include "racing/bike/BikeCamera.h"
#include "racing/bike/BikeControl.h"
#include "racing/opponents/Motorbike_Controller.h"
#include "racing/opponents/OpponentControl.h"
#include "racing/opponents/Skidmark.h"
#include "racing/opponents/SurfaceManager.h"
#include "racing/opponents/Wheels.h"

using namespace redline::race;

using namespace redline::presentation;

using namespace redline::racing;

using namespace redline::ads;

using namespace redline::audio_settings;

namespace wholegame {

namespace {

// Shared instances are handles that carry no World identity: a fresh world starts them empty.
void ResetSharedInstances() {
  Zelvo::RaceManager::instance = nullptr;
  Zelvo::RankManager::instance = nullptr;
  Zelvo::RaceUI::instance = nullptr;
  Zelvo::CameraManager::instance = nullptr;
  RaceGlobalData::_racesStartUp = nullptr;
  KavoAds::_KavoAds = nullptr;
  AnalyticsCall::analyticsEventsFirebase = nullptr;
  SoundXYZ::_soundhandler = nullptr;
  // The mute flag and the listener's pause and volume are plain static values, so without this a
  // game that ended muted or paused would silence the next world too.
  SoundXYZ::IsSoundMuted = false;
  Setting_Manager::setting_Manager = nullptr;
  rl::AudioListener::pause = false;
  rl::AudioListener::volume = 1;
}

// The track's own surfaces: what a racer stands on (the barriers and scenery excluded).
bool IsTrackSurface(const rl::GameObject& go) {
  // The match is on the exact object name. A surface with a name outside this list is invisible to
  // GroundBelow, and so to the check for racers under the road.
  const std::string& n = go.name();
  return n == "Road" || n == "Kerbs" || n == "Verge" || n == "Gravel" || n == "Terrain" || n == "Ground";
}

// One bad component is enough to fail, and an infinite value fails as well as a NaN.
bool Finite(const rl::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The stand-in opponent: a body box, two ray-cast wheels with their effects and the AI rider. Its
// root rides kDevBikeRideHeight above the ground, like the player's bike, so both fit one grid.
rl::GameObject& OpponentTemplate(rl::World& world, int index, float topSpeedKph) {
  // Parts are lowered by as much as the root is raised. With the root at ride height h, a wheel
  // holder at -(h - 0.6) ends up 0.6 m above the road whatever h is.
  constexpr float kDrop = kDevBikeRideHeight - 0.6f;  // from the opponents' 0.6 m root height
  rl::GameObject& root = world.CreateTemplate("Opponent" + std::to_string(index));
  auto& box = root.AddComponent<rl::BoxCollider>();
  box.size = {0.4f, 0.5f, 1.8f};
  // Half the box height is 0.25, so its underside lies at 0.25 - kDrop - 0.25 = -kDrop, level with
  // the wheel holders.
  box.center = {0, 0.25f - kDrop, 0};
  root.AddComponent<rl::Rigidbody>().mass = 250;
  rl::WheelCollider* wheels[2] = {};
  rl::Transform* meshes[2] = {};
  for (int w = 0; w < 2; ++w) {
    const float z = w == 0 ? 0.75f : -0.75f;
    rl::GameObject& holder = world.CreateTemplate(w == 0 ? "FrontWheel" : "RearWheel", &root.transform());
    holder.transform().set_localPosition({0, -kDrop, z});
    wheels[w] = &holder.AddComponent<rl::WheelCollider>();
    // Radius and suspension travel add up to 0.65 m, slightly more than the 0.6 m from holder to
    // road, which leaves the wheel 0.05 m of spare reach at the starting height.
    wheels[w]->radius = 0.35f;
    wheels[w]->suspensionDistance = 0.3f;
    wheels[w]->forceAppPointDistance = 0.5f;
    holder.AddComponent<Zelvo::Wheels>();
    // The visible wheel is a sibling of the collider's holder and not its child; the controller
    // gets both as separate references below.
    rl::GameObject& mesh = world.CreateTemplate(w == 0 ? "FrontMesh" : "RearMesh", &root.transform());
    mesh.transform().set_localPosition({0, -kDrop, z});
    meshes[w] = &mesh.transform();
  }
  auto& bike = root.AddComponent<Zelvo::Motorbike_Controller>();
  bike._speedUnit = Zelvo::SpeedUnit::KPH;
  bike.topSpeed = topSpeedKph;
  bike.controllable = false;  // until "GO!"
  bike.centerOfMass = {0, -0.1f - kDrop, 0};
  bike.frontWheelCollider = wheels[0];
  bike.rearWheelCollider = wheels[1];
  bike.frontWheelTransform = meshes[0];
  bike.rearWheelTransform = meshes[1];
  root.AddComponent<Zelvo::Statistics>().racerDetails.vehicleName = "Stand-in";
  root.AddComponent<Zelvo::ProgressTracker>();
  root.AddComponent<Zelvo::OpponentControl>().difficulty = Zelvo::AiDifficulty::Hard;
  return root;
}

}  // namespace

std::string Faults::Summary() const {
  // The counts are complete, but the lines are only a sample: each kind stops adding lines at a
  // limit while its count goes on.
  std::string s = std::to_string(nanPositions) + " NaN position(s), " + std::to_string(belowTrack) +
                  " below the road, " + std::to_string(launches) + " launch(es) off a crashed bike, " +
                  std::to_string(tailStands) + " tail stand(s)";
  for (const std::string& l : lines) s += "\n  " + l;
  return s;
}

// Both early lookups come before the first change to the world, so a menu or other scene without a
// route or grid passes through untouched.
bool InstallStandInRace(rl::World& world) {
  rl::GameObject* path = world.Find("Path");
  rl::GameObject* grid = world.Find("StartingGrid");
  if (!path || !grid || !path->GetComponent<Zelvo::WaypointCircuit>()) return false;
  // The track's grid stands just past the finish line; each slot is raised to a bike's ride height
  // over the road under it.
  for (rl::Transform* slot : grid->transform().children()) {
    // The ray starts 5 m above the slot and is 20 m long, so it finds road from 5 m above to 15 m
    // below it. With no hit the slot keeps its own height and is still raised by the ride height.
    rl::Vector3 q = slot->position();
    rl::RaycastHit hit;
    if (rl::Physics::Raycast(q + rl::Vector3(0, 5, 0), rl::Vec3::down, hit, 20,
                             rl::Physics::DefaultRaycastLayers, rl::QueryTriggerInteraction::Ignore))
      q.y = hit.point.y;
    slot->set_position(q + rl::Vector3(0, kDevBikeRideHeight, 0));
  }

  rl::GameObject& rig = world.CreateObject("StandInRace");
  world.CreateObject("Surfaces", &rig.transform()).AddComponent<Zelvo::SurfaceManager>();
  world.CreateObject("Skidmarks", &rig.transform()).AddComponent<Zelvo::Skidmark>();
  rig.AddComponent<Zelvo::RankManager>();
  // The director before the race manager: the manager wires the spawned bike into it.
  RaceGlobalData& director =
      world.CreateObject("RaceGlobalData", &rig.transform()).AddComponent<RaceGlobalData>();
  Zelvo::RaceUI& ui = world.CreateObject("RaceUI", &rig.transform()).AddComponent<Zelvo::RaceUI>();
  director._raceUI = &ui;
  rl::GameObject& cam = world.CreateObject("PlayerCam", &rig.transform());
  cam.AddComponent<rl::Camera>();
  cam.AddComponent<BikeCamera>();
  director.PlayerCam = cam.handle();

  // The bike templates: the loader finds no bike list here, so the manager gets them right after.
  world.CreateObject("DataLoader", &rig.transform()).AddComponent<Zelvo::DataLoader>();
  Zelvo::RaceManager& race =
      world.CreateObject("RaceManager", &rig.transform()).AddComponent<Zelvo::RaceManager>();
  rl::GameObject& player = world.CreateTemplate("DevBike");
  // Sample, Racers and TracePlayer recognise the player by this tag alone, so without it Player()
  // would return an empty state.
  player.set_tag("Player");
  player.AddComponent<DevBikeAssembly>();
  player.AddComponent<Zelvo::Statistics>().racerDetails.vehicleName = "DevBike";
  player.AddComponent<Zelvo::ProgressTracker>();
  race.playerCar = player.handle();
  race.opponentCars.clear();
  // Top speeds step by 4 km/h: 46, 50, 54, 58 and 62, so the opponents spread out instead of
  // riding as one pack.
  for (int i = 0; i < 5; ++i)
    race.opponentCars.push_back(OpponentTemplate(world, i, 46.0f + 4.0f * float(i)).handle());
  race.pathContainer = &path->transform();
  race.spawnpointContainer = &grid->transform();
  race._playerSpawnPosition = Zelvo::PlayerSpawnPosition::Randomized;
  // Checkpoints are optional, unlike the route and the grid: a track without them still gets its
  // race.
  if (rl::GameObject* checkpoints = world.Find("Checkpoints"))
    race.checkpointContainer = &checkpoints->transform();
  return true;
}

// ---- the harness ----

RaceHarness::RaceHarness(const HarnessOptions& options) : options_(options) {
  ResetSharedInstances();
  rl::Input::Reset();
  rl::Time::set_timeScale(1);
  rl::Random::InitState(options_.seed);
  // The memory store replaces whatever an earlier harness left before a file is opened, so an old
  // database is let go first and a run without a data folder starts with no saved career.
  rl::PrefStore::Instance() = rl::PrefStore();
  if (!options_.dataDir.empty())
    rl::PrefStore::Instance() = rl::PrefStore(options_.dataDir / std::string(rl::PrefStore::kFileName));
  redline::KeepOneHeapArena();
  redline::PrepareGameData(REDLINE_ASSETS_DIR, std::string(REDLINE_BINARY_DIR) + "/generated");
  // Content as a headless game run builds it (no tree meshes, sound samples left in their files).
  redline::SetContentForHeadlessRun(true);
  world_ = std::make_unique<rl::World>();
  rl::AppOptions app;
  app.headless = true;
  app.autopilot = options_.autopilot;
  app.seed = options_.seed;
  app.frameTime = options_.frameTime;
  redline::InstallGameSystems(*world_, app);
  // The harness's player closes an interstitial after a second (the game stands still under it).
  if (rl::AdsLayer* ads = world_->GetSystem<rl::AdsLayer>())
    ads->settings().interstitialAutoClose = kInterstitialSeconds;
  // A scene read in the background is waited for, so the frames between a results button and the
  // next race are the same on every run, and a seed reproduces a whole career.
  rl::SceneManager::set_waitForLoads(true);
}

// The scene goes first, while the world, the shared instances and the store are still there for
// components that use them as they shut down. The store is replaced last, so anything saved on the
// way out still reaches the old one.
RaceHarness::~RaceHarness() {
  world_->UnloadScene();
  world_.reset();
  ResetSharedInstances();
  rl::Time::set_timeScale(1);
  // Close the database file; later tests get a store in memory.
  rl::PrefStore::Instance() = rl::PrefStore();
}

// Only these three keys are written; other stored values stay. LoadLevel writes CurrentLevel
// again, so the level passed there replaces the one given here.
void RaceHarness::SetCareer(int currentLevel, int unlockedLevel, int coins) {
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  prefs.SetInt(rl::keys::CurrentLevel, currentLevel);
  prefs.SetInt(rl::keys::UnlockedLevel, unlockedLevel);
  prefs.SetInt(rl::keys::TotalCoins, coins);
}

int RaceHarness::GetInt(std::string_view key, int def) const {
  return rl::PrefStore::Instance().GetInt(key, def);
}
float RaceHarness::GetFloat(std::string_view key, float def) const {
  return rl::PrefStore::Instance().GetFloat(key, def);
}
bool RaceHarness::HasKey(std::string_view key) const { return rl::PrefStore::Instance().HasKey(key); }

bool RaceHarness::LoadLevel(int level) {
  // A level without a scene fails here, before the stored career is touched.
  const char* scene = RaceGlobalData::SceneForLevel(level);
  if (!scene) return false;
  // Stored before the load, so that code reading the career level while the scene starts finds the
  // new one.
  rl::PrefStore::Instance().SetInt(rl::keys::CurrentLevel, level);
  return LoadScene(scene);
}

bool RaceHarness::LoadScene(std::string_view name) {
  if (!rl::SceneManager::LoadScene(name)) return false;
  AfterFrame();
  return activeScene() == name;
}

std::string RaceHarness::activeScene() const { return rl::SceneManager::GetActiveScene().name; }

void RaceHarness::Frame() {
  world_->Frame(options_.frameTime);
  AfterFrame();
}

void RaceHarness::RunFrames(int count) {
  for (int i = 0; i < count; ++i) Frame();
}

bool RaceHarness::RunUntil(const std::function<bool()>& done, double maxSeconds) {
  // The limit is a point on the game clock, fixed once at the start. The condition is tested
  // before the limit, so it may hold without any frame being run, and success on the very last
  // frame still counts.
  const double end = world_->clock().time + maxSeconds;
  while (!done()) {
    if (world_->clock().time >= end) return false;
    Frame();
  }
  return true;
}

// Starts again from zero with each scene, so times in fault lines collected over several scenes
// are relative to the scene they happened in.
double RaceHarness::levelTime() const { return world_->clock().time - world_->clock().levelLoadTime; }

// The scene check must come first, or the new scene's first state and racers would be added to the
// old records and then wiped. onFrame comes last so a callback sees this frame's samples.
void RaceHarness::AfterFrame() {
  if (world_->currentScene() != scene_) SceneChanged();
  RecordState();
  if (options_.sample) Sample();
  if (onFrame) onFrame();
}

void RaceHarness::SceneChanged() {
  scene_ = world_->currentScene();
  tracked_.clear();
  transitions_.clear();
  sceneHasRace_ = world_->FindObjectOfType<Zelvo::RaceManager>() != nullptr;
  if (!sceneHasRace_) InstallStandInRace(*world_);
}

Zelvo::RaceManager* RaceHarness::race() const { return Zelvo::RaceManager::instance.get(); }
RaceGlobalData* RaceHarness::director() const { return RaceGlobalData::_racesStartUp.get(); }

// Stores a state only when the race state or one of the two flags differs from the last entry. A
// hundred frames on the grid leave one entry, stamped with the first of them.
void RaceHarness::RecordState() {
  const Zelvo::RaceManager* rm = race();
  if (!rm) return;
  Transition now{levelTime(), world_->clock().frameCount, rm->_raceState, rm->raceStarted, rm->raceCompleted};
  if (!transitions_.empty()) {
    const Transition& last = transitions_.back();
    if (last.state == now.state && last.started == now.started && last.completed == now.completed) return;
  }
  transitions_.push_back(now);
}

void RaceHarness::Sample() {
  // Crashed bikes are gathered in a pass of their own, because WatchLaunch may need one that the
  // second pass would only reach after the racer being checked. The pointers are meant for this
  // frame only.
  crashed_.clear();
  world_->ForEachComponent([&](rl::Component& c) {
    auto* b = dynamic_cast<BikeControl*>(&c);
    if (b && b->crash && !b->gameObject().isTemplate() && b->gameObject().activeInHierarchy())
      crashed_.push_back(&b->gameObject());
  });
  world_->ForEachComponent([&](rl::Component& c) {
    auto* s = dynamic_cast<Zelvo::Statistics*>(&c);
    if (!s || s->gameObject().isTemplate() || !s->gameObject().activeInHierarchy()) return;
    rl::GameObject& go = s->gameObject();
    const rl::Vector3 p = go.transform().position();
    // The lookup creates the entry on first sight, and an empty name marks it as new until the
    // name is filled in just below.
    RacerState& r = tracked_[go.id().Key()];
    const bool fresh = r.name.empty();
    r.name = s->racerDetails.racerName.empty() ? go.name() : s->racerDetails.racerName;
    r.player = go.CompareTag("Player");
    // The racer is skipped for the rest of this frame, so its last good position is kept. The
    // count goes up per racer and frame: one racer broken for 60 frames adds 60, but only the
    // first five get a line.
    if (!Finite(p)) {
      if (faults_.nanPositions++ < 5)
        faults_.lines.push_back(r.name + ": position is not a number at " + std::to_string(levelTime()) +
                                " s");
      return;
    }
    const Zelvo::ProgressTracker* tracker = go.GetComponent<Zelvo::ProgressTracker>();
    const float progress = tracker ? tracker->progressDistance : 0.0f;
    // Progress is compared with the last stored mark, not the last frame, so slow creeping still
    // counts: from a mark of 10.0, 10.4 and 10.8 change nothing and 11.0 resets the timer. A racer
    // that falls back from 50 to 20 must pass 51 before it counts as advancing again.
    if (fresh || progress >= r.progress + 1.0f) {
      r.progress = progress;
      r.lastAdvance = levelTime();
    }
    r.position = p;
    {
      const rl::Rigidbody* body = go.GetComponent<rl::Rigidbody>();
      const rl::Vector3 v = body ? body->velocity() : rl::Vector3(0);
      const RacerState::Moment m{levelTime(), p, v};
      constexpr size_t kFrames = 120;
      if (r.recent.size() < kFrames)
        r.recent.push_back(m);
      else
        r.recent[r.recentNext] = m;
      // The index moves in step with the filling, so it is back at 0 when the 120th entry goes in.
      // From then on it points at the oldest entry, the next to be overwritten.
      r.recentNext = (r.recentNext + 1) % kFrames;
      WatchLaunch(go, r, v);
      WatchTail(go, r, v);
    }
    r.lap = s->lap;
    r.rank = s->rank;
    // The place the race pays for is the order of arrival at the line (worked out below, once every
    // racer of this frame is read); the live rank can change in the very frame of the finish, as
    // the ranking sorts the finished racers by how far they have ridden.
    if (s->finishedRace && !r.finished) r.finishRank = -1;
    // Updated after the test above, which needs last frame's value to see the moment of finishing.
    // The -1 set there asks the loop after this pass for a place.
    r.finished = s->finishedRace;
    r.totalTime = s->totalTimeCounter;
    r.bestLap = s->bestLapCounter;
    // The object's index staggers the ray casts so racers are not all checked in one frame. With
    // 10, index 3 is due on frames 7, 17 and 27, as 7 + 3 divides by 10. Zero or less turns the
    // check off.
    if (options_.belowTrackEvery <= 0 ||
        (world_->clock().frameCount + int64_t(go.id().index)) % options_.belowTrackEvery)
      return;
    float ground = 0;
    // A bike's root rides 0.6 to 0.85 m above the road; well under the surface means it went through.
    if (GroundBelow(p, ground) && ground > p.y + 0.5f) {
      // Counts checks and not falls: at 60 frames a second and one check in ten, a racer under the
      // road for a second adds about six.
      if (faults_.belowTrack++ < 5)
        faults_.lines.push_back(r.name + ": " + std::to_string(ground - p.y) + " m under the road at " +
                                std::to_string(levelTime()) + " s");
      if (!r.historyShown) {
        // How it got there: every sixth frame of the two seconds before, oldest first.
        r.historyShown = true;
        const size_t n = r.recent.size();
        for (size_t k = 0; k < n; k += 6) {
          // Starts at the oldest entry whether or not the ring is full. With 50 entries the index
          // is 50 and (50 + 0) % 50 gives 0; with 120 and an index of 30 it gives 30.
          const RacerState::Moment& m = r.recent[(r.recentNext + k) % n];
          char line[160];
          std::snprintf(line, sizeof line, "    %.3f s at (%.2f, %.2f, %.2f) moving (%.1f, %.1f, %.1f) m/s",
                        m.time, double(m.position.x), double(m.position.y), double(m.position.z),
                        double(m.velocity.x), double(m.velocity.y), double(m.velocity.z));
          faults_.lines.push_back(line);
        }
      }
    }
  });
  // A place is one plus the finished racers with a shorter time, worked out once and then kept.
  // Times of 90.1, 90.4 and 90.4 with live ranks 1, 2 and 3 give places 1, 2 and 3. It waits for
  // the full pass because two racers can finish in one frame.
  for (auto& [id, r] : tracked_) {
    if (r.finishRank != -1) continue;
    r.finishRank = 1;
    for (const auto& [otherId, other] : tracked_)
      // A dead heat (the same race time) goes the game's way: the racer it ranked first.
      if (otherId != id && other.finished &&
          (other.totalTime < r.totalTime || (other.totalTime == r.totalTime && other.rank < r.rank)))
        ++r.finishRank;
  }
}

void RaceHarness::WatchLaunch(rl::GameObject& racer, RacerState& r, const rl::Vector3& velocity) {
  // The gap between 1 and 6 m/s keeps a wavering throw from counting twice. Upward speeds of 7, 3,
  // 6.5, 0.5 and 6.2 near a crashed bike count two launches, at 7 and at 6.2.
  if (velocity.y < 1.0f) r.rising = false;  // came back down: the next throw counts again
  if (r.rising || velocity.y < kLaunchSpeed) return;
  for (const rl::GameObject* bike : crashed_) {
    // A crashed racer is in the list itself, at distance zero, and must not count as its own
    // cause.
    if (bike == &racer) continue;
    const float apart = glm::length(bike->transform().position() - racer.transform().position());
    if (apart > kLaunchReach) continue;
    r.rising = true;
    ++faults_.launches;
    // Takes the speed in the frame the throw is counted; a higher speed later in the same throw is
    // not looked at.
    faults_.highestLaunch = std::max(faults_.highestLaunch, velocity.y);
    // The limit covers lines of every kind, including the history of a fall, so a launch can raise
    // the count without adding a line.
    if (faults_.lines.size() < 10) {
      char line[160];
      std::snprintf(line, sizeof line, "%s: thrown up at %.1f m/s %.1f m from the crashed %s at %.2f s",
                    r.name.c_str(), double(velocity.y), double(apart), bike->name().c_str(), levelTime());
      faults_.lines.push_back(line);
    }
    // One throw is one launch, charged to the first crashed bike found within reach, which need
    // not be the nearest.
    return;
  }
}

void RaceHarness::WatchTail(rl::GameObject& racer, RacerState& r, const rl::Vector3& velocity) {
  const BikeControl* bike = racer.GetComponent<BikeControl>();
  const rl::Vector3 nose = racer.transform().forward();
  // The absolute value treats nose up and nose down alike. A forward y of 0.8 is about 53 degrees
  // and passes the limit, 0.7 is about 44 and does not. The clamp keeps rounding just above 1 from
  // making asin return NaN.
  const float pitch = glm::degrees(std::asin(std::clamp(std::fabs(nose.y), 0.0f, 1.0f)));
  const bool standing = bike && !bike->crash && pitch > kTailPitch && glm::length(velocity) < 1.0f;
  if (!standing) {
    r.tailSince = -1;
    r.tailCounted = false;
    return;
  }
  // Set once per stand, so a bike upright from 12.0 s is counted at 15.0 s. A single frame that
  // breaks the pose starts the wait over and allows a new count.
  if (r.tailSince < 0) r.tailSince = levelTime();
  if (r.tailCounted || levelTime() - r.tailSince < kTailSeconds) return;
  r.tailCounted = true;
  ++faults_.tailStands;
  if (faults_.lines.size() < 10) {
    const rl::Vector3 p = racer.transform().position();
    char line[160];
    std::snprintf(line, sizeof line,
                  "%s: on its tail (pitched %.0f degrees) at (%.1f, %.1f, %.1f) since %.2f s", r.name.c_str(),
                  double(pitch), double(p.x), double(p.y), double(p.z), r.tailSince);
    faults_.lines.push_back(line);
  }
}

bool RaceHarness::GroundBelow(const rl::Vector3& p, float& height) const {
  // Covers 60 m above the point to 140 m below, so a road over a fallen racer is found as well.
  // All hits are needed because the racer's own collider or scenery may come first. The height is
  // written only on success.
  const std::vector<rl::RaycastHit> hits =
      rl::Physics::RaycastAll(p + rl::Vector3(0, 60, 0), rl::Vec3::down, 200,
                              rl::Physics::DefaultRaycastLayers, rl::QueryTriggerInteraction::Ignore);
  for (const rl::RaycastHit& hit : hits) {  // nearest (highest) first
    if (!hit.collider || !IsTrackSurface(hit.collider->gameObject())) continue;
    height = hit.point.y;
    return true;
  }
  return false;
}

// Joins live component values with what Sample remembered. With sampling off there is nothing
// remembered, so finishRank and lastAdvance stay 0 and StuckRacers measures from the scene's
// start.
std::vector<RacerState> RaceHarness::Racers() const {
  std::vector<RacerState> out;
  for (Zelvo::Statistics* s : world_->FindObjectsOfType<Zelvo::Statistics>()) {
    auto it = tracked_.find(s->gameObject().id().Key());
    RacerState r = it != tracked_.end() ? it->second : RacerState{};
    if (r.name.empty()) r.name = s->racerDetails.racerName;
    r.player = s->gameObject().CompareTag("Player");
    r.position = s->transform().position();
    // The live distance replaces the tracked one, which moves only in steps of at least a metre.
    if (const auto* t = s->GetComponent<Zelvo::ProgressTracker>()) r.progress = t->progressDistance;
    r.lap = s->lap;
    r.rank = s->rank;
    r.finished = s->finishedRace;
    r.totalTime = s->totalTimeCounter;
    r.bestLap = s->bestLapCounter;
    out.push_back(r);
  }
  return out;
}

// Without a player in the scene this gives a default state, recognisable by its player flag being
// false.
RacerState RaceHarness::Player() const {
  for (const RacerState& r : Racers())
    if (r.player) return r;
  return {};
}

std::vector<RacerState> RaceHarness::StuckRacers(double seconds) const {
  std::vector<RacerState> out;
  for (const RacerState& r : Racers())
    if (!r.finished && levelTime() - r.lastAdvance > seconds) out.push_back(r);
  return out;
}

// ---- the race flow ----

void RaceHarness::SkipIntro() {
  // A bound skip button is preferred, so the scene's own wiring is exercised. A button with no
  // listeners would do nothing when invoked, hence the size check before falling back to the
  // director.
  RaceGlobalData* d = director();
  if (!d) return;
  if (d->skipButton)
    if (rl::Button* b = d->skipButton->GetComponent<rl::Button>(); b && b->onClick.size() > 0) {
      b->onClick.Invoke();
      return;
    }
  d->GamePlayAfterCutscene();
}

bool RaceHarness::RunToGreen(double maxSeconds, bool skipIntro) {
  // The race manager spawns the field in its first frame; the intro starts with the scene.
  if (!RunUntil([&] { return race() && !race()->spawnpoints.empty(); }, 5)) return false;
  // Skipping is left out once the countdown or the race has begun, as the intro is then already
  // over. The time limit below starts here, on top of the up to 5 s spent waiting for the field.
  if (skipIntro && !race()->raceStarted && !race()->startCountdown) SkipIntro();
  return RunUntil([&] { return race() && race()->raceStarted; }, maxSeconds);
}

bool RaceHarness::RunToFinish(double maxSeconds) {
  return RunUntil([&] { return race() && race()->raceCompleted; }, maxSeconds);
}

bool RaceHarness::RunToResults(double maxSeconds) {
  return RunUntil([&] { return race() && race()->_raceState == Zelvo::RaceState::Complete; }, maxSeconds);
}

// Stops at the first phase that fails. maxSeconds limits only the ride itself; with the defaults
// the whole call can take 5 + 120 + 600 + 30 = 755 s of game time.
bool RaceHarness::RunRace(double maxSeconds, bool skipIntro) {
  return RunToGreen(120, skipIntro) && RunToFinish(maxSeconds) && RunToResults();
}

// Read racers and transitions before calling this: on success the scene has changed and AfterFrame
// has cleared them.
bool RaceHarness::Leave(Exit how, double maxRealSeconds) {
  RaceGlobalData* d = director();
  if (!d) return false;
  // Taken before the press, in case the control switches scenes straight away.
  const int before = world_->currentScene();
  // The results buttons as the scene binds them; the director's operation when none is bound.
  auto press = [](const rl::Handle<rl::GameObject>& button, const std::function<void()>& fallback) {
    if (button)
      if (rl::Button* b = button->GetComponent<rl::Button>(); b && b->onClick.size() > 0) {
        b->onClick.Invoke();
        return;
      }
    fallback();
  };
  switch (how) {
    case Exit::NextLevel:
      press(d->NextButton, [d] { d->NextLevel(); });
      break;
    case Exit::Restart:
      d->Restart();
      break;
    case Exit::Home:
      d->Home();
      break;
  }
  // Scene loads in the background finish on the main thread at the end of a frame.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxRealSeconds);
  // Compares scene numbers because a restart loads the same scene name again. The deadline is in
  // real time, since game time says nothing about how long a load takes.
  while (world_->currentScene() == before) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Frame();
    // Gives a background load some processor time instead of spinning through frames.
    if (world_->currentScene() == before) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

TraceWindow TraceWindowFrom(const char* variable) {
  TraceWindow w;
  // All three numbers are needed: "2,10,15.5" traces 10 to 15.5 s of number 2, while "2,10" puts
  // which back to -1.
  if (const char* env = std::getenv(variable))
    if (std::sscanf(env, "%d,%lf,%lf", &w.which, &w.from, &w.to) != 3) w.which = -1;
  return w;
}

void RaceHarness::TraceBetween(bool on, double from, double to) {
  // There is one callback slot, so switching a trace on or off also drops a test's own onFrame.
  onFrame = nullptr;
  if (on)
    onFrame = [this, from, to] {
      if (levelTime() >= from && levelTime() <= to) TracePlayer();
    };
}

void RaceHarness::TracePlayer() const {
  rl::GameObject* p = world_->FindWithTag("Player");
  const rl::Rigidbody* rb = p ? p->GetComponent<rl::Rigidbody>() : nullptr;
  const BikeControl* bike = p ? p->GetComponent<BikeControl>() : nullptr;
  // Prints nothing unless the player has both a body and a BikeControl, so a trace may start
  // before the bike has spawned.
  if (!rb || !bike) return;
  const rl::Vector3 x = rb->position(), v = rb->velocity(), w = rb->angularVelocity();
  const rl::Vector3 e = rl::Quat::EulerAngles(rb->rotation());
  std::printf(
      "%.3f s at (%.3f, %.3f, %.3f) moving (%.2f, %.2f, %.2f) spin (%.2f, %.2f, %.2f) turned (%.1f, %.1f, "
      "%.1f)%s%s "
      "speed %.1f state %d",
      levelTime(), x.x, x.y, x.z, v.x, v.y, v.z, w.x, w.y, w.z, e.x, e.y, e.z,
      bike->grounded ? " grounded" : "", bike->crash ? " crashed" : "", bike->speed,
      race() ? int(race()->_raceState) : -1);
  if (const Zelvo::Statistics* s = p->GetComponent<Zelvo::Statistics>())
    std::printf(" | still %.1f s, no headway %.1f s (best %.0f m)%s", s->stillTimer, s->headwayTimer,
                s->bestProgress, s->finishedRace ? ", finished" : "");
  for (const WheelComponent& wc : bike->wheels)
    if (const rl::WheelCollider* col = wc.collider.get()) {
      rl::WheelHit hit;
      if (col->GetGroundHit(hit))
        std::printf(" | wheel on %s, compressed %.3f, load %.0f N",
                    hit.collider ? hit.collider->gameObject().name().c_str() : "?", col->compression(),
                    hit.force);
      else
        std::printf(" | wheel in the air");
    }
  // The line is built from several prints, and only this one ends it.
  std::printf("\n");
}

}  // namespace wholegame
