// Script: the steps of a `--script FILE` run, read from text, one step a line.
//
// A plain value made by ParseScript and played by the ScriptPlayer; it owns nothing. Blank lines
// and everything after a `#` outside quotes are ignored. Texts are in double quotes; inside them
// a backslash before a quote or a backslash keeps that character. Times are seconds of game time as the
// game's clock counts it unscaled (a paused race still lets a `wait` run out); points are pixels of a 1280 ×
// 720 window, x right and y down from the top-left corner, scaled to the real window.
//
//   wait 2.5              wait-scene MainMenu      tap "PLAY"       tap 640 360
//   key Up 2.0            type "Rider One"         expect-text "Locked"
//   screenshot home.png   (and the extras: expect-no-text, wait-text, expect-scene, expect-pref,
//                          expect-field, hold, drag, resize; README's "For developers" lists them all)
//
//   rl::ParsedScript s = rl::ParseScript(text);
//   if (!s.error.empty()) ... s.errorLine names the line
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace rl {

struct ScriptStep {
  enum class Kind {
    Wait,          // seconds
    WaitScene,     // text: the scene name, seconds: how long it may take (0: kScriptWaitLimit)
    TapText,       // text: the control's text
    TapPoint,      // point
    HoldText,      // text: the control's text, seconds: how long it is held
    Key,           // key (SDL's key name, as written), seconds (0: one frame)
    Type,          // text
    ExpectText,    // text
    ExpectNoText,  // text
    WaitText,      // text, seconds: as WaitScene
    ExpectScene,   // text
    ExpectPref,    // text: the key, value: what it must hold
    ExpectField,   // text: the object's name, key: "Component.field.path", value: what it must hold
    SetField,      // as ExpectField, value: what it is given
    Drag,          // point → point2 over seconds
    Resize,        // point: the new window size in pixels
    Screenshot,    // text: the file
  };
  Kind kind = Kind::Wait;
  int line = 0;        // 1-based line of the file
  std::string source;  // the line as written, comment and outer spaces left out
  std::string text;
  std::string value;
  std::string key;
  double seconds = 0;
  Vector2 point{0, 0};
  Vector2 point2{0, 0};
};

struct ParsedScript {
  std::vector<ScriptStep> steps;
  std::string error;  // empty when every line was understood
  int errorLine = 0;
};

// The reference window the script's points are given in.
constexpr float kScriptWidth = 1280, kScriptHeight = 720;
// How long the waiting steps (wait-scene, wait-text) wait before they fail, in game seconds, unless
// the step gives its own limit ("wait-text \"YOU WON!\" 300": a whole race).
constexpr double kScriptWaitLimit = 120;

ParsedScript ParseScript(std::string_view text);

}  // namespace rl
