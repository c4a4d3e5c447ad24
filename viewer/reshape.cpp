#include <GL/glu.h>
#include <GL/glut.h>

#include "viewer/handlers.h"
#include "viewer/layout.h"

void reshape(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // World x and y from -viewHalfExtent to viewHalfExtent fill the viewport;
    // the eye looks down the z axis from 5 at the origin, its transform folded
    // into the projection.
    glOrtho(-viewHalfExtent, viewHalfExtent, -viewHalfExtent, viewHalfExtent, 2.0, 12.0);
    gluLookAt(0.0, 0.0, 5.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    glMatrixMode(GL_MODELVIEW);
}
