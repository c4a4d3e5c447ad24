#include <GL/glut.h>

#include <cstdlib>

#include "platform/window_presence.h"
#include "viewer/handlers.h"

void windowStatus(int state) {
    // GLUT takes no note of its window's destruction, only of its being
    // unmapped just before, which it reports as GLUT_HIDDEN. korvil ends at
    // once, with 0, as GLUT ends it when the user closes the window: GLUT's
    // own way out would destroy the window a second time, an error that ends
    // korvil with 1.
    if (state == GLUT_HIDDEN && currentWindowIsGone()) std::_Exit(0);
}
