#include "platform/window_presence.h"

#include "platform/system.h"

void watchCurrentWindow() { systemWatchCurrentWindow(); }

bool currentWindowIsGone() { return systemCurrentWindowIsGone(); }
