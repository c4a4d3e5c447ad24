/*
 * Forwards the window watch to the system's own implementation, from system.h.
 */
#include "platform/window_presence.h"

#include "platform/system.h"

void watchCurrentWindow() { systemWatchCurrentWindow(); }
