/*
 * Turns the argument list into an AppOptions, and tests whether a save folder can be used.
 * ParseCommandLine walks the arguments once from left to right and stops at the first bad one,
 * leaving a message in `error`. Options read before that point stay set in the result, so a caller
 * has to look at `error` before using them. The number parsers accept a text only if all of it is
 * the number, and the range checks sit with each option. DataDirProblem is separate because it
 * touches the disk: it may create the folder, and it writes a short-lived file there.
 */
#include "platform/app/CommandLine.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <string_view>

namespace rl {
namespace {

// The end pointer must reach the end of the text, so "12x" fails, as do an empty text, a leading
// space or plus sign, and a value too large for 64 bits.
bool ParseInt(std::string_view s, int64_t& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// Separate from ParseInt so that a seed can use the full unsigned range, up to
// 18446744073709551615.
bool ParseUInt(std::string_view s, uint64_t& out) {
  if (!s.empty() && s[0] == '-') return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// Plain decimal only ("16", "0.5", "1e-3"): no hexadecimal, no "inf" or "nan", nothing after it.
bool ParseDouble(std::string_view s, double& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
  // from_chars itself accepts "inf" and "nan", hence the isfinite test. Callers rely on it: a NaN
  // would pass their range checks, since every comparison with it is false.
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

// The tier range, the on|off choice and the frame time and size formats repeat what
// ParseCommandLine checks, so a change to either belongs in both.
std::string UsageText() {
  return "usage: redline [options]\n"
         "  --headless          run without a window, GPU or sound, at fixed frame times\n"
         "  --scene NAME        start in the scene NAME instead of the splash screen\n"
         "  --frames N          stop after N frames\n"
         "  --seconds S         stop after S seconds of game time\n"
         "  --seed N            fix the random generator\n"
         "  --autopilot         let the built-in rider drive the player's bike\n"
         "  --screenshot FILE   save the last frame as a PNG image\n"
         "  --data-dir DIR      keep the save database in DIR\n"
         "  --check-data        validate every data file and exit\n"
         "  --frame-time S      frame length of a headless run (default 0.016667)\n"
         "  --size WxH          window size (default 1280x720)\n"
         "  --bench             run frames back to back (no 60 fps cap) and print the median,\n"
         "                      p90 and p99 frame time and the mean fps, first 60 frames left out,\n"
         "                      and the peak resident memory\n"
         "  --quality N         store quality tier N (1 low: no post-processing, far clip 150 m;\n"
         "                      2, 3; 4 high) as the settings menu does, then start\n"
         "  --post on|off       draw every camera that has post-processing effects with them\n"
         "                      (even where the game switched them off), or none with them\n"
         "  --script FILE       play the steps in FILE (taps, keys, text, checks, screenshots)\n"
         "                      through the game's input, then exit; non-zero at the first\n"
         "                      step that fails, naming its line (README: For developers)\n"
         "  --help              show this text\n";
}

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
  ParsedCommandLine r;
  AppOptions& o = r.options;
  // Starts at 1 because argv[0] is the program's name. When an option is repeated, the last value
  // wins.
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // Takes the next argument as the option's value and moves `i` past it, so the loop does not
    // read it again as an option. The argument is taken as it stands, even if it begins with
    // dashes: "--scene --headless" asks for a scene called "--headless". On false the error is
    // already set and the caller only has to return.
    auto value = [&](std::string_view& v) {
      if (i + 1 >= argc) {
        r.error = std::string(a) + " needs a value";
        return false;
      }
      v = argv[++i];
      return true;
    };
    std::string_view v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--autopilot") {
      o.autopilot = true;
    } else if (a == "--check-data") {
      o.checkData = true;
    } else if (a == "--bench") {
      o.bench = true;
    } else if (a == "--quality") {
      if (!value(v)) return r;
      int64_t n;
      // `n` has no value until ParseInt succeeds, so the parse has to stay first in this chain;
      // the range tests are then skipped when it fails. The other numeric options depend on the
      // same order.
      if (!ParseInt(v, n) || n < 1 || n > 4) {
        r.error = "--quality needs a tier from 1 to 4, not '" + std::string(v) + "'";
        return r;
      }
      o.quality = int(n);
    } else if (a == "--post") {
      if (!value(v)) return r;
      if (v != "on" && v != "off") {
        r.error = "--post needs on or off, not '" + std::string(v) + "'";
        return r;
      }
      o.post = v == "on";
    } else if (a == "--help" || a == "-h") {
      // Does not end the parse, so a bad option after --help is still reported as an error.
      o.help = true;
    } else if (a == "--scene") {
      if (!value(v)) return r;
      if (v.empty()) {
        r.error = "--scene needs a scene name";
        return r;
      }
      o.scene = v;
    } else if (a == "--frames") {
      if (!value(v)) return r;
      int64_t n;
      // Zero is allowed and makes RunApp stop before its first frame.
      if (!ParseInt(v, n) || n < 0) {
        r.error = "--frames needs a whole number of frames, not '" + std::string(v) + "'";
        return r;
      }
      o.frames = n;
    } else if (a == "--seconds") {
      if (!value(v)) return r;
      double s;
      if (!ParseDouble(v, s) || s < 0) {
        r.error = "--seconds needs a number of seconds, not '" + std::string(v) + "'";
        return r;
      }
      o.seconds = s;
    } else if (a == "--seed") {
      if (!value(v)) return r;
      uint64_t n;
      if (!ParseUInt(v, n)) {
        r.error = "--seed needs a non-negative whole number, not '" + std::string(v) + "'";
        return r;
      }
      o.seed = n;
    } else if (a == "--screenshot") {
      if (!value(v)) return r;
      if (v.empty()) {
        r.error = "--screenshot needs a file name";
        return r;
      }
      o.screenshot = std::string(v);
    } else if (a == "--script") {
      if (!value(v)) return r;
      if (v.empty()) {
        r.error = "--script needs a file name";
        return r;
      }
      o.script = std::string(v);
    } else if (a == "--data-dir") {
      if (!value(v)) return r;
      if (v.empty()) {
        r.error = "--data-dir needs a folder";
        return r;
      }
      o.dataDir = std::string(v);
    } else if (a == "--frame-time") {
      if (!value(v)) return r;
      double s;
      // Shorter frames than this would take a headless run years to reach a few seconds.
      if (!ParseDouble(v, s) || s < kMinFrameTime || s > 1) {
        r.error = "--frame-time needs a number of seconds from 0.0001 to 1, not '" + std::string(v) + "'";
        return r;
      }
      o.frameTime = s;
    } else if (a == "--size") {
      if (!value(v)) return r;
      size_t x = v.find('x');
      int64_t w = 0, h = 0;
      // Splits at the first 'x': "1280x720" gives 1280 and 720, while "1280x720x2" fails because
      // "720x2" is not a whole number. The test for a missing 'x' must come first, as the later
      // substr calls rely on its position. The limits also make the narrowing to int below
      // lossless.
      if (x == std::string_view::npos || !ParseInt(v.substr(0, x), w) || !ParseInt(v.substr(x + 1), h) ||
          w < 160 || h < 120 || w > 8192 || h > 8192) {
        r.error = "--size needs WIDTHxHEIGHT, such as 1280x720, not '" + std::string(v) + "'";
        return r;
      }
      o.width = int(w);
      o.height = int(h);
    } else {
      r.error = "unknown option '" + std::string(a) + "'";
      return r;
    }
  }
  // Checked after the loop so that the order of the two options does not matter.
  if (o.frames && o.seconds) r.error = "--frames and --seconds cannot be used together";
  return r;
}

// Returns an empty string when the folder can be used, otherwise a message for the user. Every
// filesystem call takes an error code, so a failure is returned as text and not thrown.
std::string DataDirProblem(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string shown = "--data-dir '" + dir.string() + "'";
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) return shown + " is not a folder";
  // create_directories also returns false when the folder already exists, so it is called only
  // when there is none. Missing parent folders are created too.
  if (!fs::is_directory(dir, ec) && !fs::create_directories(dir, ec))
    return shown + ": cannot create the folder (" + ec.message() + ")";
  // Only a write shows whether saving will work (a read-only disk, a folder we may not write).
  const fs::path probe = dir / (".redline-write-test-" + std::to_string(::getpid()));
  bool written = false;
  {
    std::ofstream out(probe, std::ios::binary | std::ios::trunc);
    // The flush pushes the bytes out while the stream can still report a failure; left to the
    // destructor, a full disk would go unnoticed. The enclosing block closes the file before it is
    // removed.
    written = out && (out << "ok").flush();
  }
  // An error in removing the probe is ignored, because `written` already holds the answer.
  fs::remove(probe, ec);
  if (!written) return shown + ": cannot write in the folder, so progress could not be saved";
  return "";
}

}  // namespace rl
