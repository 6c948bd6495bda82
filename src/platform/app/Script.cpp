/*
 * Turns script text into a list of checked steps. ParseScript cuts the text into lines, Tokenize
 * splits a line into words and quoted texts, and ParseStep picks the step's kind from the first
 * word and checks the arguments through LineParser. The reason for a refusal travels back in
 * `why`. The result is all or nothing: the first bad line empties the list and leaves its message
 * and number.
 */
#include "platform/app/Script.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace rl {

namespace {

struct Token {
  std::string text;
  bool quoted = false;
};

// Splits a line into words and quoted texts; a `#` outside quotes ends it. False with `why` set
// for a quote left open.
bool Tokenize(std::string_view line, std::vector<Token>& out, std::string& source, std::string& why) {
  size_t i = 0, end = line.size();
  // The comment goes first, so `source` holds only the step.
  {
    bool inQuote = false;
    for (size_t k = 0; k < line.size(); ++k) {
      const char c = line[k];
      // Steps over an escaped character, so in `tap "a \" # b"` the inner quote does not end the
      // text and the # stays part of it.
      if (inQuote && c == '\\' && k + 1 < line.size()) {
        ++k;
        continue;
      }
      if (c == '"') inQuote = !inQuote;
      if (c == '#' && !inQuote) {
        end = k;
        break;
      }
    }
  }
  size_t a = 0, b = end;
  while (a < b && std::isspace(static_cast<unsigned char>(line[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(line[b - 1]))) --b;
  // Kept as written, quotes included, because the player repeats it in its failure messages.
  source = std::string(line.substr(a, b - a));
  while (i < end) {
    while (i < end && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i >= end) break;
    Token t;
    if (line[i] == '"') {
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < end) {
        const char c = line[i++];
        if (c == '\\' && i < end && (line[i] == '"' || line[i] == '\\')) {
          t.text += line[i++];
          continue;
        }
        if (c == '"') {
          closed = true;
          break;
        }
        t.text += c;
      }
      if (!closed) {
        why = "a quoted text is not closed";
        return false;
      }
      // Refuses `"a"b`, which would otherwise become two arguments without a space between them.
      if (i < end && !std::isspace(static_cast<unsigned char>(line[i]))) {
        why = "a quoted text must be followed by a space";
        return false;
      }
    } else {
      while (i < end && !std::isspace(static_cast<unsigned char>(line[i]))) t.text += line[i++];
    }
    out.push_back(std::move(t));
  }
  return true;
}

// Reads a whole unquoted word as a finite number. "2.5s" fails because strtod stops before the end
// of the word, and "nan" or an overflowing "1e999" fails the finite test.
std::optional<double> Number(const Token& t) {
  if (t.quoted || t.text.empty()) return std::nullopt;
  char* endp = nullptr;
  const double v = std::strtod(t.text.c_str(), &endp);
  if (endp != t.text.c_str() + t.text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Checks the arguments of one step. Its methods return true on success, or false with `why` filled
// in, so that ParseStep can chain them with &&. Count has to come first in such a chain, since the
// others index args without a range check.
struct LineParser {
  const std::vector<Token>& args;  // after the step's name
  std::string& why;

  bool Count(size_t lo, size_t hi, const char* usage) {
    if (args.size() >= lo && args.size() <= hi) return true;
    why = std::string("expected ") + usage;
    return false;
  }
  bool Text(size_t i, std::string& out, const char* what) {
    if (!args[i].quoted) {
      why = std::string(what) + " must be in double quotes";
      return false;
    }
    out = args[i].text;
    return true;
  }
  bool Word(size_t i, std::string& out) {
    out = args[i].text;
    if (!out.empty()) return true;
    why = "an empty name";
    return false;
  }
  bool Seconds(size_t i, double& out) {
    const auto v = Number(args[i]);
    if (!v || *v < 0) {
      why = "'" + args[i].text + "' is not a number of seconds";
      return false;
    }
    out = *v;
    return true;
  }
  // Takes two arguments, i and i + 1. The edges count as inside, so 1280 720 is accepted.
  bool Point(size_t i, Vector2& out) {
    const auto x = Number(args[i]), y = Number(args[i + 1]);
    if (!x || !y || *x < 0 || *y < 0 || *x > kScriptWidth || *y > kScriptHeight) {
      why = "'" + args[i].text + " " + args[i + 1].text + "' is not a point of the 1280x720 window";
      return false;
    }
    out = {float(*x), float(*y)};
    return true;
  }
};

// Reads one step; false with `why` set when the line is not a step.
bool ParseStep(const std::string& name, const std::vector<Token>& args, ScriptStep& s, std::string& why) {
  using K = ScriptStep::Kind;
  LineParser p{args, why};
  if (name == "wait") {
    s.kind = K::Wait;
    return p.Count(1, 1, "wait SECONDS") && p.Seconds(0, s.seconds);
  }
  if (name == "wait-scene") {
    s.kind = K::WaitScene;
    // Without the second argument seconds stays 0, which the player takes as kScriptWaitLimit;
    // writing 0 means the same.
    return p.Count(1, 2, "wait-scene NAME [SECONDS]") && p.Word(0, s.text) &&
           (args.size() == 1 || p.Seconds(1, s.seconds));
  }
  if (name == "expect-scene") {
    s.kind = K::ExpectScene;
    return p.Count(1, 1, "expect-scene NAME") && p.Word(0, s.text);
  }
  if (name == "tap") {
    if (args.size() == 1) {
      s.kind = K::TapText;
      // The comma expression sets the message and then yields false, which keeps the check inside
      // the && chain.
      return p.Text(0, s.text, "the control's text") && (!s.text.empty() || (why = "an empty text", false));
    }
    s.kind = K::TapPoint;
    // A tap with no arguments also ends up here, so the usage text names both forms.
    return p.Count(2, 2, "tap \"TEXT\" or tap X Y") && p.Point(0, s.point);
  }
  if (name == "hold") {
    s.kind = K::HoldText;
    return p.Count(2, 2, "hold \"TEXT\" SECONDS") && p.Text(0, s.text, "the control's text") &&
           p.Seconds(1, s.seconds);
  }
  if (name == "key") {
    s.kind = K::Key;
    if (!p.Count(1, 2, "key NAME [SECONDS]") || !p.Word(0, s.key)) return false;
    // Checking the name while parsing makes a misspelt key fail before the first step is played.
    if (SDL_GetKeyFromName(s.key.c_str()) == SDLK_UNKNOWN) {
      why = "'" + s.key + "' is not one of SDL's key names (Up, Escape, Return, A, F11, \"Left Shift\", ...)";
      return false;
    }
    return args.size() == 1 || p.Seconds(1, s.seconds);
  }
  if (name == "type" || name == "expect-text" || name == "expect-no-text" || name == "wait-text") {
    s.kind = name == "type"             ? K::Type
             : name == "expect-text"    ? K::ExpectText
             : name == "expect-no-text" ? K::ExpectNoText
                                        : K::WaitText;
    const bool waits = s.kind == K::WaitText;
    if (!p.Count(1, waits ? 2 : 1, (name + (waits ? " \"TEXT\" [SECONDS]" : " \"TEXT\"")).c_str()) ||
        !p.Text(0, s.text, "the text"))
      return false;
    // `type ""` is let through; the player then sends no text event. The steps that look for a
    // text need something to look for.
    if (s.kind != K::Type && s.text.empty()) {
      why = "an empty text";
      return false;
    }
    return args.size() == 1 || p.Seconds(1, s.seconds);
  }
  if (name == "expect-pref") {
    s.kind = K::ExpectPref;
    if (!p.Count(2, 2, "expect-pref KEY VALUE")) return false;
    // Key and value may be quoted or bare. An empty value can be written as "", an empty key is
    // refused below.
    s.text = args[0].text;
    s.value = args[1].text;
    if (s.text.empty()) {
      why = "an empty key";
      return false;
    }
    return true;
  }
  if (name == "expect-field" || name == "set-field") {
    s.kind = name == "expect-field" ? K::ExpectField : K::SetField;
    if (!p.Count(3, 3, (name + " OBJECT COMPONENT.FIELD VALUE").c_str())) return false;
    s.text = args[0].text;
    s.key = args[1].text;
    s.value = args[2].text;
    const size_t dot = s.key.find('.');
    // Both sides of the first dot must hold something, so ".speed" and "BikeControl." are refused.
    // Whether the component and the rest of the path exist is found out when the step is played.
    if (s.text.empty() || dot == std::string::npos || dot == 0 || dot + 1 == s.key.size()) {
      why =
          "name an object, then a component and its field joined by a dot "
          "(BikeControl.bikeSetting.LimitForwardSpeed)";
      return false;
    }
    return true;
  }
  if (name == "drag") {
    s.kind = K::Drag;
    // The points take arguments 0 to 1 and 2 to 3, which leaves the time at 4.
    return p.Count(5, 5, "drag X1 Y1 X2 Y2 SECONDS") && p.Point(0, s.point) && p.Point(2, s.point2) &&
           p.Seconds(4, s.seconds);
  }
  if (name == "resize") {
    s.kind = K::Resize;
    if (!p.Count(2, 2, "resize WIDTH HEIGHT")) return false;
    const auto w = Number(args[0]), h = Number(args[1]);
    if (!w || !h || *w < 160 || *h < 120 || *w > 8192 || *h > 8192 || *w != std::floor(*w) ||
        *h != std::floor(*h)) {
      why = "'" + args[0].text + " " + args[1].text + "' is not a window size (160x120 to 8192x8192 pixels)";
      return false;
    }
    // Whole numbers up to 8192 are exact in a float, so the player gets the same size back when it
    // converts to int.
    s.point = {float(*w), float(*h)};
    return true;
  }
  if (name == "screenshot") {
    s.kind = K::Screenshot;
    if (!p.Count(1, 1, "screenshot FILE")) return false;
    s.text = args[0].text;
    if (s.text.empty()) {
      why = "an empty file name";
      return false;
    }
    return true;
  }
  why = "unknown step '" + name + "'";
  return false;
}

}  // namespace

ParsedScript ParseScript(std::string_view text) {
  ParsedScript r;
  int lineNo = 0;
  size_t pos = 0;
  // The <= lets an empty last line have its turn; pos then becomes text.size() + 1, which ends the
  // loop.
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(pos, nl - pos);
    // Accepts files with Windows line ends.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = nl + 1;
    ++lineNo;
    std::vector<Token> tokens;
    ScriptStep step;
    step.line = lineNo;
    std::string why;
    if (Tokenize(line, tokens, step.source, why)) {
      // Blank and comment-only lines make no step but have already been counted, so later line
      // numbers still match the file.
      if (tokens.empty()) continue;
      if (tokens[0].quoted)
        why = "a line starts with the step's name, not a quoted text";
      else {
        const std::string name = tokens[0].text;
        // With the name removed, args[0] is the step's first argument throughout ParseStep.
        tokens.erase(tokens.begin());
        if (ParseStep(name, tokens, step, why)) {
          r.steps.push_back(std::move(step));
          continue;
        }
      }
    }
    r.error = why;
    r.errorLine = lineNo;
    // Drops the steps read so far, so a caller cannot play half a script.
    r.steps.clear();
    return r;
  }
  return r;
}

}  // namespace rl
