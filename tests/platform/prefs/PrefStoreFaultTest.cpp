// How the store copes with a database it cannot read and a disk that will not take writes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "PrefsTestSupport.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

// A good store with enough entries to span many database pages.
void MakeGoodDatabase(const fs::path& file) {
  // The store closes when this function returns, so callers damage a file that this connection no
  // longer holds open. The values alone take 300 * 200 = 60000 bytes, well over the three
  // 4096-byte blocks that one case overwrites.
  PrefStore store(file);
  for (int i = 0; i < 300; ++i) store.SetString("Entry" + std::to_string(i), std::string(200, 'a' + i % 26));
}

// Replaces bytes in place (same length), e.g. to rename a column in the stored schema text.
void Patch(const fs::path& file, const std::string& from, const std::string& to) {
  // Only the first match is replaced. A replacement of another length would shift every later
  // byte, and SQLite finds its pages by offset, so the file would then fail for a different reason
  // than the one under test.
  std::string bytes = test::ReadBytes(file);
  const auto at = bytes.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  bytes.replace(at, from.size(), to);
  test::WriteBytes(file, bytes);
}

struct DamageCase {
  const char* name;
  // Gets a path where nothing exists yet, so each function has to create the file or folder as
  // well as spoil it.
  std::function<void(const fs::path& file)> damage;
  const char* why;  // part of the log line's explanation
  // Set where the damage is a permission bit, which root would simply bypass.
  bool needsOrdinaryUser = false;
};

std::vector<DamageCase> DamageCases() {
  return {
      {"garbage",
       [](const fs::path& f) {
         // The fixed seed gives the same bytes in each run, so a failure can be repeated.
         std::mt19937 rng(7);
         std::string bytes(8192, '\0');
         for (char& c : bytes) c = static_cast<char>(rng());
         test::WriteBytes(f, bytes);
       },
       "file is not a database"},
      {"text file", [](const fs::path& f) { test::WriteBytes(f, "TotalCoins=100\nCurrentBike=2\n"); },
       "file is not a database"},
      {"truncated to half",
       [](const fs::path& f) {
         MakeGoodDatabase(f);
         fs::resize_file(f, fs::file_size(f) / 2);
       },
       "malformed"},
      {"truncated inside the header",
       [](const fs::path& f) {
         MakeGoodDatabase(f);
         // A SQLite header takes 100 bytes, so 50 leaves not even that whole.
         fs::resize_file(f, 50);
       },
       "malformed"},
      {"overwritten pages",
       [](const fs::path& f) {
         MakeGoodDatabase(f);
         std::string bytes = test::ReadBytes(f);
         std::mt19937 rng(11);
         // Covers bytes 4104 to 12287. The first 4096 bytes, with the file header and the schema,
         // stay intact, so the file still looks like a database and the damage shows only further
         // in.
         for (std::size_t i = 4096 + 8; i < 4096 * 3; ++i) bytes[i] = static_cast<char>(rng());
         test::WriteBytes(f, bytes);
       },
       "malformed"},
      {"a database whose table has other columns",
       [](const fs::path& f) {
         MakeGoodDatabase(f);
         // Both names have the same length, so the file stays well formed and the failure comes
         // from the query naming a missing column, not from reading pages.
         Patch(f, "kind INTEGER", "sort INTEGER");
       },
       "no such column"},
      {"a folder in its place", [](const fs::path& f) { fs::create_directory(f); }, "not a regular file"},
      {"unreadable",
       [](const fs::path& f) {
         MakeGoodDatabase(f);
         ::chmod(f.c_str(), 0);
       },
       "cannot be read: Permission denied", true},
  };
}

// Runs each kind of damage through the same steps: spoil the file, open a store on it, check the
// single log line, check the file that was moved aside, then reopen the fresh database.
TEST(prefsDamagedFile, IsMovedAsideWithOneLineAndTheStoreStartsEmpty) {
  for (const DamageCase& c : DamageCases()) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::AsOrdinaryUser user(dir.path());
    if (c.needsOrdinaryUser && user.failed()) {
      ADD_FAILURE() << "cannot act as an ordinary user here";
      // Goes on to the next case, since the others do not depend on the user.
      continue;
    }
    const fs::path file = dir / "prefs.sqlite3";
    c.damage(file);
    // Has to be noted before the store opens, because opening moves whatever stands at this path.
    const bool wasFile = fs::is_regular_file(file);
    std::string before;
    // The unreadable case needs its mode lifted for a moment to take the copy. The old mode is
    // then put back, so the store meets the file exactly as the damage left it. For a folder the
    // copy stays empty and is not compared later.
    if (struct stat st {}; wasFile && ::stat(file.c_str(), &st) == 0) {
      ::chmod(file.c_str(), 0600);
      before = test::ReadBytes(file);
      ::chmod(file.c_str(), st.st_mode & 07777);
    }
    const fs::path aside = dir / "prefs.sqlite3.corrupt-1";

    LogCapture log;
    {
      PrefStore store(file);
      EXPECT_FALSE(store.HasKey("Entry0"));
      EXPECT_EQ(store.GetInt("TotalCoins"), 0);
      store.SetInt("TotalCoins", 30);
      // Zero pending writes means the value went to the new database and is not just held in
      // memory.
      EXPECT_EQ(store.PendingWrites(), 0u);
    }
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    // rfind with start position 0 can match only at the very beginning, so this is a "starts with"
    // check.
    EXPECT_EQ(lines[0].rfind("prefs: " + file.string() + " could not be read as a database (", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.why), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("moved it to " + aside.string() + " and started with an empty store"), std::string::npos)
        << lines[0];

    // The damaged file is kept, untouched, for whoever wants to look at it.
    ASSERT_TRUE(fs::exists(aside));
    // A rename keeps the file's mode, so the unreadable case must be opened up again before its
    // bytes can be compared.
    if (wasFile) {
      ::chmod(aside.c_str(), 0600);
      EXPECT_TRUE(test::ReadBytes(aside) == before) << "the damaged file was changed";
    }
    // The new database works and opens quietly.
    log.Clear();
    PrefStore reopened(file);
    EXPECT_EQ(reopened.GetInt("TotalCoins"), 30);
    EXPECT_TRUE(log.Lines().empty());
  }
}

TEST(prefsDamagedFile, EachDamagedFileGetsTheNextFreeName) {
  test::TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  LogCapture log;
  for (int round = 1; round <= 3; ++round) {
    // Overwrites the database that the previous round's store left at this path. The names with 1
    // and 2 are taken by the third round, which must therefore pick 3.
    test::WriteBytes(file, "not a database, round " + std::to_string(round) + std::string(200, '!'));
    PrefStore store(file);
    EXPECT_TRUE(log.Contains("moved it to " + (dir / ("prefs.sqlite3.corrupt-" + std::to_string(round))).string()));
  }
  EXPECT_EQ(test::ReadBytes(dir / "prefs.sqlite3.corrupt-2").substr(0, 22), "not a database, round ");
  EXPECT_EQ(log.Count("could not be read as a database"), 3);
}

// Renaming a file needs write permission on its folder, so mode 0555 blocks the move while the
// damaged file itself stays readable. The store must neither overwrite that file nor lose the
// values set meanwhile.
TEST(prefsDamagedFile, DamagedFileThatCannotBeMovedLeavesTheGameRunningFromMemory) {
  test::TempDir dir;
  test::AsOrdinaryUser user(dir.path());
  ASSERT_FALSE(user.failed());
  const fs::path file = dir / "prefs.sqlite3";
  test::WriteBytes(file, std::string(4096, 'z'));
  ::chmod(dir.path().c_str(), 0555);

  LogCapture log;
  PrefStore store(file);
  store.SetInt("TotalCoins", 10);
  store.SetInt("CurrentBike", 1);
  EXPECT_EQ(store.GetInt("TotalCoins"), 10);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("could not be moved aside"));

  ::chmod(dir.path().c_str(), 0755);
  // A new write is what triggers the retry. It has to move the damaged file, create the database
  // and save CurrentBike too, which was set while the folder was locked.
  store.SetInt("TotalCoins", 11);
  EXPECT_EQ(store.PendingWrites(), 0u);
  EXPECT_TRUE(log.Contains("moved it to " + (dir / "prefs.sqlite3.corrupt-1").string()));
  PrefStore reopened(file);
  EXPECT_EQ(reopened.GetInt("TotalCoins"), 11);
  EXPECT_EQ(reopened.GetInt("CurrentBike"), 1);
}

// --- a disk that refuses writes --------------------------------------------------------------------

class prefsUnwritable : public ::testing::Test {
 protected:
  void SetUp() override {
    // Root ignores permission bits, so the read-only folders and files below would not refuse
    // anything.
    if (user_.failed()) GTEST_SKIP() << "cannot act as an ordinary user here";
  }
  // Mode 0555 on a folder still allows entering and listing it but not creating, renaming or
  // deleting entries. A file gets 0444, which leaves it readable.
  void MakeReadOnly(const fs::path& p) { ASSERT_EQ(::chmod(p.c_str(), fs::is_directory(p) ? 0555 : 0444), 0); }
  void MakeWritable(const fs::path& p) { ASSERT_EQ(::chmod(p.c_str(), fs::is_directory(p) ? 0755 : 0644), 0); }

  // The order of these members matters: user_ and file_ are both built from dir_, and members are
  // destroyed in reverse, so the folder outlives them.
  test::TempDir dir_;
  test::AsOrdinaryUser user_{dir_.path()};
  fs::path file_ = dir_ / "prefs.sqlite3";
};

TEST_F(prefsUnwritable, ReadOnlyFolderKeepsChangesInMemoryUntilItCanWriteAgain) {
  MakeReadOnly(dir_.path());
  LogCapture log;
  PrefStore store(file_);
  store.SetInt("TotalCoins", 40);
  store.SetString("PlayerName", "Ana");
  EXPECT_EQ(store.GetInt("TotalCoins"), 40);
  EXPECT_EQ(store.GetString("PlayerName"), "Ana");
  // Two different keys are waiting, so the count is 2.
  EXPECT_EQ(store.PendingWrites(), 2u);
  ASSERT_EQ(log.Lines().size(), 1u) << "one line for the failure, not one per write";
  EXPECT_EQ(log.Lines()[0].rfind("prefs: cannot save to " + file_.string() + " (", 0), 0u) << log.Lines()[0];
  EXPECT_TRUE(log.Contains("keeping changes in memory and retrying with the next change"));

  MakeWritable(dir_.path());
  // This write carries the waiting ones with it: TotalCoins, PlayerName and CurrentBike make the 3
  // changes in the log line.
  store.SetInt("CurrentBike", 2);
  EXPECT_EQ(store.PendingWrites(), 0u);
  EXPECT_EQ(log.Count("prefs: saved 3 pending change(s) to " + file_.string()), 1);

  PrefStore reopened(file_);
  EXPECT_EQ(reopened.GetInt("TotalCoins"), 40);
  EXPECT_EQ(reopened.GetString("PlayerName"), "Ana");
  EXPECT_EQ(reopened.GetInt("CurrentBike"), 2);
}

// Checks the merge when a database is reached late. TotalCoins is 500 on disk and 20 in memory,
// and the newer 20 must win; UnlockedLevel was not touched in memory, so the disk's 6 must show
// up.
TEST_F(prefsUnwritable, EntriesOfAFolderThatWasReadOnlyAtStartComeBackAndNewerWritesWin) {
  {
    PrefStore earlier(file_);
    earlier.SetInt("TotalCoins", 500);
    earlier.SetInt("UnlockedLevel", 6);
  }
  MakeReadOnly(dir_.path());
  LogCapture log;
  PrefStore store(file_);
  EXPECT_EQ(log.Count("prefs: cannot save to"), 1);
  store.SetInt("TotalCoins", 20);  // the player played on while the disk was out of reach

  MakeWritable(dir_.path());
  store.SetInt("CurrentLevel", 3);
  EXPECT_EQ(store.GetInt("UnlockedLevel"), 6);
  EXPECT_EQ(store.GetInt("TotalCoins"), 20);
  // Reading through a second store proves that the merged values are on disk and not only in the
  // first store's memory.
  PrefStore reopened(file_);
  EXPECT_EQ(reopened.GetInt("UnlockedLevel"), 6);
  EXPECT_EQ(reopened.GetInt("TotalCoins"), 20);
  EXPECT_EQ(reopened.GetInt("CurrentLevel"), 3);
}

// Here the folder is writable and only the file is not, so the saved 500 can be read from the
// start, and just the writes have to wait.
TEST_F(prefsUnwritable, ReadOnlyFileIsStillReadAndWrittenOnceAllowed) {
  {
    PrefStore earlier(file_);
    earlier.SetInt("TotalCoins", 500);
  }
  MakeReadOnly(file_);
  LogCapture log;
  PrefStore store(file_);
  EXPECT_EQ(store.GetInt("TotalCoins"), 500);
  store.SetInt("TotalCoins", 450);
  store.SetInt("TotalCoins", 400);
  // Pending writes are counted by key, not by call: 450 and then 400 for TotalCoins leave one
  // change, holding the last value.
  EXPECT_EQ(store.PendingWrites(), 1u);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("prefs: cannot save to " + file_.string() + " (the file is read-only)"));

  MakeWritable(file_);
  store.SetInt("CurrentBike", 1);
  EXPECT_EQ(store.PendingWrites(), 0u) << ::testing::PrintToString(log.Lines());
  EXPECT_EQ(PrefStore(file_).GetInt("TotalCoins"), 400);
}

// The inner block ends the store's life while the folder is still read-only, so its closing is the
// last chance to report the two keys that were never saved.
TEST_F(prefsUnwritable, ChangesThatNeverReachTheDiskAreReportedWhenTheStoreCloses) {
  MakeReadOnly(dir_.path());
  LogCapture log;
  {
    PrefStore store(file_);
    store.SetInt("TotalCoins", 1);
    store.SetInt("CurrentBike", 1);
  }
  EXPECT_EQ(log.Count("prefs: 2 change(s) could not be saved to " + file_.string()), 1);
}

// A full disk, imitated with the file-size limit: any write that would grow a file fails.
class FileSizeLimit {
 public:
  FileSizeLimit() {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write call returns an error instead, as it would on a full disk. This must come
    // before the limit is lowered.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved_;
    // Only the soft limit changes. An ordinary process may raise that again up to the hard limit,
    // which is what lets the destructor undo it.
    tight.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &tight);
  }
  // The limit goes back first; restoring the handler first would leave a moment in which a write
  // could kill the process.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = nullptr;
};

TEST(prefsFullDisk, FailedWriteIsKeptAndSavedWithTheNextOne) {
  test::TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  LogCapture log;
  PrefStore store(file);
  store.SetInt("TotalCoins", 10);
  {
    // The limit holds for the whole process, including test output sent to a file, so the checks
    // wait until this block has ended.
    FileSizeLimit full;
    store.SetInt("TotalCoins", 20);
    store.SetString("PlayerName", "Ana");
  }
  EXPECT_EQ(store.GetInt("TotalCoins"), 20);
  EXPECT_EQ(store.PendingWrites(), 2u);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("prefs: cannot save to " + file.string()));

  store.SetInt("CurrentBike", 3);
  EXPECT_EQ(store.PendingWrites(), 0u);
  // The two writes that failed plus CurrentBike make 3; the TotalCoins value of 10 saved before
  // the limit is not counted again.
  EXPECT_EQ(log.Count("prefs: saved 3 pending change(s)"), 1);
  PrefStore reopened(file);
  EXPECT_EQ(reopened.GetInt("TotalCoins"), 20);
  EXPECT_EQ(reopened.GetString("PlayerName"), "Ana");
  EXPECT_EQ(reopened.GetInt("CurrentBike"), 3);
}

}  // namespace
}  // namespace rl
