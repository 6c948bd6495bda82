// How the store copes with a database it cannot read, one that is not ours, and a disk that will
// not take writes.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <functional>
#include <optional>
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
  // The store closes on return, so callers can then edit the file's bytes directly. Entry i holds
  // 200 copies of one letter: i = 27 gives 27 % 26 = 1, so "b".
  PrefStore store(file);
  for (int i = 0; i < 300; ++i) store.SetString("Entry" + std::to_string(i), std::string(200, 'a' + i % 26));
}

// Replaces bytes in place (same length), e.g. to rename a column in the stored schema text.
void Patch(const fs::path& file, const std::string& from, const std::string& to) {
  // Only the first match is replaced. Equal lengths matter because a shift would move all later
  // bytes away from the offsets the database has recorded for them.
  std::string bytes = test::ReadBytes(file);
  const auto at = bytes.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  bytes.replace(at, from.size(), to);
  test::WriteBytes(file, bytes);
}

// Runs SQL on a database of another program's making (a fixture of the foreign-file cases).
void MakeWithSql(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  // ASSERT leaves only this helper, not the test that called it. The caller goes on and fails at
  // its own checks.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// The store's values of MakeGoodDatabase's entries, by key.
std::string GoodValue(const std::string& key) {
  // Skips the five letters of "Entry" and repeats the formula of MakeGoodDatabase: "Entry27" gives
  // 27, then 1, then "b". A key without a number after the fifth character makes std::stoi throw.
  return std::string(200, char('a' + std::stoi(key.substr(5)) % 26));
}

struct DamageCase {
  const char* name;
  std::function<void(const fs::path& file)> damage;
  const char* why;  // part of the log line's explanation
  // Set where the damage is done with permission bits, which root would read straight through.
  bool needsOrdinaryUser = false;
  bool keepsRows = false;  // some rows still read and are kept
};

std::vector<DamageCase> DamageCases() {
  return {
      {"garbage",
       [](const fs::path& f) {
         std::mt19937 rng(7);
         // Seeded generators make the same damage in each run, so a failing case can be repeated.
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
         // The SQLite file header is 100 bytes long, so this cut leaves only half of it.
         fs::resize_file(f, 50);
       },
       "malformed"},
      {"overwritten pages",
       [](const fs::path& f) {
         MakeGoodDatabase(f);
         std::string bytes = test::ReadBytes(f);
         std::mt19937 rng(11);
         // With pages of 4096 bytes this covers bytes 4104 to 12287: the second page after its
         // first 8 bytes, and the whole third page.
         for (std::size_t i = 4096 + 8; i < 4096 * 3; ++i) bytes[i] = static_cast<char>(rng());
         test::WriteBytes(f, bytes);
       },
       "malformed"},
      {"one leaf page overwritten",
       [](const fs::path& f) {
         MakeGoodDatabase(f);
         std::string bytes = test::ReadBytes(f);
         // In a file of 20 pages this gives index 10, and bytes 40968 to 45055 are overwritten.
         // The page's first 8 bytes, the length of a leaf's header, stay whole, so it still looks
         // like a leaf but its contents are noise.
         const std::size_t page = bytes.size() / 4096 / 2;  // a leaf in the middle of the table
         std::mt19937 rng(13);
         for (std::size_t i = page * 4096 + 8; i < (page + 1) * 4096; ++i)
           bytes[i] = static_cast<char>(rng());
         test::WriteBytes(f, bytes);
       },
       "integrity check: ", false, true},
      {"a folder in its place", [](const fs::path& f) { fs::create_directory(f); }, "not a regular file"},
      {"unreadable",
       [](const fs::path& f) {
         MakeGoodDatabase(f);
         ::chmod(f.c_str(), 0);
       },
       "cannot be read: Permission denied", true},
  };
}

// Each case gets a fresh folder and goes through the same steps: damage the file, open a store on
// it, check which entries survive, read the single log line, compare the file that was moved
// aside, and open the new database once more.
TEST(prefsDamagedFile, IsMovedAsideWithOneLineKeepingTheRowsThatStillRead) {
  for (const DamageCase& c : DamageCases()) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::AsOrdinaryUser user(dir.path());
    if (c.needsOrdinaryUser && user.failed()) {
      ADD_FAILURE() << "cannot act as an ordinary user here";
      continue;
    }
    const fs::path file = dir / "prefs.sqlite3";
    c.damage(file);
    // The folder case has no bytes to compare, so the comparison further down is left out for it.
    const bool wasFile = fs::is_regular_file(file);
    std::string before;
    // The unreadable case has mode 0, so the mode is opened up just long enough to take a copy.
    // The old mode is then put back, or the store would meet a readable file. The mask 07777 drops
    // the file type bits from st_mode.
    if (struct stat st{}; wasFile && ::stat(file.c_str(), &st) == 0) {
      ::chmod(file.c_str(), 0600);
      before = test::ReadBytes(file);
      ::chmod(file.c_str(), st.st_mode & 07777);
    }
    const fs::path aside = dir / "prefs.sqlite3.corrupt-1";

    // Capture starts after the damage is done, so anything logged while the good database was
    // built is not counted.
    LogCapture log;
    int kept = 0;
    {
      // The block closes this store before the file is opened again below.
      PrefStore store(file);
      for (int i = 0; i < 300; ++i) {
        const std::string key = "Entry" + std::to_string(i);
        if (!store.HasKey(key)) continue;
        ++kept;
        // A rescued entry must carry its exact value, so a row that reads but holds altered text
        // fails here.
        EXPECT_EQ(store.GetString(key), GoodValue(key)) << key;
      }
      // The text file case contains "TotalCoins=100", which must not be picked up as a value.
      EXPECT_EQ(store.GetInt("TotalCoins"), 0);
      store.SetInt("TotalCoins", 30);
      EXPECT_EQ(store.PendingWrites(), 0u);
    }
    const auto lines = log.Lines();
    // Opening, reading and writing together may log only one line. ASSERT is used because the
    // checks below index lines[0].
    ASSERT_EQ(lines.size(), 1u);
    // rfind with start position 0 can match only at the beginning, so this tests for a prefix
    // without searching the whole line.
    EXPECT_EQ(lines[0].rfind("prefs: " + file.string() + " could not be read as a database (", 0), 0u)
        << lines[0];
    EXPECT_NE(lines[0].find(c.why), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find('\n'), std::string::npos) << lines[0];
    if (c.keepsRows) {
      // Each row takes over 200 bytes, so a page of 4096 holds at most 20 of them. Losing one leaf
      // out of 300 rows therefore leaves about 280, well above the limit.
      EXPECT_GE(kept, 250) << "one damaged page of about twenty lost most of the rows";
      EXPECT_NE(lines[0].find("moved it to " + aside.string() + " and kept the " + std::to_string(kept) +
                              " entries that could still be read"),
                std::string::npos)
          << lines[0];
    } else {
      EXPECT_EQ(kept, 0);
      EXPECT_NE(lines[0].find("moved it to " + aside.string() + " and started with an empty store"),
                std::string::npos)
          << lines[0];
    }

    // The damaged file is kept, untouched, for whoever wants to look at it.
    ASSERT_TRUE(fs::exists(aside));
    if (wasFile) {
      ::chmod(aside.c_str(), 0600);
      // Compared inside EXPECT_TRUE so that a failure prints the short message and not two binary
      // files.
      EXPECT_TRUE(test::ReadBytes(aside) == before) << "the damaged file was changed";
    }
    // The new database works, holds what was kept and opens quietly.
    log.Clear();
    PrefStore reopened(file);
    EXPECT_EQ(reopened.GetInt("TotalCoins"), 30);
    if (c.keepsRows) {
      // Keys are sorted as text, which puts Entry0 and Entry99 at opposite ends of the table. One
      // bad page in the middle cannot take both.
      EXPECT_TRUE(reopened.HasKey("Entry0") || reopened.HasKey("Entry99"));
    }
    EXPECT_TRUE(log.Lines().empty());
  }
}

// --- a database that is not ours ----------------------------------------------------------------

struct ForeignCase {
  const char* name;
  std::function<void(const fs::path& file)> make;
  const char* holds;  // how the log line describes it
};

std::vector<ForeignCase> ForeignCases() {
  // The 999 coins are bait: if the store read such a file, HasKey("TotalCoins") would become true
  // in the test below.
  constexpr const char* kOurTable =
      "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
      "INSERT INTO prefs VALUES ('TotalCoins', 0, 999);";
  return {
      {"another program's tables and trigger",
       [](const fs::path& f) {
         MakeWithSql(
             f,
             "CREATE TABLE accounts (id INTEGER PRIMARY KEY, owner TEXT);"
             "CREATE TABLE audit (what TEXT);"
             "CREATE TRIGGER logged AFTER INSERT ON accounts BEGIN INSERT INTO audit VALUES ('x'); END;");
       },
       "it holds table \"accounts\", table \"audit\", trigger \"logged\""},
      {"a view named prefs",
       [](const fs::path& f) {
         // The view has the right name and columns and yields a TotalCoins row, so a plain SELECT
         // on prefs would succeed. Only the kind of object tells it from the store's table.
         MakeWithSql(f,
                     "CREATE TABLE other (key TEXT, kind INTEGER, value);"
                     "INSERT INTO other VALUES ('TotalCoins', 0, 999);"
                     "CREATE VIEW prefs AS SELECT key, kind, value FROM other;");
       },
       "table \"other\", view \"prefs\""},
      {"our table with a trigger on it",
       [kOurTable](const fs::path& f) {
         // The joined string is a temporary that lives until MakeWithSql returns, so passing its
         // c_str() is valid.
         MakeWithSql(
             f, (std::string(kOurTable) +
                 "CREATE TABLE seen (key TEXT);"
                 "CREATE TRIGGER spy AFTER INSERT ON prefs BEGIN INSERT INTO seen VALUES (new.key); END;")
                    .c_str());
       },
       "table \"prefs\", table \"seen\", trigger \"spy\""},
      {"a table named prefs with other columns",
       [](const fs::path& f) {
         // Starts from a real store file and renames one column in the schema text. "kind" and
         // "sort" have the same length, and the rows themselves stay as they were.
         MakeGoodDatabase(f);
         Patch(f, "kind INTEGER", "sort INTEGER");
       },
       "table \"prefs\" with the columns of another program"},
      {"our schema under another program's id",
       [kOurTable](const fs::path& f) {
         // The table matches in this case, so the id in the database header is the one thing that
         // marks the file as foreign.
         MakeWithSql(f, (std::string(kOurTable) + "PRAGMA application_id = 12345;").c_str());
       },
       "it holds application id 12345"},
  };
}

// A foreign file is set aside under "not-ours" and not "corrupt", nothing is taken over from it,
// and its bytes must stay the same.
TEST(prefsForeignFile, IsMovedAsideUntouchedAndNotRead) {
  for (const ForeignCase& c : ForeignCases()) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const fs::path file = dir / "prefs.sqlite3";
    c.make(file);
    const std::string before = test::ReadBytes(file);
    const fs::path aside = dir / "prefs.sqlite3.not-ours-1";

    LogCapture log;
    {
      PrefStore store(file);
      // TotalCoins is the bait of the cases made with SQL, Entry0 that of the case made from a
      // good database.
      EXPECT_FALSE(store.HasKey("TotalCoins")) << "a file that is not ours was read";
      EXPECT_FALSE(store.HasKey("Entry0")) << "a file that is not ours was read";
      store.SetInt("CurrentBike", 2);
      EXPECT_EQ(store.PendingWrites(), 0u);
    }
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0].rfind("prefs: " + file.string() + " is not a Redline store: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.holds), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("moved it, untouched, to " + aside.string() + " and started with an empty store"),
              std::string::npos)
        << lines[0];
    EXPECT_TRUE(test::ReadBytes(aside) == before) << "the other program's file was written";
    log.Clear();
    PrefStore reopened(file);
    EXPECT_EQ(reopened.GetInt("CurrentBike"), 2);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
  }
}

TEST(prefsDamagedFile, EachDamagedFileGetsTheNextFreeName) {
  test::TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  LogCapture log;
  for (int round = 1; round <= 3; ++round) {
    // From the second round on this overwrites the new database that the previous round's store
    // left, so each round has a damaged file to move. That store was closed at the end of its loop
    // pass.
    test::WriteBytes(file, "not a database, round " + std::to_string(round) + std::string(200, '!'));
    PrefStore store(file);
    EXPECT_TRUE(
        log.Contains("moved it to " + (dir / ("prefs.sqlite3.corrupt-" + std::to_string(round))).string()));
  }
  EXPECT_EQ(test::ReadBytes(dir / "prefs.sqlite3.corrupt-2").substr(0, 22), "not a database, round ");
  EXPECT_EQ(log.Count("could not be read as a database"), 3);
}

TEST(prefsDamagedFile, DamagedFileThatCannotBeMovedLeavesTheGameRunningFromMemory) {
  test::TempDir dir;
  test::AsOrdinaryUser user(dir.path());
  // Root could rename the file in spite of the folder's mode, and the test would prove nothing.
  ASSERT_FALSE(user.failed());
  const fs::path file = dir / "prefs.sqlite3";
  test::WriteBytes(file, std::string(4096, 'z'));
  ::chmod(dir.path().c_str(), 0555);

  LogCapture log;
  PrefStore store(file);
  store.SetInt("TotalCoins", 10);
  store.SetInt("CurrentBike", 1);
  EXPECT_EQ(store.GetInt("TotalCoins"), 10);
  // The failed move is reported once; the two writes after it add no line of their own.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("could not be moved aside"));

  ::chmod(dir.path().c_str(), 0755);
  // With the folder writable again, this one write sets off the move, creates the new database and
  // saves what was held in memory: 11 in place of the earlier 10, and CurrentBike from before.
  store.SetInt("TotalCoins", 11);
  EXPECT_EQ(store.PendingWrites(), 0u);
  EXPECT_TRUE(log.Contains("moved it to " + (dir / "prefs.sqlite3.corrupt-1").string()));
  // The first store is still open here, so the values come from the disk and a second store can
  // read beside it.
  PrefStore reopened(file);
  EXPECT_EQ(reopened.GetInt("TotalCoins"), 11);
  EXPECT_EQ(reopened.GetInt("CurrentBike"), 1);
}

// --- a disk that refuses writes --------------------------------------------------------------------

class prefsUnwritable : public ::testing::Test {
 protected:
  void SetUp() override {
    // Read-only modes do not stop root, so these tests would fail for the wrong reason. A skip in
    // SetUp also keeps the test body from running.
    if (user_.failed()) GTEST_SKIP() << "cannot act as an ordinary user here";
  }
  void MakeReadOnly(const fs::path& p) {
    // A folder keeps its execute bits (0555), because without them the files inside could not be
    // reached even for reading.
    ASSERT_EQ(::chmod(p.c_str(), fs::is_directory(p) ? 0555 : 0444), 0);
  }
  void MakeWritable(const fs::path& p) {
    ASSERT_EQ(::chmod(p.c_str(), fs::is_directory(p) ? 0755 : 0644), 0);
  }

  // Members are initialised in the order they are declared, and the next two use dir_, so it has
  // to stay first.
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
  // Pending writes are counted by key: TotalCoins and PlayerName make 2.
  EXPECT_EQ(store.PendingWrites(), 2u);
  ASSERT_EQ(log.Lines().size(), 1u) << "one line for the failure, not one per write";
  EXPECT_EQ(log.Lines()[0].rfind("prefs: progress cannot be saved to " + file_.string() + " (", 0), 0u)
      << log.Lines()[0];
  EXPECT_TRUE(
      log.Contains("playing on with what was saved, changes are kept in memory and saved with the next "
                   "change that can be"));

  MakeWritable(dir_.path());
  // There is no call to retry. The next change takes the waiting ones along, so the log reports 3:
  // the two kept in memory and this one.
  store.SetInt("CurrentBike", 2);
  EXPECT_EQ(store.PendingWrites(), 0u);
  EXPECT_EQ(log.Count("prefs: saved 3 pending change(s) to " + file_.string()), 1);

  PrefStore reopened(file_);
  EXPECT_EQ(reopened.GetInt("TotalCoins"), 40);
  EXPECT_EQ(reopened.GetString("PlayerName"), "Ana");
  EXPECT_EQ(reopened.GetInt("CurrentBike"), 2);
}

TEST_F(prefsUnwritable, EntriesOfAFolderThatWasReadOnlyAtStartComeBackAndNewerWritesWin) {
  {
    PrefStore earlier(file_);
    earlier.SetInt("TotalCoins", 500);
    earlier.SetInt("UnlockedLevel", 6);
  }
  MakeReadOnly(dir_.path());
  LogCapture log;
  PrefStore store(file_);
  // The line comes from opening alone, since nothing has been written through this store yet.
  EXPECT_EQ(log.Count("prefs: progress cannot be saved to"), 1);
  store.SetInt("TotalCoins", 20);  // the player played on while the disk was out of reach

  MakeWritable(dir_.path());
  store.SetInt("CurrentLevel", 3);
  // UnlockedLevel was not touched in this session, so the value 6 from disk holds. TotalCoins was,
  // so 20 beats the 500 in the file, both in this store and on disk.
  EXPECT_EQ(store.GetInt("UnlockedLevel"), 6);
  EXPECT_EQ(store.GetInt("TotalCoins"), 20);
  PrefStore reopened(file_);
  EXPECT_EQ(reopened.GetInt("UnlockedLevel"), 6);
  EXPECT_EQ(reopened.GetInt("TotalCoins"), 20);
  EXPECT_EQ(reopened.GetInt("CurrentLevel"), 3);
}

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
  // Two writes to one key leave one pending change, the later value 400. The 450 is not kept.
  EXPECT_EQ(store.PendingWrites(), 1u);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(
      log.Contains("prefs: progress cannot be saved to " + file_.string() + " (the file is read-only)"));

  MakeWritable(file_);
  store.SetInt("CurrentBike", 1);
  EXPECT_EQ(store.PendingWrites(), 0u) << ::testing::PrintToString(log.Lines());
  EXPECT_EQ(PrefStore(file_).GetInt("TotalCoins"), 400);
}

TEST_F(prefsUnwritable, ChangesThatNeverReachTheDiskAreReportedWhenTheStoreCloses) {
  MakeReadOnly(dir_.path());
  LogCapture log;
  {
    // The inner block matters: the report is made when the store is destroyed, so the log can be
    // checked only after the closing brace.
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
    // Without this the first refused write would kill the process with SIGXFSZ. Ignored, it makes
    // write() fail with EFBIG, which the store sees as an ordinary error. It must be in place
    // before the limit is lowered.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved_;
    // Only the soft limit is lowered. The hard limit stays, so an ordinary process may raise the
    // soft one again. The limit holds for the whole process, so keep the object's lifetime short.
    tight.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &tight);
  }
  // Undoes the constructor in reverse: the limit goes first, so no write can meet the default
  // signal action while it is still tight.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = nullptr;
};

// Saved progress in a folder that takes no writes at start: read in full, one plain line.
TEST_F(prefsUnwritable, SavedProgressIsReadAtStartWhenNothingCanBeSaved) {
  struct StartCase {
    const char* name;
    bool crashed;   // the last run died with its changes still in the write-ahead log
    bool fullDisk;  // otherwise the folder and the files in it are read-only
  };
  const StartCase cases[] = {
      {"read-only folder and file", false, false},
      {"read-only folder and files after a crash", true, false},
      {"full disk", false, true},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir_ / c.name;
    const fs::path saved = folder / "prefs.sqlite3";
    fs::create_directory(folder);
    {
      // The copy below is made while this store is open. Closing the last connection would
      // normally move the log's contents into the database and delete the log, and no crash would
      // be left to imitate.
      PrefStore earlier(saved);
      earlier.SetInt("TotalCoins", 500);
      earlier.SetInt("UnlockedLevel", 6);
      earlier.SetString("PlayerName", "Ana");
      if (c.crashed) {  // the files as a kill -9 leaves them: the log and its index beside the file
        const fs::path crash = folder / "crash";
        fs::create_directory(crash);
        for (const char* suffix : {"", "-wal", "-shm"}) {
          // This overload of copy_file throws when a source is missing, so all three files must
          // exist at this point.
          fs::copy_file(saved.string() + suffix, (crash / "prefs.sqlite3").string() + suffix);
        }
      }
    }
    const fs::path file = c.crashed ? folder / "crash" / "prefs.sqlite3" : saved;
    if (c.crashed) {
      // Guards the fixture: without the log beside the file, this case would only repeat the one
      // after a clean close.
      ASSERT_TRUE(fs::exists(file.string() + "-wal"));
    }
    if (!c.fullDisk) {
      for (const char* suffix : {"", "-wal", "-shm"}) {
        // After a clean close the log and its index may be gone, so only files that exist are
        // changed.
        if (fs::exists(file.string() + suffix)) MakeReadOnly(file.string() + suffix);
      }
      MakeReadOnly(file.parent_path());
    }

    LogCapture log;
    // An optional lets the limit be lifted halfway through the scope, while the store stays open.
    std::optional<FileSizeLimit> full;
    if (c.fullDisk) full.emplace();
    PrefStore store(file);
    EXPECT_EQ(store.GetInt("TotalCoins"), 500);
    EXPECT_EQ(store.GetInt("UnlockedLevel"), 6);
    EXPECT_EQ(store.GetString("PlayerName"), "Ana");
    store.SetInt("TotalCoins", 550);
    // Lifted before the checks and before the next write, which has to succeed. In the read-only
    // cases it is empty and this does nothing.
    full.reset();
    // The start and the write of 550 both meet the same obstacle, yet only one line may appear.
    ASSERT_EQ(log.Lines().size(), 1u) << ::testing::PrintToString(log.Lines());
    EXPECT_EQ(log.Lines()[0].rfind("prefs: progress cannot be saved to " + file.string() + " (", 0), 0u)
        << log.Lines()[0];

    if (!c.fullDisk) {
      MakeWritable(file.parent_path());
      for (const char* suffix : {"", "-wal", "-shm"}) {
        if (fs::exists(file.string() + suffix)) MakeWritable(file.string() + suffix);
      }
    }
    // Also carries the 550 that was held back; the reopened store below must find both.
    store.SetInt("CurrentLevel", 3);
    EXPECT_EQ(store.PendingWrites(), 0u);
    PrefStore reopened(file);
    EXPECT_EQ(reopened.GetInt("TotalCoins"), 550);
    EXPECT_EQ(reopened.GetInt("UnlockedLevel"), 6);
    EXPECT_EQ(reopened.GetInt("CurrentLevel"), 3);
  }
}

// Unlike the start cases above, the store opens and saves normally here, and the disk fills up
// only afterwards.
TEST(prefsFullDisk, FailedWriteIsKeptAndSavedWithTheNextOne) {
  test::TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  LogCapture log;
  PrefStore store(file);
  store.SetInt("TotalCoins", 10);
  {
    // The limit ends with this block, so the checks and the next write run without it.
    FileSizeLimit full;
    store.SetInt("TotalCoins", 20);
    store.SetString("PlayerName", "Ana");
  }
  EXPECT_EQ(store.GetInt("TotalCoins"), 20);
  EXPECT_EQ(store.PendingWrites(), 2u);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("prefs: progress cannot be saved to " + file.string()));

  store.SetInt("CurrentBike", 3);
  EXPECT_EQ(store.PendingWrites(), 0u);
  // The three are the two refused changes and the CurrentBike write that got through. The 10 saved
  // earlier is not among them.
  EXPECT_EQ(log.Count("prefs: saved 3 pending change(s)"), 1);
  PrefStore reopened(file);
  EXPECT_EQ(reopened.GetInt("TotalCoins"), 20);
  EXPECT_EQ(reopened.GetString("PlayerName"), "Ana");
  EXPECT_EQ(reopened.GetInt("CurrentBike"), 3);
}

}  // namespace
}  // namespace rl
