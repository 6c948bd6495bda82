/*
 * Reads career, wallet and name entries from the store and turns them into usable values. Integers
 * go through a ranged read, except the current level, whose fallback is the unlocked level rather
 * than the nearest bound. Names pass through one filter that walks the text a UTF-8 sequence at a
 * time, copying what it keeps and flagging why it left anything out. Reading the stored name turns
 * those flags into a report; cleaning a given name discards them.
 */
#include "platform/prefs/Career.h"

#include <climits>

#include "platform/prefs/Keys.h"

namespace rl::career {

int UnlockedLevel(const PrefStore& prefs) {
  return prefs.GetIntInRange(keys::UnlockedLevel, 0, 0, kLevelCount - 1);
}

int CurrentLevel(const PrefStore& prefs) {
  const int held = prefs.GetInt(keys::CurrentLevel, 0);
  if (held >= 0 && held < kLevelCount) return held;
  // No board or results control stores such a level: race where the career stands, so a win pays
  // once and moves the frontier on.
  const int frontier = UnlockedLevel(prefs);
  prefs.ReportUnusable(keys::CurrentLevel, std::to_string(held), "not a level (0 to 39)",
                       "the career frontier, level " + std::to_string(frontier));
  return frontier;
}

int Coins(const PrefStore& prefs, int def) { return prefs.GetIntInRange(keys::TotalCoins, def, 0, INT_MAX); }

int AddCoins(int total, long long amount) noexcept {
  // The sum is formed in 64 bits so that it can pass the int range before being clamped:
  // 2147483000 + 1000 gives 2147484000, which returns INT_MAX.
  const long long sum = (long long)total + amount;
  return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : int(sum);
}

namespace {

// What Clean left out of a name.
struct Dropped {
  bool control = false, broken = false, cut = false;
};

// The length of the well-formed UTF-8 sequence at s[i] (0 when there is none).
size_t SequenceAt(std::string_view s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const unsigned char c = b(0);
  const size_t n = c < 0x80                   ? 1
                   : (c >= 0xC2 && c <= 0xDF) ? 2
                   : (c >= 0xE0 && c <= 0xEF) ? 3
                   : (c >= 0xF0 && c <= 0xF4) ? 4
                                              : 0;
  // Must come before the loop: b() does no bounds check, so a sequence cut off by the end of the
  // text has to be refused here.
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((b(k) & 0xC0) != 0x80) return 0;
  if (n == 3 && ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) >= 0xA0))) return 0;  // overlong, surrogate
  if (n == 4 && ((c == 0xF0 && b(1) < 0x90) || (c == 0xF4 && b(1) >= 0x90))) return 0;  // overlong, too high
  return n;
}

std::string Clean(std::string_view name, int limit, Dropped& dropped) {
  std::string out;
  int count = 0;
  size_t i = 0;
  while (i < name.size()) {
    const size_t n = SequenceAt(name, i);
    if (n == 0) {
      dropped.broken = true;
      // Skips one byte only, as the next may start a good sequence: E2 41 loses E2 and keeps "A".
      ++i;
      continue;
    }
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F || (c == 0xC2 && static_cast<unsigned char>(name[i + 1]) < 0xA0)) {
      dropped.control = true;  // C0, DEL and C1 controls
    } else if (limit > 0 && count == limit) {
      // Reached only when a further printable character turns up, so a name of exactly `limit`
      // characters is not marked as cut.
      dropped.cut = true;
      break;
    } else {
      out.append(name.substr(i, n));
      ++count;
    }
    i += n;
  }
  return out;
}

}  // namespace

std::string CleanName(std::string_view name, int limit) {
  Dropped dropped;
  return Clean(name, limit, dropped);
}

std::string PlayerName(const PrefStore& prefs, std::string_view def, int limit) {
  const std::string held = prefs.GetString(keys::PlayerName, def);
  Dropped dropped;
  std::string clean = Clean(held, limit, dropped);
  // Clean only ever removes bytes, so equal sizes mean the name is unchanged and needs no report.
  if (clean.size() == held.size()) return clean;
  std::string why;
  const auto add = [&why](const std::string& part) { why += (why.empty() ? "with " : ", ") + part; };
  if (dropped.control) add("control characters");
  if (dropped.broken) add("bytes that are not UTF-8 text");
  if (dropped.cut) add("more than " + std::to_string(limit) + " characters");
  prefs.ReportUnusable(keys::PlayerName, "a name of " + std::to_string(held.size()) + " bytes", why,
                       "\"" + clean + "\"");
  return clean;
}

}  // namespace rl::career
