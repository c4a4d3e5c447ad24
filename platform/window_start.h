// What korvil puts right on the system before GLUT opens the window: what
// other programs, or limits, left behind that would keep the window from
// opening or from drawing.
#pragma once

// Called once, just before glutInit: then GLUT opens its display and makes
// the window, and OpenGL's renderer starts. Where a window manager that
// ended without cleaning up has left its entry naming a window that is gone
// (which GLUT reads, and fails on), the entry is removed; where a process
// limit leaves too few threads for the renderer's own, it draws in
// korvil's thread. What each system does: system.h.
void prepareWindowStart();
