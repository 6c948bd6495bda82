#include "platform/prefs/PrefStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

namespace rl {
namespace fs = std::filesystem;

namespace {

enum Kind : int { kInt = 0, kFloat = 1, kString = 2 };  // the value's variant index, as stored

const char* KindName(std::size_t kind) {
  switch (kind) {
    case kInt:
      return "an integer";
    case kFloat:
      return "a real";
    default:
      return "a string";
  }
}

// Why the database could not be used. `damaged` separates a file that can never be read (moved
// aside) from a disk that refuses to take writes right now (kept, retried).
struct Fault {
  int code = SQLITE_OK;
  std::string what;
  bool damaged = false;
  bool foreign = false;  // a sound database that is not a store of ours: moved aside, never written
  explicit operator bool() const { return code != SQLITE_OK; }
};

// Marks the files this store makes ("RDLN"); files from before it carry 0 and are ours too when
// their schema is.
constexpr int kApplicationId = 0x52444C4E;

// `text` on one line: control characters become spaces, runs of spaces one, at most 300 bytes.
std::string OneLine(std::string_view text) {
  std::string out;
  for (char c : text) {
    const char put = static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
    if (put == ' ' && (out.empty() || out.back() == ' ')) continue;
    out.push_back(put);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  if (out.size() > 300) {
    out.resize(300);
    out += "...";
  }
  return out;
}

bool IsDamageCode(int code, bool readingSchema) {
  switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
      return true;
    case SQLITE_ERROR:  // while reading our table: the file holds something that is not ours
      return readingSchema;
    case SQLITE_IOERR:
      return code == SQLITE_IOERR_READ || code == SQLITE_IOERR_SHORT_READ;
    default:
      return false;
  }
}

Fault MakeFault(sqlite3* db, int code, bool readingSchema) {
  Fault f;
  f.code = code;
  f.what = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  const int primary = code & 0xff;
  if (db && (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR || primary == SQLITE_FULL)) {
    if (int err = sqlite3_system_errno(db); err != 0) f.what += std::string(": ") + std::strerror(err);
  }
  f.damaged = IsDamageCode(code, readingSchema);
  return f;
}

// Runs one statement to completion; `rows` receives the first column of each row (the first 20).
Fault Exec(sqlite3* db, const char* sql, bool readingSchema = false,
           std::vector<std::string>* rows = nullptr) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return MakeFault(db, rc, readingSchema);
  }
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (rows && rows->size() < 20) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      rows->emplace_back(text ? text : "");
    }
  }
  Fault f;
  if (rc != SQLITE_DONE) f = MakeFault(db, rc, readingSchema);
  sqlite3_finalize(stmt);
  return f;
}

fs::path WithSuffix(const fs::path& p, std::string_view suffix) {
  fs::path out = p;
  out += std::string(suffix);
  return out;
}

// "file:" URI of `p` opened as an immutable file: read without locks or side files, for a folder
// where SQLite may not create the shared-memory file a write-ahead log needs.
std::string ImmutableUri(const fs::path& p) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : p.string()) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
      uri.push_back(char(c));
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri + "?immutable=1";
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// SQLite says "unable to open" both for a folder we may not write and for a file we may not read;
// only the second is a damaged database (there is no way to read it, so it is moved aside).
bool FileExistsButUnreadable(const fs::path& file, std::string* why) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return false;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return false;
  }
  *why = std::string("cannot be read: ") + std::strerror(errno);
  return true;
}

// SQLite creates the log and shared-memory files with the database's permissions. When a
// read-only database is made writable again its old side files stay read-only and every write
// would keep failing: give them the database's permissions back.
void MatchSideFilePermissions(const fs::path& file) {
  struct stat db {};
  if (::stat(file.c_str(), &db) != 0 || ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) return;
  for (const char* suffix : {"-wal", "-shm"}) {
    const fs::path side = WithSuffix(file, suffix);
    if (::faccessat(AT_FDCWD, side.c_str(), F_OK, AT_EACCESS) == 0 &&
        ::faccessat(AT_FDCWD, side.c_str(), W_OK, AT_EACCESS) != 0) {
      ::chmod(side.c_str(), db.st_mode & 0666);
    }
  }
}

}  // namespace

// The SQLite side of a file-backed store: the connection, the prepared write, and the writes that
// have not reached the disk yet.
struct PrefStore::Backing {
  fs::path file;
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  std::unordered_set<std::string, KeyHash, std::equal_to<>> dirty;
  bool loaded = false;   // the file's rows are in memory (or there was nothing left to load)
  int salvaged = 0;      // rows kept from a damaged file, for the line that moves it aside
  bool failing = false;  // the disk refused us and that has been logged; cleared on success

  ~Backing() { Disconnect(); }

  void Disconnect() {
    sqlite3_finalize(upsert);
    upsert = nullptr;
    sqlite3_close_v2(db);
    db = nullptr;
  }

  // Reads the file, unless that happened already, before anything writes to it (switching to the
  // write-ahead log rewrites its header); then opens it for writing and prepares the write.
  // Entries already in memory win over the file's: they are newer.
  Fault Connect(Map& entries) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);

    if (struct stat st{}; ::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      return Fault{SQLITE_CANTOPEN, "not a regular file", true};
    }
    if (!loaded) {
      if (Fault f = ReadFile(entries)) return f;
      loaded = true;
    }
    MatchSideFilePermissions(file);
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) return MakeFault(db, rc, false);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 250);

    if (sqlite3_db_readonly(db, "main") == 1) return Fault{SQLITE_READONLY, "the file is read-only"};
    std::vector<std::string> mode;
    if (Fault f = Exec(db, "PRAGMA journal_mode=WAL", false, &mode)) return f;
    if (mode.empty() || mode[0] != "wal")
      return Fault{SQLITE_CANTOPEN, "could not switch to write-ahead logging"};
    if (Fault f = Exec(db, "PRAGMA synchronous=FULL")) return f;
    if (Fault f = Exec(db,
                       "CREATE TABLE IF NOT EXISTS prefs ("
                       "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID")) {
      return f;
    }
    if (Fault f = Exec(db, ("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str())) return f;

    rc = sqlite3_prepare_v3(db,
                            "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
                            "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                            -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
    if (rc != SQLITE_OK) return MakeFault(db, rc, false);
    return {};
  }

  // Reads what the file holds through a read-only connection, so that a folder or a disk that
  // takes no writes still gives back the saved progress. A file SQLite can only read as immutable
  // there (a write-ahead log's shared-memory file cannot be made) is read that way.
  Fault ReadFile(Map& entries) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || st.st_size == 0) return {};  // nothing saved yet
    if (std::string why; FileExistsButUnreadable(file, &why)) return Fault{SQLITE_CANTOPEN, why, true};
    Fault f;
    for (const bool immutable : {false, true}) {
      sqlite3* reader = nullptr;
      const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE |
                        (immutable ? SQLITE_OPEN_URI : 0);
      const std::string name = immutable ? ImmutableUri(file) : file.string();
      const int rc = sqlite3_open_v2(name.c_str(), &reader, flags, nullptr);
      f = rc == SQLITE_OK ? Inspect(reader, entries) : MakeFault(reader, rc, false);
      sqlite3_close_v2(reader);
      if (!f || f.damaged) break;
    }
    return f;
  }

  // Checks that `reader`'s database is ours and sound and loads its rows. A damaged one's readable
  // rows are loaded before the fault is returned; a foreign one's are not read at all.
  Fault Inspect(sqlite3* reader, Map& entries) {
    sqlite3_extended_result_codes(reader, 1);
    std::vector<std::string> id, objects, columns;
    if (Fault f = Exec(reader, "PRAGMA application_id", true, &id)) return f;
    if (Fault f = Exec(reader,
                       "SELECT type || ' \"' || name || '\"' FROM sqlite_schema "
                       "WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY type <> 'table', name",
                       true, &objects)) {
      return f;
    }
    const bool hasTable = std::find(objects.begin(), objects.end(), "table \"prefs\"") != objects.end();
    if (hasTable) {
      if (Fault f = Exec(reader, "SELECT name FROM pragma_table_info('prefs')", true, &columns)) return f;
    }
    const bool ourId = id.empty() || id[0] == "0" || id[0] == std::to_string(kApplicationId);
    const bool onlyOurTable = objects.size() <= std::size_t(hasTable);
    const bool ourColumns = !hasTable || columns == std::vector<std::string>{"key", "kind", "value"};
    if (!ourId || !onlyOurTable || !ourColumns) {
      std::string held;
      if (!ourId) {
        held = "application id " + id[0];
      } else if (!onlyOurTable) {
        for (const std::string& o : objects) held += (held.empty() ? "" : ", ") + o;
      } else {
        held = "table \"prefs\" with the columns of another program";
      }
      Fault f{SQLITE_FORMAT, "not a Redline store: it holds " + OneLine(held), true};
      f.foreign = true;
      return f;
    }
    if (!hasTable) return {};  // an empty database

    std::vector<std::string> verdict;
    Fault f = Exec(reader, "PRAGMA quick_check", true, &verdict);
    if (!f && !(verdict.size() == 1 && verdict[0] == "ok")) {
      std::string what;
      for (std::string v : verdict) {
        if (v.rfind("*** in database main ***", 0) == 0)
          v.erase(0, 24);  // SQLite's heading, on a line of its own
        what += (what.empty() ? "" : "; ") + OneLine(v);
      }
      f = Fault{SQLITE_CORRUPT, "integrity check: " + OneLine(what), true};
    }
    if (!f) f = LoadRows(reader, "SELECT key, kind, value FROM prefs", entries, nullptr);
    if (f && f.damaged) {
      // Keep every row that still reads: from the front until the damage, then from the back.
      for (const char* sql :
           {"SELECT key, kind, value FROM prefs", "SELECT key, kind, value FROM prefs ORDER BY key DESC"}) {
        LoadRows(reader, sql, entries, &salvaged);
      }
    }
    return f;
  }

  // Loads the rows `sql` gives (key, kind, value) that are not in memory yet; `added` counts them.
  Fault LoadRows(sqlite3* from, const char* sql, Map& entries, int* added) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(from, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(stmt);
      return MakeFault(from, rc, true);
    }
    int skipped = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      const auto* keyText = static_cast<const char*>(sqlite3_column_blob(stmt, 0));
      std::string key(keyText ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
      const int type = sqlite3_column_type(stmt, 2);
      Value value;
      switch (sqlite3_column_int(stmt, 1)) {
        case kInt: {
          const sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
          if (type != SQLITE_INTEGER || v < std::numeric_limits<int>::min() ||
              v > std::numeric_limits<int>::max()) {
            ++skipped;
            continue;
          }
          value = static_cast<int>(v);
          break;
        }
        case kFloat:
          if (type == SQLITE_NULL) {
            value = std::numeric_limits<float>::quiet_NaN();  // SQLite keeps a NaN as NULL
          } else if (type == SQLITE_FLOAT || type == SQLITE_INTEGER) {
            value = static_cast<float>(sqlite3_column_double(stmt, 2));
          } else {
            ++skipped;
            continue;
          }
          break;
        case kString: {
          if (type != SQLITE_TEXT && type != SQLITE_BLOB) {
            ++skipped;
            continue;
          }
          const auto* text = static_cast<const char*>(sqlite3_column_blob(stmt, 2));
          value = std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, 2)));
          break;
        }
        default:
          ++skipped;
          continue;
      }
      if (entries.try_emplace(std::move(key), std::move(value)).second && added) ++*added;
    }
    Fault f;
    if (rc != SQLITE_DONE) f = MakeFault(from, rc, true);
    sqlite3_finalize(stmt);
    if (!f && skipped > 0 && !added) {
      Log("prefs: ignored " + std::to_string(skipped) + " unreadable entries in " + file.string());
    }
    return f;
  }

  Fault Upsert(const std::string& key, const Value& value) {
    if (beforeRowWrite) beforeRowWrite(key);
    sqlite3_reset(upsert);
    sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert, 2, static_cast<int>(value.index()));
    switch (value.index()) {
      case kInt:
        sqlite3_bind_int(upsert, 3, std::get<int>(value));
        break;
      case kFloat:
        sqlite3_bind_double(upsert, 3, std::get<float>(value));
        break;
      default: {
        const std::string& s = std::get<std::string>(value);
        sqlite3_bind_text(upsert, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
        break;
      }
    }
    const int rc = sqlite3_step(upsert);
    Fault f;
    if (rc != SQLITE_DONE) f = MakeFault(db, rc, false);
    sqlite3_reset(upsert);
    sqlite3_clear_bindings(upsert);
    return f;
  }

  // Writes every pending key; several in one transaction so they land together or not at all.
  Fault WritePending(const Map& entries) {
    const bool batch = dirty.size() > 1;
    if (batch) {
      if (Fault f = Exec(db, "BEGIN IMMEDIATE")) return f;
    }
    for (const std::string& key : dirty) {
      auto it = entries.find(key);
      if (it == entries.end()) continue;
      if (Fault f = Upsert(it->first, it->second)) {
        if (batch) Exec(db, "ROLLBACK");
        return f;
      }
    }
    if (batch) {
      if (Fault f = Exec(db, "COMMIT")) {
        Exec(db, "ROLLBACK");
        return f;
      }
    }
    return {};
  }

  // The first free "<file><kind><n>" (kind ".corrupt-" or ".not-ours-").
  fs::path AsidePath(std::string_view kind) const {
    for (int n = 1;; ++n) {
      fs::path p = WithSuffix(file, std::string(kind) + std::to_string(n));
      if (!Exists(p) && !Exists(WithSuffix(p, "-wal"))) return p;
    }
  }

  // Moves a damaged database (with its log) out of the way; everything in memory then has to go to
  // the new file. Returns false when the file could not be moved.
  bool MoveAside(const Map& entries, const Fault& fault) {
    Disconnect();
    const fs::path aside = AsidePath(fault.foreign ? ".not-ours-" : ".corrupt-");
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
      if (!failing) {
        Log("prefs: " + file.string() + " could not be read as a database (" + fault.what +
            ") and could not be moved aside (" + ec.message() +
            "); progress cannot be saved, changes are kept in memory and saved with the next change that can "
            "be");
      }
      failing = true;
      return false;
    }
    const fs::path wal = WithSuffix(file, "-wal");
    if (Exists(wal)) fs::rename(wal, WithSuffix(aside, "-wal"), ec);
    const fs::path journal = WithSuffix(file, "-journal");
    if (Exists(journal)) fs::rename(journal, WithSuffix(aside, "-journal"), ec);
    fs::remove(WithSuffix(file, "-shm"), ec);

    const std::string started =
        salvaged > 0      ? " and kept the " + std::to_string(salvaged) + " entries that could still be read"
        : entries.empty() ? std::string(" and started with an empty store")
                          : std::string(" and started a new one from the entries in memory");
    if (fault.foreign) {
      Log("prefs: " + file.string() + " is " + fault.what + "; moved it, untouched, to " + aside.string() +
          started);
    } else {
      Log("prefs: " + file.string() + " could not be read as a database (" + fault.what + "); moved it to " +
          aside.string() + started);
    }
    salvaged = 0;
    loaded = true;  // nothing is left to load
    for (const auto& [key, value] : entries) dirty.insert(key);
    return true;
  }

  void ReportFailure(const Fault& fault) {
    if (!failing) {
      Log("prefs: progress cannot be saved to " + file.string() + " (" + fault.what +
          "); playing on with what was saved, changes are kept in memory and saved with the next change that "
          "can be");
    }
    failing = true;
  }

  bool EnsureConnected(Map& entries) {
    if (db) return true;
    Fault f = Connect(entries);
    if (f && f.damaged && MoveAside(entries, f)) f = Connect(entries);
    if (!f) return true;
    Disconnect();
    ReportFailure(f);
    return false;
  }

  // Brings every pending write to the disk. Returns false when some stay pending.
  bool FlushPending(Map& entries) {
    if (dirty.empty()) return true;
    if (!EnsureConnected(entries)) return false;
    Fault f = WritePending(entries);
    if (f && f.damaged) {
      if (!MoveAside(entries, f) || !EnsureConnected(entries)) return false;
      f = WritePending(entries);
    }
    if (f) {
      Disconnect();  // reopened with the next write: the cause may be gone by then
      ReportFailure(f);
      return false;
    }
    if (failing) {
      Log("prefs: saved " + std::to_string(dirty.size()) + " pending change(s) to " + file.string());
      failing = false;
    }
    dirty.clear();
    return true;
  }
};

PrefStore::PrefStore() = default;

PrefStore::PrefStore(const fs::path& file) : backing_(std::make_unique<Backing>()) {
  backing_->file = file;
  backing_->EnsureConnected(entries_);
}

PrefStore::~PrefStore() { Release(); }

PrefStore::PrefStore(PrefStore&& other) noexcept
    : entries_(std::move(other.entries_)),
      backing_(std::move(other.backing_)),
      kindWarned_(std::move(other.kindWarned_)),
      valueWarned_(std::move(other.valueWarned_)) {
  other.entries_.clear();
  other.kindWarned_.clear();
  other.valueWarned_.clear();
}

PrefStore& PrefStore::operator=(PrefStore&& other) noexcept {
  if (this != &other) {
    Release();
    entries_ = std::move(other.entries_);
    backing_ = std::move(other.backing_);
    kindWarned_ = std::move(other.kindWarned_);
    valueWarned_ = std::move(other.valueWarned_);
    other.entries_.clear();
    other.kindWarned_.clear();
    other.valueWarned_.clear();
  }
  return *this;
}

void PrefStore::Release() noexcept {
  if (!backing_) return;
  // One last try for writes the disk refused earlier.
  if (!backing_->FlushPending(entries_)) {
    Log("prefs: " + std::to_string(backing_->dirty.size()) + " change(s) could not be saved to " +
        backing_->file.string());
  }
  backing_.reset();
}

PrefStore& PrefStore::Instance() {
  static PrefStore instance;
  return instance;
}

void PrefStore::Open(const fs::path& dataDir) {
  PrefStore& instance = Instance();
  PrefStore opened(dataDir / kFileName);
  if (!instance.IsPersistent() && !instance.entries_.empty()) {
    for (const auto& [key, value] : instance.entries_) {
      opened.entries_.insert_or_assign(key, value);
      opened.backing_->dirty.insert(key);
    }
    opened.backing_->FlushPending(opened.entries_);
  }
  instance = std::move(opened);
}

fs::path PrefStore::DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
    return fs::path(xdg) / "redline";
  }
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* pw = ::getpwuid(::getuid());
    home = pw ? pw->pw_dir : nullptr;
  }
  if (home && *home) return fs::path(home) / ".local" / "share" / "redline";
  std::error_code ec;
  return fs::current_path(ec) / "redline-data";  // no home at all: next to where we run
}

template <class T>
T PrefStore::Read(std::string_view key, T def) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return def;
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  if (kindWarned_.find(key) == kindWarned_.end()) {
    kindWarned_.emplace(key);
    Log("prefs: \"" + std::string(key) + "\" holds " + KindName(it->second.index()) + ", read as " +
        KindName(Value(std::in_place_type<T>).index()) + "; using the default");
  }
  return def;
}

int PrefStore::GetInt(std::string_view key, int def) const { return Read<int>(key, def); }

int PrefStore::GetIntInRange(std::string_view key, int def, int lo, int hi) const {
  const int held = Read<int>(key, def);
  if (held >= lo && held <= hi) return held;
  const int used = held < lo ? lo : hi;
  ReportUnusable(key, std::to_string(held), "outside " + std::to_string(lo) + " to " + std::to_string(hi),
                 std::to_string(used));
  return used;
}

void PrefStore::ReportUnusable(std::string_view key, std::string_view held, std::string_view why,
                               std::string_view used) const {
  if (valueWarned_.find(key) != valueWarned_.end()) return;
  valueWarned_.emplace(key);
  Log("prefs: \"" + std::string(key) + "\" holds " + std::string(held) + ", " + std::string(why) +
      "; using " + std::string(used));
}
float PrefStore::GetFloat(std::string_view key, float def) const { return Read<float>(key, def); }

std::string PrefStore::GetString(std::string_view key, std::string_view def) const {
  auto it = entries_.find(key);
  if (it != entries_.end() && it->second.index() == kString) return std::get<std::string>(it->second);
  if (it == entries_.end()) return std::string(def);
  return Read<std::string>(key, std::string(def));  // logs the kind mismatch once
}

void PrefStore::SetInt(std::string_view key, int value) { Write(key, Value(value)); }
void PrefStore::SetFloat(std::string_view key, float value) { Write(key, Value(value)); }
void PrefStore::SetString(std::string_view key, std::string_view value) {
  Write(key, Value(std::in_place_type<std::string>, value));
}

bool PrefStore::HasKey(std::string_view key) const noexcept { return entries_.find(key) != entries_.end(); }

PrefStore::Kind PrefStore::KindOf(std::string_view key) const noexcept {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return Kind::None;
  return std::holds_alternative<int>(it->second)     ? Kind::Int
         : std::holds_alternative<float>(it->second) ? Kind::Float
                                                     : Kind::String;
}

fs::path PrefStore::File() const { return backing_ ? backing_->file : fs::path(); }

std::size_t PrefStore::PendingWrites() const noexcept { return backing_ ? backing_->dirty.size() : 0; }

void PrefStore::Write(std::string_view key, Value value) {
  if (auto warned = valueWarned_.find(key); warned != valueWarned_.end()) valueWarned_.erase(warned);
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    it = entries_.emplace(std::string(key), std::move(value)).first;
  } else {
    it->second = std::move(value);
  }
  if (!backing_) return;
  backing_->dirty.insert(it->first);
  if (batchDepth_ == 0) backing_->FlushPending(entries_);
}

PrefStore::Batch::Batch(PrefStore& store) noexcept : store_(store) { ++store_.batchDepth_; }

PrefStore::Batch::~Batch() {
  // A store put in the instance's place while the batch was open has no batch of its own.
  if (store_.batchDepth_ == 0 || --store_.batchDepth_ > 0 || !store_.backing_) return;
  store_.backing_->FlushPending(store_.entries_);
}

}  // namespace rl
