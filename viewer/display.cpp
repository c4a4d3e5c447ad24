#include <GL/glut.h>

#include "viewer/globals.h"
#include "viewer/handlers.h"

void display() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (image != nullptr) {
        // (-3, -3) lies at 20 % of the viewport's width and height.
        glRasterPos2d(-3.0, -3.0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelZoom(2.0f, 2.0f);
        glDrawPixels(image->width, image->height, GL_RGB, GL_UNSIGNED_BYTE, image->pixels);
    }
    glFlush();
    glutSwapBuffers();
}
