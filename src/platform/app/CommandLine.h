// CommandLine: the options of the `redline` executable. Players never need any of them; tests,
// benchmarks and developers do.
//
//   redline [--headless] [--scene NAME] [--frames N | --seconds S] [--seed N] [--autopilot]
//           [--screenshot FILE] [--data-dir DIR] [--check-data] [--frame-time S] [--size WxH]
//           [--bench] [--quality N] [--post on|off] [--script FILE]
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace rl {

// The shortest headless frame (--frame-time): 10,000 frames per second of game time.
inline constexpr double kMinFrameTime = 1e-4;

struct AppOptions {
  bool headless = false;
  std::string scene;                 // start here instead of the splash (build index 0)
  std::optional<int64_t> frames;     // stop after this many frames
  std::optional<double> seconds;     // stop after this much game time (scaled)
  std::optional<uint64_t> seed;      // fixes the random generator
  bool autopilot = false;            // a built-in rider drives the player's bike
  std::filesystem::path screenshot;  // save the last frame as PNG
  std::filesystem::path dataDir;     // where the save database lives (empty: per-user folder)
  bool checkData = false;            // validate every data file and exit
  double frameTime = 1.0 / 60.0;     // headless fixed frame length, seconds
  int width = 1280, height = 720;    // window size
  bool bench = false;                // no frame pacing; print frame-time figures at the end
  std::optional<int> quality;  // quality tier 1…4 stored before the first scene (1: no post-processing)
  std::optional<bool> post;    // force every camera's post-processing on or off (unset: as the game sets it)
  std::filesystem::path script;  // play these steps through the input path, then exit (ScriptPlayer)
  bool help = false;
};

struct ParsedCommandLine {
  AppOptions options;
  std::string error;  // empty when the command line is valid
};

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);
std::string UsageText();

// Why the save database cannot live in `dir` (--data-dir): "" when it can. Creates the folder when
// it is missing; refuses a path that is not a folder or where no file can be written.
std::string DataDirProblem(const std::filesystem::path& dir);

}  // namespace rl
