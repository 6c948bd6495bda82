// stb_image for reading screenshots back, kept private to the test executable.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
