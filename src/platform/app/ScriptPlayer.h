// ScriptPlayer: plays a `--script FILE` run's steps (Script.h) through the game's real input path.
//
// A System added by main() before the first frame; it lives as long as the World. At the end of
// every frame it moves its current step on: a tap, a key or typed text becomes real SDL events
// (mouse motion and buttons, key down and up, text input) that go where the window's own events
// go: pushed onto SDL's queue in a windowed run (the window host reads them with the player's),
// handed to the window host's event listener in a headless run (the input layer). From there
// they take the player's path: Input's next frame, the UI system's pointer dispatch, the
// components reading keys. So a step's effect shows in the frames after it, as a player's would.
//
// A tap presses in one frame and releases in the next, and the step ends once the frame that saw
// the release has run. Checks (expect-*) look at the end of a frame. The first step that fails
// logs "Script FILE:LINE: STEP: why" and ends the run; so does the last step passing. Times are
// the game clock's unscaled seconds (a fixed frame length headless); points are pixels of a
// 1280 × 720 window scaled to the real one, top-left origin.
//
//   auto& player = world.AddSystem<rl::ScriptPlayer>("smoke.txt", parsed.steps, !options.headless);
//   int code = rl::RunApp(world, options);
//   code = player.ExitCode(code);   // 1 when a step failed or never finished
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/app/Script.h"
#include "platform/core/World.h"

union SDL_Event;

namespace rl {

struct ValueType;

class ScriptPlayer final : public System {
 public:
  ScriptPlayer(std::string file, std::vector<ScriptStep> steps, bool windowed);

  void OnFrameEnd() override;

  bool finished() const noexcept { return next_ >= steps_.size() && !failed_; }
  bool failed() const noexcept { return failed_; }
  const std::string& failure() const noexcept { return failure_; }
  // The process exit code once the run has ended with `appCode`: 1 when a step failed or the run
  // stopped (--seconds, --frames, the window closed) before the last step ended.
  int ExitCode(int appCode);

 private:
  enum class Outcome { Running, Done, Failed };
  Outcome Step(const ScriptStep& s);
  Outcome Fail(std::string why);

  Outcome Tap(const ScriptStep& s);
  Outcome KeyStep(const ScriptStep& s);
  Outcome TypeStep(const ScriptStep& s);
  Outcome DragStep(const ScriptStep& s);
  Outcome ResizeStep(const ScriptStep& s);
  Outcome ExpectPref(const ScriptStep& s);
  struct FieldAt {
    void* value = nullptr;
    const ValueType* kind = nullptr;
    std::string why;
  };
  FieldAt FindField(const ScriptStep& s);
  Outcome ExpectField(const ScriptStep& s);
  Outcome SetField(const ScriptStep& s);

  // Where a tap at a point of the 1280 × 720 reference window lands, in window points.
  Vector2 WindowPointOfReference(Vector2 reference) const;
  // A point of the UI's screen (pixels, top-left origin) in window points.
  Vector2 WindowPointOfUi(Vector2 uiPixel) const;
  void SendMouse(uint32_t type, Vector2 windowPoint);
  void SendKey(bool down, const std::string& name);
  void SendText(const std::string& utf8);
  void Send(SDL_Event& e);
  uint32_t WindowId() const;

  double Now() const;
  // Seconds since the current step started.
  double Elapsed() const { return Now() - stepStart_; }

  std::string file_;
  std::vector<ScriptStep> steps_;
  bool windowed_ = false;
  size_t next_ = 0;
  int phase_ = 0;  // progress inside the current step (0: not begun)
  double stepStart_ = 0;
  Vector2 target_{0, 0};  // the current step's point, window points
  bool failed_ = false;
  std::string failure_;
  bool reported_ = false;
  int lastSceneId_ = -1;  // the World's scene at the previous frame's end
};

}  // namespace rl
