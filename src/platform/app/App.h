// App: the main loop of `redline`, windowed or headless.
//
// The game's main() parses the command line, builds its World (systems, first scene) and hands it
// to RunApp. Headless runs use a fixed frame length and run as fast as the machine allows; windowed
// runs measure real time between frames. Either stops after --frames/--seconds, on Application::
// Quit(), or when the window closes.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/app/CommandLine.h"
#include "platform/core/World.h"

namespace rl {

// A window host plugs the renderer and input into the windowed loop. The default host opens a
// plain SDL window and clears it.
class WindowHost {
 public:
  virtual ~WindowHost() = default;
  // Opens the window; on failure returns false and fills `error` with what to do instead.
  virtual bool Open(const AppOptions& options, std::string& error) = 0;
  // Reads window and input events; returns false once the player closed the window.
  virtual bool PumpEvents(World& world) = 0;
  // Shows the frame just simulated.
  virtual void Present(World& world) = 0;
  // Saves the last frame as PNG; false with a log line when it cannot.
  virtual bool SaveScreenshot(const std::string& path) = 0;
  virtual void Close() = 0;
};

// Replaced by the renderer once it is linked in; a plain cleared SDL window otherwise.
using WindowHostFactory = std::function<std::unique_ptr<WindowHost>()>;
void SetWindowHostFactory(WindowHostFactory factory);

// Window events for the input layer: the window host passes every SDL event it reads (an
// `const SDL_Event*`, as void* so this header needs no SDL) to the one listener, before acting on
// it itself. An empty function removes the listener.
void SetSdlEventListener(std::function<void(const void* sdlEvent)> listener);
// Called by window hosts for each event read.
void ForwardSdlEvent(const void* sdlEvent);

// Runs frames until a stop condition. Returns the process exit code.
int RunApp(World& world, const AppOptions& options);

// Saves what the window shows now as PNG, from inside a frame of a windowed run (developer
// tools: the script player's screenshot step). False with a log line in a headless run.
bool SaveWindowScreenshot(const std::string& path);

namespace Application {
void Quit();  // ends the loop after the current frame
bool quitRequested();
void ResetQuit();
}  // namespace Application

// True when a display server is reachable (an X server here).
bool HasDisplay();

}  // namespace rl
