#include "platform/core/Log.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace rl {
namespace {
std::mutex g_logMutex;
LogCapture* g_capture = nullptr;
}  // namespace

void Log(std::string_view line) {
  std::lock_guard lock(g_logMutex);
  bool echo = true;
  for (LogCapture* c = g_capture; c; c = c->outer_) {
    if (!c->runs_.empty() && c->runs_.back().line == line) {
      ++c->runs_.back().repeats;
    } else {
      c->runs_.push_back({std::string(line), 1});
    }
  }
  if (g_capture) echo = g_capture->echo_;
  if (echo) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    // A terminal sees each line at once; a pipe or file gets stdio's buffering (some of the
    // game's diagnostics are written every frame).
    static const bool interactive = isatty(fileno(stdout)) != 0;
    if (interactive) std::fflush(stdout);
  }
}

LogCapture::LogCapture(bool echo) : echo_(echo) {
  std::lock_guard lock(g_logMutex);
  outer_ = g_capture;
  g_capture = this;
}

LogCapture::~LogCapture() {
  std::lock_guard lock(g_logMutex);
  // Captures end in reverse order of creation; tolerate an out-of-order end by unlinking.
  LogCapture** p = &g_capture;
  while (*p && *p != this) p = &(*p)->outer_;
  if (*p) *p = outer_;
}

std::vector<std::string> LogCapture::Lines() const {
  std::lock_guard lock(g_logMutex);
  std::vector<std::string> out;
  for (const Run& r : runs_) out.insert(out.end(), r.repeats, r.line);
  return out;
}

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

int LogCapture::Count(std::string_view fragment) const {
  std::lock_guard lock(g_logMutex);
  size_t n = 0;
  for (const Run& r : runs_)
    if (r.line.find(fragment) != std::string::npos) n += r.repeats;
  return int(n);
}

void LogCapture::Clear() {
  std::lock_guard lock(g_logMutex);
  runs_.clear();
}

}  // namespace rl
