// PrefStore: the game's persistent key-value store. Everything Redline remembers between runs (coins,
// career, garage, wardrobe, settings, best laps) is an entry here: a case-sensitive key holding one
// 32-bit integer, 32-bit real or string. Key names live in "platform/prefs/Keys.h".
//
// Who makes it: the app calls PrefStore::Open(dataDir) once at start; game code then uses
// PrefStore::Instance(). Until Open runs, Instance() is a memory-only store, so tests and tools work
// without touching the disk. Tests may also construct their own stores: PrefStore() keeps entries in
// memory only, PrefStore(file) is backed by the SQLite database `file`. A store closes its database
// when it is destroyed (the instance at process exit). Units: none, values are stored as given.
//
// Behaviour:
//  - Every entry is held in memory; a read never touches the disk.
//  - Every write goes through at once to SQLite (WAL, synchronous=FULL, one transaction), so a write
//    that has returned survives a crash of the process or the machine. Inside a `PrefStore::Batch`
//    writes are held back and reach the disk together, in one transaction, when the outermost batch
//    ends: all of them or, after a crash before that, none.
//  - Reading an absent key returns the reader's default and does not create the key. Reading a key
//    stored with another kind returns the default too (logged once per key).
//  - The file is read through a read-only connection before anything writes to it, so saved
//    progress comes back from a folder or disk that takes no writes (read-only folder, full disk);
//    that store then runs from memory: one log line that progress cannot be saved, the changes kept
//    as pending and saved with the next write that succeeds.
//  - A database that is corrupt, truncated, not a database or unreadable is moved aside to
//    "<file>.corrupt-<n>" (n = 1, 2, … the first free one) with one log line; the rows that still
//    read (from the front up to the damage and from the back) are kept, the rest starts empty.
//  - A sound SQLite file that is not ours (other tables, views or triggers, other columns, another
//    program's application id) is moved aside untouched to "<file>.not-ours-<n>" and not read.
//
// Threads and processes: main thread only; nothing here is synchronised. Do not fork while a
// file-backed store is open (the child would share the SQLite connection); spawn or exec instead.
//
//   rl::PrefStore::Open(rl::PrefStore::DefaultDataDir());
//   auto& prefs = rl::PrefStore::Instance();
//   prefs.SetInt(rl::keys::TotalCoins, prefs.GetInt(rl::keys::TotalCoins) + 50);
//   float best = prefs.GetFloat(rl::keys::BestTimeFloat("GameScene2"));
//   { rl::PrefStore::Batch outcome(prefs); prefs.SetInt(a, 1); prefs.SetInt(b, 2); }  // both or neither
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>

namespace rl {

class PrefStore {
 public:
  // The database file inside the data folder.
  static constexpr std::string_view kFileName = "prefs.sqlite3";

  // While alive, the store's writes are visible to reads at once but held back from the disk; when
  // the outermost batch of that store ends they are committed in one transaction. Batches nest.
  class Batch {
   public:
    explicit Batch(PrefStore& store = Instance()) noexcept;
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    PrefStore& store_;
  };

  // Test seam: when set, called with each key just before its row is sent to the database (a crash
  // test kills the process there, between the statements of one transaction). Null in the game.
  static inline void (*beforeRowWrite)(std::string_view key) = nullptr;

  // Memory only: nothing is read from or written to disk.
  PrefStore();
  // Backed by the SQLite database `file` (created, with its folder, when missing).
  explicit PrefStore(const std::filesystem::path& file);
  ~PrefStore();
  PrefStore(PrefStore&& other) noexcept;
  PrefStore& operator=(PrefStore&& other) noexcept;
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  // The process-wide store the game uses. Memory only until Open is called. Tests that need a clean
  // instance assign one: `PrefStore::Instance() = PrefStore();`.
  static PrefStore& Instance();
  // Makes "<dataDir>/prefs.sqlite3" the instance. Entries written to a memory-only instance before
  // this call are carried over (and saved); a previously opened database is closed.
  static void Open(const std::filesystem::path& dataDir);
  // $XDG_DATA_HOME/redline, or ~/.local/share/redline when XDG_DATA_HOME is unset or relative.
  static std::filesystem::path DefaultDataDir();

  int GetInt(std::string_view key, int def = 0) const;
  // The stored integer brought into lo…hi (lo ≤ hi): a value outside gives the nearest bound and
  // one log line naming the key, the value held and the value used. Absent: `def`, unchanged.
  int GetIntInRange(std::string_view key, int def, int lo, int hi) const;
  void SetInt(std::string_view key, int value);
  float GetFloat(std::string_view key, float def = 0.0f) const;
  void SetFloat(std::string_view key, float value);
  std::string GetString(std::string_view key, std::string_view def = "") const;
  void SetString(std::string_view key, std::string_view value);
  // True when an entry with that key exists, of any kind.
  bool HasKey(std::string_view key) const noexcept;
  // Says once (until the key is written again) that the stored `held` is not a value the game can
  // use and `used` stands in for it: `prefs: "<key>" holds <held>, <why>; using <used>`.
  void ReportUnusable(std::string_view key, std::string_view held, std::string_view why,
                      std::string_view used) const;
  // The kind the entry was written with (None: no such entry). Reads nothing else, logs nothing.
  enum class Kind { None, Int, Float, String };
  Kind KindOf(std::string_view key) const noexcept;

  // True when backed by a database file (even one that cannot be written at the moment).
  bool IsPersistent() const noexcept { return backing_ != nullptr; }
  // The database file; empty for a memory-only store.
  std::filesystem::path File() const;
  // Writes kept in memory that have not reached the database yet (0 while the disk is healthy).
  std::size_t PendingWrites() const noexcept;

 private:
  using Value = std::variant<int, float, std::string>;  // index = kind stored on disk
  // Not noexcept on purpose: libstdc++ then keeps each entry's hash beside it, so a lookup walks a
  // bucket without hashing the keys it passes (measured here: an absent read
  // took 58 ns with a noexcept hash, 21 ns without).
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Map = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;
  struct Backing;  // the SQLite side, defined in PrefStore.cpp

  template <class T>
  T Read(std::string_view key, T def) const;
  void Write(std::string_view key, Value value);
  void Release() noexcept;

  Map entries_;
  std::unique_ptr<Backing> backing_;
  int batchDepth_ = 0;  // open Batch scopes; writes wait for the last to end
  mutable std::unordered_set<std::string, KeyHash, std::equal_to<>> kindWarned_;
  mutable std::unordered_set<std::string, KeyHash, std::equal_to<>> valueWarned_;
};

}  // namespace rl
