// Helper for the crash test: opens the store in the data folder given on the command line and
// writes without end, printing a line to stdout after each write has returned:
//   "i <n>" after "CrashInt<n>" = n, "f <n>" after "CrashLastFloat" = n, "s <n>" after "CrashLastText" = "n".
// The test kills it at random moments and checks that every acknowledged write is on disk.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/prefs/Keys.h"
#include "platform/prefs/PrefStore.h"

namespace {

void Acknowledge(char kind, int n) {
  const std::string line = std::string(1, kind) + " " + std::to_string(n) + "\n";
  if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::_Exit(3);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  rl::PrefStore::Open(argv[1]);
  rl::PrefStore& prefs = rl::PrefStore::Instance();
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
