// RaceRig: the gameplay half of a race scene. Given the objects of a race scene being written (the
// static track: route ring, starting grid, finish line, gates, cameras, intro shots) it appends
// what makes the race play: the race manager with its settings, route, grid and racer templates,
// the data loader with the garage's bike list, the ranking, the director with its intro timeline,
// the race screen (a canvas with the race texts, gauges, steering controls, pause and results
// panels), the race camera manager and its cameras with the chase camera, the race sound manager
// with the countdown, checkpoint and crash sounds and the music playlist, the sound and settings
// handlers, the ads wrapper and analytics, the wheel-surface table and both skid-mark meshes.
//
// The chase camera becomes the scene's main camera: the track's own "MainCamera" is switched off
// (it stays in the file as the placement the writer chose).
//
// Used by WriteRaceScene (tools/trackgen); pure data out, deterministic. Units: metres, degrees,
// seconds of game time; UI in canvas units of a 1280 × 720 reference screen.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace redline::content {

// The ids the track part of the scene uses for what the rig points at.
struct RaceRigIds {
  std::string path = "path";                // the route ring's object (WaypointCircuit "route")
  std::string grid = "grid";                // the starting grid; its children are the slots
  std::string checkpoints = "checkpoints";  // the speed-trap gates' container
  std::string mainCamera = "maincamera";
  std::string startCamera = "startcamera";
  std::string endCamera = "endcamera";
  std::string minimapCamera = "minimapcamera";
  std::string introCamera = "introcamera";  // where the intro starts
  std::string introShots = "introshots";    // the intro fly-by's key shots, in order
  std::string finishLine = "finish";
};

// A bike's root rides this far above the ground point it is placed on (the garage bikes and the
// opponents share it, so one grid slot fits both).
inline constexpr float kRigRideHeight = 0.85f;

// Appends the gameplay objects to `objects` (the scene's "objects" array, track objects already
// in it) and switches the track's main camera off. `sceneName` is the scene's build-list name.
void AppendRaceRig(nlohmann::ordered_json& objects, const RaceRigIds& ids, const std::string& sceneName);

}  // namespace redline::content
