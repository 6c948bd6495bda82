/*
 * Condenses recorded frame lengths into percentiles and a mean rate, and formats them, like the
 * process's peak memory, as log lines. Report calls Summarise and words a run that was too short
 * differently.
 */
#include "platform/app/FrameTimes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace rl {

FrameTimeSummary FrameTimes::Summarise(size_t warmUp) const {
  FrameTimeSummary s;
  // Past this point at least one frame is left, so n - 1 below cannot wrap round.
  if (seconds_.size() <= warmUp) return s;
  std::vector<double> sorted(seconds_.begin() + std::ptrdiff_t(warmUp), seconds_.end());
  std::sort(sorted.begin(), sorted.end());
  const size_t n = sorted.size();
  // Nearest rank: the smallest value with at least p of the frames at or below it.
  auto rank = [&](double p) { return sorted[std::min(n - 1, size_t(std::ceil(p * double(n))) - 1)]; };
  s.frames = n;
  // With ten frames left, rank picks sorted[4] here, sorted[8] for p90 and sorted[9] for p99.
  s.medianMs = rank(0.5) * 1000.0;
  s.p90Ms = rank(0.9) * 1000.0;
  s.p99Ms = rank(0.99) * 1000.0;
  double total = 0;
  for (double t : sorted) total += t;
  s.meanFps = total > 0 ? double(n) / total : 0;
  return s;
}

std::string FrameTimes::Report(size_t warmUp) const {
  const FrameTimeSummary s = Summarise(warmUp);
  char line[200];
  if (s.frames == 0) {
    std::snprintf(line, sizeof line,
                  "Frame time: only %zu frames ran, not more than the %zu left out to warm up",
                  seconds_.size(), warmUp);
  } else {
    std::snprintf(line, sizeof line,
                  "Frame time over %zu frames (first %zu left out): median %.2f ms, p90 %.2f ms, p99 %.2f "
                  "ms, mean %.1f fps",
                  s.frames, warmUp, s.medianMs, s.p90Ms, s.p99Ms, s.meanFps);
  }
  return line;
}

std::string PeakResidentReport() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) {
      char out[80];
      // Skips the six characters of the label; atof passes over the blanks and stops at the unit.
      // 524288 kB gives 512.0 MB.
      std::snprintf(out, sizeof out, "Peak resident memory: %.1f MB", std::atof(line.c_str() + 6) / 1024.0);
      return out;
    }
  return {};
}

}  // namespace rl
