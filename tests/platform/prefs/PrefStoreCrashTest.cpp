// A writer process killed with SIGKILL at random moments never loses a write it acknowledged and
// never leaves a database that fails to open; one killed inside a batch leaves none of it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "PrefsTestSupport.h"
#include "platform/core/Log.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

extern char** environ;

namespace rl {
namespace {

namespace fs = std::filesystem;

// -1 means nothing of that kind was acknowledged yet, which makes the first round start at key 0.
struct Acks {
  int lastInt = -1, lastFloat = -1, lastText = -1;
  std::vector<std::string> strayLines;  // anything else the writer printed (e.g. a log line)
};

// Reads whole lines from `fd`, counting acknowledgements, until `want` of them arrived or EOF.
class AckReader {
 public:
  explicit AckReader(int fd) : fd_(fd) {}
  // Returns false at end of stream.
  bool ReadUntil(int want, Acks& acks) {
    // count_ runs over the reader's whole life, so `want` is a total and not a number of further
    // lines. Lines already buffered are used up before the next read, and those beyond `want` stay
    // for a later call.
    while (count_ < want) {
      const auto nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        Take(buffer_.substr(0, nl), acks);
        buffer_.erase(0, nl + 1);
        continue;
      }
      char chunk[4096];
      const ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      // Errors other than EINTR end the stream too. A last line cut off before its newline stays
      // in the buffer and is not counted as acknowledged.
      if (n <= 0) return false;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
    return true;
  }

 private:
  void Take(const std::string& line, Acks& acks) {
    ++count_;
    // The shortest acknowledgement is three characters, such as "i 0". Stray lines have been
    // counted as well, so they cannot make ReadUntil wait longer.
    if (line.size() < 3 || line[1] != ' ') {
      acks.strayLines.push_back(line);
      return;
    }
    const int n = std::stoi(line.substr(2));
    switch (line[0]) {
      case 'i':
        acks.lastInt = std::max(acks.lastInt, n);
        break;
      case 'f':
        acks.lastFloat = std::max(acks.lastFloat, n);
        break;
      case 's':
        acks.lastText = std::max(acks.lastText, n);
        break;
      default:
        acks.strayLines.push_back(line);
    }
  }

  int fd_;
  int count_ = 0;
  std::string buffer_;
};

TEST(prefsCrash, KilledWriterLosesNoAcknowledgedWrite) {
  // 50 rounds by default; REDLINE_PREFS_CRASH_ROUNDS=2000 for a long soak.
  const char* roundsText = std::getenv("REDLINE_PREFS_CRASH_ROUNDS");
  const int kRounds = roundsText ? std::max(1, std::atoi(roundsText)) : 50;
  test::TempDir dir;
  const fs::path file = dir / std::string(PrefStore::kFileName);
  // The fixed seed repeats the same wait counts and delays in each run, though the exact instant
  // of a kill still depends on scheduling.
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> acksBeforeKill(0, 60);
  std::uniform_int_distribution<int> extraMicroseconds(0, 1500);
  constexpr keys::IndexedKey kCrashInt{"CrashInt"};

  Acks acks;  // over all rounds: each round goes on from the last acknowledged integer key
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    // Close-on-exec leaves the writer only the copy that dup2 makes as its stdout. The parent must
    // also close its own write end after the spawn, or the read that follows the kill would never
    // see end of file.
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    const std::string dataDir = dir.path().string();
    // After an acknowledged CrashInt41 the next round starts at 42. If 42 was saved but not
    // acknowledged, it is simply written again with the same value.
    const std::string first = std::to_string(acks.lastInt + 1);
    char* argv[] = {const_cast<char*>(PREFS_CRASH_WRITER), const_cast<char*>(dataDir.c_str()),
                    const_cast<char*>(first.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, PREFS_CRASH_WRITER, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    ASSERT_EQ(spawned, 0) << "cannot start " << PREFS_CRASH_WRITER;

    AckReader reader(fds[0]);
    // A draw of 0 returns at once without reading, so the kill can also land while the writer is
    // still starting or opening the store.
    const bool alive = reader.ReadUntil(acksBeforeKill(rng), acks);
    ::usleep(static_cast<useconds_t>(extraMicroseconds(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The count is out of reach, so this reads up to end of file. It has to follow the kill, since
    // a living writer would keep the pipe busy.
    reader.ReadUntil(1 << 30, acks);  // whatever it acknowledged before it died counts too
    ::close(fds[0]);
    ASSERT_TRUE(alive && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer ended by itself, status " << status;
    ASSERT_TRUE(acks.strayLines.empty()) << "writer printed: " << acks.strayLines.front();

    LogCapture log;
    PrefStore store(file);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    // Starts from 0 and not from this round's first key, so damage to rows of earlier rounds shows
    // up too.
    for (int n = 0; n <= acks.lastInt; ++n) {
      ASSERT_EQ(store.GetInt(kCrashInt(n), -1), n) << "acknowledged write CrashInt" << n << " is missing";
    }
    if (acks.lastFloat >= 0) {
      // At least, not equal: the kill can fall after a write is saved but before its line is
      // printed, leaving 8 on disk with 7 acknowledged.
      EXPECT_GE(store.GetFloat("CrashLastFloat", -1.0f), static_cast<float>(acks.lastFloat));
    }
    if (acks.lastText >= 0) {
      EXPECT_GE(std::stoi(store.GetString("CrashLastText", "-1")), acks.lastText);
    }
  }
}

TEST(prefsCrash, WriterKilledBetweenTheRowsOfABatchLeavesNoneOfIt) {
  test::TempDir dir;
  const fs::path file = dir / std::string(PrefStore::kFileName);
  // The temporary store is closed at the end of this statement, before the writer opens the same
  // file.
  PrefStore(file).SetInt("Before", 1);
  const std::string dataDir = dir.path().string();
  char* argv[] = {const_cast<char*>(PREFS_CRASH_WRITER), const_cast<char*>(dataDir.c_str()),
                  const_cast<char*>("batch"), const_cast<char*>("5"), nullptr};
  // With "5" the writer's hook counts down from 5 and raises the signal at the fifth row, after
  // letting four pass. Those four must not appear afterwards, while "Before" must survive.
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, PREFS_CRASH_WRITER, nullptr, nullptr, argv, environ), 0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

  LogCapture log;
  PrefStore store(file);
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
  EXPECT_EQ(store.GetInt("Before"), 1);
  constexpr keys::IndexedKey kBatch{"Batch"};
  for (int n = 0; n < 5; ++n) EXPECT_FALSE(store.HasKey(kBatch(n))) << kBatch(n);
}

}  // namespace
}  // namespace rl
