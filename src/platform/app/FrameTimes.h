// FrameTimes: the frame lengths of a `--bench` run and their summary (platform-internal record).
//
// Created by RunApp when the run was asked to measure itself; it keeps the real (wall-clock) length
// of every frame in seconds, room for them reserved up front so that recording allocates nothing
// per frame. The summary leaves out a warm-up (the first frames load the scene and compile
// shaders) and gives the median, 90th and 99th percentile frame times in milliseconds and the mean
// frame rate (frames over the time they took).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace rl {

struct FrameTimeSummary {
  size_t frames = 0;  // frames summarised (after the warm-up)
  double medianMs = 0, p90Ms = 0, p99Ms = 0;
  double meanFps = 0;
};

class FrameTimes {
 public:
  static constexpr size_t kWarmUpFrames = 60;

  explicit FrameTimes(size_t expectedFrames = 20000) { seconds_.reserve(expectedFrames); }
  void Add(double seconds) { seconds_.push_back(seconds); }
  size_t size() const noexcept { return seconds_.size(); }

  // Nearest-rank percentiles over the frames after the first `warmUp`; all zero when none are left.
  FrameTimeSummary Summarise(size_t warmUp = kWarmUpFrames) const;
  // One log line: "Frame time over N frames (first 60 left out): median … ms, p90 … ms, p99 … ms,
  // mean … fps", or a line saying the run was too short.
  std::string Report(size_t warmUp = kWarmUpFrames) const;

 private:
  std::vector<double> seconds_;
};

// One log line with the process's peak resident size so far, from /proc/self/status: "Peak
// resident memory: 312.4 MB"; empty where the system does not say.
std::string PeakResidentReport();

}  // namespace rl
