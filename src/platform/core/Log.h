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
// still reach stdout (echo = false keeps test output quiet).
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
  std::vector<std::string> lines_;
  bool echo_;
  LogCapture* outer_;
};

}  // namespace rl
