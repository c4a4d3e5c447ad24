// Whether korvil's window is still there: another program can destroy it
// behind GLUT's back (on X, any client can), which GLUT does not notice.
// Each system implements this itself, in its folder (system.h); built into
// korvil alone, not into the loader, as POSIX's asks X and GLX.
#pragma once

// Called once the window is made, its OpenGL context current: from then on,
// a request of korvil's that fails only because another program destroyed
// the window (its drawing, its buffer swap) is no error that ends korvil,
// which learns of the destruction from currentWindowIsGone instead.
// - POSIX (X11): an X error handler in front of Xlib's (which ends the
//   process with 1) lets pass BadWindow, BadDrawable and GLXBadDrawable
//   about the window, and hands every other error to it;
// - Windows: nothing to do, since no other program can destroy the window.
void watchCurrentWindow();

// True when the window of the current OpenGL context no longer exists
// (on POSIX, another X client destroyed it; on Windows, never). Called from
// a GLUT callback of that window.
bool currentWindowIsGone();
