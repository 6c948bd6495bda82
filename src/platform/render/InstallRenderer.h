// InstallRenderer: makes windowed runs of the app draw with the Filament renderer.
//
// The game's main() calls rl::InstallRenderer() once before RunApp. It registers a window host
// factory (see App.h): an SDL window (no OpenGL flag; its X11 window is handed to Filament's
// OpenGL backend), resizable, F11 toggles full screen, focus changes reach components through
// World::BroadcastFocus, every SDL event goes to the listener set with SetSdlEventListener, and
// --screenshot saves the last frame as PNG. Headless runs are unaffected (no engine is created).
// Without an X11 display Open() fails with a message saying how to run instead, before Filament
// is started (Filament ends the process when it finds no display).
#pragma once

#include <memory>

#include "platform/app/App.h"

namespace rl {

void InstallRenderer();
// The host itself, for tests that drive frames by hand.
std::unique_ptr<WindowHost> CreateFilamentWindowHost();

}  // namespace rl
