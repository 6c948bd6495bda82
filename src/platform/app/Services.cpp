/*
 * Opens web links through xdg-open and reports the machine's memory. OpenUrlCommand either refuses
 * a link with a reason or builds the argument vector, which OpenURL hands to the launcher held in
 * g_opener or, when none is set, to Spawn. g_opener is shared by all calls and has no lock, so it
 * must be set and used from one thread.
 */
#include "platform/app/Services.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

#include "platform/core/Log.h"

extern char** environ;

namespace rl {

namespace {

Application::UrlOpener g_opener;

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// Runs argv without a shell and reaps the child in the background.
bool Spawn(const std::vector<std::string>& args) {
  // The pointers borrow the strings in args, which outlive the spawn call; the final null ends the
  // vector.
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The save database and anything else we hold open stay ours.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = 0;
  // The error number comes back as the result, so rc and not errno goes to strerror.
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    Log("OpenURL: cannot start " + args[0] + ": " + std::strerror(rc));
    return false;
  }
  // An unwaited child would stay a zombie, while waiting here would block the caller until the
  // launcher exits. A wait broken off by a signal (EINTR) is repeated.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

// For log lines: a refused link may hold anything, including line breaks.
std::string Printable(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) out += (c < 0x20 || c == 0x7F) ? '?' : char(c);
  return out;
}

}  // namespace

namespace Application {

std::optional<std::vector<std::string>> OpenUrlCommand(std::string_view url, std::string* why) {
  auto refuse = [&](const char* reason) -> std::optional<std::vector<std::string>> {
    if (why) *why = reason;
    return std::nullopt;
  };
  size_t schemeLength = 0;
  if (StartsWithNoCase(url, "https://"))
    schemeLength = 8;
  else if (StartsWithNoCase(url, "http://"))
    schemeLength = 7;
  else
    return refuse("only http:// and https:// links are opened");
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7F) return refuse("the link contains spaces or control characters");
  std::string_view rest = url.substr(schemeLength);
  size_t hostEnd = rest.find_first_of("/?#");
  if (rest.substr(0, hostEnd).empty()) return refuse("the link has no host");
  return std::vector<std::string>{"xdg-open", std::string(url)};
}

bool OpenURL(std::string_view url) {
  std::string why;
  auto argv = OpenUrlCommand(url, &why);
  if (!argv) {
    Log("OpenURL refused \"" + Printable(url) + "\": " + why);
    return false;
  }
  Log("OpenURL: " + (*argv)[1]);
  return g_opener ? g_opener(*argv) : Spawn(*argv);
}

void SetUrlOpener(UrlOpener opener) { g_opener = std::move(opener); }

}  // namespace Application

namespace SystemInfo {

int systemMemorySize() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long pageSize = sysconf(_SC_PAGE_SIZE);
  // Widened before multiplying, so the byte count cannot overflow a 32-bit long: 4194304 pages of
  // 4096 bytes give 16384.
  if (pages > 0 && pageSize > 0) return int((static_cast<long long>(pages) * pageSize) / (1024 * 1024));
  std::ifstream in("/proc/meminfo");
  std::string key;
  long long kb = 0;
  std::string unit;
  while (in >> key >> kb >> unit)
    if (key == "MemTotal:") return int(kb / 1024);
  return 0;
}

}  // namespace SystemInfo

}  // namespace rl
