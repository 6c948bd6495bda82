/*
 * Holds the window size and full-screen flag in file-local variables shared by the whole process.
 */
#include "platform/app/Screen.h"

#include <algorithm>

namespace rl::Screen {

namespace {
int g_width = 1280, g_height = 720;
bool g_fullScreen = false;
}  // namespace

int width() noexcept { return g_width; }
int height() noexcept { return g_height; }
bool fullScreen() noexcept { return g_fullScreen; }
void SetSize(int w, int h) noexcept {
  // A zero or negative side is stored as 1.
  g_width = std::max(1, w);
  g_height = std::max(1, h);
}
void set_fullScreen(bool on) noexcept { g_fullScreen = on; }

}  // namespace rl::Screen
