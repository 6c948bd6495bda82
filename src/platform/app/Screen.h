// Screen: the size of the window the game draws into, in pixels.
//
// A process-wide value set by the window host when the window opens or is resized; headless runs
// keep the size given on the command line (1280 × 720 unless --size says otherwise) so layout and
// camera maths behave the same with and without a window.
#pragma once

namespace rl::Screen {

int width() noexcept;
int height() noexcept;
bool fullScreen() noexcept;
// Called by the window host (and by the app for headless runs).
void SetSize(int width, int height) noexcept;
void set_fullScreen(bool on) noexcept;

}  // namespace rl::Screen
