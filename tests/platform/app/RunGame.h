// RunGame: runs the real `redline` executable in a child process with a script and a fresh data
// folder, and hands back its exit code and what it printed, for the tests of the developer
// options (the script player, the headless boot).
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace apptest {

struct RunResult {
  int exitCode = -1;
  std::string out, err;
};

// A folder of its own per test, removed afterwards.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name)
      if (c == '/') c = '-';
    path = std::filesystem::temp_directory_path() /
           ("redline-apptest-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

inline std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Starts build/release/redline with `args` from the source tree (so it finds assets/), output
// captured in files under `dir`; the child's id, or 0 when it could not be started.
inline pid_t StartRedline(const std::vector<std::string>& args, const std::filesystem::path& dir) {
  const std::string exe = REDLINE_BINARY_DIR "/redline";
  std::vector<std::string> all{exe};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string outFile = (dir / "stdout.txt").string(), errFile = (dir / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions,
                                       std::filesystem::path(REDLINE_ASSETS_DIR).parent_path().c_str());
  pid_t pid = 0;
  const bool started = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!started) {
    ADD_FAILURE() << "cannot start " << exe;
    return 0;
  }
  return pid;
}

// Waits for a child started by StartRedline and hands back its exit code (128 + the signal when
// a signal ended it) and what it printed.
inline RunResult Finish(pid_t pid, const std::filesystem::path& dir) {
  RunResult r;
  if (pid == 0) return r;
  int status = 0;
  waitpid(pid, &status, 0);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = ReadAll(dir / "stdout.txt");
  r.err = ReadAll(dir / "stderr.txt");
  return r;
}

// Runs build/release/redline with `args` to its end.
inline RunResult RunRedline(const std::vector<std::string>& args, const std::filesystem::path& dir) {
  return Finish(StartRedline(args, dir), dir);
}

}  // namespace apptest
