// SDL events handed to Input::HandleSdlEvent: key mapping, coordinate flips, SDL's synthetic
// copies, controller sticks. Events are built by hand; no SDL subsystem is started.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace rl {
namespace {

// Feeds hand-made SDL events to Input, runs one world frame and reads the resulting state back
// through the public queries. Events take effect in the frame that follows them, so the checks
// come after Frame(). Input keeps its state in statics shared by all tests, hence the reset on
// both sides of each case. The fixed 800 by 600 screen stands in for a window and is the basis of
// the expected coordinates.
class InputSdlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    Input::SimulateScreenSize({800, 600});
    InstallInput(world);
  }
  void TearDown() override { Input::Reset(); }
  void Send(const SDL_Event& e) { Input::HandleSdlEvent(&e); }
  void Frame() { world.Frame(0.1); }

  static SDL_Event KeyEvent(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
  }
  // The last argument names the source device: 0 passes as an ordinary mouse, SDL_TOUCH_MOUSEID
  // marks a mouse event that SDL made from a finger.
  static SDL_Event MouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
  }
  // Finger coordinates are fractions of the window from 0 to 1, with y growing downwards.
  static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }

  World world;
};

struct KeyMapCase {
  SDL_Keycode sym;
  KeyCode key;
};

TEST_F(InputSdlTest, KeysMapToKeyCodes) {
  const KeyMapCase cases[] = {
      {SDLK_a, KeyCode::A},
      {SDLK_z, KeyCode::Z},
      {SDLK_0, KeyCode::Alpha0},
      {SDLK_9, KeyCode::Alpha9},
      {SDLK_UP, KeyCode::UpArrow},
      {SDLK_LEFT, KeyCode::LeftArrow},
      {SDLK_SPACE, KeyCode::Space},
      {SDLK_ESCAPE, KeyCode::Escape},
      {SDLK_RETURN, KeyCode::Return},
      {SDLK_LSHIFT, KeyCode::LeftShift},
      {SDLK_RSHIFT, KeyCode::RightShift},
      {SDLK_F1, KeyCode::F1},
      {SDLK_F12, KeyCode::F12},
  };
  for (const auto& c : cases) {
    Send(KeyEvent(SDL_KEYDOWN, c.sym));
    Frame();
    SCOPED_TRACE(SDL_GetKeyName(c.sym));
    EXPECT_TRUE(Input::GetKeyDown(c.key));
    // Press and release go into separate frames so each edge is seen alone, and the next row
    // starts with the key up.
    Send(KeyEvent(SDL_KEYUP, c.sym));
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(c.key));
  }
}

TEST_F(InputSdlTest, KeyRepeatIsNotAPress) {
  Send(KeyEvent(SDL_KEYDOWN, SDLK_d));
  Frame();
  // A repeat value of 1 marks the auto-repeat of a held key: the key stays held but gives no new
  // down edge.
  Send(KeyEvent(SDL_KEYDOWN, SDLK_d, 1));
  Frame();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::D));
  EXPECT_TRUE(Input::GetKey(KeyCode::D));
}

TEST_F(InputSdlTest, MouseIsFlippedToBottomLeftOrigin) {
  Send(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 0));
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  // The flip is 599 - y for a height of 600, so SDL's top row 0 becomes 599 and its bottom row 599
  // becomes 0.
  EXPECT_EQ(Input::mousePosition(), Vector2(10, 599));
  SDL_Event m{};
  m.type = SDL_MOUSEMOTION;
  m.motion.x = 799;
  m.motion.y = 599;
  Send(m);
  Frame();
  EXPECT_EQ(Input::mousePosition(), Vector2(799, 0));
}

TEST_F(InputSdlTest, FingersAreNormalisedFlippedAndDriveThePointer) {
  Send(Finger(SDL_FINGERDOWN, 5, 0.5f, 0.25f));
  Frame();
  EXPECT_TRUE(Input::touchSupported());
  ASSERT_EQ(Input::touchCount(), 1);
  // x is 0.5 * 799 = 399.5; y is flipped first, (1 - 0.25) * 599 = 449.25.
  EXPECT_NEAR(Input::GetTouch(0).position.x, 399.5f, 1e-3);
  EXPECT_NEAR(Input::GetTouch(0).position.y, 449.25f, 1e-3);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  // SDL's mouse copy of the same finger must not press the pointer a second time.
  Send(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 0, 0, SDL_TOUCH_MOUSEID));
  Frame();
  // Had the copied button-up been taken as real, the pointer would be released here while the
  // finger is still down.
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::touchCount(), 1);
  Send(Finger(SDL_FINGERUP, 5, 0.5f, 0.25f));
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(InputSdlTest, SdlTouchCopiesOfTheMouseAreIgnored) {
  // This touch id marks a finger that SDL made from the mouse. Counting it would add a second
  // touch and claim a touch screen that is not there.
  Send(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(Input::touchSupported());
}

TEST_F(InputSdlTest, WheelAndFlippedWheel) {
  SDL_Event w{};
  w.type = SDL_MOUSEWHEEL;
  w.wheel.preciseY = 1.5f;
  Send(w);
  w.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  w.wheel.preciseY = 0.5f;
  // A flipped wheel counts with its sign turned and both events add up within the frame: 1.5 - 0.5
  // = 1.0.
  Send(w);
  Frame();
  EXPECT_FLOAT_EQ(Input::mouseScrollDelta().y, 1.0f);
}

TEST_F(InputSdlTest, ControllerStickYIsUpAndAButtonJumps) {
  SDL_Event a{};
  a.type = SDL_CONTROLLERAXISMOTION;
  a.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
  // SDL reports up as negative, so the sign is turned to make up +1.
  a.caxis.value = -32768;  // pushed fully up
  Send(a);
  a.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  // 3000 of 32767 is about 0.09, so the axis reads exactly zero.
  a.caxis.value = 3000;  // inside the dead zone
  Send(a);
  SDL_Event b{};
  b.type = SDL_CONTROLLERBUTTONDOWN;
  b.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  Send(b);
  Frame();
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1.0f);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
}

TEST_F(InputSdlTest, LosingFocusReleasesHeldKeys) {
  Send(KeyEvent(SDL_KEYDOWN, SDLK_RIGHT));
  Frame();
  SDL_Event f{};
  f.type = SDL_WINDOWEVENT;
  f.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  // No key-up is sent. The focus event alone has to release the key, and it shows as an ordinary
  // release edge.
  Send(f);
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::RightArrow));
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
}

TEST_F(InputSdlTest, NullEventIsIgnored) {
  Input::HandleSdlEvent(nullptr);
  Frame();
  EXPECT_FALSE(Input::anyKey());
}

}  // namespace
}  // namespace rl
