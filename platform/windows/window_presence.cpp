// The window's presence on Windows: only the thread that made a window can
// destroy it. Another program can only ask it to close (WM_CLOSE), which
// GLUT takes as the user closing it: the window is there as long as korvil,
// and nothing needs watching.

#include "platform/window_presence.h"

void watchCurrentWindow() {}
