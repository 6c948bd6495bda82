// Input: keys, the pointer, touches, named axes and buttons and the device's acceleration, read
// by components through static functions (`Input::GetKeyDown(KeyCode::Space)`).
//
// There is one input state per process. Events come in between frames, from the window host
// (every SDL event through Input::HandleSdlEvent) or from a test through the Simulate* functions,
// which take exactly the same path as real events. Nothing an event changes shows before the next
// frame starts: the InputSystem (added by rl::InstallInput, runs first in OnFrameBegin) turns the
// events gathered since the last frame into this frame's state. So "pressed this frame"
// (GetKeyDown, GetMouseButtonDown, a touch in phase Began) is true for exactly one frame, even
// when the press and the release both arrived within one frame (then Down and Up are both true
// in that frame and the key is not held).
//
// Units and frames:
//   - Pointer and touch positions are pixels of the window's drawable area, origin at the
//     BOTTOM-LEFT corner, x to the right, y upwards (as game engines report them; SDL's top-left
//     coordinates are flipped here). deltaPosition is the movement since the previous frame.
//   - The pointer is mouse button 0 or, on a touch screen, the first finger: the first finger
//     to go down while no other finger is down drives button 0 and mousePosition until it lifts.
//   - With mouseActsAsTouch (on by default: the mouse acts as one finger) the left mouse button
//     also makes a touch, so touch-driven screens work with a mouse, and touchSupported is true.
//   - Axes "Horizontal" and "Vertical" are -1…1. From the keyboard (arrow keys and WASD) the
//     value moves towards the pressed direction at 3 units per second (sensitivity), falls back to
//     0 at 3 units per second when released (gravity) and jumps to 0 first when the direction is
//     reversed (snap). A game controller's left stick (dead zone 0.19, rescaled outside it) is
//     used as is. The input with the larger magnitude wins. Smoothing runs in unscaled time, so
//     axes still move in a paused menu. GetAxisRaw gives the unsmoothed value (keys: -1, 0, 1).
//   - Button "Jump": Space or the controller's A button (KeyCode::JoystickButton0).
//   - acceleration is in g (1 = 9.81 m/s²) in the device's frame: x towards the right of the
//     screen, y towards its top, z out of the screen towards the player, pointing the way gravity
//     pulls, so a phone lying face up reads (0, 0, -1) and one held upright reads (0, -1, 0). SDL's
//     accelerometer is used where there is one. On a desktop the tilt is emulated: x moves towards 0.5 × the
//     horizontal input (A/D, arrow keys or the stick) and y towards 0.5 × the vertical input, at 2 g per
//     second, and z = -sqrt(1 - x² - y²), so tilt steering is playable with keys or a stick.
//   - mouseScrollDelta is the wheel movement since the last frame (y > 0: scrolled up/away).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/core/World.h"

namespace rl {

class World;

enum class KeyCode : uint8_t {
  None = 0,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Alpha0,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  UpArrow,
  DownArrow,
  LeftArrow,
  RightArrow,
  Space,
  Escape,
  Return,
  Backspace,
  Tab,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  // Game controller buttons, in the usual layout: 0 A, 1 B, 2 X, 3 Y, 4 left shoulder,
  // 5 right shoulder, 6 back, 7 start.
  JoystickButton0,
  JoystickButton1,
  JoystickButton2,
  JoystickButton3,
  JoystickButton4,
  JoystickButton5,
  JoystickButton6,
  JoystickButton7,
  Count
};

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

// One finger as seen in this frame. fingerId is a small number, stable while the finger is down
// (the lowest free number when it went down).
struct Touch {
  int fingerId = 0;
  Vector2 position{0, 0};       // pixels, bottom-left origin
  Vector2 deltaPosition{0, 0};  // pixels moved since the previous frame (0 in Began)
  float deltaTime = 0;          // seconds since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  static constexpr int kMaxTouches = 10;
  static constexpr int kMouseButtons = 3;  // 0 left, 1 right, 2 middle

  // ---- keys ----
  static bool GetKey(KeyCode key) noexcept;      // held
  static bool GetKeyDown(KeyCode key) noexcept;  // went down this frame
  static bool GetKeyUp(KeyCode key) noexcept;    // went up this frame
  static bool anyKey() noexcept;                 // any key or mouse button held
  static bool anyKeyDown() noexcept;             // any key or mouse button went down this frame

  // ---- pointer ----
  static bool GetMouseButton(int button) noexcept;
  static bool GetMouseButtonDown(int button) noexcept;
  static bool GetMouseButtonUp(int button) noexcept;
  static Vector2 mousePosition() noexcept;  // pixels, bottom-left origin
  static Vector2 mouseScrollDelta() noexcept;
  // Text typed since the last frame (UTF-8), from the keyboard's text input; empty most frames.
  static const std::string& inputString() noexcept;
  // Starts or stops text entry (SDL's text input, an on-screen keyboard on a phone).
  static void SetTextInputActive(bool active);

  // ---- touches ----
  static int touchCount() noexcept;
  static Touch GetTouch(int index) noexcept;  // 0 <= index < touchCount; a default Touch otherwise
  static bool touchSupported() noexcept;
  static bool mouseActsAsTouch() noexcept;
  static void set_mouseActsAsTouch(bool on) noexcept;

  // ---- named axes and buttons ----
  // Unknown names log once ("Input axis X is not set up") and read 0 / false.
  static float GetAxis(std::string_view name) noexcept;
  static float GetAxisRaw(std::string_view name) noexcept;
  static bool GetButton(std::string_view name) noexcept;
  static bool GetButtonDown(std::string_view name) noexcept;
  static bool GetButtonUp(std::string_view name) noexcept;

  // ---- motion ----
  static Vector3 acceleration() noexcept;  // g, see the header comment
  static bool hasAccelerometer() noexcept;

  // ---- window ----
  // Size of the drawable area in pixels, used to flip SDL's coordinates. Kept up to date from
  // window events; 1280×720 until the first one.
  static glm::ivec2 screenSize() noexcept;

  // ---- event sources ----
  // Takes one SDL_Event (passed as void* so callers need no SDL headers).
  static void HandleSdlEvent(const void* sdlEvent);

  // Scripted events for tests and tools: each behaves exactly like the real event it names.
  static void SimulateKeyDown(KeyCode key);
  static void SimulateKeyUp(KeyCode key);
  static void SimulateMouseDown(int button, Vector2 pixel);  // bottom-left origin
  static void SimulateMouseMove(Vector2 pixel);
  static void SimulateMouseUp(int button, Vector2 pixel);
  static void SimulateScroll(Vector2 delta);
  static void SimulateText(std::string_view utf8);
  // fingerKey identifies the finger between its events (like SDL's finger id).
  static void SimulateTouchBegin(int64_t fingerKey, Vector2 pixel);
  static void SimulateTouchMove(int64_t fingerKey, Vector2 pixel);
  static void SimulateTouchEnd(int64_t fingerKey, Vector2 pixel);
  static void SimulateTouchCancel(int64_t fingerKey);
  static void SimulateTouchSupported(bool touchScreenPresent);
  // An accelerometer reading in g (engine sign convention); from then on there is an accelerometer.
  static void SimulateAcceleration(Vector3 g);
  // The controller's left stick, -1…1 each, y up (before the dead zone, like the device).
  static void SimulateStick(Vector2 value);
  // Sets the analogue (controller) part of a named axis, after the dead zone.
  static void SimulateAxisRaw(std::string_view name, float value);
  static void SimulateScreenSize(glm::ivec2 pixels);

  // Forgets every key, button, touch, axis and device (tests call it in their fixture).
  static void Reset();

  // Advances one frame: called by the InputSystem. unscaledDt in seconds.
  static void BeginFrame(float unscaledDt) noexcept;
};

// Runs Input::BeginFrame first thing in every frame.
class InputSystem final : public System {
 public:
  InputSystem();
  void OnFrameBegin() override;
};

// Adds the InputSystem to the world (once) and subscribes Input to the window host's SDL events.
void InstallInput(World& world);

}  // namespace rl
