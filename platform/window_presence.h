// Whether korvil's window is still there: another program can destroy it
// behind GLUT's back (on X, any client can), which GLUT does not notice.
#pragma once

// Called once the window is made, its OpenGL context current. From then on,
// korvil ends with 0, as when the user closes the window, as soon as another
// program destroys the window, however it is then: shown, hidden (unmapped,
// minimised) or inside a window manager's frame destroyed with it. Until
// korvil has learnt of it, a request that fails only because the window is
// gone (its drawing, its buffer swap) is no error that ends korvil.
void watchCurrentWindow();
