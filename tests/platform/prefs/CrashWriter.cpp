// Helper for the crash test: opens the store in the data folder given on the command line and
// writes without end, printing a line to stdout after each write has returned:
//   "i <n>" after "CrashInt<n>" = n, "f <n>" after "CrashLastFloat" = n, "s <n>" after "CrashLastText" = "n".
// The test kills it at random moments and checks that every acknowledged write is on disk.
// With "batch <n>" instead it writes "Batch0" … "Batch<n-1>" in one PrefStore::Batch and kills
// itself with SIGKILL just before the last row goes to the database.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

namespace {

void Acknowledge(char kind, int n) {
  const std::string line = std::string(1, kind) + " " + std::to_string(n) + "\n";
  if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::_Exit(3);
}

}  // namespace

int rowsLeft = 0;

void KillBeforeTheLastRow(std::string_view) {
  if (--rowsLeft == 0) std::raise(SIGKILL);
}

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  rl::PrefStore::Open(argv[1]);
  rl::PrefStore& prefs = rl::PrefStore::Instance();
  if (argc == 4 && std::string_view(argv[2]) == "batch") {
    rowsLeft = std::atoi(argv[3]);
    rl::PrefStore::beforeRowWrite = KillBeforeTheLastRow;
    const rl::PrefStore::Batch batch(prefs);
    constexpr rl::keys::IndexedKey kBatch{"Batch"};
    for (int n = std::atoi(argv[3]) - 1; n >= 0; --n) prefs.SetInt(kBatch(n), n);
    return 0;  // not reached: killed before the last row
  }
  constexpr rl::keys::IndexedKey kCrashInt{"CrashInt"};
  for (int n = std::atoi(argv[2]);; ++n) {
    prefs.SetInt(kCrashInt(n), n);
    Acknowledge('i', n);
    prefs.SetFloat("CrashLastFloat", static_cast<float>(n));
    Acknowledge('f', n);
    prefs.SetString("CrashLastText", std::to_string(n));
    Acknowledge('s', n);
  }
}
