// korvil: shows KORVIL.BMP from the current directory at twice its size.

#include <GL/glut.h>

#include "platform/crash_report.h"
#include "platform/process_start.h"
#include "platform/window_presence.h"
#include "platform/window_start.h"
#include "viewer/globals.h"
#include "viewer/handlers.h"

int main(int argc, char** argv) {
    // Before anything else, whatever the parent left behind; the arguments
    // stay as they are, for GLUT.
    prepareProcessStart(argc, argv);
    // The picture is loaded before any window exists, so that a failure's
    // message box comes first.
    image = loadRgbImage(imageFileName);
    // What korvil does from here on, for the line a crash would leave.
    enterViewerPhase(ViewerPhase::openingWindow);
    // What would keep GLUT from opening the window, or OpenGL from drawing.
    prepareWindowStart();
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInitWindowSize(windowWidth, windowHeight);
    glutInitWindowPosition(windowPositionX, windowPositionY);
    glutCreateWindow(windowTitle);
    // At once: from here on another program may destroy the window, shown
    // by a window manager as soon as it is made.
    watchCurrentWindow();
    // A black frame as the window opens, before a window manager shows it.
    // OpenGL may size the buffers it draws into as the window was made, and
    // ask the window's size anew only after a swap (as Mesa's software
    // renderer does): a window manager that resizes the window as it maps
    // it (a tiling one) would otherwise get the picture's first frame drawn
    // for the size the window was made with.
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    enterViewerPhase(ViewerPhase::drawing);
    glutMainLoop();
}
