// Whether korvil's window is still there: another program can destroy it
// behind GLUT's back (on X, any client can), which GLUT does not notice.
#pragma once

// Called once the window is made, its OpenGL context current: from then on,
// a request of korvil's that fails only because another program destroyed
// the window (its drawing, its buffer swap) is no error that ends korvil,
// which learns of the destruction from currentWindowIsGone instead.
void watchCurrentWindow();

// True when the window of the current OpenGL context no longer exists.
// Called from a GLUT callback of that window.
bool currentWindowIsGone();
