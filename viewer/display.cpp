#include <GL/glu.h>
#include <GL/glut.h>

#include <cstdio>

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

// Once, after the first frame: whether OpenGL refused any of it (an OpenGL
// that offers none of the calls above, such as a core profile forced on
// it), which leaves the window black without a word otherwise. Said on
// standard error; korvil goes on.
bool firstFrameChecked = false;

void checkFirstFrame() {
    if (firstFrameChecked) return;
    firstFrameChecked = true;
    GLenum error = glGetError();
    if (error == GL_NO_ERROR) return;
    const GLubyte* name = gluErrorString(error);
    fprintf(stderr, "korvil: OpenGL refused to draw the first frame (%s, 0x%04X); the picture may be missing.\n",
            name != nullptr ? reinterpret_cast<const char*>(name) : "an unknown error", static_cast<unsigned>(error));
    fflush(stderr);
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
    checkFirstFrame();
}
