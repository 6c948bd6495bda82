// Log: the game's diagnostic output. Plain text lines with no levels; the app prints them to
// stdout, tests capture them with LogCapture. Safe to call from any thread (lines never interleave).
//
//   rl::Log("Race started");
//   rl::LogCapture cap;  ...  EXPECT_TRUE(cap.Contains("Race started"));
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

// Writes one line to the current sinks (stdout unless a LogCapture is active and silent).
void Log(std::string_view line);

// Collects every line logged while it lives. Captures nest; the innermost decides whether lines
// still reach stdout (echo = false keeps test output quiet). A line logged again and again in a
// row (a diagnostic written every frame) is kept once with its count: Lines and Count see every
// repeat, the capture's memory does not grow with them.
class LogCapture {
 public:
  explicit LogCapture(bool echo = false);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> Lines() const;
  bool Contains(std::string_view fragment) const;  // any line containing the fragment
  int Count(std::string_view fragment) const;      // lines containing the fragment
  void Clear();

 private:
  friend void Log(std::string_view line);
  struct Run {
    std::string line;
    size_t repeats;  // consecutive times it was logged
  };
  std::vector<Run> runs_;
  bool echo_;
  LogCapture* outer_;
};

}  // namespace rl
