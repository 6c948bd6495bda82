/*
 * Gathers SDL and simulated events into the live fields of one process-wide State, then once per
 * frame turns them into the frame fields that the key, pointer, touch and axis readers return.
 * Both kinds of event end in the same button, finger and mouse helpers. Mouse and touch are tied
 * together: a left click can create a finger, and a primary finger drives mouse button 0.
 * BeginFrame has to run exactly once per frame, as a second run would clear the down and up edges
 * before they are read. There is no locking, so events, frames and reads belong on one thread.
 */
#include "platform/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/app/App.h"
#include "platform/core/Log.h"

namespace rl {

namespace {

// KeyCode values index the key array directly, so its size follows the enum. None owns slot 0,
// which Valid keeps from being set.
constexpr int kKeyCount = int(KeyCode::Count);
constexpr float kSensitivity = 3.0f;  // keyboard axis: units per second towards the pressed side
constexpr float kGravity = 3.0f;      // keyboard axis: units per second back to 0
constexpr float kDeadZone = 0.19f;    // controller stick
constexpr float kTiltRange = 0.5f;    // emulated tilt at full input, in g
constexpr float kTiltRate = 2.0f;     // emulated tilt speed, g per second
// Lives in the same key space as FingerKey, so it has to differ from the keys that touches use.
constexpr int64_t kMouseFingerKey = INT64_MIN + 7;  // the mouse acting as a finger

// A two-state control (key or mouse button): live state from events, this frame's state.
struct Button {
  // The level after the latest event. The two Since flags record edges since the last Advance;
  // held, down and up are what readers see until the next one.
  bool live = false;
  bool pressedSince = false;
  bool releasedSince = false;
  bool held = false;
  bool down = false;
  bool up = false;

  // Only a change of level leaves an edge, so a second down event for a held button is not a
  // second press.
  void Set(bool on) {
    if (on == live) return;
    live = on;
    (on ? pressedSince : releasedSince) = true;
  }
  // Edges are kept apart from the level: a press and release between two frames leave live false
  // with both Since flags set, which gives held = false, down = true, up = true. With no further
  // events the next Advance gives false for all three.
  void Advance() {
    held = live;
    down = pressedSince;
    up = releasedSince;
    pressedSince = releasedSince = false;
  }
};

// An entry is reported as Began, then as moving or resting, then once as Ended or Canceled, and
// only then leaves the list. lifted and endReported are separate because the lift can arrive
// before the finger has been reported at all.
struct Finger {
  int64_t key = 0;
  int fingerId = 0;
  Vector2 position{0, 0};       // live
  Vector2 framePosition{0, 0};  // as reported in the last frame
  bool beganPending = true;     // Began not yet reported
  bool lifted = false;          // ended or cancelled by an event
  bool canceled = false;
  bool endReported = false;  // Ended/Canceled reported: removed at the next frame
};

// Events write the Live fields and BeginFrame the Frame ones. Reset assigns a default State, so a
// new field is cleared there unless it is saved and restored like the device handles.
struct State {
  Button keys[kKeyCount];
  Button mouse[Input::kMouseButtons];
  // The two sources of button 0 are stored separately, so letting go of one does not release the
  // button while the other still holds it.
  bool mouseLeftLive = false;  // the real left button
  bool primaryFingerLive = false;
  bool hasPrimary = false;
  int64_t primaryKey = 0;
  Vector2 mouseLive{0, 0};
  Vector2 mouseFrame{0, 0};
  Vector2 scrollLive{0, 0};
  Vector2 scrollFrame{0, 0};
  std::string textLive;   // typed since the last frame began (UTF-8)
  std::string textFrame;  // what this frame reports

  Finger fingers[Input::kMaxTouches];
  int fingerCount = 0;
  Touch touches[Input::kMaxTouches];
  int touchCount = 0;
  bool touchScreen = false;
  bool mouseActsAsTouch = true;

  float kbH = 0, kbV = 0;  // smoothed keyboard axes
  float kbRawH = 0, kbRawV = 0;
  Vector2 stickLive{0, 0};  // after the dead zone
  Vector2 stickFrame{0, 0};

  bool hasAccelerometer = false;
  Vector3 accelLive{0, 0, -1};
  Vector3 accelFrame{0, 0, -1};
  Vector2 tilt{0, 0};  // emulated x, y

  glm::ivec2 screen{1280, 720};
  float pointScale = 1;  // pixels per window point

  bool sdlDevicesOpened = false;
  SDL_GameController* controller = nullptr;
  SDL_JoystickID controllerId = -1;
  SDL_Sensor* accelSensor = nullptr;
  std::vector<std::string> unknownNamesLogged;
};

State g;

bool Valid(KeyCode k) noexcept { return k > KeyCode::None && k < KeyCode::Count; }
Button& Key(KeyCode k) noexcept { return g.keys[int(k)]; }

// Has to follow every change to either flag. When the mouse finger is primary, a left release
// calls this twice: the first call still sees primaryFingerLive and changes nothing, the second,
// from FingerEnd, drops the button. That leaves a single up edge.
void UpdatePointer0() { g.mouse[0].Set(g.mouseLeftLive || g.primaryFingerLive); }

// ---- fingers ----

Finger* FindLiveFinger(int64_t key) noexcept {
  // Lifted entries are passed over because they only wait for their end report; a new touch
  // reusing the key gets an entry of its own.
  for (int i = 0; i < g.fingerCount; ++i)
    if (g.fingers[i].key == key && !g.fingers[i].lifted) return &g.fingers[i];
  return nullptr;
}

// Lifted fingers still in the list keep their id, so a new finger cannot take the id of one whose
// end is yet to be read. With 0 and 2 in use the result is 1.
int LowestFreeFingerId() noexcept {
  for (int id = 0;; ++id) {
    bool used = false;
    for (int i = 0; i < g.fingerCount; ++i) used |= g.fingers[i].fingerId == id;
    if (!used) return id;
  }
}

void FingerBegin(int64_t key, Vector2 pos) {
  if (FindLiveFinger(key)) return;  // a repeated begin for a finger already down
  // With every slot taken the touch is dropped, and its later move and end find no entry and do
  // nothing. Lifted fingers not yet removed count towards the limit.
  if (g.fingerCount == Input::kMaxTouches) return;
  bool othersDown = false;
  for (int i = 0; i < g.fingerCount; ++i) othersDown |= !g.fingers[i].lifted;
  Finger& f = g.fingers[g.fingerCount];
  f = Finger{};
  f.key = key;
  f.fingerId = LowestFreeFingerId();
  f.position = f.framePosition = pos;
  ++g.fingerCount;
  // When the primary finger lifts, a second finger already down does not take over the pointer. A
  // new primary needs a finger that lands while no other is down.
  if (!othersDown && !g.hasPrimary) {
    g.hasPrimary = true;
    g.primaryKey = key;
    g.primaryFingerLive = true;
    g.mouseLive = pos;
    UpdatePointer0();
  }
}

void FingerMove(int64_t key, Vector2 pos) {
  Finger* f = FindLiveFinger(key);
  if (!f) return;
  f->position = pos;
  if (g.hasPrimary && g.primaryKey == key) g.mouseLive = pos;
}

void FingerEnd(int64_t key, Vector2 pos, bool canceled) {
  Finger* f = FindLiveFinger(key);
  if (!f) return;
  // A cancel keeps the last known position for both finger and pointer; the position passed with
  // it is ignored, which is why SimulateTouchCancel can pass {0, 0}.
  if (!canceled) f->position = pos;
  // The entry stays in the list, as AdvanceTouches still has to report the end.
  f->lifted = true;
  f->canceled = canceled;
  if (g.hasPrimary && g.primaryKey == key) {
    if (!canceled) g.mouseLive = pos;
    g.hasPrimary = false;
    g.primaryFingerLive = false;
    UpdatePointer0();
  }
}

void AdvanceTouches(float dt) {
  // Fingers whose end was reported last frame leave now, keeping the others in order.
  int kept = 0;
  for (int i = 0; i < g.fingerCount; ++i)
    if (!g.fingers[i].endReported) g.fingers[kept++] = g.fingers[i];
  g.fingerCount = kept;

  g.touchCount = 0;
  for (int i = 0; i < g.fingerCount; ++i) {
    Finger& f = g.fingers[i];
    // Touches follow the order of the finger list, so a finger's index can drop when an earlier
    // one leaves. Code tracking a finger across frames has to compare fingerId, not the index.
    Touch& t = g.touches[g.touchCount++];
    t.fingerId = f.fingerId;
    t.deltaTime = dt;
    if (f.beganPending) {
      // Reported even when the finger already lifted, so a quick tap is never lost; its end
      // follows in the next frame.
      f.beganPending = false;
      t.phase = TouchPhase::Began;
      // framePosition still holds the point of landing. A finger that lands at x = 100 and slides
      // to 110 before the frame reads Began at 100; the next frame reports 110 with a delta of 10,
      // so no movement is lost.
      t.position = f.framePosition;
      t.deltaPosition = {0, 0};
      continue;
    }
    t.position = f.position;
    t.deltaPosition = f.position - f.framePosition;
    f.framePosition = f.position;
    // Checked after the delta is taken, so an Ended touch still carries the movement made just
    // before the lift.
    if (f.lifted) {
      t.phase = f.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
      f.endReported = true;
    } else {
      t.phase =
          (t.deltaPosition.x != 0 || t.deltaPosition.y != 0) ? TouchPhase::Moved : TouchPhase::Stationary;
    }
  }
}

// ---- axes ----

float Pick(float keyboard, float analogue) noexcept {
  // A tie goes to the keyboard: 0.4 against -0.7 gives -0.7, while 1 against -1 gives 1.
  return std::fabs(analogue) > std::fabs(keyboard) ? analogue : keyboard;
}

float SmoothKeyboard(float value, float target, float dt) noexcept {
  // Reversing the direction starts from 0 at once instead of sliding through it.
  if (target != 0 && value != 0 && (target > 0) != (value > 0)) value = 0;
  // From -0.5 with target 1 and dt 0.1, the value is first set to 0 and then moves by 3 × 0.1,
  // ending at 0.3. MoveTowards stops at the target, so a long frame does not overshoot.
  return Mathf::MoveTowards(value, target, (target != 0 ? kSensitivity : kGravity) * dt);
}

float ApplyDeadZone(float v) noexcept {
  float a = std::fabs(v);
  if (a <= kDeadZone) return 0;
  // Rescaling makes the output start from 0 at the edge of the dead zone instead of jumping to
  // 0.19. For v = -0.595: (0.595 - 0.19) / 0.81 = 0.5, and the sign is put back to give -0.5.
  return std::copysign(std::min(1.0f, (a - kDeadZone) / (1.0f - kDeadZone)), v);
}

enum class AxisId { Horizontal, Vertical, Unknown };
enum class ButtonId { Jump, Unknown };

// A component asking for an unknown name every frame would otherwise log every frame. Reset
// empties the list, after which a name can be logged again.
bool LogUnknownOnce(std::string_view kind, std::string_view name) {
  for (const auto& n : g.unknownNamesLogged)
    if (n == name) return false;
  g.unknownNamesLogged.emplace_back(name);
  Log(std::string("Input ") + std::string(kind) + " " + std::string(name) + " is not set up");
  return true;
}

AxisId AxisOf(std::string_view name) {
  if (name == "Horizontal") return AxisId::Horizontal;
  if (name == "Vertical") return AxisId::Vertical;
  LogUnknownOnce("axis", name);
  return AxisId::Unknown;
}

ButtonId ButtonOf(std::string_view name) {
  if (name == "Jump") return ButtonId::Jump;
  LogUnknownOnce("button", name);
  return ButtonId::Unknown;
}

// ---- SDL translation ----

KeyCode FromSdlKey(SDL_Keycode k) noexcept {
  // The three range mappings need letters, digits and function keys to stay consecutive and in
  // order in KeyCode: SDLK_c is SDLK_a + 2 and becomes A + 2, which is C.
  if (k >= SDLK_a && k <= SDLK_z) return KeyCode(int(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return KeyCode(int(KeyCode::Alpha0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return KeyCode(int(KeyCode::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_UP:
      return KeyCode::UpArrow;
    case SDLK_DOWN:
      return KeyCode::DownArrow;
    case SDLK_LEFT:
      return KeyCode::LeftArrow;
    case SDLK_RIGHT:
      return KeyCode::RightArrow;
    case SDLK_SPACE:
      return KeyCode::Space;
    case SDLK_ESCAPE:
      return KeyCode::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return KeyCode::Return;
    case SDLK_BACKSPACE:
      return KeyCode::Backspace;
    case SDLK_TAB:
      return KeyCode::Tab;
    case SDLK_LSHIFT:
      return KeyCode::LeftShift;
    case SDLK_RSHIFT:
      return KeyCode::RightShift;
    case SDLK_LCTRL:
      return KeyCode::LeftControl;
    case SDLK_RCTRL:
      return KeyCode::RightControl;
    case SDLK_LALT:
      return KeyCode::LeftAlt;
    case SDLK_RALT:
      return KeyCode::RightAlt;
    default:
      return KeyCode::None;
  }
}

// Buttons not listed, such as the d-pad and stick clicks, become None, which the caller's Valid
// check discards.
KeyCode FromControllerButton(uint8_t b) noexcept {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
      return KeyCode::JoystickButton0;
    case SDL_CONTROLLER_BUTTON_B:
      return KeyCode::JoystickButton1;
    case SDL_CONTROLLER_BUTTON_X:
      return KeyCode::JoystickButton2;
    case SDL_CONTROLLER_BUTTON_Y:
      return KeyCode::JoystickButton3;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return KeyCode::JoystickButton4;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return KeyCode::JoystickButton5;
    case SDL_CONTROLLER_BUTTON_BACK:
      return KeyCode::JoystickButton6;
    case SDL_CONTROLLER_BUTTON_START:
      return KeyCode::JoystickButton7;
    default:
      return KeyCode::None;
  }
}

// SDL numbers the middle button before the right one, so the value cannot simply be shifted. The
// -1 for extra buttons fails the range check in MouseButton and the event has no effect.
int FromSdlMouseButton(uint8_t b) noexcept {
  switch (b) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

// Refreshes the drawable size and the point-to-pixel scale from the event's window, if any.
void RefreshWindow(uint32_t windowId) {
  SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : nullptr;
  // An event without a known window leaves the previous size and scale in force.
  if (!w) return;
  int pw = 0, ph = 0, xw = 0, xh = 0;
  SDL_GetWindowSize(w, &pw, &ph);
  SDL_GetWindowSizeInPixels(w, &xw, &xh);
  // Points and pixels differ on high-density screens: 1280 points across 2560 pixels give a scale
  // of 2. Zero sizes are skipped, so the conversions keep the last usable values.
  if (xw > 0 && xh > 0) g.screen = {xw, xh};
  if (pw > 0 && xw > 0) g.pointScale = float(xw) / float(pw);
}

// Mouse coordinates are window points from the top-left; ours are pixels from the bottom-left.
Vector2 FromWindowPoint(int x, int y) noexcept {
  // At 720 pixels height and scale 1, the top row y = 0 becomes 719 and the bottom row y = 719
  // becomes 0. The height is already in pixels, so only the point coordinate is scaled.
  return {float(x) * g.pointScale, float(g.screen.y - 1) - float(y) * g.pointScale};
}

// Finger coordinates are 0…1 across the window from the top-left.
Vector2 FromNormalised(float x, float y) noexcept {
  return {x * float(g.screen.x - 1), (1.0f - y) * float(g.screen.y - 1)};
}

void OpenSdlDevicesOnce() {
  if (g.sdlDevicesOpened) return;
  // Set before the attempt, so a failure is not retried and logged again with each event.
  g.sdlDevicesOpened = true;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  // Controllers report themselves through CONTROLLERDEVICEADDED once the subsystem runs.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) != 0)
    Log(std::string("Input: no controllers or sensors: ") + SDL_GetError());
  // Takes the first accelerometer that opens. hasAccelerometer stays false until it delivers a
  // reading, so the emulated tilt carries on until then.
  for (int i = 0; i < SDL_NumSensors(); ++i) {
    if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
    g.accelSensor = SDL_SensorOpen(i);
    if (g.accelSensor) break;
  }
  g.touchScreen = g.touchScreen || SDL_GetNumTouchDevices() > 0;
}

// Releases go through Set, so each held key still produces an up edge in the next frame.
void ReleaseAllKeys() {
  for (auto& k : g.keys) k.Set(false);
  g.mouseLeftLive = false;
  // Starts at 1 because button 0 is derived from its two sources by UpdatePointer0.
  for (int b = 1; b < Input::kMouseButtons; ++b) g.mouse[b].Set(false);
  UpdatePointer0();
}

int64_t FingerKey(const SDL_TouchFingerEvent& t) noexcept {
  // Mixing in the touch device keeps equal finger ids from two devices apart. The arithmetic is
  // unsigned because it may wrap, which is undefined for signed integers.
  return int64_t(uint64_t(t.fingerId) * 1000003u + uint64_t(t.touchId));
}

void MouseButton(int button, bool down, Vector2 pos) {
  if (button < 0 || button >= Input::kMouseButtons) return;
  g.mouseLive = pos;
  if (button == 0) {
    g.mouseLeftLive = down;
    UpdatePointer0();
    if (g.mouseActsAsTouch) {
      if (down)
        FingerBegin(kMouseFingerKey, pos);
      else
        FingerEnd(kMouseFingerKey, pos, false);
    }
  } else {
    g.mouse[button].Set(down);
  }
}

void MouseMove(Vector2 pos) {
  // While a real finger is primary it owns the pointer, and mouse movement must not pull it away.
  // FingerMove does nothing unless the left button has put the mouse finger down.
  if (!g.primaryFingerLive || (g.hasPrimary && g.primaryKey == kMouseFingerKey)) g.mouseLive = pos;
  if (g.mouseActsAsTouch) FingerMove(kMouseFingerKey, pos);
}

void SetStick(Vector2 raw) noexcept { g.stickLive = {ApplyDeadZone(raw.x), ApplyDeadZone(raw.y)}; }

}  // namespace

// ---------------- reading ----------------

bool Input::GetKey(KeyCode key) noexcept { return Valid(key) && Key(key).held; }
bool Input::GetKeyDown(KeyCode key) noexcept { return Valid(key) && Key(key).down; }
bool Input::GetKeyUp(KeyCode key) noexcept { return Valid(key) && Key(key).up; }

bool Input::anyKey() noexcept {
  // Controller buttons count too, as they share the key array, and a primary finger counts through
  // mouse button 0.
  for (const auto& k : g.keys)
    if (k.held) return true;
  for (const auto& m : g.mouse)
    if (m.held) return true;
  return false;
}
bool Input::anyKeyDown() noexcept {
  for (const auto& k : g.keys)
    if (k.down) return true;
  for (const auto& m : g.mouse)
    if (m.down) return true;
  return false;
}

bool Input::GetMouseButton(int b) noexcept { return b >= 0 && b < kMouseButtons && g.mouse[b].held; }
bool Input::GetMouseButtonDown(int b) noexcept { return b >= 0 && b < kMouseButtons && g.mouse[b].down; }
bool Input::GetMouseButtonUp(int b) noexcept { return b >= 0 && b < kMouseButtons && g.mouse[b].up; }
Vector2 Input::mousePosition() noexcept { return g.mouseFrame; }
Vector2 Input::mouseScrollDelta() noexcept { return g.scrollFrame; }

int Input::touchCount() noexcept { return g.touchCount; }
Touch Input::GetTouch(int index) noexcept {
  return index >= 0 && index < g.touchCount ? g.touches[index] : Touch{};
}
bool Input::touchSupported() noexcept { return g.touchScreen; }
bool Input::mouseActsAsTouch() noexcept { return g.mouseActsAsTouch; }
void Input::set_mouseActsAsTouch(bool on) noexcept {
  // Cancels a mouse finger that is down, since later mouse events would no longer move or end it.
  // Button 0 stays held through mouseLeftLive if the real button is still pressed.
  if (!on && g.mouseActsAsTouch) FingerEnd(kMouseFingerKey, g.mouseLive, true);
  g.mouseActsAsTouch = on;
}

float Input::GetAxis(std::string_view name) noexcept {
  switch (AxisOf(name)) {
    case AxisId::Horizontal:
      return Pick(g.kbH, g.stickFrame.x);
    case AxisId::Vertical:
      return Pick(g.kbV, g.stickFrame.y);
    default:
      return 0;
  }
}

float Input::GetAxisRaw(std::string_view name) noexcept {
  switch (AxisOf(name)) {
    case AxisId::Horizontal:
      return Pick(g.kbRawH, g.stickFrame.x);
    case AxisId::Vertical:
      return Pick(g.kbRawV, g.stickFrame.y);
    default:
      return 0;
  }
}

bool Input::GetButton(std::string_view name) noexcept {
  if (ButtonOf(name) != ButtonId::Jump) return false;
  return Key(KeyCode::Space).held || Key(KeyCode::JoystickButton0).held;
}
bool Input::GetButtonDown(std::string_view name) noexcept {
  if (ButtonOf(name) != ButtonId::Jump) return false;
  // Either source gives the edge, so pressing the controller button while Space is held reads as a
  // new press.
  return Key(KeyCode::Space).down || Key(KeyCode::JoystickButton0).down;
}
bool Input::GetButtonUp(std::string_view name) noexcept {
  if (ButtonOf(name) != ButtonId::Jump) return false;
  return Key(KeyCode::Space).up || Key(KeyCode::JoystickButton0).up;
}

Vector3 Input::acceleration() noexcept { return g.accelFrame; }
bool Input::hasAccelerometer() noexcept { return g.hasAccelerometer; }
glm::ivec2 Input::screenSize() noexcept { return g.screen; }

// ---------------- frame ----------------

void Input::BeginFrame(float dt) noexcept {
  if (dt < 0) dt = 0;
  // Keys advance before the axes below, which read held and have to see this frame's state.
  for (auto& k : g.keys) k.Advance();
  for (auto& m : g.mouse) m.Advance();
  AdvanceTouches(dt);
  // The position is a level and carries over from frame to frame. Scroll and text are amounts
  // gathered since the last frame, so they are emptied once handed over.
  g.mouseFrame = g.mouseLive;
  g.scrollFrame = g.scrollLive;
  g.scrollLive = {0, 0};
  // The swap hands the text over without copying and leaves the previous frame's text in textLive,
  // so the clear has to come after it.
  g.textFrame.swap(g.textLive);
  g.textLive.clear();

  auto held = [](KeyCode a, KeyCode b) { return Key(a).held || Key(b).held; };
  // Opposite directions cancel: LeftArrow with D gives 1 - 1 = 0. Two keys for the same direction
  // still give 1.
  g.kbRawH = float(held(KeyCode::RightArrow, KeyCode::D)) - float(held(KeyCode::LeftArrow, KeyCode::A));
  g.kbRawV = float(held(KeyCode::UpArrow, KeyCode::W)) - float(held(KeyCode::DownArrow, KeyCode::S));
  g.kbH = SmoothKeyboard(g.kbH, g.kbRawH, dt);
  g.kbV = SmoothKeyboard(g.kbV, g.kbRawV, dt);
  g.stickFrame = g.stickLive;

  if (g.hasAccelerometer) {
    g.accelFrame = g.accelLive;
  } else {
    // Holding D for a frame of 0.1 s moves x from 0 towards 0.5 by 2 × 0.1, to 0.2. The unsmoothed
    // axes are used because the tilt has its own rate; smoothed ones would slow it twice.
    Vector2 target{kTiltRange * Pick(g.kbRawH, g.stickFrame.x), kTiltRange * Pick(g.kbRawV, g.stickFrame.y)};
    g.tilt.x = Mathf::MoveTowards(g.tilt.x, target.x, kTiltRate * dt);
    g.tilt.y = Mathf::MoveTowards(g.tilt.y, target.y, kTiltRate * dt);
    // Picks z so that the vector keeps length 1, like gravity at rest: x = 0.5 and y = 0.5 leave
    // 0.5, so z is about -0.71.
    float zz = 1.0f - g.tilt.x * g.tilt.x - g.tilt.y * g.tilt.y;
    g.accelFrame = {g.tilt.x, g.tilt.y, -std::sqrt(std::max(0.0f, zz))};
  }
}

// ---------------- events ----------------

void Input::HandleSdlEvent(const void* sdlEvent) {
  if (!sdlEvent) return;
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
  // Done on the first SDL event, so simulated input alone does not open any device.
  OpenSdlDevicesOnce();
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Set alone would not be enough here: after a focus loss has released a key, an auto-repeat
      // event could press it again.
      if (e.key.repeat) break;
      KeyCode k = FromSdlKey(e.key.keysym.sym);
      if (Valid(k)) Key(k).Set(e.type == SDL_KEYDOWN);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) break;  // SDL's copy of a finger: we have the finger
      // Size and scale have to be current before the coordinates below are converted with them.
      RefreshWindow(e.button.windowID);
      MouseButton(FromSdlMouseButton(e.button.button), e.type == SDL_MOUSEBUTTONDOWN,
                  FromWindowPoint(e.button.x, e.button.y));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      RefreshWindow(e.motion.windowID);
      MouseMove(FromWindowPoint(e.motion.x, e.motion.y));
      break;
    case SDL_TEXTINPUT:
      g.textLive += e.text.text;
      break;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      // Adds up, as several wheel events can arrive within one frame. A flipped direction is
      // undone so that positive y keeps one meaning.
      g.scrollLive += Vector2{e.wheel.preciseX, e.wheel.preciseY} * flip;
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Together with the SDL_TOUCH_MOUSEID checks this keeps one physical action from making two
      // fingers, one from the touch and one from the mouse.
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // SDL's copy of the mouse
      g.touchScreen = true;
      RefreshWindow(e.tfinger.windowID);
      Vector2 p = FromNormalised(e.tfinger.x, e.tfinger.y);
      int64_t key = FingerKey(e.tfinger);
      if (e.type == SDL_FINGERDOWN)
        FingerBegin(key, p);
      else if (e.type == SDL_FINGERMOTION)
        FingerMove(key, p);
      else
        FingerEnd(key, p, false);
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // One controller is used at a time; others that connect while it is open are ignored.
      if (!g.controller) {
        // In this event `which` is a device index, but in the removal event it is an instance id,
        // so the id is looked up now for the comparison there.
        g.controller = SDL_GameControllerOpen(e.cdevice.which);
        if (g.controller)
          g.controllerId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(g.controller));
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (g.controller && e.cdevice.which == g.controllerId) {
        SDL_GameControllerClose(g.controller);
        g.controller = nullptr;
        g.controllerId = -1;
        // A removed controller can no longer send a centred stick or a button release, so both are
        // supplied here. The loop needs JoystickButton0 to JoystickButton7 to be consecutive.
        g.stickLive = {0, 0};
        for (int k = int(KeyCode::JoystickButton0); k <= int(KeyCode::JoystickButton7); ++k)
          g.keys[k].Set(false);
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      KeyCode k = FromControllerButton(e.cbutton.button);
      if (Valid(k)) Key(k).Set(e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      // Axis values run from -32768 to 32767, so without the clamp the lowest would come out
      // slightly below -1.
      float v = std::max(-1.0f, float(e.caxis.value) / 32767.0f);
      // SDL's stick y grows downwards; ours grows upwards.
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) g.stickLive.x = ApplyDeadZone(v);
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) g.stickLive.y = ApplyDeadZone(-v);
      break;
    }
    case SDL_SENSORUPDATE:
      if (g.accelSensor && e.sensor.which == SDL_SensorGetInstanceID(g.accelSensor)) {
        // SDL reports the reaction to gravity in m/s²; we report the pull, in g.
        g.hasAccelerometer = true;
        // A device lying face up yields about (0, 0, 9.81) from SDL, which becomes (0, 0, -1).
        g.accelLive =
            Vector3{e.sensor.data[0], e.sensor.data[1], e.sensor.data[2]} * (-1.0f / SDL_STANDARD_GRAVITY);
      }
      break;
    case SDL_WINDOWEVENT:
      RefreshWindow(e.window.windowID);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAllKeys();  // no key stays stuck
      break;
    default:
      break;
  }
}

void Input::SimulateKeyDown(KeyCode key) {
  if (Valid(key)) Key(key).Set(true);
}
void Input::SimulateKeyUp(KeyCode key) {
  if (Valid(key)) Key(key).Set(false);
}
// Takes pixels from the bottom-left already, so it joins the path after the flip and scaling that
// SDL coordinates need.
void Input::SimulateMouseDown(int button, Vector2 pixel) { MouseButton(button, true, pixel); }
void Input::SimulateMouseMove(Vector2 pixel) { MouseMove(pixel); }
void Input::SimulateMouseUp(int button, Vector2 pixel) { MouseButton(button, false, pixel); }
void Input::SimulateScroll(Vector2 delta) { g.scrollLive += delta; }
void Input::SimulateText(std::string_view utf8) { g.textLive += utf8; }

const std::string& Input::inputString() noexcept { return g.textFrame; }

void Input::SetTextInputActive(bool active) {
  // Only a running video system has a keyboard to open (headless runs have none).
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  if (active)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}
void Input::SimulateTouchBegin(int64_t key, Vector2 pixel) { FingerBegin(key, pixel); }
void Input::SimulateTouchMove(int64_t key, Vector2 pixel) { FingerMove(key, pixel); }
void Input::SimulateTouchEnd(int64_t key, Vector2 pixel) { FingerEnd(key, pixel, false); }
void Input::SimulateTouchCancel(int64_t key) { FingerEnd(key, {0, 0}, true); }
void Input::SimulateTouchSupported(bool present) { g.touchScreen = present; }
void Input::SimulateAcceleration(Vector3 v) {
  g.hasAccelerometer = true;
  g.accelLive = v;
}
void Input::SimulateStick(Vector2 value) { SetStick(value); }
void Input::SimulateAxisRaw(std::string_view name, float value) {
  // Bypasses ApplyDeadZone, so the limit to -1…1 has to be applied here. A value of 0.1 stays 0.1,
  // where SimulateStick would turn it into 0.
  value = Mathf::Clamp(value, -1.0f, 1.0f);
  switch (AxisOf(name)) {
    case AxisId::Horizontal:
      g.stickLive.x = value;
      break;
    case AxisId::Vertical:
      g.stickLive.y = value;
      break;
    default:
      break;
  }
}
void Input::SimulateScreenSize(glm::ivec2 pixels) {
  if (pixels.x > 0 && pixels.y > 0) g.screen = pixels;
}

void Input::Reset() {
  // Devices stay open: only what they reported is forgotten.
  SDL_GameController* controller = g.controller;
  // The handles are saved together with sdlDevicesOpened: losing them while that flag stays set
  // would leave open devices that nothing here could close or open again.
  SDL_JoystickID controllerId = g.controllerId;
  SDL_Sensor* sensor = g.accelSensor;
  bool opened = g.sdlDevicesOpened;
  g = State{};
  g.controller = controller;
  g.controllerId = controllerId;
  g.accelSensor = sensor;
  g.sdlDevicesOpened = opened;
}

// ---------------- system ----------------

InputSystem::InputSystem() { order = -1000; }

void InputSystem::OnFrameBegin() {
  World* w = World::Current();
  // Without a current world the frame still advances with a step of 0: edges and positions update,
  // while smoothed axes and emulated tilt stand still.
  Input::BeginFrame(w ? float(w->clock().unscaledDeltaTime) : 0.0f);
}

void InstallInput(World& world) {
  // A second InputSystem would run BeginFrame twice per frame and wipe the edges, so repeated
  // calls must not add another.
  if (!world.GetSystem<InputSystem>()) world.AddSystem<InputSystem>();
  SetSdlEventListener(&Input::HandleSdlEvent);
}

}  // namespace rl
