// The window's start on Windows: nothing to put right (window_start.h).

#include "platform/window_start.h"

void prepareWindowStart() {}
