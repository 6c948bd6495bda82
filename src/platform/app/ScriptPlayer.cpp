/*
 * Plays a parsed script against the running game, one or more steps at the end of each frame.
 * OnFrameEnd hands the current step to Step, which either finishes it, fails it or asks to be
 * called again next frame; phase_, stepStart_ and target_ carry a step's progress between those
 * calls. Pointer, key and text steps become SDL events, while the checks read the scene, the user
 * interface, the preference store or component fields directly. The first failure ends the script
 * and asks the game to quit, and ExitCode turns it into the process's result.
 */
#include "platform/app/ScriptPlayer.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/app/App.h"
#include "platform/app/Screen.h"
#include "platform/app/VisibleControls.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/data/Reflection.h"
#include "platform/data/SceneManager.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransformData.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

namespace rl {

namespace {

using Kind = ScriptStep::Kind;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// How long a waiting step waits before it fails.
double WaitLimit(const ScriptStep& s) { return s.seconds > 0 ? s.seconds : kScriptWaitLimit; }

}  // namespace

ScriptPlayer::ScriptPlayer(std::string file, std::vector<ScriptStep> steps, bool windowed)
    : file_(std::move(file)), steps_(std::move(steps)), windowed_(windowed) {
  order = 1000;  // after every other system's end of frame
}

double ScriptPlayer::Now() const {
  const World* w = World::Current();
  return w ? w->clock().realTime : 0;  // the player's own time: it runs on while an ad pauses the game
}

void ScriptPlayer::OnFrameEnd() {
  // After a failure next_ still points at the failed step; without this return it would be played
  // again in any frame that follows the quit request.
  if (failed_) return;
  // Steps that finish at once share a frame: several expect steps in a row all look at the same
  // state. The loop stops at the first step that needs another frame.
  while (next_ < steps_.size()) {
    const ScriptStep& s = steps_[next_];
    // Phase 0 means the step has not begun. A step that waits must leave phase 0 on its first
    // call, or its start time would be moved forward every frame and the wait would not run out.
    if (phase_ == 0) stepStart_ = Now();
    const ScriptPlayer::Outcome r = Step(s);
    if (r == Outcome::Running) break;
    if (r == Outcome::Failed) {
      Application::Quit();
      break;
    }
    ++next_;
    phase_ = 0;
  }
  // Recorded after the steps have run, so in the next frame WaitScene compares against the scene
  // of the frame before.
  if (World* w = World::Current()) lastSceneId_ = w->currentScene();
  // An empty script passes on the first frame. reported_ keeps the message and the quit request
  // from being repeated in later frames.
  if (!failed_ && next_ >= steps_.size() && !reported_) {
    reported_ = true;
    Log("Script " + file_ + ": every step passed (" + std::to_string(steps_.size()) + " steps)");
    Application::Quit();
  }
}

// Meant for after the run: steps still open then count as a failure, for instance when the window
// was closed early. Otherwise a passed script hands back the app's own code, so an error there is
// not hidden. Setting failed_ also keeps a second call from reporting again.
int ScriptPlayer::ExitCode(int appCode) {
  if (!failed_ && next_ < steps_.size()) {
    const ScriptStep& s = steps_[next_];
    failed_ = true;
    failure_ = "Script " + file_ + ":" + std::to_string(s.line) + ": " + s.source +
               ": the run ended before this step finished";
    Log(failure_);
    std::fprintf(stderr, "%s\n", failure_.c_str());
  }
  return failed_ ? 1 : appCode;
}

// Records and prints the reason under the script's file and line. It reads steps_[next_], so it
// may be called just while a step is being played. Returning Failed lets callers write `return
// Fail(...)`.
ScriptPlayer::Outcome ScriptPlayer::Fail(std::string why) {
  const ScriptStep& s = steps_[next_];
  failed_ = true;
  failure_ = "Script " + file_ + ":" + std::to_string(s.line) + ": " + s.source + ": " + why;
  Log(failure_);
  std::fprintf(stderr, "%s\n", failure_.c_str());
  return Outcome::Failed;
}

ScriptPlayer::Outcome ScriptPlayer::Step(const ScriptStep& s) {
  World* world = World::Current();
  UISystem* ui = UISystem::Current();
  switch (s.kind) {
    case Kind::Wait:
      phase_ = 1;
      // The small allowance absorbs rounding in the clock: sixty frames of 1/60 s may add up to
      // slightly less than 1, and `wait 1` would then cost one more frame.
      return Elapsed() + 1e-9 >= s.seconds ? Outcome::Done : Outcome::Running;

    case Kind::WaitScene: {
      phase_ = 1;
      // Done once the scene has run a whole frame: its components have started.
      const bool active =
          SceneManager::GetActiveScene().name == s.text && world && world->currentScene() == lastSceneId_;
      // Success is tested before the limit, so a scene that becomes ready in the very frame the
      // time runs out still passes.
      if (active) return Outcome::Done;
      if (Elapsed() >= WaitLimit(s))
        return Fail("the active scene is still '" + SceneManager::GetActiveScene().name + "' after " +
                    std::to_string(int(WaitLimit(s))) + " s");
      return Outcome::Running;
    }

    case Kind::ExpectScene: {
      const std::string active = SceneManager::GetActiveScene().name;
      // Unlike wait-scene this compares the name alone and gives its verdict at once, without
      // asking that the scene has run a frame.
      return active == s.text ? Outcome::Done : Fail("the active scene is '" + active + "'");
    }

    case Kind::ExpectText:
    case Kind::ExpectNoText:
    case Kind::WaitText: {
      // Matters for wait-text, the one kind here that can stay for more than a frame; the two
      // expect kinds are decided on this first call.
      phase_ = 1;
      if (!ui) return Fail("the game has no user interface");
      const bool seen = ShowsText(*ui, s.text);
      if (s.kind == Kind::ExpectText)
        return seen ? Outcome::Done : Fail("no visible text contains " + Quoted(s.text) + ShownTexts(*ui));
      if (s.kind == Kind::ExpectNoText)
        return seen ? Fail("a visible text contains " + Quoted(s.text)) : Outcome::Done;
      if (seen) return Outcome::Done;
      if (Elapsed() >= WaitLimit(s))
        return Fail("no visible text contained " + Quoted(s.text) + " within " +
                    std::to_string(int(WaitLimit(s))) + " s" + ShownTexts(*ui));
      return Outcome::Running;
    }

    case Kind::TapText:
    case Kind::TapPoint:
    case Kind::HoldText:
      return Tap(s);
    case Kind::Key:
      return KeyStep(s);
    case Kind::Type:
      return TypeStep(s);
    case Kind::Drag:
      return DragStep(s);
    case Kind::Resize:
      return ResizeStep(s);
    case Kind::ExpectPref:
      return ExpectPref(s);
    case Kind::ExpectField:
      return ExpectField(s);

    case Kind::SetField:
      return SetField(s);

    case Kind::Screenshot:
      // Without a window the step fails rather than being skipped, so a script with screenshots
      // cannot pass headless.
      if (!windowed_) return Fail("screenshots need a window (this run is headless)");
      return SaveWindowScreenshot(s.text) ? Outcome::Done : Fail("the screenshot could not be saved");
  }
  // Each kind returns inside the switch; this line gives the function a result after it.
  return Outcome::Done;
}

// ---------------- pointer ----------------

ScriptPlayer::Outcome ScriptPlayer::Tap(const ScriptStep& s) {
  // A tap takes three calls: press, release, then done. The target is worked out once, at the
  // press, so the release lands on the same spot even if the control has moved since.
  if (phase_ == 0) {
    if (s.kind == Kind::TapPoint) {
      target_ = WindowPointOfReference(s.point);
    } else {
      UISystem* ui = UISystem::Current();
      World* world = World::Current();
      if (!ui || !world) return Fail("the game has no user interface");
      const ControlSearch found = FindControlShowing(*world, *ui, s.text);
      // The search explains its own failure, and that text becomes the step's message.
      if (!found.control) return Fail(found.why);
      if (found.matches > 1)
        Log("Script " + file_ + ":" + std::to_string(s.line) + ": " + std::to_string(found.matches) +
            " controls show " + Quoted(s.text) + "; pressing '" + found.control->name() + "', the first");
      target_ = WindowPointOfUi(found.centre);
    }
    // The move goes first so that the pointer is already over the target when the button goes
    // down.
    SendMouse(SDL_MOUSEMOTION, target_);
    SendMouse(SDL_MOUSEBUTTONDOWN, target_);
    phase_ = 1;
    return Outcome::Running;
  }
  if (phase_ == 1) {
    // A plain tap skips this test and is released one frame after the press; a hold stays in phase
    // 1 until its time is up.
    if (s.kind == Kind::HoldText && Elapsed() + 1e-9 < s.seconds) return Outcome::Running;
    SendMouse(SDL_MOUSEBUTTONUP, target_);
    phase_ = 2;
    return Outcome::Running;
  }
  return Outcome::Done;  // the frame that saw the release has run
}

ScriptPlayer::Outcome ScriptPlayer::DragStep(const ScriptStep& s) {
  const Vector2 from = WindowPointOfReference(s.point), to = WindowPointOfReference(s.point2);
  if (phase_ == 0) {
    SendMouse(SDL_MOUSEMOTION, from);
    SendMouse(SDL_MOUSEBUTTONDOWN, from);
    phase_ = 1;
    return Outcome::Running;
  }
  if (phase_ == 1) {
    // The share of the way covered, capped at 1. Dragging from x 100 to x 500 over 2 s, 0.5 s in
    // gives f = 0.25 and x = 200. A time of 0 gives 1 without dividing, so the next call jumps to
    // the end.
    const double f = s.seconds > 0 ? std::min(1.0, Elapsed() / s.seconds) : 1.0;
    target_ = from + (to - from) * float(f);
    SendMouse(SDL_MOUSEMOTION, target_);
    if (f >= 1) {
      // Released in the same call as the last move; phase 2 then leaves the game a frame to handle
      // both before the next step.
      SendMouse(SDL_MOUSEBUTTONUP, to);
      phase_ = 2;
    }
    return Outcome::Running;
  }
  return Outcome::Done;
}

Vector2 ScriptPlayer::WindowPointOfReference(Vector2 p) const {
  // Each axis is scaled by itself: in a 1920x1080 window the point 640 360 becomes 960 540.
  return {p.x * float(Screen::width()) / kScriptWidth, p.y * float(Screen::height()) / kScriptHeight};
}

Vector2 ScriptPlayer::WindowPointOfUi(Vector2 p) const {
  const UISystem* ui = UISystem::Current();
  // Control centres are in the user interface's own units, which need not be pixels. Without a
  // user interface the size is the window's and the point comes back unchanged.
  const Vector2 size = ui ? ui->screenSize() : Vector2{float(Screen::width()), float(Screen::height())};
  return {p.x * float(Screen::width()) / size.x, p.y * float(Screen::height()) / size.y};
}

// ---------------- keys and text ----------------

ScriptPlayer::Outcome ScriptPlayer::KeyStep(const ScriptStep& s) {
  if (phase_ == 0) {
    SendKey(true, s.key);
    phase_ = 1;
    return Outcome::Running;
  }
  // Held for at least one frame, however short the time asked for.
  if (Elapsed() + 1e-9 < s.seconds) return Outcome::Running;
  // The step is done in the same call as the release, so a following key step presses its key in
  // this very frame.
  SendKey(false, s.key);
  return Outcome::Done;
}

ScriptPlayer::Outcome ScriptPlayer::TypeStep(const ScriptStep& s) {
  if (phase_ == 0) {
    UISystem* ui = UISystem::Current();
    // The text goes to whichever field has the focus, so without one the step fails instead of
    // letting the text vanish.
    if (!ui || !ui->focusedField()) return Fail("no input field has the keyboard (tap one first)");
    SendText(s.text);
    // Waits one frame so that the field has taken the text before the next step looks at it.
    phase_ = 1;
    return Outcome::Running;
  }
  return Outcome::Done;
}

// ---------------- window ----------------

ScriptPlayer::Outcome ScriptPlayer::ResizeStep(const ScriptStep& s) {
  if (!windowed_) return Fail("resizing needs a window (this run is headless)");
  const int w = int(s.point.x), h = int(s.point.y);
  if (phase_ == 0) {
    SDL_Window* window = SDL_GetWindowFromID(WindowId());
    if (!window) return Fail("the game's window was not found");
    SDL_SetWindowSize(window, w, h);
    // From here on the window is not asked again; later calls just compare the size that Screen
    // reports.
    phase_ = 1;
  }
  // Done once the window host has taken the new size (and a frame was drawn at it).
  if (Screen::width() == w && Screen::height() == h) {
    // The first match moves to phase 2 and the next one finishes, which puts a frame between them.
    // This also holds when the window already had the size asked for.
    if (phase_ == 2) return Outcome::Done;
    phase_ = 2;
    return Outcome::Running;
  }
  // Gives up after ten seconds, for example when the desktop does not grant the size.
  if (Elapsed() > 10)
    return Fail("the window is still " + std::to_string(Screen::width()) + "x" +
                std::to_string(Screen::height()));
  return Outcome::Running;
}

// ---------------- store ----------------

ScriptPlayer::Outcome ScriptPlayer::ExpectPref(const ScriptStep& s) {
  const PrefStore& store = PrefStore::Instance();
  const std::string& v = s.value;
  char* end = nullptr;
  // The kind held in the store decides how the script's value is read, so "1" can match a whole
  // number, a number or a text.
  switch (store.KindOf(s.text)) {
    case PrefStore::Kind::None:
      return Fail("the store has no entry " + Quoted(s.text));
    case PrefStore::Kind::Int: {
      const int held = store.GetInt(s.text);
      const long want = std::strtol(v.c_str(), &end, 10);
      // The whole value must have been used up: "3x" and "3.5" do not match a stored 3.
      if (!v.empty() && end == v.c_str() + v.size() && want == held) return Outcome::Done;
      return Fail("the store holds the whole number " + std::to_string(held));
    }
    case PrefStore::Kind::Float: {
      const float held = store.GetFloat(s.text);
      const double want = std::strtod(v.c_str(), &end);
      // The tolerance is 1e-5 for values up to 1 and grows with larger ones: 0.01 when 1000 is
      // wanted. A float holding 0.1 differs slightly from the double 0.1 and needs this room.
      if (!v.empty() && end == v.c_str() + v.size() &&
          std::fabs(want - held) <= 1e-5 * std::max(1.0, std::fabs(want)))
        return Outcome::Done;
      return Fail("the store holds the number " + std::to_string(held));
    }
    case PrefStore::Kind::String: {
      const std::string held = store.GetString(s.text);
      return held == v ? Outcome::Done : Fail("the store holds the text " + Quoted(held));
    }
  }
  return Outcome::Done;
}

// ---------------- scene objects ----------------

// The field `s.key` ("Component.field.path") of the first active object named `s.text` that
// carries the component; empty `why` when found.
ScriptPlayer::FieldAt ScriptPlayer::FindField(const ScriptStep& s) {
  FieldAt at;
  World* world = World::Current();
  // The comma form sets the message and returns `at` in one statement; the early exits below do
  // the same.
  if (!world) return at.why = "the game has no world", at;
  // The parser has made sure that there is a dot with text on both sides.
  const size_t dot = s.key.find('.');
  const std::string typeName = s.key.substr(0, dot);
  const ComponentType* type = TypeRegistry::Instance().Find(typeName);
  if (!type) return at.why = "no component type is called " + Quoted(typeName), at;
  // The first active object of that name that carries the component.
  Component* found = nullptr;
  for (GameObject* go : world->AllObjects()) {
    // A same-named object without the component does not end the search; the loop goes on to the
    // next one.
    if (!go->activeInHierarchy() || go->name() != s.text) continue;
    for (const auto& c : go->components())
      if (type->IsInstance(*c)) {
        found = c.get();
        break;
      }
    if (found) break;
  }
  if (!found) return at.why = "no active object " + Quoted(s.text) + " carries a " + typeName, at;
  // Down the dotted path through records.
  void* value = type->Self(*found);
  const ValueType* kind = nullptr;
  const std::vector<FieldInfo>* fields = &type->fields();
  std::string_view rest = std::string_view(s.key).substr(dot + 1);
  // Each turn takes one name off the path. For "BikeControl.bikeSetting.LimitForwardSpeed" the
  // first turn finds bikeSetting and goes into its fields, the second finds LimitForwardSpeed and
  // leaves the loop.
  while (true) {
    const size_t next = rest.find('.');
    const std::string_view part = rest.substr(0, next);
    const FieldInfo* field = nullptr;
    for (const FieldInfo& f : *fields)
      if (f.name == part) field = &f;
    if (!field) return at.why = typeName + " has no field " + Quoted(std::string(part)), at;
    // Moves from the address of the enclosing component or record to that of the field inside it.
    value = field->access(value);
    kind = field->type;
    if (next == std::string_view::npos) break;
    // Reached when more names follow, so this field has to be a record to go on.
    if (kind->kind != ValueKind::Record) return at.why = Quoted(std::string(part)) + " holds no fields", at;
    fields = &kind->fields;
    rest = rest.substr(next + 1);
  }
  // Points into the live component: SetField writes through it. Both callers use it at once and do
  // not keep it.
  at.value = value;
  at.kind = kind;
  return at;
}

ScriptPlayer::Outcome ScriptPlayer::SetField(const ScriptStep& s) {
  const FieldAt at = FindField(s);
  if (!at.why.empty()) return Fail(at.why);
  const std::string& v = s.value;
  char* end = nullptr;
  switch (at.kind->kind) {
    case ValueKind::Int: {
      const long long want = std::strtoll(v.c_str(), &end, 10);
      // The text is checked before anything is written, so a refused value leaves the field as it
      // was.
      if (v.empty() || end != v.c_str() + v.size()) return Fail(Quoted(v) + " is not a whole number");
      at.kind->setInt(at.value, want);
      return Outcome::Done;
    }
    case ValueKind::Float: {
      const double want = std::strtod(v.c_str(), &end);
      if (v.empty() || end != v.c_str() + v.size() || !std::isfinite(want))
        return Fail(Quoted(v) + " is not a number");
      // The cast must match the field's real width; writing a double into a float field would
      // overwrite the memory behind it.
      if (at.kind->isDouble)
        *static_cast<double*>(at.value) = want;
      else
        *static_cast<float*>(at.value) = float(want);
      return Outcome::Done;
    }
    case ValueKind::Bool:
      if (v != "true" && v != "false") return Fail(Quoted(v) + " is not true or false");
      *static_cast<bool*>(at.value) = v == "true";
      return Outcome::Done;
    case ValueKind::String:
      *static_cast<std::string*>(at.value) = v;
      return Outcome::Done;
    // Enums land here too: expect-field can compare them, set-field does not set them.
    default:
      return Fail("only a whole number, a number, true/false or a text can be set");
  }
}

ScriptPlayer::Outcome ScriptPlayer::ExpectField(const ScriptStep& s) {
  const FieldAt at = FindField(s);
  if (!at.why.empty()) return Fail(at.why);
  void* value = at.value;
  const ValueType* kind = at.kind;
  const std::string& v = s.value;
  char* end = nullptr;
  switch (kind->kind) {
    case ValueKind::Int:
    case ValueKind::Enum: {
      const int64_t held = kind->getInt(value);
      const long long want = std::strtoll(v.c_str(), &end, 10);
      std::string name;
      // Looks up the name of the held number, so that an enum can be expected by name or by
      // number. Where two names share a number, the later one is used.
      for (const auto& [n, number] : kind->enumValues)
        if (number == held) name = n;
      if ((!v.empty() && end == v.c_str() + v.size() && want == held) || (!name.empty() && name == v))
        return Outcome::Done;
      return Fail("it holds " + std::to_string(held) + (name.empty() ? "" : " (" + name + ")"));
    }
    case ValueKind::Float: {
      const double held =
          kind->isDouble ? *static_cast<const double*>(value) : double(*static_cast<const float*>(value));
      const double want = std::strtod(v.c_str(), &end);
      if (!v.empty() && end == v.c_str() + v.size() &&
          std::fabs(want - held) <= 1e-5 * std::max(1.0, std::fabs(want)))
        return Outcome::Done;
      return Fail("it holds " + std::to_string(held));
    }
    case ValueKind::Bool: {
      const bool held = *static_cast<const bool*>(value);
      // Any spelling other than true or false matches neither side, and the step fails with the
      // value held.
      if ((v == "true" && held) || (v == "false" && !held)) return Outcome::Done;
      return Fail(std::string("it holds ") + (held ? "true" : "false"));
    }
    case ValueKind::String: {
      const std::string& held = *static_cast<const std::string*>(value);
      return held == v ? Outcome::Done : Fail("it holds " + Quoted(held));
    }
    default:
      return Fail("only a whole number, a number, true/false or a text can be compared");
  }
}

// ---------------- events ----------------

uint32_t ScriptPlayer::WindowId() const {
  // Events of a headless run carry window id 0, which SDL gives to no window.
  if (!windowed_ || SDL_WasInit(SDL_INIT_VIDEO) == 0) return 0;
  // The game opens one window.
  for (uint32_t id = 1; id < 64; ++id)
    if (SDL_GetWindowFromID(id)) return id;
  return 0;
}

void ScriptPlayer::Send(SDL_Event& e) {
  e.common.timestamp = SDL_GetTicks();
  // In a window the event joins SDL's queue along with real input; a headless run hands it
  // straight to the game.
  if (windowed_) {
    if (SDL_PushEvent(&e) < 0) Log(std::string("Script: an event was not queued: ") + SDL_GetError());
  } else {
    ForwardSdlEvent(&e);
  }
}

void ScriptPlayer::SendMouse(uint32_t type, Vector2 p) {
  SDL_Event e;
  // Clears the whole union, so the fields not set below are zero. The key and text events rely on
  // the same step.
  std::memset(&e, 0, sizeof e);
  e.type = type;
  // Mouse events carry whole pixels, so the scaled point is rounded to the nearest one.
  const int x = int(std::lround(p.x)), y = int(std::lround(p.y));
  if (type == SDL_MOUSEMOTION) {
    e.motion.windowID = WindowId();
    e.motion.which = 0;
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.windowID = WindowId();
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
  }
  Send(e);
}

void ScriptPlayer::SendKey(bool down, const std::string& name) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = WindowId();
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  // Both the key code and the physical key are filled in, so code that reads either one sees the
  // press.
  e.key.keysym.sym = SDL_GetKeyFromName(name.c_str());
  e.key.keysym.scancode = SDL_GetScancodeFromName(name.c_str());
  Send(e);
}

void ScriptPlayer::SendText(const std::string& utf8) {
  // SDL's text events carry at most 31 bytes: split between characters.
  size_t i = 0;
  while (i < utf8.size()) {
    // One byte is left for the closing zero, which the memset below supplies. The next line
    // shortens a piece that would end inside a UTF-8 character: with 30 plain letters and a
    // two-byte letter, n drops from 31 to 30 and the last letter goes into a second event.
    size_t n = std::min<size_t>(utf8.size() - i, SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
    while (n > 0 && i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80) --n;
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    e.text.windowID = WindowId();
    std::memcpy(e.text.text, utf8.data() + i, n);
    Send(e);
    i += n;
  }
}

}  // namespace rl
