// The floor of any GLUT viewer here: freeglut opening the viewer's window
// (its size, place and title taken, as inputs, from the viewer's own settings) and clearing it
// to one colour, not black, so that its first frame can be seen.
// viewer_timing times its first frame beside korvil's.

#include <GL/glut.h>

#include "viewer/globals.h"

namespace {

void display() {
    glClearColor(0.75f, 0.5f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFlush();
    glutSwapBuffers();
}

void reshape(int width, int height) { glViewport(0, 0, width, height); }

}  // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInitWindowSize(windowWidth, windowHeight);
    glutInitWindowPosition(windowPositionX, windowPositionY);
    glutCreateWindow(windowTitle);
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutMainLoop();
}
