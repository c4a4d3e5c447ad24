#include <GL/glut.h>

#include "viewer/globals.h"
#include "viewer/handlers.h"

namespace {

// How many of `pictureSize` pixel columns (or rows), drawn pictureZoom times
// their size from window position `start`, can land before `windowEnd`: those
// that begin before it, and one more, so that rounding can never cut off a
// partly visible last one (GL clips what lies outside).
GLsizei visiblePixels(GLsizei pictureSize, double start, double windowEnd) {
    double beginningBefore = (windowEnd - start) / pictureZoom;
    if (beginningBefore <= 0.0) return 0;
    GLsizei count = static_cast<GLsizei>(beginningBefore) + 2;  // at least its ceiling, plus one
    return count < pictureSize ? count : pictureSize;
}

}  // namespace

void display() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (image != nullptr) {
        // The corner lies at pictureCornerFraction of the viewport's width and
        // height.
        glRasterPos2d(pictureCornerWorld, pictureCornerWorld);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelZoom(pictureZoom, pictureZoom);
        // Only the corner of the picture that the window can show is sent:
        // the bottom rows and left columns from the raster position to the
        // window's top and right edges, the rows still a picture's width apart.
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        GLsizei columns =
            visiblePixels(image->width, viewport[0] + pictureCornerFraction * viewport[2], viewport[0] + viewport[2]);
        GLsizei rows =
            visiblePixels(image->height, viewport[1] + pictureCornerFraction * viewport[3], viewport[1] + viewport[3]);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, image->width);
        glDrawPixels(columns, rows, GL_RGB, GL_UNSIGNED_BYTE, image->pixels);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    glFlush();
    glutSwapBuffers();
}
