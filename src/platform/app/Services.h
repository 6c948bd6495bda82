// Application services: opening a web page in the player's browser and reading the machine's
// memory size. Plain functions, no object to create or destroy; main thread.
//
//   rl::Application::OpenURL("https://example.com/rate");   // true once the browser was asked
//   int mb = rl::SystemInfo::systemMemorySize();
//
// OpenURL only accepts http:// and https:// links (anything else is refused with a log line),
// and starts `xdg-open` directly with the link as its one argument: no shell ever sees the text,
// so quotes, spaces or `;` in a link cannot run anything. The child inherits no open files but
// stdin/stdout/stderr, and is reaped in the background. Tests and headless runs can replace the
// launcher with SetUrlOpener.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

namespace Application {

// Asks the desktop to open `url`. False (with a log line) when the link is refused or the
// launcher could not be started.
bool OpenURL(std::string_view url);

// Replaces what OpenURL runs once a link passed the checks; it receives the argument vector
// (argv[0] = "xdg-open", argv[1] = the link) and returns whether it started. An empty function
// restores the real launcher.
using UrlOpener = std::function<bool(const std::vector<std::string>& argv)>;
void SetUrlOpener(UrlOpener opener);

// The argument vector OpenURL would run for `url`, or nothing when the link is refused; `why`
// then says why. Accepts http:// and https:// (any letter case) with a host, and no spaces or
// control characters (a link must arrive already percent-encoded).
std::optional<std::vector<std::string>> OpenUrlCommand(std::string_view url, std::string* why = nullptr);

}  // namespace Application

namespace SystemInfo {
// Installed memory in megabytes (MiB), from sysconf, else /proc/meminfo; 0 if neither says.
int systemMemorySize();
}  // namespace SystemInfo

}  // namespace rl
