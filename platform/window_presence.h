// Whether korvil's window is still there: another program can destroy it
// behind GLUT's back (on X, any client can), which GLUT does not notice.
// Each system implements this itself, in its folder (system.h); built into
// korvil alone, not into the loader, as POSIX's asks X and GLX.
#pragma once

// Called once the window is made, its OpenGL context current. From then on,
// korvil ends with 0, as when the user closes the window, as soon as another
// program destroys the window, however it is then: shown, hidden (unmapped,
// minimised) or inside a window manager's frame destroyed with it. Until
// korvil has learnt of it, a request that fails only because the window is
// gone (its drawing, its buffer swap) is no error that ends korvil.
// - POSIX (X11): korvil ends when the window's DestroyNotify comes, read by
//   a converter of Xlib's events put in front of Xlib's own; until then, an
//   X error handler in front of Xlib's (which ends the process with 1) lets
//   pass BadWindow, BadDrawable and GLXBadDrawable about the window, and
//   hands every other error to it;
// - Windows: nothing to do, since no other program can destroy the window.
void watchCurrentWindow();
