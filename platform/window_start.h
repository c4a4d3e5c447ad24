// What korvil puts right on the system before GLUT opens the window: what
// other programs, or limits, left behind that would keep the window from
// opening or from drawing. Each system implements this itself, in its folder
// (system.h); built into korvil alone, not into the loader, as POSIX's asks X.
#pragma once

// Called once, just before glutInit: then GLUT opens its display and makes
// the window, and OpenGL's renderer starts.
// - POSIX (X11): a window manager's check entry on the root window
//   (_NET_SUPPORTING_WM_CHECK) that names a window no longer there, left by
//   one that ended without clearing it, is removed, as the next window
//   manager would (GLUT ends korvil with 1 when it reads it); and where the
//   process cannot have as many threads as Mesa's software renderer would
//   start (a process limit, `ulimit -u`), the renderer is told to draw in
//   korvil's own thread, as it otherwise waits for ever for the threads it
//   could not start;
// - Windows: nothing to do: nothing another program leaves behind keeps the
//   window from opening, and its OpenGL draws in korvil's own thread.
void prepareWindowStart();
