// Fuzz target for the store's reader: a database file of any bytes, or a well-formed database
// whose rows hold any keys, kinds and values, is opened as the game opens its save; the store
// reads what it can, moves aside what it cannot, and never crashes. The first byte picks the form:
// even, the bytes after it are the file; odd, they are rows (key, kind, value) written with SQLite.
#include <unistd.h>

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Folder() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("redline-store-fuzz-" + std::to_string(::getpid()));
    if (fs::is_directory("/dev/shm")) d = fs::path("/dev/shm") / d.filename();
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// Rows from bytes: [key length][key][kind][value kind][value length][value] ..., written with the
// store's own table layout so the reader meets odd kinds and values, not just a damaged file.
void WriteRows(const fs::path& file, std::string_view in) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return;
  }
  sqlite3_exec(
      db, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID",
      nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", -1, &st,
                     nullptr);
  size_t at = 0;
  auto take = [&](size_t n) {
    std::string_view s = in.substr(std::min(at, in.size()), n);
    at += n;
    return s;
  };
  auto byte = [&]() { return at < in.size() ? uint8_t(in[at++]) : uint8_t(0); };
  for (int row = 0; row < 64 && at < in.size(); ++row) {
    const std::string_view key = take(byte() % 48);
    const int kind = int(int8_t(byte()));
    const uint8_t valueKind = byte() % 5;
    const std::string_view value = take(byte() % 64);
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, kind);
    int64_t number = 0;
    for (char c : value.substr(0, 8)) number = (number << 8) | uint8_t(c);
    double real = 0;
    std::memcpy(&real, &number, sizeof real);
    switch (valueKind) {
      case 0:
        sqlite3_bind_int64(st, 3, number);
        break;
      case 1:
        sqlite3_bind_double(st, 3, real);
        break;
      case 2:
        sqlite3_bind_text(st, 3, value.data(), int(value.size()), SQLITE_TRANSIENT);
        break;
      case 3:
        sqlite3_bind_blob(st, 3, value.data(), int(value.size()), SQLITE_TRANSIENT);
        break;
      default:
        sqlite3_bind_null(st, 3);
        break;
    }
    sqlite3_step(st);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  rl::LogCapture quiet;
  const fs::path& dir = Folder();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
  const fs::path file = dir / rl::PrefStore::kFileName;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0)
    std::ofstream(file, std::ios::binary).write(rest.data(), std::streamsize(rest.size()));
  else
    WriteRows(file, rest);
  size_t pending = 0;
  {
    rl::PrefStore store(file);
    // Every kind of read the game makes, then a write (which goes through to the file).
    (void)store.GetInt(rl::keys::TotalCoins);
    (void)store.GetInt(rl::keys::UnlockedLevel);
    (void)store.GetFloat("BestTime");
    (void)store.GetString(rl::keys::PlayerName);
    for (std::string_view key : {"a", "", "TotalCoins"}) {
      (void)store.HasKey(key);
      (void)store.KindOf(key);
    }
    store.SetInt(rl::keys::TotalCoins, 7);
    pending = store.PendingWrites();
  }
  // A write the store did not report as pending is on disk.
  rl::PrefStore reopened(file);
  if (pending == 0 && reopened.GetInt(rl::keys::TotalCoins) != 7) std::abort();
  return 0;
}
