/*
 * Checks a key-value preference store in three settings: held in memory only, backed by a file,
 * and as the one process-wide instance. The memory tests fix the rules for defaults, exact keys
 * and kinds of value. The disk tests then write through one PrefStore and read through a second
 * one on the same path, so what they see has passed through the file. Block scopes matter
 * throughout, because a store closes its file and a batch ends when its object is destroyed. The
 * last part checks how the data folder is chosen from environment variables, which are put back
 * after each case.
 */
#include "platform/prefs/PrefStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "PrefsTestSupport.h"
#include "platform/core/Log.h"
#include "platform/prefs/Keys.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

// With no second argument the readers fall back to 0, 0.0f and "". A missing key is an ordinary
// case, not a kind mismatch, so nothing may be logged.
TEST(prefsStore, EmptyStoreGivesEachReadersDefault) {
  LogCapture log;
  PrefStore store;
  EXPECT_EQ(store.GetInt(keys::TotalCoins), 0);
  EXPECT_EQ(store.GetInt(keys::SpeedLevel(0), 1), 1);
  EXPECT_EQ(store.GetFloat(keys::BestTimeFloat("GameScene1")), 0.0f);
  EXPECT_EQ(store.GetFloat(keys::MasterVolume, 1.0f), 1.0f);
  EXPECT_EQ(store.GetString(keys::PlayerName), "");
  EXPECT_EQ(store.GetString(keys::PlayerName, "NoName"), "NoName");
  EXPECT_EQ(store.GetString(keys::FirstInstall, "Yes"), "Yes");
  EXPECT_TRUE(log.Lines().empty());
}

TEST(prefsStore, AbsentReadDoesNotCreateTheKey) {
  PrefStore store;
  store.GetInt("A", 5);
  store.GetFloat("B", 2.0f);
  store.GetString("C", "x");
  for (const char* key : {"A", "B", "C"}) EXPECT_FALSE(store.HasKey(key)) << key;
}

TEST(prefsStore, WriteIsVisibleAtOnceAndOverwrites) {
  PrefStore store;
  store.SetInt(keys::TotalCoins, 120);
  EXPECT_TRUE(store.HasKey(keys::TotalCoins));
  EXPECT_EQ(store.GetInt(keys::TotalCoins), 120);
  store.SetInt(keys::TotalCoins, 70);
  // The default 5 differs from the stored 70, so a read that wrongly fell back would show.
  EXPECT_EQ(store.GetInt(keys::TotalCoins, 5), 70);
  store.SetString(keys::FirstInstall, "NO");
  EXPECT_EQ(store.GetString(keys::FirstInstall, "Yes"), "NO");
  store.SetFloat(keys::MasterVolume, 0.25f);
  EXPECT_EQ(store.GetFloat(keys::MasterVolume, 1.0f), 0.25f);
}

// Near misses differ by case, a trailing space, a prefix or an extra digit. The spelling
// "TorqueLvel" is part of the stored key, so correcting it in the key helper would lose values
// already saved under it.
TEST(prefsStore, KeysAreComparedExactly) {
  PrefStore store;
  store.SetString(keys::PlayerName, "Ana");
  store.SetInt(keys::TorqueLvel(1), 3);
  store.SetInt(keys::Speed(1), 90);
  struct Case {
    std::string key;
    bool present;
  };
  const std::vector<Case> cases = {
      {"PlayerName", true},  {"playername", false},   {"PLAYERNAME", false},  {"PlayerName ", false},
      {"TorqueLvel1", true}, {"TorqueLevel1", false}, {"torquelvel1", false}, {"Speed1", true},
      {"Speed10", false},    {"SpeedLevel1", false},  {"Speed01", false},     {"Speed", false},
  };
  for (const Case& c : cases) EXPECT_EQ(store.HasKey(c.key), c.present) << c.key;
}

// Logging is limited per key, not per pair of key and kind: "S" is misread three times, as an
// integer and as a real, yet gives one line.
TEST(prefsStore, ReadOfAnotherKindGivesTheDefaultAndLogsOnce) {
  LogCapture log;
  PrefStore store;
  store.SetInt("I", 7);
  store.SetFloat("F", 1.5f);
  store.SetString("S", "text");
  EXPECT_EQ(store.GetFloat("I", -1.0f), -1.0f);
  EXPECT_EQ(store.GetString("I", "d"), "d");
  EXPECT_EQ(store.GetInt("F", -1), -1);
  EXPECT_EQ(store.GetString("F", "d"), "d");
  EXPECT_EQ(store.GetInt("S", -1), -1);
  EXPECT_EQ(store.GetFloat("S", -1.0f), -1.0f);
  EXPECT_EQ(store.GetInt("S", -2), -2);  // again: no second line for "S"
  for (const char* key : {"I", "F", "S"}) EXPECT_TRUE(store.HasKey(key)) << key;
  // The line describes the first mismatch, so this text depends on the real read of "I" coming
  // before the string read above.
  EXPECT_EQ(log.Count("prefs: \"I\" holds an integer, read as a real; using the default"), 1);
  EXPECT_EQ(log.Count("prefs: \"S\" holds a string"), 1);
  EXPECT_EQ(log.Count("prefs: \"F\" holds a real"), 1);
  // The stored value is untouched by the mismatched reads.
  EXPECT_EQ(store.GetInt("I"), 7);
  EXPECT_EQ(store.GetString("S"), "text");
}

TEST(prefsStore, WriteOfAnotherKindReplacesTheKind) {
  PrefStore store;
  store.SetInt("K", 1);
  store.SetString("K", "one");
  EXPECT_EQ(store.GetString("K"), "one");
  EXPECT_EQ(store.GetInt("K", -1), -1);
}

// --- on disk --------------------------------------------------------------------------------------

struct StoredValue {
  std::string key;
  // Each entry of AwkwardValues fills one of these three, and that choice also names the kind. An
  // empty string is still a filled `s`, unlike an empty optional.
  std::optional<int> i;
  std::optional<float> f;
  std::optional<std::string> s;
};

// Values and keys that storage easily damages: integer limits, negative zero, a denormal, NaN,
// quotes, an empty key. Strings with a zero byte pass their length, since construction from a
// plain literal would stop at that byte. The disk test calls this once to write and once to
// compare, so it must return the same list each time.
std::vector<StoredValue> AwkwardValues() {
  const float inf = std::numeric_limits<float>::infinity();
  return {
      {"IntZero", 0, {}, {}},
      {"IntMin", std::numeric_limits<int>::min(), {}, {}},
      {"IntMax", std::numeric_limits<int>::max(), {}, {}},
      {"FloatNegZero", {}, -0.0f, {}},
      {"FloatTiny", {}, std::numeric_limits<float>::denorm_min(), {}},
      {"FloatMax", {}, std::numeric_limits<float>::max(), {}},
      {"FloatThird", {}, 1.0f / 3.0f, {}},
      {"FloatInf", {}, -inf, {}},
      {"FloatNaN", {}, std::numeric_limits<float>::quiet_NaN(), {}},
      {"StrEmpty", {}, {}, std::string()},
      {"StrUnicode", {}, {}, "Ünïcødé ✓ 日本"},
      {"StrNul", {}, {}, std::string("a\0b", 3)},
      {"StrQuote", {}, {}, "'); DROP TABLE prefs; --"},
      {"StrLong", {}, {}, std::string(100000, 'x')},
      {"", 42, {}, {}},
      {"key with spaces and 'quotes'", 1, {}, {}},
      {std::string("nul\0key", 7), 2, {}, {}},
  };
}

void Write(PrefStore& store, const StoredValue& v) {
  // Tests whether a value is present, not whether it is nonzero, so "IntZero" is written too.
  if (v.i) store.SetInt(v.key, *v.i);
  if (v.f) store.SetFloat(v.key, *v.f);
  if (v.s) store.SetString(v.key, *v.s);
}

void ExpectStored(const PrefStore& store, const StoredValue& v) {
  SCOPED_TRACE("key \"" + v.key + "\"");
  // A failed ASSERT leaves only this helper; the caller's loop goes on to the next value.
  ASSERT_TRUE(store.HasKey(v.key));
  if (v.i) {
    EXPECT_EQ(store.GetInt(v.key, -9), *v.i);
  }
  if (v.f) {
    // The fallback -9 is not among the values in the table, so a lost value cannot pass for a
    // stored one.
    const float got = store.GetFloat(v.key, -9.0f);
    // NaN is unequal even to itself, so EXPECT_EQ could not pass here.
    if (std::isnan(*v.f)) {
      EXPECT_TRUE(std::isnan(got));
    } else {
      EXPECT_EQ(got, *v.f);
      // -0.0f == 0.0f holds, so only the sign bit tells whether "FloatNegZero" kept its sign.
      EXPECT_EQ(std::signbit(got), std::signbit(*v.f));
    }
  }
  if (v.s) {
    EXPECT_EQ(store.GetString(v.key, "default"), *v.s);
  }
}

TEST(prefsDisk, ValuesAndKindsSurviveReopening) {
  test::TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  LogCapture log;
  {
    PrefStore store(file);
    for (const StoredValue& v : AwkwardValues()) Write(store, v);
    // The same key is written as two kinds; after reopening only the later string may remain.
    store.SetInt("Overwritten", 1);
    store.SetString("Overwritten", "now a string");
    store.GetInt("NeverWritten", 3);
  }
  PrefStore reopened(file);
  for (const StoredValue& v : AwkwardValues()) ExpectStored(reopened, v);
  EXPECT_EQ(reopened.GetString("Overwritten"), "now a string");
  EXPECT_EQ(reopened.GetInt("Overwritten", -1), -1);
  EXPECT_FALSE(reopened.HasKey("NeverWritten"));
  EXPECT_EQ(reopened.GetFloat("IntMax", -1.0f), -1.0f);  // kind kept: an integer is not a real
  EXPECT_EQ(reopened.PendingWrites(), 0u);
  // Two reads above mismatch on purpose, "Overwritten" as an integer and "IntMax" as a real. Equal
  // counts mean that no other "prefs: " line, such as a storage error, was logged.
  EXPECT_EQ(log.Count("prefs: "), log.Count("; using the default"))
      << "only the kind mismatches are logged:\n"
      << ::testing::PrintToString(log.Lines());
}

TEST(prefsDisk, WriteReachesTheFileBeforeTheStoreCloses) {
  test::TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  PrefStore writer(file);
  writer.SetInt(keys::CurrentLevel, 12);
  PrefStore reader(file);  // a second connection sees the committed write while the first is open
  EXPECT_EQ(reader.GetInt(keys::CurrentLevel), 12);
}

TEST(prefsDisk, BatchIsReadAtOnceAndReachesTheFileWhenTheOutermostBatchEnds) {
  test::TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  PrefStore writer(file);
  {
    // A batch lasts as long as this object, so it needs a name; an unnamed temporary would end on
    // the same line.
    const PrefStore::Batch outcome(writer);
    writer.SetInt(keys::TotalCoins, 600);
    {
      const PrefStore::Batch inner(writer);
      writer.SetInt(keys::UnlockedLevel, 1);
    }
    EXPECT_EQ(writer.GetInt(keys::UnlockedLevel), 1);
    // The inner batch has ended, but its write still waits with the outer one: TotalCoins and
    // UnlockedLevel make 2.
    EXPECT_EQ(writer.PendingWrites(), 2u);
    EXPECT_FALSE(PrefStore(file).HasKey(keys::TotalCoins)) << "a batch reached the disk before it ended";
  }
  EXPECT_EQ(writer.PendingWrites(), 0u);
  PrefStore reader(file);
  EXPECT_EQ(reader.GetInt(keys::TotalCoins), 600);
  EXPECT_EQ(reader.GetInt(keys::UnlockedLevel), 1);
}

TEST(prefsDisk, MissingDataFolderIsCreated) {
  test::TempDir dir;
  const fs::path file = dir / "a" / "b" / "prefs.sqlite3";
  {
    PrefStore store(file);
    store.SetInt(keys::UnlockedLevel, 4);
  }
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(PrefStore(file).GetInt(keys::UnlockedLevel), 4);
}

// --- the process-wide instance ---------------------------------------------------------------------

class prefsInstance : public ::testing::Test {
 protected:
  // The instance outlives each test, so it is replaced with a memory-only store before and after;
  // otherwise values or an open file would leak into the next test.
  void SetUp() override { PrefStore::Instance() = PrefStore(); }
  void TearDown() override { PrefStore::Instance() = PrefStore(); }
};

TEST_F(prefsInstance, IsMemoryOnlyUntilOpened) {
  EXPECT_FALSE(PrefStore::Instance().IsPersistent());
  PrefStore::Instance().SetInt(keys::TotalCoins, 5);
  EXPECT_EQ(PrefStore::Instance().GetInt(keys::TotalCoins), 5);
}

TEST_F(prefsInstance, OpenUsesTheDataFolderAndKeepsEarlierWrites) {
  test::TempDir dir;
  {
    PrefStore earlier(dir / std::string(PrefStore::kFileName));
    earlier.SetInt(keys::TotalCoins, 100);
    earlier.SetInt(keys::CurrentBike, 2);
  }
  PrefStore::Instance().SetInt(keys::CurrentBike, 3);  // written before Open: newer than the disk
  PrefStore::Open(dir.path());
  PrefStore& prefs = PrefStore::Instance();
  // The name is spelled out here instead of using kFileName, so a changed constant, which would
  // orphan existing files, fails the test.
  EXPECT_EQ(prefs.File(), dir / "prefs.sqlite3");
  EXPECT_EQ(prefs.GetInt(keys::TotalCoins), 100);
  EXPECT_EQ(prefs.GetInt(keys::CurrentBike), 3);
  prefs.SetInt(keys::TotalCoins, 150);

  PrefStore::Instance() = PrefStore();  // closes the file
  PrefStore reopened(dir / "prefs.sqlite3");
  EXPECT_EQ(reopened.GetInt(keys::TotalCoins), 150);
  // CurrentBike was not set again after Open, so finding 3 here shows that Open also carried the
  // earlier write to the file.
  EXPECT_EQ(reopened.GetInt(keys::CurrentBike), 3);
}

// --- where the data lives -------------------------------------------------------------------------

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied into a string because the setenv below may invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  // A variable that was unset becomes unset again rather than empty.
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; the callers here pass
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(prefsDataDir, FollowsXdgDataHomeThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/data/xdg", "/home/ana", "/data/xdg/redline"},
      {nullptr, "/home/ana", "/home/ana/.local/share/redline"},
      {"", "/home/ana", "/home/ana/.local/share/redline"},
      {"relative/path", "/home/ana", "/home/ana/.local/share/redline"},  // XDG: relative is ignored
  };
  for (const Case& c : cases) {
    // Both guards end with each pass, so every case starts from the real environment.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    // Streaming a null char pointer is undefined, hence the substitute text.
    EXPECT_EQ(PrefStore::DefaultDataDir(), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
  }
}

}  // namespace
}  // namespace rl
