// stb_image for reading screenshots back, kept private to the test executable.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

// Mesa's GL driver and dbus (opened by SDL) keep a few hundred bytes past exit, in a driver that is
// unloaded by then (its frames cannot be named for a suppression): no leak check in this binary.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
