// stb_image's functions, which Debian ships compiled for Linux only: compiled
// here once for the Windows build's conformance check.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
